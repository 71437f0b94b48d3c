// The clock and the taunts.

#include "rules_recorder.h"

#include <map>

namespace zobrak::test {
namespace {

// Ticks accumulate across rows, so each row adds only the difference from the previous one and the
// rows must stay in ascending order of seconds. Hours do not wrap: 360061 s is 100 h, 1 min and 1
// s, which gives "100:01:01".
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
        EXPECT_EQ(host.captions[0], row.text) << row.seconds << " s";
        // Seconds and minutes must carry into the next unit at 60; hours have no upper bound here.
        EXPECT_TRUE(game.Seconds >= 0 && game.Seconds < 60);
        EXPECT_TRUE(game.Minutes >= 0 && game.Minutes < 60);
        EXPECT_EQ(game.Hours * 3600 + game.Minutes * 60 + game.Seconds, row.seconds);
    }
    // Every tick rewrites the label, so the write count must equal the total number of ticks.
    EXPECT_EQ(host.captionCount, ticks) << "every tick writes the clock label";
}

// 125 ticks make 2 minutes 5 seconds, hence "00:02:05".
TEST_F(RulesTest, ClockStartsAgainFromZeroOnPlay) {
    game.Level = 1;
    game.StartLevel();
    for (int i = 0; i < 125; ++i)
        game.Timer1_Timer();
    EXPECT_EQ(host.captions[0], "00:02:05");
    // Restarting resets the counters without rewriting the label, so only the next tick shows the
    // restarted count.
    game.StartLevel();
    EXPECT_EQ(host.captions[0], "00:02:05") << "Play leaves the label until the first tick";
    game.Timer1_Timer();
    EXPECT_EQ(host.captions[0], "00:00:01");
}

TEST(RulesClockText, WritesEachPartWithAtLeastTwoDigits) {
    EXPECT_EQ(Game::ClockText(0, 0, 0), "00:00:00");
    EXPECT_EQ(Game::ClockText(9, 10, 59), "09:10:59");
    // Each part is padded to at least two digits, and a wider hour count is kept whole rather than
    // cut.
    EXPECT_EQ(Game::ClockText(1234, 5, 6), "1234:05:06");
}

TEST_F(RulesTest, TauntTexts) {
    // Index 0 is unused, and 6 and 7 are null because those taunts are checked only by prefix
    // below.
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
    // The 12 and 10 skip "More gamez, " and "More fun, " respectively, so the comparison is of the
    // two addresses alone.
    EXPECT_NE(game.Taunts[6].substr(12), game.Taunts[7].substr(10)) << "two different addresses";
}

TEST_F(RulesTest, TauntTicksShowEveryTauntButTheWinLine) {
    game.Level = 1;
    game.StartLevel();
    std::map<std::string, int> shown;
    // Over 3000 ticks, each of taunts 1 to 9 must reach captions[1] at least once, and taunt 10
    // never.
    for (int i = 0; i < 3000; ++i) {
        game.Timer2_Timer();
        ++shown[host.captions[1]];
    }
    for (int n = 1; n <= 9; ++n)
        EXPECT_GT(shown[game.Taunts[n]], 0) << "taunt " << n;
    EXPECT_EQ(shown.count(game.Taunts[10]), 0u);
    // Exactly nine distinct captions means no other text, not even an empty one, was written to
    // the taunt label.
    EXPECT_EQ(shown.size(), 9u);
    EXPECT_EQ(host.captions[0], "") << "a taunt tick leaves the clock alone";
}

// Without StartLevel, the taunt tick neither writes a caption nor logs anything.
TEST_F(RulesTest, TauntTicksDoNothingWhileNoGameRuns) {
    for (int i = 0; i < 50; ++i)
        game.Timer2_Timer();
    EXPECT_EQ(host.captionCount, 0);
    EXPECT_TRUE(host.log.empty());
}

} // namespace
} // namespace zobrak::test
