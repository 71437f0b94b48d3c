#pragma once
// What the rules core asks of the window that shows the game. The main window implements it
// with real controls; tests implement it with a recorder.

#include <cstdint>
#include <string>

namespace zobrak {

// What a board cell holds: the codes of Board and MapLayer, and the digits of a level string.
enum CellCode : int16_t {
    Floor = 0,
    Piece = 1, // a skull
    Block = 2,
    Target = 3,
    Player = 4,
    PieceOnTarget = 5,
};

// The sound effects by id. The steps take turns through the first four.
constexpr int16_t FirstStepSound = 1;
constexpr int16_t LastStepSound = 4;
constexpr int16_t WinSound = 5;
constexpr int16_t HoverSound = 6; // a menu button lights up

enum class MsgIcon { None, Critical };
enum class MsgButtons { Ok, YesNo };
enum class MsgResult { Ok, Yes, No };
enum class GameTimer { Timer1, Timer2 };      // Timer1: the clock (1 s), Timer2: the taunts (5 s)
enum class GameLabel { timelbl, commentlbl }; // the clock text and the message line

class GameHost {
  public:
    virtual ~GameHost() = default;

    // Image1(n) takes the picture of PIC(code); n is 1..100, code a CellCode.
    virtual void DrawCell(int16_t n, int16_t code) = 0;
    // The program-wide sound-effect switch; callers test it before PlaySound.
    virtual bool SoundOn() const = 0;
    virtual void PlaySound(int16_t soundId) = 0;
    // A modal message box; YesNo boxes default to Yes. Returns the button chosen.
    virtual MsgResult MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                                 MsgButtons buttons) = 0;
    virtual void SetTimerEnabled(GameTimer timer, bool enabled) = 0;
    // Gives the hidden focus holder Text1 the keyboard focus.
    virtual void FocusText1() = 0;
    virtual void SetCaption(GameLabel label, const std::string& caption) = 0;
    // The window's part of the win sequence: the win sound, the win window and the top ten.
    // The rules core calls it from CheckWin once every target holds a piece, after it has
    // stopped both timers, shown the win line and ended the game; `total` is the finished
    // time in seconds (Game::FinishedTotal).
    virtual void GameWon(int16_t total) = 0;
};

} // namespace zobrak
