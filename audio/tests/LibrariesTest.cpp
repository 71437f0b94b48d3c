// FluidSynth, SDL2 and ALSA are opened at the first sound or music start, and without them
// the game is silent and quiet. Each case runs in a child process started afresh (this one
// has loaded the libraries in earlier tests), which answers by its exit code; its standard
// error is matched whole.

#include "audio/AudioDevice.h"
#include "audio/AudioLibraries.h"
#include "audio/Mixer.h"
#include "audio/Module1.h"
#include "audio/SoundPlayer.h"
#include "audio/modDXMusic.h"
#include "audio/modDXMusicState.h"
#include "audio/tests/AudioTestSupport.h"

#include <QFile>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace audiotest;
using zobrak::audio::AudioLibrary;

namespace {

constexpr AudioLibrary kAll[] = {AudioLibrary::FluidSynth, AudioLibrary::Sdl2, AudioLibrary::Alsa};

// One bit for each library in the process: 1 FluidSynth, 2 SDL2, 4 ALSA.
int LoadedLibraries() {
    int bits = 0;
    for (int i = 0; i < 3; ++i) {
        // RTLD_NOLOAD opens nothing: it finds a library only when it is in the process already.
        if (void* handle =
                dlopen(zobrak::audio::AudioLibraryFile(kAll[i]), RTLD_NOW | RTLD_NOLOAD)) {
            dlclose(handle);
            bits |= 1 << i;
        }
    }
    return bits;
}

// The child plays through the device (the dummy driver), as the game does.
void UseTheDevice() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    zobrak::audio::testing::UseOfflineOutput(false);
}

bool PlayStepSound() {
    QFile wav(":/sounds/1.wav");
    if (!wav.open(QIODevice::ReadOnly))
        std::_Exit(99);
    const QByteArray image = wav.readAll();
    return zobrak::audio::sndPlaySoundA(image.constData(), std::size_t(image.size()),
                                        zobrak::audio::SND_ASYNC | zobrak::audio::SND_NODEFAULT |
                                            zobrak::audio::SND_MEMORY);
}

// Runs body with one piece in the music folder and answers its result; the folder goes before
// the child exits (which runs no destructors).
int WithAPiece(const std::function<int()>& body) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zobrak-libraries-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    modDXMusic::MusicFolder = folder.string() + "/";
    modDXMusic::MusicFiles[1] = "Music1.mid";
    WriteFile(folder / "Music1.mid", MakeSmf(2));
    const int result = body();
    std::filesystem::remove_all(folder);
    return result;
}

struct FirstCallCase {
    const char* name;
    std::function<bool()> call; // true when it has started what it was asked to
    friend void PrintTo(const FirstCallCase& c, std::ostream* os) { *os << c.name; }
};

class AudioLibrariesFirstCall : public ::testing::TestWithParam<FirstCallCase> {};

TEST_P(AudioLibrariesFirstCall, LoadsFluidSynthAndSdl2) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            UseTheDevice();
            const int before = LoadedLibraries();
            const bool started = GetParam().call();
            const int after = LoadedLibraries();
            std::_Exit(before != 0 ? 10 + before : !started ? 20 : after == 7 ? 0 : 30 + after);
        },
        ::testing::ExitedWithCode(0), "^$")
        << "10 + bits: loaded before the first call; 20: nothing started; 30 + bits: not all "
           "loaded after it (bits: 1 FluidSynth, 2 SDL2, 4 ALSA)";
}

INSTANTIATE_TEST_SUITE_P(
    Table, AudioLibrariesFirstCall,
    ::testing::Values(FirstCallCase{"sndPlaySoundA", PlayStepSound},
                      FirstCallCase{"PlaySound",
                                    [] {
                                        Module1::PlaySound(2);
                                        return zobrak::audio::Mixer::global().effectPlaying();
                                    }},
                      FirstCallCase{"InitMusic",
                                    [] {
                                        modDXMusic::InitMusic();
                                        return modDXMusic::MusicReady;
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

struct MissingCase {
    const char* name;
    std::vector<AudioLibrary> missing;
    bool sound; // a sound effect starts
    bool music; // InitMusic succeeds and the piece plays
    friend void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }
};

class AudioLibrariesMissing : public ::testing::TestWithParam<MissingCase> {};

TEST_P(AudioLibrariesMissing, MeanSilenceAndNothingOnTheTerminal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const MissingCase& c = GetParam();
    unsetenv("ZOBRAK_AUDIO_LOG");
    EXPECT_EXIT(
        {
            for (AudioLibrary library : c.missing)
                zobrak::audio::testing::SetAudioLibraryFile(library, "libzobrak-not-there.so.0");
            UseTheDevice();
            std::_Exit(WithAPiece([&] {
                const bool sound = PlayStepSound();
                const bool effect = zobrak::audio::Mixer::global().effectPlaying();
                Module1::PlaySound(3);
                modDXMusic::InitMusic();
                const bool ready = modDXMusic::MusicReady;
                modDXMusic::LoadMusic(1);
                modDXMusic::SetMusicVolume(70);
                modDXMusic::PlayMusic();
                const bool playing =
                    modDXMusic::Segment && modDXMusic::SegmentState &&
                    modDXMusic::Perf->IsPlaying(modDXMusic::Segment, modDXMusic::SegmentState);
                modDXMusic::StopMusic();
                modDXMusic::CloseMusic();
                return (sound != c.sound ? 1 : 0) | (effect != c.sound ? 2 : 0) |
                       (ready != c.music ? 4 : 0) | (playing != c.music ? 8 : 0);
            }));
        },
        ::testing::ExitedWithCode(0), "^$")
        << "bits of what differs: 1 sndPlaySoundA's result, 2 an effect playing, 4 MusicReady, "
           "8 the piece playing";
}

INSTANTIATE_TEST_SUITE_P(
    Table, AudioLibrariesMissing,
    ::testing::Values(MissingCase{"None", {}, true, true},
                      MissingCase{"FluidSynth", {AudioLibrary::FluidSynth}, true, false},
                      MissingCase{"Sdl2", {AudioLibrary::Sdl2}, false, false},
                      MissingCase{"Alsa", {AudioLibrary::Alsa}, true, true},
                      MissingCase{
                          "All",
                          {AudioLibrary::FluidSynth, AudioLibrary::Sdl2, AudioLibrary::Alsa},
                          false,
                          false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
