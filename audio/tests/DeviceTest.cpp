// The real SDL device: it pulls the mixed stream; without a device everything is silent.

#include "audio/AudioDevice.h"
#include "audio/Mixer.h"
#include "audio/Module1.h"
#include "audio/SoundPlayer.h"
#include "audio/SynthEngine.h"
#include "audio/modDXMusic.h"
#include "audio/modDXMusicState.h"
#include "audio/tests/AudioTestSupport.h"

#include <QFile>
#include <SDL.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace audiotest;
using zobrak::audio::Mixer;
namespace testing_hooks = zobrak::audio::testing;
namespace fs = std::filesystem;

namespace {

class DeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetAudio();
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        savedDriver_ = driver ? driver : "";
        testing_hooks::UseOfflineOutput(false);
        testing_hooks::CloseOutput();
    }
    void TearDown() override {
        testing_hooks::CloseOutput();
        if (savedDriver_.empty())
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", savedDriver_.c_str(), 1);
        testing_hooks::UseOfflineOutput(true);
        ResetAudio();
    }
    // Polls `done` until it holds, for at most 10 s: the device's thread runs at its own pace.
    static bool waitUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    }
    std::string savedDriver_;
};

// The samples in a file of floats (as much of it as has been written so far).
std::vector<float> ReadFloats(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> raw((std::istreambuf_iterator<char>(in)), {});
    return std::vector<float>(reinterpret_cast<const float*>(raw.data()),
                              reinterpret_cast<const float*>(raw.data() + raw.size() / 4 * 4));
}

TEST_F(DeviceTest, TheDiskDriverWritesExactlyTheMixedEffect) {
    // The same effect on a mixer of our own, rendered offline.
    QFile wav(":/sounds/3.wav");
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    const QByteArray image = wav.readAll();
    Mixer reference;
    ASSERT_TRUE(zobrak::audio::sndPlaySoundA(image.constData(), image.size(), 7, reference));
    const auto clip = zobrak::audio::DecodeWav(image.constData(), image.size());
    const std::vector<float> expected = reference.render(int(clip->frames()));
    const std::size_t firstExpected =
        std::find_if(expected.begin(), expected.end(), [](float s) { return s != 0.0f; }) -
        expected.begin();

    // Where the effect begins in what the device wrote, once all of it is in the file.
    auto effectStart = [&](const std::vector<float>& written) -> std::optional<std::size_t> {
        const auto first =
            std::find_if(written.begin(), written.end(), [](float s) { return s != 0.0f; });
        if (first == written.end())
            return std::nullopt;
        const std::size_t start = std::size_t(first - written.begin()) / 2 * 2;
        if (start < firstExpected / 2 * 2)
            return start; // sound before the effect could begin: looked at below
        const std::size_t from = start - firstExpected / 2 * 2;
        if (written.size() < from + expected.size())
            return std::nullopt;
        return from + firstExpected / 2 * 2;
    };

    const TempFolder folder("zobrak-disk-");
    const fs::path file = folder.path() / "out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ASSERT_TRUE(zobrak::audio::EnsureOutput());
    Module1::PlaySound(3);
    ASSERT_TRUE(waitUntil([] { return !Mixer::global().effectPlaying(); }))
        << "the effect was still playing after 10 s";
    // The device writes each buffer after the mixer has filled it: wait for the file to hold
    // the whole effect.
    EXPECT_TRUE(waitUntil([&] { return effectStart(ReadFloats(file)).has_value(); }))
        << "the file did not hold the whole effect within 10 s";
    testing_hooks::CloseOutput();
    const std::vector<float> written = ReadFloats(file);

    // The device starts the effect at a buffer boundary: everything before it is silence.
    const auto found = effectStart(written);
    ASSERT_TRUE(found.has_value()) << "the file holds no sound, or not the whole effect";
    std::size_t start = *found;
    ASSERT_GE(start, firstExpected / 2 * 2);
    start -= firstExpected / 2 * 2;
    EXPECT_EQ(start % (2 * zobrak::audio::kDeviceBufferFrames), 0u);
    ASSERT_GE(written.size(), start + expected.size());
    const std::vector<float> got(written.begin() + long(start),
                                 written.begin() + long(start + expected.size()));
    EXPECT_LT(MaxDiff(got, expected), 1e-7);
}

TEST_F(DeviceTest, TheDummyDriverPullsTheStreamAtItsOwnPace) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(zobrak::audio::EnsureOutput());
    Module1::PlaySound(1);
    EXPECT_TRUE(waitUntil([] { return !Mixer::global().effectPlaying(); }));
}

