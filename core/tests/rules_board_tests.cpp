// Building boards from level strings, and starting a level.

#include "core/tests/rules_recorder.h"

#include <algorithm>

namespace zobrak::test {
namespace {

using test::PrintTo;

struct BuiltIn {
    int16_t level;
    int targets;
    int player;
};

// A built-in level by its name in the map list.
std::string MapName(int16_t level) {
    std::string name = BuiltInMaps[level - 1].name;
    std::erase(name, ' ');
    return name;
}

void PrintTo(const BuiltIn& b, std::ostream* os) {
    *os << "level " << b.level << ", " << BuiltInMaps[b.level - 1].name << ": " << b.targets
        << " targets, the player in cell " << b.player;
}

class BuiltInLevelTest : public RulesTest, public ::testing::WithParamInterface<BuiltIn> {};

// BuildBoard is called on its own, without StartLevel, so the log holds only its draws and nothing
// from timers or messages.
TEST_P(BuiltInLevelTest, IsValidAndDrawsEveryCell) {
    const BuiltIn want = GetParam();
    int16_t level = want.level;
    // Each level string holds one digit per cell, with character n-1 for cell n, so a full board
    // is exactly 100 characters; the ASSERT stops the test before the loop below could index past
    // a shorter string.
    const std::string s = game.Levels[level];
    ASSERT_EQ(s.size(), 100u);

    game.BuildBoard(level);

    EXPECT_EQ(level, want.level) << "the level number is left unchanged";
    EXPECT_TRUE(game.MapValid);
    EXPECT_EQ(game.TargetCount, want.targets);
    EXPECT_EQ(game.PlayerPos, want.player);
    std::vector<std::string> expected;
    for (int n = 1; n <= 100; ++n) {
        // The draws are expected in ascending cell order, one DrawCell per cell, each with the
        // digit turned into its code by subtracting '0'.
        expected.push_back(Draw(n, s[n - 1] - '0'));
        EXPECT_EQ(game.Board[n], s[n - 1] - '0') << "cell " << n;
        // Both layers receive the same code; moves later consult MapLayer for what lies under a
        // cell, as the hidden targets of Arrange show.
        EXPECT_EQ(game.MapLayer[n], game.Board[n]) << "cell " << n;
    }
    EXPECT_EQ(host.log, expected);
    // Targets lists the code-3 cells in ascending order.
    std::vector<int> targets;
    for (int n = 1; n <= 100; ++n)
        if (s[n - 1] == '3')
            targets.push_back(n);
    // Targets is indexed from 1, so only its first want.targets entries are compared; a string
    // with targets in cells 23 and 47 would need Targets[1] = 23 and Targets[2] = 47.
    EXPECT_EQ(std::vector<int>(game.Targets.begin() + 1, game.Targets.begin() + 1 + want.targets),
              targets);
}

// One case for each built-in level from 1 to 11, named after its map, so a failure shows which map
// broke.
INSTANTIATE_TEST_SUITE_P(Rules, BuiltInLevelTest,
                         ::testing::Values(BuiltIn{1, 8, 83}, BuiltIn{2, 8, 75}, BuiltIn{3, 4, 44},
                                           BuiltIn{4, 5, 1}, BuiltIn{5, 8, 75}, BuiltIn{6, 4, 1},
                                           BuiltIn{7, 10, 5}, BuiltIn{8, 4, 50}, BuiltIn{9, 12, 5},
                                           BuiltIn{10, 7, 10}, BuiltIn{11, 6, 81}),
                         [](const auto& info) { return MapName(info.param.level); });

// A string with `targets` targets and `pieces` pieces, player in cell 100.
std::string Counted(int targets, int pieces) {
    // Cells 1 to targets become targets, cells 41 to 40+pieces become pieces, and cell 100 holds
    // the player; Counted(3, 2), for example, has targets in cells 1-3 and pieces in 41 and 42.
    // The cases below never ask for more than 40 targets, the count at which the two ranges would
    // overlap.
    std::string s(100, '0');
    for (int i = 0; i < targets; ++i)
        s[i] = '3';
    for (int i = 0; i < pieces; ++i)
        s[40 + i] = '1';
    s[99] = '4';
    return s;
}

std::string WithCharAt50(char ch) {
    // Player in cell 1, piece in cell 2, target in cell 3: the string is valid until cell 50 is
    // replaced, so only the character at index 49 can make it fail.
    std::string s = LevelString({{1, '4'}, {2, '1'}, {3, '3'}});
    s[49] = ch;
    return s;
}

struct StringCase {
    const char* name;
    std::string level;
    bool valid;
    int drawn;       // cells 1..drawn are built and drawn, the others not touched
    int targetCount; // TargetCount after the build
    int playerPos;   // PlayerPos after the build (77 before it)
};

class LevelStringTest : public RulesTest, public ::testing::WithParamInterface<StringCase> {};

TEST_P(LevelStringTest, BuildsAsFarAsTheRuleAllows) {
    const StringCase& c = GetParam();
    // An earlier board: cells hold 2 in Board and MapLayer, so untouched cells show.
    for (int n = 1; n <= 100; ++n) {
        game.Board[n] = Floor; // as StartLevel clears it
        game.MapLayer[n] = Block;
    }
    // PlayerPos starts at 77 as a marker: a case whose build never reaches a player cell, such as
    // Empty or NoPlayer, expects it unchanged.
    game.PlayerPos = 77;
    // MapValid starts as the opposite of the expected result, so every case proves that BuildBoard
    // writes it.
    game.MapValid = !c.valid;
    // Slot 12 lies past the eleven built-in levels, so these strings replace none of them.
    game.Levels[12] = c.level;
    int16_t level = 12;

    game.BuildBoard(level);

    EXPECT_EQ(game.MapValid, c.valid);
    EXPECT_EQ(game.TargetCount, c.targetCount);
    EXPECT_EQ(game.PlayerPos, c.playerPos);
    std::vector<std::string> expected;
    // Only the cells before the point where the build stopped are drawn; for SevenAt50 that is
    // cells 1 to 49.
    for (int n = 1; n <= c.drawn; ++n)
        expected.push_back(Draw(n, c.level[n - 1] - '0'));
    EXPECT_EQ(host.log, expected);
    for (int n = 1; n <= 100; ++n) {
        if (n <= c.drawn) {
            EXPECT_EQ(game.Board[n], c.level[n - 1] - '0') << "cell " << n;
            EXPECT_EQ(game.MapLayer[n], game.Board[n]) << "cell " << n;
        } else {
            EXPECT_EQ(game.Board[n], Floor) << "cell " << n;
            EXPECT_EQ(game.MapLayer[n], Block) << "cell " << n << " keeps its earlier MapLayer";
        }
    }
}

// Sixteen targets and sixteen pieces as Counted places them, then cell 61 as a 17th target and
// cell 71 as a 17th piece, so the two counts stay equal and only the number of targets breaks the
// rule.
std::string SeventeenTargets() {
    std::string s = Counted(16, 16);
    s[60] = '3'; // the 17th target, cell 61
    s[70] = '1';
    return s;
}

// Fifteen targets build validly, while sixteen already fail. A 17th target stops the build before
// cell 61 is drawn, and PlayerPos stays 77 because cell 100 is never read. A wrong length fails
// even when the counts match, as HundredAndOneDigits shows. A 7, a letter or a blank in cell 50
// stops the build after cell 49. With two players, PlayerPos ends on the later one, 90. A code-5
// cell adds neither a target nor a piece.
INSTANTIATE_TEST_SUITE_P(
    Rules, LevelStringTest,
    ::testing::Values(
        StringCase{"FifteenTargets", Counted(15, 15), true, 100, 15, 100},
        StringCase{"SixteenTargets", Counted(16, 16), false, 100, 16, 100},
        StringCase{"SeventeenTargets", SeventeenTargets(), false, 60, 16, 77},
        StringCase{"UnequalCounts", Counted(3, 2), false, 100, 3, 100},
        StringCase{"NoTarget", Counted(0, 0), false, 100, 0, 100},
        StringCase{"NinetyNineDigits", Counted(2, 2).substr(1), false, 99, 1, 99},
        StringCase{"HundredAndOneDigits", Counted(2, 2) + "0", false, 100, 2, 100},
        StringCase{"Empty", "", false, 0, 0, 77},
        StringCase{"SevenAt50", WithCharAt50('7'), false, 49, 1, 1},
        StringCase{"LetterAt50", WithCharAt50('a'), false, 49, 1, 1},
        StringCase{"BlankAt50", WithCharAt50(' '), false, 49, 1, 1},
        StringCase{"TwoPlayers", LevelString({{10, '4'}, {20, '1'}, {30, '3'}, {90, '4'}}), false,
                   100, 1, 90},
        StringCase{"NoPlayer", LevelString({{20, '1'}, {30, '3'}}), false, 100, 1, 77},
        StringCase{"PieceOnTargetCountsNowhere",
                   LevelString({{5, '4'}, {6, '5'}, {7, '1'}, {8, '3'}}), true, 100, 1, 5},
        StringCase{"OnlyAPieceOnTarget", LevelString({{5, '4'}, {6, '5'}}), false, 100, 0, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// Level 1 is started first so that Board holds a real map; the empty string must then leave every
// entry at zero, cell 0 included.
TEST_F(RulesTest, EmptyStringDrawsNothingAndLeavesBoardZero) {
    game.Level = 1;
    game.StartLevel();
    host.Clear();
    game.Levels[12] = "";
    game.Level = 12;
    game.StartLevel();
    // Nothing drawn: the message, then the focus back to the running game's keys.
    ASSERT_EQ(host.log.size(), 2u);
    // rfind at position 0 only checks that the entry begins with "msg ".
    EXPECT_EQ(host.log[0].rfind("msg ", 0), 0u);
    EXPECT_EQ(host.log[1], "focus");
    EXPECT_TRUE(
        std::all_of(game.Board.begin(), game.Board.end(), [](int16_t v) { return v == 0; }));
}

TEST_F(RulesTest, BrokenMapIsReportedAndStartsNothing) {
    // A board holding only a player has no target, so the build runs through all 100 cells and
    // then reports the map as broken.
    game.Levels[12] = LevelString({{1, '4'}});
    game.Level = 12;
    game.MoveCount = 7;
    game.Seconds = 12;

    game.StartLevel();

    ASSERT_FALSE(host.log.empty());
    EXPECT_EQ(host.log.back(), "msg The map is broken like your face, please choose another map "
                               "!!! | Ooi Tuyul dan Mbak wirah.. | critical | ok");
    EXPECT_EQ(host.log.size(), 101u) << "100 draws, then the message and nothing after it";
    // With no game running, the failed start leaves the game over and does not reset the move
    // counter or the clock.
    EXPECT_TRUE(game.GameOver);
    EXPECT_EQ(game.MoveCount, 7);
    EXPECT_EQ(game.Seconds, 12);
}

TEST_F(RulesTest, ValidLevelStartsAFreshGame) {
    // A record left by an earlier game, which has ended.
    Arrange(LevelString({{45, '4'}}));
    Press(KeyLeft);
    // Slot 1 now holds the step's record, which the start below must not erase.
    ASSERT_EQ(game.UndoHistory(1), "44- 45");
    host.Clear();
    // The state a finished game leaves behind; each value below is later checked as either reset
    // or kept.
    game.GameOver = true;
    game.Level = 3;
    game.MoveCount = 9;
    game.StepSound = 3;
    game.Hours = 2;
    game.Minutes = 5;
    game.Seconds = 40;
    // Board leftovers of an earlier game are cleared before the build.
    game.Board.fill(PieceOnTarget);

    game.StartLevel();

    // 100 draws, followed by both timers switched on and the focus call.
    ASSERT_EQ(host.log.size(), 103u);
    EXPECT_EQ(std::vector<std::string>(host.log.end() - 3, host.log.end()),
              (std::vector<std::string>{"timer1 on", "timer2 on", "focus"}));
    EXPECT_EQ(game.MoveCount, 0);
    EXPECT_FALSE(game.GameOver);
    EXPECT_EQ(game.Hours, 0);
    EXPECT_EQ(game.Minutes, 0);
    EXPECT_EQ(game.Seconds, 0);
    // What a start leaves alone.
    EXPECT_EQ(game.UndoHistory(1), "44- 45");
    EXPECT_EQ(game.StepSound, 3);
    EXPECT_EQ(game.Level, 3);
    EXPECT_EQ(game.Levels[3].size(), 100u);
    EXPECT_EQ(host.captionCount, 0) << "the labels keep their text until the timers write them";
    EXPECT_EQ(game.Board[0], PieceOnTarget) << "only cells 1 to 100 are cleared";
    for (int n = 1; n <= 100; ++n)
        ASSERT_EQ(game.Board[n], game.Levels[3][n - 1] - '0');
}

TEST_F(RulesTest, BrokenMapDuringAGameLetsItGoOnAndAPushWinsWithoutTargets) {
    // A running game with MoveCount 1; Seconds is set by hand to see whether the failed start
    // touches the clock.
    Play(LevelString({{45, '4'}, {50, '1'}, {60, '3'}}));
    Press(KeyLeft);
    ASSERT_EQ(game.MoveCount, 1);
    game.Seconds = 30;

    // Player at 15, a piece at 16, no target: broken.
    game.Levels[12] = LevelString({{15, '4'}, {16, '1'}});
    // Level is still 12 from Play, so StartLevel builds the new string over the running game.
    game.StartLevel();
    ASSERT_FALSE(game.MapValid);
    EXPECT_FALSE(game.GameOver) << "the running game goes on";
    EXPECT_EQ(game.MoveCount, 1);
    EXPECT_EQ(game.Seconds, 30);
    // No target was found, so TargetCount is 0, and the next CheckWin passes at once.
    EXPECT_EQ(game.TargetCount, 0);
    // The clock timer is not switched on again.
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "timer1 on"), 0);
    host.Clear();

    Press(KeyDown); // a step on the new board
    // The build set PlayerPos to 15, so Down moves the player to 25 on the new board.
    EXPECT_EQ(game.Board[25], Player);
    EXPECT_TRUE(host.atWin.empty());
    Press(KeyUp);
    Press(KeyRight); // the push: with no target the win test passes at once
    EXPECT_EQ(game.Board[17], Piece);
    EXPECT_EQ(host.atWin.size(), 1u);
    EXPECT_TRUE(game.GameOver);
}

} // namespace
} // namespace zobrak::test
