// The clock and the taunts.

#include "core/tests/rules_recorder.h"

#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace zobrak::test {
namespace {

// The rows ascend and the ticks accumulate, so each row only adds the ticks up to its own total.
// Seconds and minutes carry at 60, and hours have no upper limit: 360061 s is 100 h, 1 min and 1
// s, hence "100:01:01".
TEST_F(RulesTest, ClockTextAfterTicks) {
    struct Row {
        int seconds;
        const char* text;
    };
    const Row rows[] = {{1, "00:00:01"},     {9, "00:00:09"},       {10, "00:00:10"},
                        {59, "00:00:59"},    {60, "00:01:00"},      {61, "00:01:01"},
                        {600, "00:10:00"},   {3599, "00:59:59"},    {3600, "01:00:00"},
                        {36000, "10:00:00"}, {360000, "100:00:00"}, {360061, "100:01:01"}};
    int ticks = 0;
    for (const Row& row : rows) {
        while (ticks < row.seconds) {
            game.Timer1_Timer();
            ++ticks;
        }
        // captions[0] is the clock label, timelbl.
        EXPECT_EQ(host.captions[0], row.text) << row.seconds << " s";
        EXPECT_TRUE(game.Seconds >= 0 && game.Seconds < 60);
        EXPECT_TRUE(game.Minutes >= 0 && game.Minutes < 60);
        EXPECT_EQ(game.Hours * 3600 + game.Minutes * 60 + game.Seconds, row.seconds);
    }
    EXPECT_EQ(host.captionCount, ticks) << "every tick writes the clock label";
}

// 125 ticks are 2 minutes and 5 seconds, which gives 00:02:05.
TEST_F(RulesTest, ClockStartsAgainFromZeroOnPlay) {
    game.Level = 1;
    game.StartLevel();
    for (int i = 0; i < 125; ++i)
        game.Timer1_Timer();
    EXPECT_EQ(host.captions[0], "00:02:05");
    game.StartLevel();
    EXPECT_EQ(host.captions[0], "00:02:05") << "Play leaves the label until the first tick";
    game.Timer1_Timer();
    // StartLevel reset the counters without writing the label, so the first tick after it shows
    // one second.
    EXPECT_EQ(host.captions[0], "00:00:01");
}

// Each part gets a leading zero below 10 and keeps all of its digits above 99.
TEST(RulesClockText, WritesEachPartWithAtLeastTwoDigits) {
    EXPECT_EQ(Game::ClockText(0, 0, 0), "00:00:00");
    EXPECT_EQ(Game::ClockText(9, 10, 59), "09:10:59");
    EXPECT_EQ(Game::ClockText(1234, 5, 6), "1234:05:06");
}

TEST_F(RulesTest, TauntTexts) {
    // Index 0 is unused; slots 6 and 7 are left out here and checked by their prefix below; slot
    // 10 is the line shown on a win.
    const char* fixed[11] = {nullptr,
                             "Cepat, keburu telat dapat tiket neraka !",
                             "Orang lemot, siapa suka ? NAJIZZ !!",
                             "Kalo bingung, cari asma 4 malaikat kubro",
                             "Ente mabok ? Baca kitab Ajaibul Mahlukot",
                             "Gosok tuh otak pake minyak mani gajah",
                             nullptr,
                             nullptr,
                             "Bogor tegar beriman, orang bego disayang Tuhan",
                             "Ada gula ada semut, ada yang bego pasti ada kamu",
                             "You win, although you still stupid"};
    for (int i = 1; i <= 10; ++i) {
        if (fixed[i]) {
            EXPECT_EQ(game.Taunts[i], fixed[i]) << "taunt " << i;
        }
    }
    // The two web addresses lie under reserved example domains.
    EXPECT_EQ(game.Taunts[6].rfind("More gamez, www.example.", 0), 0u) << game.Taunts[6];
    EXPECT_EQ(game.Taunts[7].rfind("More fun, www.example.", 0), 0u) << game.Taunts[7];
    // substr(12) and substr(10) drop the prefixes "More gamez, " and "More fun, ", so only the
    // address parts are compared.
    EXPECT_NE(game.Taunts[6].substr(12), game.Taunts[7].substr(10)) << "two different addresses";
}

// The seeds of the taunt draws: ZOBRAK_TEST_SEED repeats a run, otherwise every run takes a
// fresh first seed. The seed is part of every failure message.
uint64_t FirstSeed() {
    // A set variable is read as a decimal number; strtoull gives 0 for text that does not begin
    // with digits.
    if (const char* fixed = std::getenv("ZOBRAK_TEST_SEED")) {
        return std::strtoull(fixed, nullptr, 10);
    }
    std::random_device device;
    // Two draws fill the upper and lower 32 bits of the 64-bit seed.
    return (uint64_t(device()) << 32) | device();
}

// The taunts of `ticks` taunt ticks, each drawn after a seed of its own from first on.
std::vector<std::string> TauntsShown(Recorder& host, Game& game, uint64_t first, int ticks) {
    // The seed source hands out first, first+1, first+2 and so on, one per draw, so the first seed
    // fixes the whole sequence.
    game.SetTauntSeeds([next = first]() mutable { return next++; });
    std::vector<std::string> shown;
    for (int i = 0; i < ticks; ++i) {
        game.Timer2_Timer();
        // Each tick writes its taunt into the second label, captions[1].
        shown.push_back(host.captions[1]);
    }
    return shown;
}

TEST_F(RulesTest, TauntTicksShowEveryTauntButTheWinLine) {
    const uint64_t seed = FirstSeed();
    SCOPED_TRACE("ZOBRAK_TEST_SEED=" + std::to_string(seed));
    game.Level = 1;
    game.StartLevel();
    std::map<std::string, int> shown;
    // 3000 ticks give each of the nine taunts many chances to appear.
    for (const std::string& taunt : TauntsShown(host, game, seed, 3000)) {
        ++shown[taunt];
    }
    for (int n = 1; n <= 9; ++n)
        EXPECT_GT(shown[game.Taunts[n]], 0) << "taunt " << n;
    // Taunt 10, the win line, never comes from a tick; without it exactly nine distinct taunts
    // appear.
    EXPECT_EQ(shown.count(game.Taunts[10]), 0u);
    EXPECT_EQ(shown.size(), 9u);
    EXPECT_EQ(host.captions[0], "") << "a taunt tick leaves the clock alone";

    // The seed alone decides the taunt: the same seeds again show the same taunts.
    Recorder otherHost;
    // A second game is set up the way RulesTest::SetUp sets up the fixture's; the Recorder needs
    // the game pointer before any draw, because DrawCell reads Board.
    Game other{otherHost};
    otherHost.game = &other;
    other.SetTaunts();
    other.SetLevels();
    other.Level = 1;
    other.StartLevel();
    // Both calls start again from the same seed, so the two lists of 200 taunts must match entry
    // by entry.
    EXPECT_EQ(TauntsShown(otherHost, other, seed, 200), TauntsShown(host, game, seed, 200));
}

// Without a StartLevel no game runs, and a taunt tick writes no label and calls nothing on the
// host.
TEST_F(RulesTest, TauntTicksDoNothingWhileNoGameRuns) {
    for (int i = 0; i < 50; ++i)
        game.Timer2_Timer();
    EXPECT_EQ(host.captionCount, 0);
    EXPECT_TRUE(host.log.empty());
}

} // namespace
} // namespace zobrak::test
