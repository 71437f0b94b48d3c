// The real SDL device: it pulls the mixed stream; without a device everything is silent.

#include "AudioDevice.h"
#include "AudioTestSupport.h"
#include "Mixer.h"
#include "Module1.h"
#include "SoundPlayer.h"
#include "modDXMusic.h"
#include "modDXMusicState.h"

#include <QFile>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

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
    static bool waitUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    }
    std::string savedDriver_;
};

TEST_F(DeviceTest, TheDiskDriverWritesExactlyTheMixedEffect) {
    const fs::path file = fs::temp_directory_path() / ("zobrak-disk-" + std::to_string(getpid()));
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ASSERT_TRUE(zobrak::audio::EnsureOutput());
    Module1::PlaySound(3);
    ASSERT_TRUE(waitUntil([] { return !Mixer::global().effectPlaying(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    testing_hooks::CloseOutput();

    std::ifstream in(file, std::ios::binary);
    std::vector<float> written((std::istreambuf_iterator<char>(in)), {});
    std::vector<char> raw;
    {
        std::ifstream again(file, std::ios::binary);
        raw.assign(std::istreambuf_iterator<char>(again), {});
    }
    written.assign(reinterpret_cast<const float*>(raw.data()),
                   reinterpret_cast<const float*>(raw.data() + raw.size() / 4 * 4));
    fs::remove(file);

    // The same effect on a mixer of our own, rendered offline.
    QFile wav(":/sounds/3.wav");
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    const QByteArray image = wav.readAll();
    Mixer reference;
    ASSERT_TRUE(zobrak::audio::sndPlaySoundA(image.constData(), image.size(), 7, reference));
    const auto clip = zobrak::audio::DecodeWav(image.constData(), image.size());
    const std::vector<float> expected = reference.render(int(clip->frames()));

    // The device starts the effect at a buffer boundary: everything before it is silence.
    const auto first =
        std::find_if(written.begin(), written.end(), [](float s) { return s != 0.0f; });
    ASSERT_NE(first, written.end()) << "the file holds no sound";
    std::size_t start = std::size_t(first - written.begin()) / 2 * 2;
    const std::size_t firstExpected =
        std::find_if(expected.begin(), expected.end(), [](float s) { return s != 0.0f; }) -
        expected.begin();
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

} // namespace
