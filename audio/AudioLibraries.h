#pragma once
// FluidSynth, SDL2 and ALSA are not linked into the program: each is opened the first time one
// of its functions is called (the first sound effect or music start), so that a game with sound
// and music off never loads them and their dozens of dependencies. AudioLibraries.cpp defines
// every function of theirs that the audio code calls, with the library's own signature; the
// definition forwards to the library. While a library cannot be opened (not installed, or
// lacking one of those functions) its functions return the library's own failure value, so the
// callers' error paths give silence, as with no sound device.

namespace zobrak::audio {

enum class AudioLibrary { FluidSynth, Sdl2, Alsa };

// The file name the library is opened by: its SONAME, read from the build's copy.
const char* AudioLibraryFile(AudioLibrary library);

// Opens the library unless done before (thread-safe; one attempt per run). True when it and
// every function we call in it are there.
bool OpenAudioLibrary(AudioLibrary library);

} // namespace zobrak::audio

namespace zobrak::audio::testing {
// Opens `library` by `file` instead; a name that does not exist stands for a missing library.
// Only before the library's first use: afterwards it changes nothing.
void SetAudioLibraryFile(AudioLibrary library, const char* file);
} // namespace zobrak::audio::testing
