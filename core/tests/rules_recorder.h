#pragma once
// A GameHost that writes down every call in order, so that tests can check what reached the
// screen and the speakers, and in which order.

#include "core/Game.h"

#include <array>
#include <gtest/gtest.h>
#include <initializer_list>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace zobrak::test {

// The tables' cases, as ctest lists them and a failure names them: by name, never by their
// bytes. A case without a name needs a PrintTo of its own.
template <typename Case>
requires std::is_class_v<Case> && requires(const Case& c) {
    c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

struct Recorder : GameHost {
    Game* game = nullptr;
    bool sound = true;
    std::vector<std::string> log;
    int drawMismatches = 0; // draws whose code differs from Board(n) at that moment

    // The state the game is in when a sound starts and when the win sequence begins.
    struct Snapshot {
        std::array<int16_t, 101> board{};
        int16_t moveCount = 0;
        int16_t playerPos = 0;
        std::string newestRecord;
        bool gameOver = false;
    };
    std::vector<Snapshot> atSound, atWin;
    std::string captions[2];

    Snapshot Take() const {
        Snapshot s;
        s.board = game->Board;
        s.moveCount = game->MoveCount;
        s.playerPos = game->PlayerPos;
        s.gameOver = game->GameOver;
        if (game->MoveCount >= 1 && game->MoveCount <= UndoSlots)
            s.newestRecord = game->UndoHistory(game->MoveCount);
        return s;
    }

    void DrawCell(int16_t n, int16_t code) override {
        log.push_back("draw " + std::to_string(n) + " " + std::to_string(code));
        if (n < 1 || n > 100 || game->Board[n] != code)
            ++drawMismatches;
    }
    bool SoundOn() const override { return sound; }
    void PlaySound(int16_t soundId) override {
        log.push_back("sound " + std::to_string(soundId));
        atSound.push_back(Take());
    }
    MsgResult MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                         MsgButtons buttons) override {
        log.push_back("msg " + text + " | " + title + " | " +
                      (icon == MsgIcon::Critical ? "critical" : "no icon") + " | " +
                      (buttons == MsgButtons::Ok ? "ok" : "yes/no"));
        return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Yes;
    }
    void SetTimerEnabled(GameTimer timer, bool enabled) override {
        log.push_back(std::string(timer == GameTimer::Timer1 ? "timer1" : "timer2") +
                      (enabled ? " on" : " off"));
    }
    void FocusText1() override { log.push_back("focus"); }
    void SetCaption(GameLabel label, const std::string& caption) override {
        captions[label == GameLabel::timelbl ? 0 : 1] = caption;
        ++captionCount;
    }
    void GameWon(int16_t total) override {
        log.push_back("won " + std::to_string(total));
        atWin.push_back(Take());
    }
    int captionCount = 0;

    void Clear() {
        log.clear();
        atSound.clear();
        atWin.clear();
    }
};

// A level string of 100 cells: floor everywhere but the given cells.
inline std::string LevelString(std::initializer_list<std::pair<int, char>> cells) {
    std::string s(100, '0');
    for (auto [n, ch] : cells)
        s[n - 1] = ch;
    return s;
}

inline std::string Draw(int n, int code) {
    return "draw " + std::to_string(n) + " " + std::to_string(code);
}

class RulesTest : public ::testing::Test {
  protected:
    Recorder host;
    Game game{host};

    void SetUp() override {
        host.game = &game;
        game.SetTaunts();
        game.SetLevels();
    }
    void TearDown() override { EXPECT_EQ(host.drawMismatches, 0) << "a cell was drawn stale"; }

    // Starts a game on the given string as level 12 and forgets what the start recorded.
    void Play(const std::string& level) {
        game.Levels[12] = level;
        game.Level = 12;
        game.StartLevel();
        ASSERT_TRUE(game.MapValid) << level;
        host.Clear();
    }

    // Puts a running game in an exact position: the codes of `board`, with MapLayer holding
    // the same codes except a target under each cell of `hiddenTargets`.
    void Arrange(const std::string& board, std::initializer_list<int> hiddenTargets = {}) {
        for (int n = 1; n <= 100; ++n) {
            game.Board[n] = static_cast<int16_t>(board[n - 1] - '0');
            game.MapLayer[n] = game.Board[n];
            if (game.Board[n] == Player)
                game.PlayerPos = static_cast<int16_t>(n);
        }
        for (int n : hiddenTargets)
            game.MapLayer[n] = Target;
        // One target that no piece can reach (the unused cell 0), so that no arranged push
        // wins by accident.
        game.TargetCount = 1;
        game.Targets[1] = 0;
        game.GameOver = false;
        game.MoveCount = 0;
        host.Clear();
    }

    void Press(int16_t key, int16_t shift = 0) { game.Form_KeyDown(key, shift); }
};

} // namespace zobrak::test
