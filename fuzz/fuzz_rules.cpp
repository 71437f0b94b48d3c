// Feeds arbitrary level strings and arbitrary key, undo, Play and timer sequences to the rules,
// and aborts when the board leaves its invariants.
//
// Input: the bytes up to the first '\n' become the map-file level (level 12); every byte after
// it is one action (see Run below).

#include "core/Game.h"
#include "core/tests/QuietHost.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using zobrak::Game;

#define CHECK(cond)                                                                                \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "invariant broken: %s (line %d)\n", #cond, __LINE__);             \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

struct FuzzHost : zobrak::QuietHost {
    FuzzHost() : QuietHost(true) {}
    Game* game = nullptr;
    std::array<int16_t, 101> screen{};
    int messages = 0;
    int wins = 0;

    __attribute__((no_sanitize("coverage"))) void DrawCell(int16_t n, int16_t code) override {
        CHECK(n >= 1 && n <= 100);
        CHECK(code >= zobrak::Floor && code <= zobrak::PieceOnTarget);
        CHECK(game->Board[n] == code);
        screen[n] = code;
    }
    void PlaySound(int16_t soundId) override { CHECK(soundId >= 1 && soundId <= 4); }
    zobrak::MsgResult MessageBox(const std::string&, const std::string&, zobrak::MsgIcon,
                                 zobrak::MsgButtons) override {
        ++messages;
        return zobrak::MsgResult::Ok;
    }
    void GameWon(int16_t total) override {
        CHECK(game->GameOver); // the rules end the game before the window's part begins
        CHECK(total >= 0);
        ++wins;
    }
};

// The level-string rule, written out independently of BuildBoard.
bool ValidLevel(const std::string& s) {
    if (s.size() != 100)
        return false;
    int count[6] = {};
    for (char ch : s) {
        if (ch < '0' || ch > '5')
            return false;
        ++count[ch - '0'];
    }
    return count[4] == 1 && count[3] >= 1 && count[3] <= 15 && count[1] == count[3];
}

struct Runner {
    FuzzHost host;
    Game game{host};

    // What the undo of every move must give back, while that is knowable.
    bool restorable = false;
    std::array<int16_t, 101> built{};
    int16_t start = 0;
    // Whether the screen shows Board (false after a broken map, which is drawn only in part).
    bool inSync = false;
    int expectedMoves = 0;

    Runner() {
        host.game = &game;
        game.SetTaunts();
        game.SetLevels();
    }

    // The checks themselves need no coverage feedback; leaving them out keeps the runs fast.
    __attribute__((no_sanitize("coverage"))) void CheckState() {
        for (int n = 1; n <= 100; ++n) {
            CHECK(game.Board[n] >= zobrak::Floor && game.Board[n] <= zobrak::PieceOnTarget);
            CHECK(game.MapLayer[n] >= zobrak::Floor && game.MapLayer[n] <= zobrak::PieceOnTarget);
            if (inSync)
                CHECK(host.screen[n] == game.Board[n]);
        }
        CHECK(game.MoveCount >= 0 && game.MoveCount <= zobrak::UndoSlots);
        CHECK(game.TargetCount >= 0 && game.TargetCount <= 16);
        if (!game.GameOver)
            CHECK(game.MoveCount == expectedMoves);
    }

    void Play(int16_t level) {
        const bool running = !game.GameOver;
        const std::string s = game.Levels[level];
        game.Level = level;
        const int messages = host.messages;
        game.StartLevel();
        CHECK(game.MapValid == ValidLevel(s));
        CHECK(host.messages == messages + (game.MapValid ? 0 : 1));
        if (!game.MapValid) {
            inSync = false;
            if (running)
                restorable = false; // the old game's records now act on another board
            return;
        }
        int players = 0;
        for (int n = 1; n <= 100; ++n) {
            CHECK(game.Board[n] == s[n - 1] - '0');
            CHECK(game.MapLayer[n] == game.Board[n]);
            players += game.Board[n] == zobrak::Player;
        }
        CHECK(players == 1 && game.Board[game.PlayerPos] == zobrak::Player);
        for (int i = 2; i <= game.TargetCount; ++i)
            CHECK(game.Targets[i - 1] < game.Targets[i]);
        CHECK(!game.GameOver && game.MoveCount == 0);
        inSync = true;
        expectedMoves = 0;
        restorable = s.find('5') == std::string::npos;
        built = game.Board;
        start = game.PlayerPos;
    }

    void Key(int16_t key, int16_t shift) {
        const bool running = !game.GameOver;
        const int16_t sound = game.StepSound;
        const int16_t before = game.PlayerPos;
        game.Form_KeyDown(key, shift);
        if (!running) {
            CHECK(game.StepSound == sound);
            return;
        }
        CHECK(game.StepSound == (sound >= 4 ? 1 : sound + 1));
        if (game.PlayerPos != before) { // every move moves the player
            if (expectedMoves == zobrak::UndoSlots)
                restorable = false; // the oldest move was forgotten
            else
                ++expectedMoves;
        }
    }

    void Undo() {
        const bool accepted = !game.GameOver && game.MoveCount >= 1;
        const int messages = host.messages;
        game.UndoMove();
        CHECK(host.messages == messages + (accepted ? 0 : 1));
        if (accepted)
            --expectedMoves;
    }

    void UndoEverything() {
        if (game.GameOver)
            return;
        while (game.MoveCount > 0)
            Undo();
        CheckState();
        if (restorable) {
            CHECK(game.Board == built);
            CHECK(game.PlayerPos == start);
        }
        Undo(); // refused: nothing left to take back
    }

    void Run(const uint8_t* data, size_t size) {
        size_t i = 0;
        std::string level;
        while (i < size && data[i] != '\n')
            level.push_back(static_cast<char>(data[i++]));
        game.Levels[12] = level;
        ++i;
        for (; i < size; ++i) {
            const uint8_t b = data[i];
            const uint8_t next = i + 1 < size ? data[i + 1] : 0;
            switch (b & 15) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
            case 6:
            case 7:
                Key(static_cast<int16_t>(zobrak::KeyLeft + (b & 3)), static_cast<int16_t>(b >> 5));
                break;
            case 8:
            case 9:
                Undo();
                break;
            case 10: // any other key
                Key(static_cast<int16_t>(next), 0);
                ++i;
                break;
            case 11:
                Play(12);
                break;
            case 12:
                Play(static_cast<int16_t>((b >> 4) % 11 + 1));
                break;
            case 13:
                game.Timer1_Timer();
                if (b >> 4 == 0) // a taunt tick re-seeds its generator, which is slow
                    game.Timer2_Timer();
                break;
            case 14:
                UndoEverything();
                break;
            case 15: // change one character of the map-file level
                if (!game.Levels[12].empty())
                    game.Levels[12][next % game.Levels[12].size()] =
                        static_cast<char>('0' + (b >> 4) % 8);
                ++i;
                break;
            }
            CheckState();
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Runner runner;
    runner.Run(data, size);
    return 0;
}
