// The sound effects: the six built-in images and Module1's PlaySound through the mixer.

#include "audio/Mixer.h"
#include "audio/Module1.h"
#include "audio/Module1State.h"
#include "audio/PieceReader.h"
#include "audio/SoundPlayer.h"
#include "audio/modDXMusic.h"
#include "audio/tests/AudioTestSupport.h"

#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

using namespace audiotest;
using zobrak::audio::EffectClip;
using zobrak::audio::Mixer;

namespace {

// Loads the embedded WAV image for an effect id; an id with no resource, or one that cannot be
// opened, yields an empty array, which later comparisons with `Module1::SoundData` rely on.
QByteArray resource(int id) {
    QFile f(QStringLiteral(":/sounds/%1.wav").arg(id));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The decoded clip is at the output rate, and may be null when the image does not decode, so
// callers that dereference it depend on the id being one of 1 to 6.
std::shared_ptr<const EffectClip> clipOf(int id) {
    const QByteArray image = resource(id);
    return zobrak::audio::DecodeWav(image.constData(), std::size_t(image.size()));
}

// What the output holds for clip alone, from frame `from` on, for `frames` frames.
std::vector<float> alone(const EffectClip& clip, std::size_t from, int frames) {
    // Starts all zeros so that frames past the clip's end stay silent. For example, a 7056-frame
    // clip read from 2000 for 6000 frames fills 5056 frames and leaves the last 944 at zero, as
    // the mixer's output is after the effect ends with nothing else playing.
    std::vector<float> out(std::size_t(frames) * 2, 0.0f);
    for (std::size_t i = 0; i < std::size_t(frames) && from + i < clip.frames(); ++i) {
        float l, r;
        clip.frame(from + i, l, r);
        out[2 * i] = zobrak::audio::SoftClip(l);
        out[2 * i + 1] = zobrak::audio::SoftClip(r);
    }
    return out;
}

// Drops the first `skipFrames` stereo frames, two floats each; `skipFrames` must not exceed half
// the vector's length.
std::vector<float> tail(const std::vector<float>& v, int skipFrames) {
    return std::vector<float>(v.begin() + 2 * skipFrames, v.end());
}

struct Format {
    int id;
    int channels;
    int rate;
    double seconds;
};
const Format kFormats[] = {{1, 1, 22050, 0.32}, {2, 1, 22050, 0.27}, {3, 1, 22050, 0.23},
                           {4, 1, 22050, 0.23}, {5, 2, 44100, 6.5},  {6, 1, 22050, 0.82}};

// Each byte is cast through `uint8_t` so a negative `char` does not sign-extend, and the top byte
// is widened to `uint32_t` before the shift into bit 31.
uint32_t le32(const char* p) {
    return uint8_t(p[0]) | uint8_t(p[1]) << 8 | uint8_t(p[2]) << 16 | uint32_t(uint8_t(p[3])) << 24;
}
uint16_t le16(const char* p) {
    return uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8);
}

TEST(SoundImages, HaveTheirFormatAndLengthNoClippingAndNoClicks) {
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.id);
        const QByteArray w = resource(f.id);
        ASSERT_GE(w.size(), 44);
        const char* d = w.constData();
        EXPECT_EQ(std::memcmp(d, "RIFF", 4), 0);
        // The RIFF size field counts the bytes after its own 8-byte header, so adding 8 must give
        // the whole image's size.
        EXPECT_EQ(le32(d + 4) + 8, uint32_t(w.size()));
        EXPECT_EQ(std::memcmp(d + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(le16(d + 20), 1); // PCM
        EXPECT_EQ(le16(d + 22), f.channels);
        EXPECT_EQ(le32(d + 24), uint32_t(f.rate));
        EXPECT_EQ(le16(d + 34), 16);
        ASSERT_EQ(std::memcmp(d + 36, "data", 4), 0);
        // The data chunk's byte count divided by 2 bytes a sample times the channel count; e.g.
        // 6.5 s stereo at 44100 Hz is 286650 frames.
        const uint32_t frames = le32(d + 40) / (2 * f.channels);
        // The tolerance is half of one frame's duration, so the length must match to the nearest
        // frame.
        EXPECT_NEAR(frames / double(f.rate), f.seconds, 0.5 / f.rate);
        // Samples are read in place from byte 44, which holds only because the data chunk was
        // found right after a 16-byte fmt chunk.
        const auto* s = reinterpret_cast<const int16_t*>(d + 44);
        const std::size_t n = std::size_t(frames) * f.channels;
        int peak = 0;
        for (std::size_t i = 0; i < n; ++i)
            peak = std::max(peak, std::abs(int(s[i])));
        EXPECT_LT(peak, 30000) << "clipped or too hot";
        EXPECT_GT(peak, 3000) << "too quiet";
        // Checks the first and last four frames' samples (all channels) at each end for a
        // near-zero start and finish.
        for (std::size_t i = 0; i < std::size_t(f.channels) * 4; ++i) {
            EXPECT_LT(std::abs(int(s[i])), 200) << "click at the start";
            EXPECT_LT(std::abs(int(s[n - 1 - i])), 200) << "click at the end";
        }
        // Converted to the output rate, the full length is kept.
        const auto clip = clipOf(f.id);
        ASSERT_TRUE(clip);
        // The integer division truncates; e.g. 0.32 s at 22050 Hz is 7056 frames, doubled to 14112
        // at 44100 Hz.
        EXPECT_EQ(clip->frames(), std::size_t(frames) * 44100 / f.rate);
    }
}

class PlaySoundTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetAudio(); }
    void TearDown() override { ResetAudio(); }
    // Renders from the global mixer, the same one that `PlaySound` feeds.
    static std::vector<float> render(int frames) { return Mixer::global().render(frames); }
};