// The device pulls on its own thread while the GUI side changes pieces: every replaced piece is
// let go of, but no track is freed on the device's thread (where freeing memory could make the
// output stall).
TEST_F(DeviceTest, PiecesChangeWhileTheDevicePulls) {
    const fs::path folder =
        fs::temp_directory_path() / ("zobrak-device-music-" + std::to_string(getpid()));
    fs::create_directories(folder);
    modDXMusic::MusicFolder = folder.string() + "/";
    for (int k = 0; k < 6; ++k) {
        modDXMusic::MusicFiles[k] = "Music" + std::to_string(k) + ".mid";
        WriteFile(folder / modDXMusic::MusicFiles[k], MakeSmf(2 + k));
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    modDXMusic::InitMusic();
    ASSERT_TRUE(modDXMusic::MusicReady);
    ASSERT_TRUE(testing_hooks::OutputOpen());
    ASSERT_TRUE(testing_hooks::WaitForSynth());
    // Waits until the device has pulled at least `frames` more frames.
    auto pulled = [](long long frames) {
        const long long until = testing_hooks::FramesPulled() + frames;
        return waitUntil([&] { return testing_hooks::FramesPulled() >= until; });
    };
    const int deletedBefore = zobrak::audio::testing::TracksDeleted();
    const int onDeviceBefore = zobrak::audio::testing::TracksDeletedOnDeviceThread();
    constexpr int kChanges = 48;
    for (int i = 0; i < kChanges; ++i) {
        modDXMusic::LoadMusic(uint8_t(i % 6));
        modDXMusic::PlayMusic();
        ASSERT_TRUE(modDXMusic::Perf->IsPlaying(modDXMusic::Segment, modDXMusic::SegmentState))
            << "change " << i;
        // Long enough for the piece before to fade out and be let go of, now and then with a
        // stop in between.
        ASSERT_TRUE(pulled(Mixer::kMusicFadeFrames + 2 * zobrak::audio::kDeviceBufferFrames))
            << "the device stopped pulling at change " << i;
        if (i % 5 == 4)
            modDXMusic::StopMusic();
    }
    modDXMusic::CloseMusic();
    modDXMusic::Segment.reset();
    modDXMusic::SegmentState.reset();
    ASSERT_TRUE(pulled(Mixer::kMusicFadeFrames + 2 * zobrak::audio::kDeviceBufferFrames));
    Mixer::global().releaseFinished();
    EXPECT_GE(zobrak::audio::testing::TracksDeleted() - deletedBefore, kChanges - 1);
    EXPECT_EQ(zobrak::audio::testing::TracksDeletedOnDeviceThread() - onDeviceBefore, 0);
    fs::remove_all(folder);
}

// Loading the audio libraries for an open takes a while: a sound or a music start on another
// thread meanwhile answers at once (silent), instead of waiting behind it.
TEST_F(DeviceTest, WhileOneThreadOpensTheOutputAnotherIsAnsweredAtOnce) {
    setenv("SDL_AUDIODRIVER", "dummy", 1); // a device that opens on any machine
    testing_hooks::HoldOutputSetUp(true);
    std::thread opener([] { zobrak::audio::EnsureOutput(); });
    EXPECT_TRUE(waitUntil([] { return testing_hooks::OutputSetUpHeld(); }));
    bool answer = true;
    EXPECT_TRUE(ReturnsWithin(std::chrono::seconds(10), [&answer] {
        answer = zobrak::audio::EnsureOutput();
        Module1::PlaySound(1);
    })) << "the second caller waited for the first one's set-up";
    EXPECT_FALSE(answer) << "the output is not open yet";
    testing_hooks::HoldOutputSetUp(false);
    opener.join();
    EXPECT_TRUE(waitUntil([] { return testing_hooks::OutputOpen(); }));
}

// An open claimed for a thread that has yet to run is left to that thread: a sound meanwhile
// answers at once, silent, instead of opening the output on its own thread.
TEST_F(DeviceTest, AClaimedOpenIsLeftToItsClaimant) {
    setenv("SDL_AUDIODRIVER", "dummy", 1); // a device that opens on any machine
    testing_hooks::HoldOutputSetUp(true);  // an open begun by the sound would stop here
    ASSERT_TRUE(zobrak::audio::ClaimOutputOpen());
    EXPECT_FALSE(zobrak::audio::ClaimOutputOpen()) << "an open is claimed once";
    bool answer = true;
    EXPECT_TRUE(ReturnsWithin(std::chrono::seconds(10), [&answer] {
        answer = zobrak::audio::EnsureOutput();
        Module1::PlaySound(1);
    })) << "the sound began the claimed open itself";
    EXPECT_FALSE(answer) << "the output is not open yet";
    testing_hooks::HoldOutputSetUp(false);
    EXPECT_TRUE(zobrak::audio::OpenClaimedOutput());
    EXPECT_TRUE(testing_hooks::OutputOpen());
}

// A sound server that takes the connection and never answers: the device's open hangs in SDL
// for good, but the game goes on in silence.
TEST_F(DeviceTest, AStuckSoundServerNeverHoldsTheGame) {
    // The drivers this SDL has (the program never asks).
    const auto drivers = AUDIOTEST_LIBRARY_FUNCTION(Sdl2, SDL_GetNumAudioDrivers);
    const auto driver = AUDIOTEST_LIBRARY_FUNCTION(Sdl2, SDL_GetAudioDriver);
    ASSERT_TRUE(drivers && driver);
    bool pulse = false;
    for (int i = 0; i < drivers(); ++i)
        pulse = pulse || std::string(driver(i)) == "pulseaudio";
    if (!pulse)
        GTEST_SKIP() << "this SDL has no pulseaudio driver";
    // Listening is enough: the kernel completes the connection, nobody ever reads it.
    const std::string path =
        (fs::temp_directory_path() / ("zobrak-stuck-pulse-" + std::to_string(getpid()))).string();
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::copy(path.begin(), path.end(), address.sun_path);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(server, 8), 0);
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    setenv("PULSE_SERVER", ("unix:" + path).c_str(), 1);
    testing_hooks::SetOpenWait(std::chrono::milliseconds(100));

    const fs::path folder =
        fs::temp_directory_path() / ("zobrak-stuck-music-" + std::to_string(getpid()));
    fs::create_directories(folder);
    modDXMusic::MusicFolder = folder.string() + "/";
    modDXMusic::MusicFiles[0] = "Music0.mid";
    WriteFile(folder / "Music0.mid", MakeSmf(2));
    // Generous limits: each call must come back, however busy the machine.
    constexpr std::chrono::seconds kLimit(30);
    EXPECT_TRUE(ReturnsWithin(kLimit, [] { modDXMusic::InitMusic(); })) << "InitMusic hangs";
    EXPECT_FALSE(modDXMusic::MusicReady);
    EXPECT_FALSE(testing_hooks::OutputOpen());
    // Meanwhile every music call and every sound does nothing, at once.
    EXPECT_TRUE(ReturnsWithin(kLimit, [] {
        modDXMusic::LoadMusic(0);
        modDXMusic::PlayMusic();
        modDXMusic::SetMusicVolume(50);
        modDXMusic::StopMusic();
        Module1::PlaySound(1);
        modDXMusic::InitMusic();
    })) << "a music call or a sound hangs";
    EXPECT_FALSE(modDXMusic::MusicReady);
    EXPECT_FALSE(modDXMusic::Segment);
    EXPECT_FALSE(Mixer::global().effectPlaying());

    // Hanging up lets the stuck open fail, so that the device can be closed.
    close(server);
    unlink(path.c_str());
    testing_hooks::CloseOutput();
    testing_hooks::SetOpenWait(std::chrono::milliseconds(3000));
    unsetenv("PULSE_SERVER");
    fs::remove_all(folder);
}

