#pragma once
// The process-wide General MIDI synthesiser: one FluidSynth synth with the SoundFont loaded
// once and kept for the rest of the run (loading a large SoundFont takes seconds).

#include <string>

typedef struct _fluid_synth_t fluid_synth_t;

namespace zobrak::audio {

inline constexpr int kSampleRate = 44100;

// The SoundFont file: $ZOBRAK_SOUNDFONT when set and not empty, else the Debian default.
std::string SoundFontPath();

// The synth with its SoundFont, creating it on first use. Returns nullptr when the SoundFont
// cannot be loaded (a path that is not a regular SF2 file is not even opened for reading); a later
// call tries again (so a SoundFont installed meanwhile is found). Everything done with the synth
// outside render() goes through the mixer, under its lock.
fluid_synth_t* SharedSynth();

// Routes the messages of FluidSynth, GLib (under FluidSynth) and ALSA (under SDL) into our own
// sink: the terminal sees them only with ZOBRAK_AUDIO_LOG=1. Called before any other
// FluidSynth or SDL audio call; safe to call more than once.
void RouteAudioLog();

// The last message those libraries logged (for diagnosing a failed start in tests).
std::string LastSynthLogMessage();

} // namespace zobrak::audio

namespace zobrak::audio::testing {
// Deletes the shared synth so that the next SharedSynth() loads the SoundFont again (for tests
// of a missing SoundFont). Every player made on it must have been deleted before.
void ResetSharedSynth();
bool SharedSynthLoaded();
} // namespace zobrak::audio::testing
