#pragma once
// The process-wide General MIDI synthesiser: one FluidSynth synth with the SoundFont loaded
// once and kept for the rest of the run (loading a large SoundFont takes seconds).

#include <chrono>
#include <string>

typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_hashtable_t fluid_settings_t;

namespace zobrak::audio {

inline constexpr int kSampleRate = 44100;

// The SoundFont file: $ZOBRAK_SOUNDFONT when set and not empty, else the Debian default.
std::string SoundFontPath();

// The synth with its SoundFont, creating it on first use (which takes long: it is called on the
// loader's thread, see StartSynthLoad). Returns nullptr when the SoundFont cannot be loaded (a
// path that is not a regular SF2 file is not even opened for reading); a later call tries again
// (so a SoundFont installed meanwhile is found). Everything done with the synth outside render()
// goes through the mixer, under its lock.
fluid_synth_t* SharedSynth();

// Makes the shared synth for Mixer::global() on a thread of its own, unless it is there or
// being made; the mixer gets it (or word of the failure) when the load ends. Returns at once:
// false when the SoundFont file is missing or no SF2 file (nothing is started then), true
// when the synth is there or coming.
bool StartSynthLoad();

// A new synth with the game's settings and SoundFont, as the shared one is made; nullptr when
// it cannot be made. The caller deletes the synth, then its settings.
fluid_synth_t* NewSynth(fluid_settings_t*& settings);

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
// While held, the loader's thread waits before it loads the SoundFont (for tests of music calls
// made during the load).
void HoldSynthLoad(bool hold);
// Waits until no load is under way, at most until deadline; true when the synth is there.
bool WaitForSynth(std::chrono::steady_clock::time_point deadline);
inline bool WaitForSynth() {
    return WaitForSynth(std::chrono::steady_clock::now() + std::chrono::seconds(30));
}
} // namespace zobrak::audio::testing
