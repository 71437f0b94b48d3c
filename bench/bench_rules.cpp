// The rules core on its own: how long a move, an undo and a board build take, with a window
// that does nothing.

#include "core/Game.h"
#include "core/tests/QuietHost.h"

#include <benchmark/benchmark.h>

namespace {

using zobrak::Game;

// Sound on, so that a step also takes its sound's path.
struct SilentHost : zobrak::QuietHost {
    SilentHost() : QuietHost(true) {}
};

// A running game on an open board: the player in cell 45, a piece in 46, a target in 60.
void Start(Game& game) {
    game.Levels[12] = std::string(100, '0');
    game.Levels[12][44] = '4';
    game.Levels[12][45] = '1';
    game.Levels[12][59] = '3';
    game.Level = 12;
    game.StartLevel();
}

// Fills the history with `moves` steps, left and right in turn between 44 and 45.
void Walk(Game& game, int moves) {
    const int16_t keys[2] = {zobrak::KeyLeft, zobrak::KeyRight};
    for (int i = 0; i < moves; ++i)
        game.Form_KeyDown(keys[i & 1], 0);
}

// A step with the history empty (Arg 0) or with all its records in force (Arg 1000), where the
// oldest record gives way to each new one.
void BM_StepKey(benchmark::State& state) {
    SilentHost host;
    Game game(host);
    Start(game);
    const int records = static_cast<int>(state.range(0));
    Walk(game, records);
    int16_t keys[2] = {zobrak::KeyLeft, zobrak::KeyRight};
    int16_t shift = 0;
    int i = records & 1;
    for (auto _ : state) {
        game.Form_KeyDown(keys[i], shift); // left and right in turn, between 44 and 45
        i ^= 1;
        if (records == 0)
            game.MoveCount = 0;
    }
    benchmark::DoNotOptimize(game.Board);
}
BENCHMARK(BM_StepKey)->Arg(0)->Arg(zobrak::UndoSlots);

void BM_PushKey(benchmark::State& state) {
    SilentHost host;
    Game game(host);
    Start(game);
    int16_t key = zobrak::KeyRight;
    int16_t shift = 0;
    for (auto _ : state) {
        game.Form_KeyDown(key, shift); // the piece goes from 46 to 47
        // Put the piece and the player back by hand.
        game.Board[45] = 4;
        game.Board[46] = 1;
        game.Board[47] = 0;
        game.PlayerPos = 45;
        if (game.MoveCount >= 999)
            game.MoveCount = 0;
    }
    benchmark::DoNotOptimize(game.Board);
}
BENCHMARK(BM_PushKey);

// The undo of a step, the newest of 1 record or of 1000.
void BM_UndoStep(benchmark::State& state) {
    SilentHost host;
    Game game(host);
    Start(game);
    const int records = static_cast<int>(state.range(0));
    Walk(game, records);
    const int16_t after = game.PlayerPos; // where the newest step went, from the other cell
    const int16_t before = after == 44 ? 45 : 44;
    for (auto _ : state) {
        game.UndoMove();
        // Back to the position after the step.
        game.Board[after] = 4;
        game.Board[before] = 0;
        game.PlayerPos = after;
        game.MoveCount = static_cast<int16_t>(records);
    }
    benchmark::DoNotOptimize(game.Board);
}
BENCHMARK(BM_UndoStep)->Arg(1)->Arg(zobrak::UndoSlots);

void BM_UndoPush(benchmark::State& state) {
    SilentHost host;
    Game game(host);
    Start(game);
    int16_t key = zobrak::KeyRight;
    int16_t shift = 0;
    game.Form_KeyDown(key, shift); // "46- 45, 47- 46"
    for (auto _ : state) {
        game.UndoMove();
        // Back to the position after the push.
        game.Board[45] = 0;
        game.Board[46] = 4;
        game.Board[47] = 1;
        game.PlayerPos = 46;
        game.MoveCount = 1;
    }
    benchmark::DoNotOptimize(game.Board);
}
BENCHMARK(BM_UndoPush);

void BM_BuildBoard(benchmark::State& state) {
    SilentHost host;
    Game game(host);
    game.SetLevels();
    int16_t level = static_cast<int16_t>(state.range(0));
    for (auto _ : state) {
        game.BuildBoard(level);
        benchmark::DoNotOptimize(game.MapValid);
    }
}
BENCHMARK(BM_BuildBoard)->Arg(1)->Arg(9);

void BM_StartLevel(benchmark::State& state) {
    SilentHost host;
    Game game(host);
    game.SetLevels();
    game.Level = 1;
    for (auto _ : state) {
        game.StartLevel();
        benchmark::DoNotOptimize(game.MapValid);
    }
}
BENCHMARK(BM_StartLevel);

} // namespace
