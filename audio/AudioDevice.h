#pragma once
// The SDL audio device that plays Mixer::global(): opened on first use, closed at program end.

namespace zobrak::audio {

inline constexpr int kDeviceBufferFrames = 512;

// Opens the device unless done before. True when the mixed stream reaches an output. With no
// device (none found, or it fails to open) it stays false for the rest of the run: silence.
bool EnsureOutput();

} // namespace zobrak::audio

namespace zobrak::audio::testing {
// Offline: the output counts as present but no device opens; the test calls render() itself.
void UseOfflineOutput(bool offline);
// Closes the device (and SDL's audio) so that the next EnsureOutput opens it afresh.
void CloseOutput();
bool OutputOpen();
// Frames the device has pulled from the mixer since the program started.
long long FramesPulled();
} // namespace zobrak::audio::testing
