// Taking moves back.

#include "core/tests/rules_recorder.h"

namespace zobrak::test {
namespace {

using test::PrintTo;

// Host log entry for an undo refused because no game runs: before the first Play, or with GameOver
// set. The NoGame case (GameOver set, MoveCount 1) gets this entry, so the game-over refusal is
// decided before the move count is looked at.
const std::string NotRunning = "msg I wish I could undo you become swampting | Hello jelangkung "
                               "jamban.. | critical | ok";
// Host log entry for an undo in a running game with MoveCount 0, whatever the slots still hold.
const std::string FirstStep =
    "msg Only stupid and ugly people can undo !! | This is first step.. | critical | ok";

// One refused undo: the GameOver and MoveCount forced onto the game, and the single message the
// host must log.
struct RefusalCase {
    const char* name;
    bool gameOver;
    int16_t moveCount;
    std::string message;
};

class UndoRefusalTest : public RulesTest, public ::testing::WithParamInterface<RefusalCase> {};

// A real move comes first: the player at 45 pushes the piece at 44 to 43 and stands on 44. Slot 1
// then holds a record the undo could act on, and the forced state must keep it unused, leaving the
// board, the count, the step sound and the player on 44 unchanged.
TEST_P(UndoRefusalTest, ShowsItsMessageAndChangesNothing) {
    const RefusalCase& c = GetParam();
    Arrange(LevelString({{45, '4'}, {44, '1'}}));
    Press(KeyLeft);
    game.GameOver = c.gameOver;
    game.MoveCount = c.moveCount;
    const auto board = game.Board;
    const auto sound = game.StepSound;
    host.Clear();

    game.UndoMove();

    EXPECT_EQ(host.log, std::vector<std::string>{c.message});
    EXPECT_EQ(game.Board, board);
    EXPECT_EQ(game.MoveCount, c.moveCount);
    EXPECT_EQ(game.StepSound, sound);
    EXPECT_EQ(game.PlayerPos, 44);
}

INSTANTIATE_TEST_SUITE_P(Rules, UndoRefusalTest,
                         ::testing::Values(RefusalCase{"NoGame", true, 1, NotRunning},
                                           RefusalCase{"NoGameNoMoves", true, 0, NotRunning},
                                           RefusalCase{"NoMoves", false, 0, FirstStep}),
                         [](const auto& info) { return std::string(info.param.name); });

// An undo with no Play at all is refused as a game that is not running.
TEST_F(RulesTest, UndoBeforeFirstPlayAndRightAfterPlayRefuse) {
    game.UndoMove();
    EXPECT_EQ(host.log, std::vector<std::string>{NotRunning});

    // The records of an earlier game stay, but a new Play puts them out of reach.
    Play(LevelString({{45, '4'}, {50, '1'}, {60, '3'}}));
    Press(KeyLeft);
    Play(LevelString({{45, '4'}, {50, '1'}, {60, '3'}}));
    // A record reads destination, then origin: 44- 45 is the step from 45 to 44 in the first game,
    // still in slot 1 after the second Play set MoveCount back to 0.
    ASSERT_EQ(game.UndoHistory(1), "44- 45");
    game.UndoMove();
    EXPECT_EQ(host.log, std::vector<std::string>{FirstStep});
    EXPECT_EQ(game.Board[45], Player);
}

// One undoable move: the level string, the cells then marked Target in MapLayer only, the key, and
// the draws the undo must log in order before its sound.
struct UndoCase {
    const char* name;
    std::string board;
    std::vector<int> hiddenTargets;
    int16_t key;
    std::vector<std::string> undoDraws;
};

class UndoCaseTest : public RulesTest, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(UndoCaseTest, RestoresTheBoardBeforeTheMove) {
    const UndoCase& c = GetParam();
    // Marking targets after Arrange makes MapLayer differ from the built board, for example a
    // target under the player at 45. The draws then show which cells the undo fills from the layer
    // and which from what moved.
    Arrange(c.board);
    for (int n : c.hiddenTargets)
        game.MapLayer[n] = Target;
    const auto before = game.Board;
    const auto playerBefore = game.PlayerPos;
    Press(c.key);
    ASSERT_EQ(game.MoveCount, 1);
    host.Clear();

    game.UndoMove();