TEST_F(PlaySoundTest, TheOutputHoldsTheEffectFromItsFirstSampleToItsEnd) {
    for (int id = 1; id <= 6; ++id) {
        SCOPED_TRACE(id);
        Module1::PlaySound(int16_t(id));
        EXPECT_EQ(Module1::SoundData, resource(id));
        const auto clip = clipOf(id);
        const int n = int(clip->frames());
        // The 1000 frames beyond the clip must come out as zeros, which shows the effect stops at
        // its own end.
        const std::vector<float> out = render(n + 1000);
        EXPECT_GT(PeakAbs(out), 0.05);
        EXPECT_LT(MaxDiff(out, alone(*clip, 0, n + 1000)), 1e-6);
        EXPECT_FALSE(Mixer::global().effectPlaying());
    }
}

TEST_F(PlaySoundTest, ANewEffectCutsOffTheOneStillPlaying) {
    struct Case {
        int first, second;
        int after; // frames of the first one heard
    };
    // Step then step, the same step twice (it starts again), the win cut by the chime.
    const Case cases[] = {{1, 2, 2000}, {3, 3, 3000}, {5, 6, Frames(1.0)}, {6, 1, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        Module1::PlaySound(int16_t(c.first));
        render(c.after);
        Module1::PlaySound(int16_t(c.second));
        const auto second = clipOf(c.second);
        const int n = int(second->frames());
        const std::vector<float> out = render(n);
        // During the first `kEffectCutFrames` frames the old effect fades out under the new one,
        // so only the frames after that must equal the new clip alone.
        const int cut = Mixer::kEffectCutFrames;
        EXPECT_LT(MaxDiff(tail(out, cut), tail(alone(*second, 0, n), cut)), 1e-6);
        // The cut-off fades rather than stepping: no jump beyond what the sounds themselves do.
        double jump = 0;
        // Steps over left-channel samples only, across the fade, measuring the largest change from
        // one frame to the next.
        for (int i = 2; i < 2 * cut; i += 2)
            jump = std::max(jump, double(std::fabs(out[i] - out[i - 2])));
        EXPECT_LT(jump, 0.2);
        EXPECT_FALSE(Mixer::global().effectPlaying());
    }
}

TEST_F(PlaySoundTest, IdsWithoutASoundPlayNothingAndChangeNothing) {
    Module1::PlaySound(6);
    const QByteArray chime = Module1::SoundData;
    const auto clip = clipOf(6);
    std::vector<float> out = render(2000);
    for (int16_t id : {0, 7, -1}) {
        Module1::PlaySound(id);
        EXPECT_EQ(Module1::SoundData, chime);
    }
    // The chime goes on as if nothing had been called.
    EXPECT_LT(MaxDiff(render(4000), alone(*clip, 2000, 4000)), 1e-6);
}

TEST_F(PlaySoundTest, AnImageThatCannotBePlayedIsSilentButStillCutsOff) {
    Module1::PlaySound(5);
    render(1000);
    // The header has the right tags but no valid format chunk; `sizeof` counts the terminating NUL
    // as well.
    const char junk[] = "RIFF....WAVEjunk";
    EXPECT_FALSE(zobrak::audio::sndPlaySoundA(junk, sizeof junk, 7));
    EXPECT_FALSE(Mixer::global().effectPlaying());
    EXPECT_EQ(PeakAbs(render(4000), 2 * Mixer::kEffectCutFrames), 0.0);
}

TEST_F(PlaySoundTest, MusicGoesOnUnchangedUnderTheEffects) {
    namespace fs = std::filesystem;
    const TempFolder own("zobrak-fx-");
    const fs::path& folder = own.path();
    WriteFile(folder / "Music0.mid", MakeSmf(4));
    modDXMusic::MusicFolder = folder.string() + "/";
    modDXMusic::MusicFiles[0] = "Music0.mid";
    modDXMusic::InitMusic();
    modDXMusic::LoadMusic(0);
    ASSERT_TRUE(zobrak::audio::testing::WaitForPieces()); // the piece is read behind the load
    modDXMusic::SetMusicVolume(50);
    // Stops, renders 4096 frames so the stop runs its course, then restarts, so both takes begin
    // from the same point of the piece.
    auto music = [] {
        modDXMusic::StopMusic();
        Mixer::global().render(4096);
        modDXMusic::PlayMusic();
    };
    music();
    const std::vector<float> musicAlone = render(Frames(1));
    music();
    Module1::PlaySound(1);
    std::vector<float> mixed = render(Frames(0.5));
    Module1::PlaySound(2);
    const std::vector<float> more = render(Frames(0.5));
    mixed.insert(mixed.end(), more.begin(), more.end());
    // Subtracting the effects alone only isolates the music while the soft clip acts close to
    // linearly, which the low peak ensures.
    ASSERT_LT(PeakAbs(mixed), 0.6) << "the test needs the linear range of the soft clip";
    const auto one = alone(*clipOf(1), 0, Frames(0.5));
    const auto two = alone(*clipOf(2), 0, Frames(0.5));
    std::vector<float> effects(one);
    effects.insert(effects.end(), two.begin(), two.end());
    // Whatever remains after removing both effects is the music, which must match the take without
    // effects.
    for (std::size_t i = 0; i < mixed.size(); ++i)
        mixed[i] -= effects[i];
    EXPECT_LT(RelativeError(mixed, musicAlone), kSameStart);
    ResetAudio();
}

TEST_F(PlaySoundTest, PendingEventsRunOnceInsideTheCall) {
    bool ticked = false;
    // A zero-delay timer only fires when the event loop runs, so `ticked` being true right after
    // the call shows `PlaySound` processed pending events itself.
    QTimer::singleShot(0, [&] { ticked = true; });
    Module1::PlaySound(1);
    EXPECT_TRUE(ticked);
    ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    Module1::PlaySound(9); // also when there is no such sound
    EXPECT_TRUE(ticked);
}

} // namespace
