// The mixer's own rules: the soft clip and the volume curve.

#include "audio/Mixer.h"

#include "audio/DirectMusic.h"

#include <cmath>
#include <gtest/gtest.h>

using zobrak::audio::SoftClip;

// Values up to 0.6 in magnitude pass unchanged; the sweep from 0 to 8 in steps of 0.001 then
// checks the curve rises, has no jumps, stays at or below 1 and is odd.
TEST(SoftClip, IsExactBelowTheKneeSmoothAboveAndNeverReachesFullScale) {
    for (float x : {0.0f, 0.1f, -0.3f, 0.6f, -0.6f})
        EXPECT_EQ(SoftClip(x), x);
    float previous = 0;
    for (float x = 0; x < 8; x += 0.001f) {
        const float y = SoftClip(x);
        EXPECT_GE(y, previous) << x;
        // A rise of at most 0.0011 per 0.001 step keeps the slope near 1 or below, so the knee has
        // no corner.
        EXPECT_LT(y - previous, 0.0011f) << "a step at " << x;
        EXPECT_LE(y, 1.0f);
        EXPECT_EQ(SoftClip(-x), -y);
        previous = y;
    }
    EXPECT_GT(SoftClip(8), 0.99f);
}

// The gain is 0.1 times ten to the power mB/2000; for example, -900 mB gives 0.1 × 10^-0.45 ≈
// 0.0355.
TEST(MasterVolume, IsATenthAtZeroDecibelsAndTwentyDecibelsAPower) {
    const struct {
        int mB;
        double gain;
    } cases[] = {{0, 0.1},
                 {-2000, 0.01},
                 {2000, 1.0},
                 {-900, 0.1 * std::pow(10, -0.45)},
                 {1200, 0.1 * std::pow(10, 0.6)}};
    for (const auto& c : cases)
        EXPECT_NEAR(DirectMusicPerformance::GainOf(c.mB), c.gain, c.gain * 1e-5) << c.mB;
}

TEST(MasterVolume, IsHeldToItsRange) {
    DirectMusicPerformance perf;
    EXPECT_FALSE(perf.SetMasterVolume(0)) << "before Init";
    ASSERT_TRUE(perf.Init(nullptr, 0));
    EXPECT_FALSE(perf.Init(&perf, 0)) << "a sound object is not taken";
    EXPECT_TRUE(perf.SetPort(-1, 80));
    EXPECT_FALSE(perf.SetPort(3, 80));
    // Volumes are held to -10000..2000: -30000 becomes -10000, 5000 becomes 2000, and -60 stays.
    for (auto [in, out] : {std::pair{-30000, -10000}, {-60, -60}, {5000, 2000}}) {
        EXPECT_TRUE(perf.SetMasterVolume(in));
        EXPECT_EQ(perf.GetMasterVolume(), out);
    }
}

TEST(EffectClip, DoublesTheRateCleanlyAndPlaysMonoOnBothSides) {
    using zobrak::audio::EffectClip;
    constexpr double pi = 3.14159265358979323846;
    for (double hz : {440.0, 1000.0, 4000.0}) {
        EffectClip clip;
        clip.channels = 1;
        // A step of 2 over 2205 mono samples gives 4410 frames, so the 22050 Hz source plays at
        // 44100 Hz.
        clip.step = 2;
        for (int i = 0; i < 2205; ++i)
            clip.source.push_back(int16_t(std::lround(16000 * std::sin(2 * pi * hz * i / 22050))));
        ASSERT_EQ(clip.frames(), 4410u);
        double worst = 0;
        for (std::size_t i = 100; i < 4300; ++i) {
            float l, r;
            clip.frame(i, l, r);
            EXPECT_EQ(l, r);
            worst =
                std::max(worst, std::fabs(l - 16000 / 32768.0 * std::sin(2 * pi * hz * i / 44100)));
        }
        EXPECT_LT(worst, 0.005) << hz << " Hz"; // about -40 dB below the tone
    }
}