    // Every list keeps one order: the player's new cell from the layer, the player back on the old
    // cell, then for a push the piece's new cell from the layer and the piece back on the player's
    // new cell. In PieceOntoTarget that is 46 Floor, 45 Player, 47 Target, 46 Piece, so cell 46 is
    // drawn twice.
    std::vector<std::string> expected = c.undoDraws;
    // The step sound comes after the draws; after the single press here it is sound 1.
    expected.push_back("sound 1");
    EXPECT_EQ(host.log, expected);
    EXPECT_EQ(game.Board, before);
    EXPECT_EQ(game.PlayerPos, playerBefore);
    EXPECT_EQ(game.MoveCount, 0);
    EXPECT_FALSE(game.UndoHistory(1).empty()) << "the record stays in its slot";
}

// In BlockBackOntoHiddenTarget the layer marks 46 and 45 as targets. The block still returns to 46
// as Block, and 45 is drawn as Player.
INSTANTIATE_TEST_SUITE_P(
    Rules, UndoCaseTest,
    ::testing::Values(
        UndoCase{"StepOffTargetOntoFloor",
                 LevelString({{45, '4'}}),
                 {45},
                 KeyRight,
                 {Draw(46, Floor), Draw(45, Player)}},
        UndoCase{"StepOntoTarget",
                 LevelString({{45, '4'}, {46, '3'}}),
                 {},
                 KeyRight,
                 {Draw(46, Target), Draw(45, Player)}},
        UndoCase{"StepUpFromTarget",
                 LevelString({{45, '4'}, {35, '3'}}),
                 {45},
                 KeyUp,
                 {Draw(35, Target), Draw(45, Player)}},
        UndoCase{"PieceOntoTarget",
                 LevelString({{45, '4'}, {46, '1'}, {47, '3'}}),
                 {},
                 KeyRight,
                 {Draw(46, Floor), Draw(45, Player), Draw(47, Target), Draw(46, Piece)}},
        UndoCase{"PieceOnTargetOntoTarget",
                 LevelString({{45, '4'}, {55, '5'}, {65, '3'}}),
                 {55},
                 KeyDown,
                 {Draw(55, Target), Draw(45, Player), Draw(65, Target), Draw(55, PieceOnTarget)}},
        UndoCase{"PieceOffTargetOntoFloor",
                 LevelString({{45, '4'}, {44, '5'}}),
                 {44},
                 KeyLeft,
                 {Draw(44, Target), Draw(45, Player), Draw(43, Floor), Draw(44, PieceOnTarget)}},
        UndoCase{"BlockOntoTarget",
                 LevelString({{45, '4'}, {35, '2'}, {25, '3'}}),
                 {},
                 KeyUp,
                 {Draw(35, Floor), Draw(45, Player), Draw(25, Target), Draw(35, Block)}},
        UndoCase{"BlockBackOntoHiddenTarget",
                 LevelString({{45, '4'}, {46, '2'}}),
                 {46, 45},
                 KeyRight,
                 {Draw(46, Target), Draw(45, Player), Draw(47, Floor), Draw(46, Block)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RulesTest, UndoRestoresPiecesAsPiecesWhereTheStringHeldAFive) {
    // The string's 5 is a piece on a cell that MapLayer does not mark as a target.
    Play(LevelString({{45, '4'}, {46, '5'}, {60, '1'}, {70, '3'}}));
    Press(KeyRight); // the piece from 46 lands on floor as 1
    Press(KeyLeft);  // the player steps back off 46, which is floor now
    EXPECT_EQ(game.Board[46], Floor);
    game.UndoMove();
    game.UndoMove();
    // The second undo brings the piece back as Piece, code 1, not the 5 the string held, so a
    // board built from a string with a 5 is not given back exactly.
    EXPECT_EQ(game.Board[46], Piece);
    EXPECT_EQ(game.Board[47], Floor);
    EXPECT_EQ(game.Board[45], Player);
    EXPECT_EQ(game.PlayerPos, 45);
}

// Two steps and one key that moves nothing come before the undos. Each undo logs two draws and
// then a sound, at indices 2 and 5. Both are sound 3, and StepSound stays 3 because an undo plays
// the current sound without moving it on.
TEST_F(RulesTest, UndoPlaysTheCurrentStepSoundWithoutAdvancingIt) {
    Play(LevelString({{45, '4'}, {50, '1'}, {60, '3'}}));
    Press(KeyLeft);
    Press(KeyLeft);
    Press(65); // a key that moves nothing still selects the next sound
    host.Clear();
    game.UndoMove();
    game.UndoMove();
    EXPECT_EQ(host.log[2], "sound 3");
    EXPECT_EQ(host.log[5], "sound 3");
    EXPECT_EQ(game.StepSound, 3);

    Press(KeyLeft);
    // The new press moves StepSound on; with sound effects off the undo still draws but plays
    // nothing.
    host.sound = false;
    host.Clear();
    game.UndoMove();
    EXPECT_EQ(host.log.size(), 2u) << "two draws and no sound with sound effects off";
    EXPECT_TRUE(host.atSound.empty());
}

// Deterministic arrow keys for long walks.
int16_t NthKey(uint32_t& state) {
    // A linear congruential step updates state in place, so a seed always gives the same keys; the
    // bits from 16 up, modulo 4, pick one of four keys counted from KeyLeft.
    state = state * 1103515245u + 12345u;
    return static_cast<int16_t>(KeyLeft + (state >> 16) % 4);
}

// Each level gets its own seed. Its 600 presses make at most 600 moves, fewer than the 1000 slots,
// so no record is forgotten and undoing them all must give back the built board and start.
TEST_F(RulesTest, UndoingEveryMoveOfEachBuiltInLevelGivesTheBoardAsBuilt) {
    for (int16_t level = 1; level <= 11; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        game.Level = level;
        game.StartLevel();
        const auto built = game.Board;
        const auto start = game.PlayerPos;
        uint32_t seed = static_cast<uint32_t>(level);
        for (int i = 0; i < 600; ++i)
            Press(NthKey(seed));
        ASSERT_FALSE(game.GameOver);
        ASSERT_GT(game.MoveCount, 100);
        const int moves = game.MoveCount;
        for (int i = 0; i < moves; ++i)
            game.UndoMove();
        EXPECT_EQ(game.Board, built);
        EXPECT_EQ(game.PlayerPos, start);
        EXPECT_EQ(game.MoveCount, 0);
        host.Clear();
        game.UndoMove();
        EXPECT_EQ(host.log, std::vector<std::string>{FirstStep});
    }
}

// Two steps left take the player from 45 to 44 to 43. Undoing the second leaves 43- 44 in slot 2,
// and a step down from 44 then writes 54- 44 over it.
TEST_F(RulesTest, AMoveAfterAnUndoReusesTheSlot) {
    Play(LevelString({{45, '4'}, {50, '1'}, {60, '3'}}));
    Press(KeyLeft);
    const auto afterFirst = game.Board;
    Press(KeyLeft);
    game.UndoMove();
    EXPECT_EQ(game.UndoHistory(2), "43- 44");
    Press(KeyDown);
    EXPECT_EQ(game.MoveCount, 2);
    EXPECT_EQ(game.UndoHistory(2), "54- 44");
    game.UndoMove();
    EXPECT_EQ(game.Board, afterFirst);
    EXPECT_EQ(game.PlayerPos, 44);
}

// Move 1 steps from 45 to 46, then even moves step left and odd moves right. So move 2 records 45-
// 46 and move 1001 records 46- 45. The 1001st move drops move 1 and shifts the rest, and undoing
// all 1000 ends after move 1 with the player on 46.
TEST_F(RulesTest, ThousandAndOneMovesKeepTheNewestThousand) {
    Play(LevelString({{45, '4'}, {50, '1'}, {60, '3'}}));
    Press(KeyRight); // move 1
    const auto afterFirst = game.Board;
    for (int move = 2; move <= 1001; ++move)
        Press(move % 2 ? KeyRight : KeyLeft);
    EXPECT_EQ(game.MoveCount, UndoSlots);
    EXPECT_EQ(game.PlayerPos, 46);
    EXPECT_EQ(game.UndoHistory(1), "45- 46") << "move 2 is the oldest one kept";
    EXPECT_EQ(game.UndoHistory(999), "45- 46");
    EXPECT_EQ(game.UndoHistory(1000), "46- 45") << "move 1001 in the last slot";

    for (int i = 0; i < UndoSlots; ++i)
        game.UndoMove();
    EXPECT_EQ(game.MoveCount, 0);
    EXPECT_EQ(game.Board, afterFirst);
    EXPECT_EQ(game.PlayerPos, 46);
    host.Clear();
    game.UndoMove();
    EXPECT_EQ(host.log, std::vector<std::string>{FirstStep});

    // A full history after one undo takes a move into the freed slot again.
    for (int move = 1; move <= 1000; ++move)
        Press(move % 2 ? KeyLeft : KeyRight);
    // The 1000 alternating steps end on 46 with all slots full. One undo frees slot 1000, so the
    // step down from 45 writes 55- 45 there, and slot 1 keeps 45- 46 with nothing shifted.
    game.UndoMove();
    Press(KeyDown);
    EXPECT_EQ(game.MoveCount, UndoSlots);
    EXPECT_EQ(game.UndoHistory(1000), "55- 45");
    EXPECT_EQ(game.UndoHistory(1), "45- 46");
}

TEST_F(RulesTest, UndoAfterManyMovesTakesBackTheNewestThousandInOrder) {
    // Pieces (1) and blocks (2) to push about; the only counted target is out of reach, so the
    // walk never wins. After 2,500 moves the oldest record has given way 1,500 times: more
    // often than there are slots.
    constexpr int Moves = 2500, Forgotten = Moves - UndoSlots;
    Arrange("0000000000"
            "0000000000"
            "0310001000"
            "0020000100"
            "0000400000"
            "0100020300"
            "0010001000"
            "0002000100"
            "0000300000"
            "0000000000");
    std::vector<std::string> records; // each move's record, built from the move itself
    struct Position {
        std::array<int16_t, 101> board;
        int16_t player;
    };
    std::vector<Position> before; // the position before each of moves 1501 to 2500
    int pushes = 0;               // among the moves kept
    uint32_t seed = 7;
    while (static_cast<int>(records.size()) < Moves) {
        const int16_t key = NthKey(seed);
        const int d = key == KeyLeft ? -1 : key == KeyUp ? -10 : key == KeyRight ? 1 : 10;
        const int from = game.PlayerPos, to = from + d;
        const Position position{game.Board, game.PlayerPos};
        // A push is expected when the next cell holds anything but floor or target; a push the
        // rules refuse leaves the player in place and is dropped below.
        const bool push =
            to >= 1 && to <= 100 && game.Board[to] != Floor && game.Board[to] != Target;
        Press(key);
        if (game.PlayerPos == from)
            continue; // refused
        // A push adds the piece's own step: pushing right from 33 gives 34- 33, 35- 34.
        std::string record = std::to_string(to) + "- " + std::to_string(from);
        if (push)
            record += ", " + std::to_string(to + d) + "- " + std::to_string(to);
        records.push_back(record);
        // Only moves 1501 to 2500 are kept, so before[k - 1] is the position before move 1500 + k.
        if (static_cast<int>(records.size()) > Forgotten) {
            before.push_back(position);
            pushes += push;
        }
    }
    ASSERT_FALSE(game.GameOver);
    ASSERT_GT(pushes, 20) << "the moves kept include pushes";
    ASSERT_EQ(game.MoveCount, UndoSlots);

    // The slots hold moves 1501 to 2500, oldest first.
    auto expectNewestThousand = [&] {
        for (int slot = 1; slot <= UndoSlots; ++slot)
            ASSERT_EQ(game.UndoHistory(slot), records[Forgotten + slot - 1]) << "slot " << slot;
    };
    expectNewestThousand();

    // Each undo takes back the newest move left, down to the position that move 1500 left.
    for (int k = UndoSlots; k >= 1; --k) {
        game.UndoMove();
        ASSERT_EQ(game.Board, before[k - 1].board) << "undo of move " << Forgotten + k;
        ASSERT_EQ(game.PlayerPos, before[k - 1].player) << "undo of move " << Forgotten + k;
        ASSERT_EQ(game.MoveCount, k - 1);
    }
    host.Clear();
    game.UndoMove();
    EXPECT_EQ(host.log, std::vector<std::string>{FirstStep});

    // Undone records stay in their slots, also after a new start, until moves write over them.
    Play(LevelString({{45, '4'}, {50, '1'}, {60, '3'}}));
    // Play reset MoveCount but wrote no slot, so slot s still holds move 1500 + s.
    expectNewestThousand();
}

} // namespace
} // namespace zobrak::test
