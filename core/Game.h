#pragma once
// The rules of Zobrak: the board, the levels, moves and pushes, undo, the win test, the clock
// and the taunts. Plain C++; everything that reaches the screen or the speakers goes through
// GameHost.

#include "core/BuiltInMaps.h"
#include "core/GameHost.h"

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

namespace zobrak {

// Key codes the move handler understands (the window maps its arrow keys to these).
constexpr int16_t KeyLeft = 37;
constexpr int16_t KeyUp = 38;
constexpr int16_t KeyRight = 39;
constexpr int16_t KeyDown = 40;

constexpr int UndoSlots = 1000;

// Levels 1 to BuiltInLevelCount are the built-in maps; the last one is the line read from a
// map file.
constexpr int16_t FileLevel = BuiltInLevelCount + 1;

class Game {
  public:
    explicit Game(GameHost& host) : host_(host) {}

    // The main window's game state. Arrays are indexed from 1 as the cells are numbered;
    // index 0 is unused.
    std::array<int16_t, 101> Board{};
    std::array<int16_t, 101> MapLayer{};
    std::array<int16_t, 17> Targets{};
    int16_t TargetCount = 0;
    int16_t PlayerPos = 0;
    int16_t Level = 1;
    std::array<std::string, FileLevel + 1> Levels;
    bool MapValid = false;
    int16_t MoveCount = 0;
    bool GameOver = true;
    int16_t StepSound = 0;
    int32_t Hours = 0, Minutes = 0, Seconds = 0;
    std::array<std::string, 11> Taunts; // 1..10

    // The undo record in slot `index` (1 to UndoSlots) as text: "new- old" for a step,
    // "new- old, new- old" for a push (the player, then the pushed thing); "" for a slot that
    // no move has written yet. A record stays in its slot after an undo and after a new start,
    // until a move writes over it.
    std::string UndoHistory(int index) const;

    void SetTaunts(); // fills Taunts(1..10)
    void SetLevels(); // fills Levels(1..BuiltInLevelCount) from BuiltInMaps
    void BuildBoard(int16_t LevelNo);
    void StartLevel();
    void Form_KeyDown(int16_t KeyCode, int16_t Shift);
    void UndoMove();
    // When every target holds a piece: stops the clock and the taunts, shows the win line and
    // ends the game, then hands the finished time to the window (GameHost::GameWon).
    void CheckWin();
    // The finished time in whole seconds, as the top ten keeps it: a 16-bit number, so a game
    // longer than 9:06:07 counts as that long.
    int16_t FinishedTotal() const;
    void Timer1_Timer();
    void Timer2_Timer();

    // Where each taunt tick takes the seed of its draw from; the game reads the clock. A test
    // hands in seeds of its own so that the taunts it sees can be repeated.
    using SeedSource = std::function<uint64_t()>;
    void SetTauntSeeds(SeedSource seeds) { tauntSeeds_ = std::move(seeds); }
    static uint64_t ClockSeed();

    // "hh:mm:ss" with at least two digits per part; the hours are not capped.
    static std::string ClockText(int32_t hours, int32_t minutes, int32_t seconds);

  private:
    // One move as the undo needs it: the cell the player went to and the one it came from,
    // and for a push the same for the pushed thing (0 and 0 for a step).
    struct UndoRecord {
        int8_t playerTo = 0, playerFrom = 0, thingTo = 0, thingFrom = 0;
    };

    // Where slot `index` (1 to UndoSlots) of the history lies in history_. The slots are a
    // ring that starts at historyStart_, so that forgetting the oldest record moves nothing.
    int RingPos(int index) const;
    // Writes a move's record into the next slot; with every slot in force the oldest record
    // gives way, so the newest UndoSlots moves stay undoable.
    void RecordMove(UndoRecord record);
    // Puts back one part ("new- old") of an undo record.
    void UndoPart(int16_t newCell, int16_t oldCell, bool push);

    GameHost& host_;
    std::array<UndoRecord, UndoSlots> history_{};
    int historyStart_ = 0; // the ring position of slot 1
    std::mt19937 tauntRandom_;
    SeedSource tauntSeeds_ = &Game::ClockSeed;
};

} // namespace zobrak
