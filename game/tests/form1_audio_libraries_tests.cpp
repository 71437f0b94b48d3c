// The audio libraries are opened only once the game needs them: a run with sound and music
// off never loads them. Each case runs in a process of its own, started afresh (this one has
// played sounds in earlier tests), and reports by its exit code which libraries it has loaded.
#include "audio/AudioLibraries.h"
#include "game/tests/form1_support.h"

#include <QDir>
#include <QTest>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <ostream>

using namespace form1test;
using zobrak::audio::AudioLibrary;

namespace {

// Which of the three libraries this process holds, one bit each.
int LoadedLibraries() {
    int bits = 0;
    int bit = 1;
    for (AudioLibrary library :
         {AudioLibrary::FluidSynth, AudioLibrary::Sdl2, AudioLibrary::Alsa}) {
        // RTLD_NOLOAD opens nothing: it finds a library only when it is in the process already.
        if (void* handle =
                dlopen(zobrak::audio::AudioLibraryFile(library), RTLD_NOW | RTLD_NOLOAD)) {
            dlclose(handle);
            bits |= bit;
        }
        bit <<= 1;
    }
    return bits;
}

struct LibrariesCase {
    const char* name;
    bool music; // a music file beside the program, so that sound and music are on
    int loaded; // LoadedLibraries() after the run
    friend void PrintTo(const LibrariesCase& c, std::ostream* os) { *os << c.name; }
};

class Form1AudioLibraries : public Form1Test,
                            public ::testing::WithParamInterface<LibrariesCase> {};

TEST_P(Form1AudioLibraries, AreLoadedOnlyWhenSoundOrMusicIsOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const LibrariesCase& c = GetParam();
    if (c.music) {
        WriteFile("Musik/Music1.mid", TinyMidiFile());
    }
    EXPECT_EXIT(
        {
            // Shown, a menu button hovered (the hover sound follows the sound switch), a level
            // started and a few steps walked (each a step sound when sound is on).
            auto& f = Open();
            MouseMoveTo(&f, CentreOf(f.tombol[1]));
            ClickButton(0);
            (void)QTest::qWaitFor([&] { return !f.game().GameOver; }, 10000);
            for (Qt::Key key : {Qt::Key_Up, Qt::Key_Left, Qt::Key_Down, Qt::Key_Right}) {
                KeyThroughWindowSystem(&f, key);
            }
            // Level 1 takes all four: a push up, a step, a push down, a step.
            (void)QTest::qWaitFor([&] { return f.game().MoveCount == 4; }, 10000);
            (void)QTest::qWaitFor([&] { return LoadedLibraries() == c.loaded; }, 10000);
            std::_Exit(f.game().GameOver ? 100 : LoadedLibraries());
        },
        ::testing::ExitedWithCode(c.loaded), "")
        << "exit code 100: no level was started; else one bit for each library loaded: "
           "1 FluidSynth, 2 SDL2, 4 ALSA";
}

INSTANTIATE_TEST_SUITE_P(Table, Form1AudioLibraries,
                         ::testing::Values(LibrariesCase{"SoundAndMusicOff", false, 0},
                                           LibrariesCase{"SoundAndMusicOn", true, 1 | 2 | 4}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