TEST_F(DeviceTest, WithNoDeviceEverythingIsSilentAndNothingBreaks) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(zobrak::audio::EnsureOutput());
    EXPECT_FALSE(testing_hooks::OutputOpen());
    Module1::PlaySound(2);
    EXPECT_FALSE(Mixer::global().effectPlaying());
    modDXMusic::InitMusic();
    EXPECT_FALSE(modDXMusic::MusicReady);
    modDXMusic::LoadMusic(0);
    modDXMusic::PlayMusic();
    modDXMusic::StopMusic();
    modDXMusic::CloseMusic();
    EXPECT_FALSE(modDXMusic::Segment);
}

// Bad input is silent for the player and for the terminal: the libraries' messages go to our
// own log unless ZOBRAK_AUDIO_LOG=1 asks for them. Each case runs in a child process (started
// afresh, as the synthesiser's threads rule out a plain fork) whose standard error is matched
// whole.
TEST(QuietTerminal, BadAudioInputWritesNothingToStandardError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path dir = fs::temp_directory_path() / ("zobrak-quiet-" + std::to_string(getpid()));
    fs::create_directories(dir);
    WriteFile(dir / "text.sf2", {'n', 'o', 't', 'e', 's', '\n'});
    std::vector<uint8_t> junk = {'R', 'I', 'F', 'F', 0, 1, 0, 0, 's', 'f', 'b', 'k'};
    junk.resize(4096, 0xA5);
    WriteFile(dir / "junk.sf2", junk);
    auto startMusic = [](const fs::path& soundFont) {
        setenv("ZOBRAK_SOUNDFONT", soundFont.c_str(), 1);
        zobrak::audio::testing::ResetSharedSynth();
        modDXMusic::InitMusic();
        // A file that passes the header check fails in the load behind the start.
        const bool loaded = modDXMusic::MusicReady && zobrak::audio::testing::WaitForSynth();
        std::_Exit(loaded ? 1 : 0);
    };
    unsetenv("ZOBRAK_AUDIO_LOG");
    EXPECT_EXIT(startMusic(dir / "text.sf2"), ::testing::ExitedWithCode(0), "^$")
        << "a text file named as SoundFont";
    EXPECT_EXIT(startMusic(dir / "junk.sf2"), ::testing::ExitedWithCode(0), "^$")
        << "an SF2 header over junk";
    // ALSA with no card behind it (on a machine with one the sound simply plays).
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "alsa", 1);
            testing_hooks::UseOfflineOutput(false);
            Module1::PlaySound(1);
            modDXMusic::InitMusic();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "^$")
        << "the first sound on ALSA";
    // Asked for, the messages are there.
    setenv("ZOBRAK_AUDIO_LOG", "1", 1);
    EXPECT_EXIT(startMusic(dir / "text.sf2"), ::testing::ExitedWithCode(0),
                "not a readable SoundFont file: .*text.sf2");
    unsetenv("ZOBRAK_AUDIO_LOG");
    fs::remove_all(dir);
}

} // namespace
