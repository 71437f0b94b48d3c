#pragma once
// The SDL audio device that plays Mixer::global(): opened on first use, closed at program end.

#include <chrono>

namespace zobrak::audio {

inline constexpr int kDeviceBufferFrames = 512;

// Opens the device unless done before. True when the mixed stream reaches an output. With no
// device (none found, or it fails to open) it stays false for the rest of the run: silence.
//
// The open runs on a thread of its own, and the caller waits for it a few seconds at most. An
// open still pending after that counts as failed for the caller (InitMusic then fails), and
// every later call answers at once without waiting: false while it is pending, true once it
// has opened after all (so sound effects come back; music waits for the next InitMusic).
bool EnsureOutput();

// For an open on a thread started later: marks the output as opening now, so that a sound
// meanwhile answers at once (silent) instead of opening it on the caller's thread. False when
// the output was tried before. The claimant then runs OpenClaimedOutput, which opens it as
// EnsureOutput would have and answers like it (a claim is run once; later calls only answer).
bool ClaimOutputOpen();
bool OpenClaimedOutput();

} // namespace zobrak::audio

namespace zobrak::audio::testing {
// Offline: the output counts as present but no device opens; the test calls render() itself.
void UseOfflineOutput(bool offline);
// Closes the device (and SDL's audio) so that the next EnsureOutput opens it afresh. Waits for
// an open that is still pending.
void CloseOutput();
bool OutputOpen();
// Holds the device's open (on its thread) until released, as a slow sound server would.
void HoldOutputOpen(bool hold);
// Holds the set-up before the open (loading the libraries) until released; true once a caller
// is held there.
void HoldOutputSetUp(bool hold);
bool OutputSetUpHeld();
// How long EnsureOutput waits for the open (a few seconds unless a test sets it).
void SetOpenWait(std::chrono::milliseconds wait);
// Frames the device has pulled from the mixer since the program started.
long long FramesPulled();
} // namespace zobrak::audio::testing
