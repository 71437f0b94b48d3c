// Steps, pushes, refused keys, undo records, the step-sound counter and the win test.

#include "core/tests/rules_recorder.h"

namespace zobrak::test {
namespace {

using test::PrintTo;

// An arrow key, the offset by which it moves on the 10-wide board, and a start cell for the
// player.
struct Direction {
    int16_t key;
    int d;
    int player; // a cell from which the player can push two cells in this direction
};
// From cell 45, two cells lie on the board in every direction: 43, 25, 47 and 65.
constexpr Direction Directions[] = {
    {KeyLeft, -1, 45}, {KeyUp, -10, 45}, {KeyRight, 1, 45}, {KeyDown, 10, 45}};

// Any key other than the first three is named Down; only the four arrow keys are passed here.
const char* Name(int16_t key) {
    switch (key) {
    case KeyLeft:
        return "Left";
    case KeyUp:
        return "Up";
    case KeyRight:
        return "Right";
    default:
        return "Down";
    }
}

void PrintTo(const Direction& d, std::ostream* os) {
    *os << Name(d.key) << " from cell " << d.player;
}

// One row of the push table, with the player standing on floor or on a target.
struct PushRow {
    // Code character of the thing in front of the player, the one that is pushed.
    char thing;
    // Code character of the cell beyond it.
    char beyond;
    // The code the pushed thing must leave in the cell beyond.
    int16_t landed;
    // Whether MapLayer hides a target under the player's start cell.
    bool playerOnTarget;
};
void PrintTo(const PushRow& r, std::ostream* os) {
    *os << "push " << r.thing << " onto " << r.beyond << (r.playerOnTarget ? " from a target" : "");
}

// A pushed block stays a block even on a target. A piece, or a piece already on a target, becomes
// PieceOnTarget on a target and Piece on floor.
constexpr PushRow PushRows[] = {
    {'1', '0', Piece, false},        {'1', '3', PieceOnTarget, false},
    {'2', '0', Block, false},        {'2', '3', Block, false},
    {'5', '0', Piece, false},        {'5', '3', PieceOnTarget, false},
    {'1', '3', PieceOnTarget, true}, {'2', '0', Block, true},
    {'5', '0', Piece, true},
};

class PushTest : public RulesTest,
                 public ::testing::WithParamInterface<std::tuple<Direction, PushRow>> {};

TEST_P(PushTest, FollowsTheTableInEveryDirection) {
    const auto [dir, row] = GetParam();
    // For Up from 45, front is 35 and beyond is 25.
    const int p = dir.player, front = p + dir.d, beyond = p + 2 * dir.d;
    std::string board(100, '0');
    // The string is indexed from 0 and the cells from 1, hence the -1.
    board[p - 1] = '4';
    board[front - 1] = row.thing;
    board[beyond - 1] = row.beyond;
    if (row.playerOnTarget)
        Arrange(board, {p});
    else
        Arrange(board);
    // The counter advances from 2 to 3 before the sound, so the push plays sound 3.
    game.StepSound = 2;

    Press(dir.key);

    EXPECT_EQ(game.Board[beyond], row.landed);
    EXPECT_EQ(game.Board[front], Player);
    EXPECT_EQ(game.Board[p], row.playerOnTarget ? Target : Floor);
    EXPECT_EQ(game.PlayerPos, front);
    EXPECT_EQ(game.MoveCount, 1);
    // The old cell is first drawn as floor; over a hidden target it is drawn again as a target,
    // after the pushed thing.
    std::vector<std::string> expected = {"sound 3", Draw(p, Floor), Draw(front, Player),
                                         Draw(beyond, row.landed)};
    if (row.playerOnTarget)
        expected.push_back(Draw(p, Target));
    EXPECT_EQ(host.log, expected);
    // The sound starts before anything changes: no record yet, the board as it was.
    ASSERT_EQ(host.atSound.size(), 1u);
    // When a push's sound starts, MoveCount is still 0, whereas in a step the record already
    // exists at that moment.
    EXPECT_EQ(host.atSound[0].moveCount, 0);
    // Code 4 is the player, still in its old cell.
    EXPECT_EQ(host.atSound[0].board[p], 4);
    EXPECT_EQ(host.atSound[0].board[front], row.thing - '0');
}

// Four directions times nine rows give 36 cases; the index at the end keeps every generated name
// unique.
INSTANTIATE_TEST_SUITE_P(Rules, PushTest,
                         ::testing::Combine(::testing::ValuesIn(Directions),
                                            ::testing::ValuesIn(PushRows)),
                         [](const auto& info) {
                             const Direction dir = std::get<0>(info.param);
                             const PushRow row = std::get<1>(info.param);
                             return std::string(Name(dir.key)) + "_" + row.thing + "_onto_" +
                                    row.beyond + (row.playerOnTarget ? "_fromTarget" : "") + "_" +
                                    std::to_string(info.index);
                         });

// What the player steps onto, floor '0' or target '3', and whether a target lies hidden under the
// start cell.
struct StepCase {
    char onto;
    bool fromTarget;
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << "step onto " << c.onto << (c.fromTarget ? " from a target" : "");
}

class StepTest : public RulesTest,
                 public ::testing::WithParamInterface<std::tuple<Direction, StepCase>> {};

TEST_P(StepTest, RecordsThenSoundsThenMovesAndDraws) {
    const auto [dir, step] = GetParam();
    const int p = dir.player, front = p + dir.d;
    std::string board(100, '0');
    board[p - 1] = '4';
    board[front - 1] = step.onto;
    if (step.fromTarget)
        Arrange(board, {p});
    else
        Arrange(board);

    Press(dir.key);

    // StepSound starts from 0 in a fresh fixture, so this first press plays sound 1.
    std::vector<std::string> expected = {"sound 1", Draw(p, Floor), Draw(front, Player)};
    if (step.fromTarget)
        expected.push_back(Draw(p, Target));
    EXPECT_EQ(host.log, expected);
    EXPECT_EQ(game.Board[p], step.fromTarget ? Target : Floor);
    EXPECT_EQ(game.Board[front], Player);
    EXPECT_EQ(game.MapLayer[front], step.onto - '0') << "MapLayer never changes";
    EXPECT_EQ(game.PlayerPos, front);
    EXPECT_EQ(game.MoveCount, 1);
    // The record is written before the sound starts, the board changes after it.
    ASSERT_EQ(host.atSound.size(), 1u);
    EXPECT_EQ(host.atSound[0].moveCount, 1);
    EXPECT_EQ(host.atSound[0].newestRecord, game.UndoHistory(1));
    EXPECT_EQ(host.atSound[0].board[p], 4);
    EXPECT_EQ(host.atSound[0].board[front], step.onto - '0');
    EXPECT_TRUE(host.atWin.empty()) << "a step never runs the win test";
}

INSTANTIATE_TEST_SUITE_P(
    Rules, StepTest,
    ::testing::Combine(::testing::ValuesIn(Directions),
                       ::testing::Values(StepCase{'0', false}, StepCase{'3', false},
                                         StepCase{'0', true}, StepCase{'3', true})),
    [](const auto& info) {
        const StepCase step = std::get<1>(info.param);
        return std::string(Name(std::get<0>(info.param).key)) + "_onto_" + step.onto +
               (step.fromTarget ? "_fromTarget" : "");
    });

// Start cell, key, whether a piece stands in front to be pushed, and the undo record expected in
// slot 1.
struct RecordCase {
    int player;
    int16_t key;
    bool push;
    const char* record;
};

void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << Name(c.key) << (c.push ? " push" : " step") << " from cell " << c.player << ": \""
        << c.record << '"';
}

class RecordTest : public RulesTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(RecordTest, HasOneBlankAfterEachDashAndComma) {
    const RecordCase c = GetParam();
    // The same offsets as in Directions: -1, -10, +1 and +10.
    const int d = c.key == KeyLeft ? -1 : c.key == KeyUp ? -10 : c.key == KeyRight ? 1 : 10;
    std::string board(100, '0');
    board[c.player - 1] = '4';
    if (c.push)
        board[c.player + d - 1] = '1';
    Arrange(board);
    // With sound off, PlaySound is never called and no snapshot is taken, yet the record is still
    // written.
    host.sound = false;

