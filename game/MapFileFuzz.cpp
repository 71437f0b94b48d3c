// libFuzzer: arbitrary bytes as a map file, read the way the main window reads one, then built
// as level 12 by the rules core.

#include "Game.h"
#include "MapFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

class QuietHost : public zobrak::GameHost {
  public:
    void DrawCell(int16_t n, int16_t code) override {
        if (n < 1 || n > 100 || code < 0 || code > 5) {
            std::abort();
        }
    }
    bool SoundOn() const override { return false; }
    void PlaySound(int16_t) override {}
    zobrak::MsgResult MessageBox(const std::string&, const std::string&, zobrak::MsgIcon,
                                 zobrak::MsgButtons) override {
        return zobrak::MsgResult::Ok;
    }
    void SetTimerEnabled(zobrak::GameTimer, bool) override {}
    void FocusText1() override {}
    void SetCaption(zobrak::GameLabel, const std::string&) override {}
    void GameWon() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string whole = zobrak::LastMapLine(bytes);
    if (whole.size() > zobrak::MapLineKeep) {
        std::abort();
    }
    // Read in uneven pieces, as a file arrives in blocks: the same last line.
    zobrak::MapLineReader pieces;
    size_t at = 0;
    size_t step = size > 0 ? data[0] % 7 + 1 : 1;
    while (at < size) {
        const size_t n = std::min(step, size - at);
        pieces.Feed(bytes.substr(at, n));
        at += n;
        step = step * 3 % 11 + 1;
    }
    if (pieces.Finish() != whole) {
        std::abort();
    }

    QuietHost host;
    zobrak::Game game(host);
    game.SetLevels();
    game.Levels[12] = whole;
    game.Level = 12;
    game.StartLevel();
    if (game.MapValid) {
        // A level that builds must be playable: a few keys and an undo stay on the board.
        for (int16_t key : {zobrak::KeyLeft, zobrak::KeyUp, zobrak::KeyRight, zobrak::KeyDown}) {
            int16_t k = key, shift = 0;
            game.Form_KeyDown(k, shift);
        }
        game.UndoMove();
        if (game.PlayerPos < 1 || game.PlayerPos > 100) {
            std::abort();
        }
    }
    return 0;
}