    Press(c.key);

    ASSERT_EQ(game.MoveCount, 1);
    EXPECT_EQ(game.UndoHistory(1), c.record);
    EXPECT_TRUE(host.atSound.empty()) << "no sound with sound effects off";
}

// A record holds the destination, a dash, a blank and the source for each moved thing, with the
// player first. A push adds the piece after a comma and a blank, as in Down from 5: "15- 5, 25-
// 15". Cells 100, 98 and 1 show that moves along the board's edges are recorded the same way.
INSTANTIATE_TEST_SUITE_P(Rules, RecordTest,
                         ::testing::Values(RecordCase{45, KeyLeft, false, "44- 45"},
                                           RecordCase{45, KeyLeft, true, "44- 45, 43- 44"},
                                           RecordCase{100, KeyUp, false, "90- 100"},
                                           RecordCase{5, KeyDown, true, "15- 5, 25- 15"},
                                           RecordCase{98, KeyRight, true, "99- 98, 100- 99"},
                                           RecordCase{1, KeyRight, false, "2- 1"}),
                         [](const auto& info) {
                             const RecordCase& c = info.param;
                             return std::string(Name(c.key)) + (c.push ? "Push" : "Step") + "From" +
                                    std::to_string(c.player);
                         });

struct RefusedCase {
    const char* name;
    std::string board; // the player is the 4
    int16_t key;
    // The shift state passed along with the key.
    int16_t shift;
};

class RefusedTest : public RulesTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedTest, OnlyAdvancesTheStepSound) {
    const RefusedCase& c = GetParam();
    Arrange(c.board);
    // A refused key still advances the counter, so starting from 4 shows the wrap.
    game.StepSound = 4;
    // With MoveCount at 3, slot 4 is the one a move would write, and it must stay empty.
    game.MoveCount = 3;
    const auto before = game.Board;
    const auto playerBefore = game.PlayerPos;

    Press(c.key, c.shift);

    EXPECT_EQ(game.StepSound, 1) << "after 4 comes 1";
    EXPECT_TRUE(host.log.empty()) << "no sound, no drawing, no message";
    EXPECT_EQ(game.Board, before);
    EXPECT_EQ(game.PlayerPos, playerBefore);
    EXPECT_EQ(game.MoveCount, 3);
    EXPECT_EQ(game.UndoHistory(4), "");
}

// A move from cell 10 to 11 or from 11 to 10 would cross between rows, so cells in the right and
// left columns refuse that key. Pieces in those columns, or in the top and bottom rows, cannot be
// pushed off the board either. Two things in a row, a second player in the way, and keys that are
// not arrows are refused in the same way.
INSTANTIATE_TEST_SUITE_P(
    Rules, RefusedTest,
    ::testing::Values(
        RefusedCase{"Cell1Left", LevelString({{1, '4'}}), KeyLeft, 0},
        RefusedCase{"Cell1Up", LevelString({{1, '4'}}), KeyUp, 0},
        RefusedCase{"Cell100Right", LevelString({{100, '4'}}), KeyRight, 0},
        RefusedCase{"Cell100Down", LevelString({{100, '4'}}), KeyDown, 0},
        RefusedCase{"Cell10Up", LevelString({{10, '4'}}), KeyUp, 0},
        RefusedCase{"Cell10Right", LevelString({{10, '4'}}), KeyRight, 0},
        RefusedCase{"Cell11Left", LevelString({{11, '4'}}), KeyLeft, 0},
        RefusedCase{"PieceIn91Left", LevelString({{92, '4'}, {91, '1'}}), KeyLeft, 0},
        RefusedCase{"PieceIn91Down", LevelString({{81, '4'}, {91, '1'}}), KeyDown, 0},
        RefusedCase{"BlockIn30Right", LevelString({{29, '4'}, {30, '2'}}), KeyRight, 0},
        RefusedCase{"PieceOnTargetIn5Up", LevelString({{15, '4'}, {5, '5'}}), KeyUp, 0},
        RefusedCase{"PieceAgainstBlock", LevelString({{45, '4'}, {46, '1'}, {47, '2'}}), KeyRight,
                    0},
        RefusedCase{"BlockAgainstPieceOnTarget", LevelString({{45, '4'}, {35, '2'}, {25, '5'}}),
                    KeyUp, 0},
        RefusedCase{"TwoPieces", LevelString({{45, '4'}, {55, '1'}, {65, '1'}}), KeyDown, 0},
        RefusedCase{"PieceAgainstSecondPlayer", LevelString({{45, '4'}, {44, '1'}, {43, '4'}}),
                    KeyLeft, 0},
        RefusedCase{"IntoSecondPlayer", LevelString({{45, '4'}, {44, '4'}}), KeyLeft, 0},
        RefusedCase{"Letter", LevelString({{45, '4'}}), 65, 0},
        RefusedCase{"Enter", LevelString({{45, '4'}}), 13, 0},
        RefusedCase{"ShiftAlone", LevelString({{45, '4'}}), 16, 1},
        RefusedCase{"NumpadSix", LevelString({{45, '4'}}), 102, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RulesTest, ModifierKeysMakeTheSameMove) {
    // Every shift value tried here, alone or mixed, leaves the arrow key's move unchanged.
    for (int16_t shift : {0, 1, 2, 4, 7}) {
        // Arrange resets the board and MoveCount on each round, so each push writes slot 1 again.
        Arrange(LevelString({{45, '4'}, {46, '1'}}));
        Press(KeyRight, shift);
        EXPECT_EQ(game.PlayerPos, 46) << "shift state " << shift;
        EXPECT_EQ(game.Board[47], Piece) << "shift state " << shift;
        EXPECT_EQ(game.UndoHistory(1), "46- 45, 47- 46") << "shift state " << shift;
    }
}

TEST_F(RulesTest, KeysDoNothingWhileNoGameRuns) {
    // Before the first Play.
    Press(KeyLeft);
    Press(65);
    // Before any Play, a key does not even advance the step-sound counter.
    EXPECT_EQ(game.StepSound, 0);
    EXPECT_TRUE(host.log.empty());

    // After a win.
    Play(LevelString({{45, '4'}, {46, '1'}, {47, '3'}}));
    Press(KeyRight);
    ASSERT_TRUE(game.GameOver);
    const auto board = game.Board;
    const auto sound = game.StepSound;
    host.Clear();
    for (int16_t key : {KeyLeft, KeyUp, KeyRight, KeyDown, int16_t{65}})
        Press(key);
    EXPECT_EQ(game.Board, board);
    EXPECT_EQ(game.StepSound, sound);
    EXPECT_EQ(game.MoveCount, 1);
    EXPECT_TRUE(host.log.empty());
}

TEST_F(RulesTest, StepSoundRunsOnAcrossRefusalsAndPlays) {
    Play(LevelString({{1, '4'}, {50, '1'}, {60, '3'}}));
    Press(KeyRight);
    EXPECT_EQ(host.log.front(), "sound 1") << "the first key press of a game selects sound 1";
    Press(KeyLeft);

    // From 1, the two refused presses take the counter to 3, so the next step plays sound 4. The
    // press after it wraps to sound 1, which is log[3], after the step's two draws.
    game.StepSound = 1;
    host.Clear();
    Press(KeyLeft); // refused: cell 1 is on the left edge
    Press(KeyUp);   // and on the top edge
    Press(KeyRight);
    Press(KeyLeft);
    EXPECT_EQ(host.log[0], "sound 4");
    EXPECT_EQ(host.log[3], "sound 1");

    // A new Play does not bring the counter back.
    game.StepSound = 2;
    Play(LevelString({{1, '4'}, {50, '1'}, {60, '3'}}));
    EXPECT_EQ(game.StepSound, 2);
    Press(KeyRight);
    EXPECT_EQ(host.log.front(), "sound 3");
}

// Win test.

TEST_F(RulesTest, WinningPushCallsTheWinSequenceOnceAfterItIsComplete) {
    // Two pieces, two targets; the player pushes them in turn.
    Play(LevelString({{45, '4'}, {46, '1'}, {47, '3'}, {35, '1'}, {25, '3'}}));

    // Pushes the piece from 46 onto the target at 47.
    Press(KeyRight);
    EXPECT_TRUE(host.atWin.empty()) << "one target still empty";
    // Back to 45, below the piece at 35.
    Press(KeyLeft);
    host.Clear();
    // Pushes 35 onto 25, which fills both targets; as the third press, it plays sound 3.
    Press(KeyUp);

    ASSERT_EQ(host.atWin.size(), 1u);
    // The win follows the push's draws: both timers stop, then GameWon receives the finished time,
    // 0 because no tick ran.
    EXPECT_EQ(host.log, (std::vector<std::string>{"sound 3", Draw(45, Floor), Draw(35, Player),
                                                  Draw(25, PieceOnTarget), "timer1 off",
                                                  "timer2 off", "won 0"}));
    const auto& atWin = host.atWin[0];
    EXPECT_EQ(atWin.moveCount, 3);
    EXPECT_EQ(atWin.newestRecord, "35- 45, 25- 35");
    EXPECT_EQ(atWin.playerPos, 35);
    EXPECT_EQ(atWin.board[25], PieceOnTarget);
    EXPECT_TRUE(atWin.gameOver) << "the game has ended when the window's part begins";
    // The taunt label now shows the win line, Taunts[10].
    EXPECT_EQ(host.captions[1], game.Taunts[10]);

    // Once the game is over further keys are ignored, so the win is not reported a second time.
    Press(KeyDown);
    EXPECT_EQ(host.atWin.size(), 1u);
}

struct NoWinCase {
    const char* name;
    std::string level;
    // Keys pressed in order after Play.
    std::vector<int16_t> keys;
};

class NoWinTest : public RulesTest, public ::testing::WithParamInterface<NoWinCase> {};

TEST_P(NoWinTest, NeverWins) {
    const NoWinCase& c = GetParam();
    Play(c.level);
    for (int16_t key : c.keys)
        Press(key);
    EXPECT_TRUE(host.atWin.empty());
    EXPECT_FALSE(game.GameOver);
}

// Each level has as many pieces as targets, so Play accepts it; the extra pieces at 95 and 60 are
// never moved.
INSTANTIATE_TEST_SUITE_P(
    Rules, NoWinTest,
    ::testing::Values(
        // The piece fills one target; a block is pushed onto the other.
        NoWinCase{"BlockOnTarget",
                  LevelString({{45, '4'}, {46, '1'}, {47, '3'}, {55, '2'}, {65, '3'}, {95, '1'}}),
                  {KeyRight, KeyLeft, KeyDown, KeyDown}},
        // The player pushes a piece off one target and comes to stand on it.
        NoWinCase{"PlayerOnTarget",
                  LevelString({{44, '4'}, {45, '1'}, {46, '3'}, {47, '0'}, {48, '3'}, {60, '1'}}),
                  {KeyRight, KeyRight, KeyRight}},
        // The player steps onto the last empty target.
        NoWinCase{"StepOntoTarget", LevelString({{44, '4'}, {45, '3'}, {60, '1'}}), {KeyRight}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RulesTest, CheckWinNeedsAPieceOnEveryTarget) {
    Arrange(LevelString({{1, '4'}}));
    // These targets replace the unreachable one that Arrange sets, so the win depends on cells 20,
    // 30 and 40 alone.
    game.TargetCount = 3;
    game.Targets[1] = 20;
    game.Targets[2] = 30;
    game.Targets[3] = 40;
    for (int16_t code : {Floor, Piece, Block, Target, Player, PieceOnTarget}) {
        game.Board[20] = PieceOnTarget;
        // Cells 20 and 40 are always filled, so cell 30 decides; only PieceOnTarget counts there,
        // not a block or the player.
        game.Board[30] = code;
        game.Board[40] = PieceOnTarget;
        host.Clear();
        game.CheckWin();
        EXPECT_EQ(host.atWin.size(), code == PieceOnTarget ? 1u : 0u) << "code " << code;
    }
    game.TargetCount = 0;
    host.Clear();
    game.CheckWin();
    EXPECT_EQ(host.atWin.size(), 1u) << "no target passes at once";
}

// The finished time handed to the window: whole seconds, held in 16 bits.
struct TotalCase {
    const char* name;
    int32_t hours, minutes, seconds;
    int16_t total;
};

class WinTotalTest : public RulesTest, public ::testing::WithParamInterface<TotalCase> {};

// A push onto the only target wins, so the clock set by hand goes straight to GameWon.
TEST_P(WinTotalTest, IsTheClockInSecondsUpToTheLargest16BitNumber) {
    const TotalCase& c = GetParam();
    Play(LevelString({{1, '4'}, {2, '1'}, {3, '3'}}));
    game.Hours = c.hours;
    game.Minutes = c.minutes;
    game.Seconds = c.seconds;
    Press(KeyRight);
    ASSERT_EQ(host.atWin.size(), 1u);
    EXPECT_EQ(host.log.back(), "won " + std::to_string(c.total));
    EXPECT_EQ(game.FinishedTotal(), c.total);
}

// The total is hours*3600 + minutes*60 + seconds, capped at 32767. So 2 h 3 min 4 s give 7200 +
// 180 + 4 = 7384, and 9 h 6 min 7 s give exactly 32767. One second more, or any larger clock,
// stays at 32767, even one whose seconds would not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(Rules, WinTotalTest,
                         ::testing::Values(TotalCase{"BeforeTheFirstTick", 0, 0, 0, 0},
                                           TotalCase{"HoursMinutesSeconds", 2, 3, 4, 7384},
                                           TotalCase{"TheLargest", 9, 6, 7, 32767},
                                           TotalCase{"OneSecondMore", 9, 6, 8, 32767},
                                           TotalCase{"AHundredHours", 100, 0, 0, 32767},
                                           TotalCase{"AClockBeyond32Bits", 2000000, 0, 0, 32767}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zobrak::test
