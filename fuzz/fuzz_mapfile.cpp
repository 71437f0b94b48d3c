// libFuzzer: arbitrary bytes as a map file, read the way the main window reads one (through the
// file reader, from a memfd, behind a hole of a size the input picks, so that reading only the
// end of a huge file is tried too), then built as level 12 by the rules core.

#include "core/Game.h"
#include "core/MapFile.h"
#include "core/tests/QuietHost.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A cell drawn off the board or with a code that is no cell code ends the run: a find.
class BoundsHost : public zobrak::QuietHost {
  public:
    void DrawCell(int16_t n, int16_t code) override {
        if (n < 1 || n > 100 || code < zobrak::Floor || code > zobrak::PieceOnTarget) {
            std::abort();
        }
    }
};

int MapFile() {
    static const int fd = ::memfd_create("zobrak-map", MFD_CLOEXEC);
    if (fd < 0) {
        std::abort();
    }
    return fd;
}

// The bytes behind a hole of `hole` zero bytes, read from a file as the main window reads one;
// the same as reading them from memory behind a short stand-in for the hole (a last line that
// starts in the hole keeps only zero bytes, and only the first MapLineKeep of them).
void ThroughTheFile(std::string_view bytes, off_t hole) {
    const int fd = MapFile();
    if (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, hole + off_t(bytes.size())) != 0 ||
        ::pwrite(fd, bytes.data(), bytes.size(), hole) != ssize_t(bytes.size())) {
        std::abort();
    }
    std::string line, reason;
    if (!zobrak::ReadMapFile("/proc/self/fd/" + std::to_string(fd), line, reason)) {
        std::abort();
    }
    const std::string stand =
        std::string(std::size_t(std::min<off_t>(hole, 2 * zobrak::MapLineKeep)), '\0');
    if (line != zobrak::LastMapLine(stand + std::string(bytes))) {
        std::abort();
    }
}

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
    // No hole, a hole that puts the bytes about the edge of the part that is read, a terabyte.
    const off_t tail = off_t(zobrak::MapTailBytes);
    const off_t holes[] = {0, tail - off_t(size) + (size > 1 ? data[1] % 64 : 0) - 32,
                           off_t(1) << 40};
    const off_t hole = holes[size > 0 ? data[size - 1] % 3 : 0];
    ThroughTheFile(bytes, hole < 0 ? 0 : hole);

    BoundsHost host;
    zobrak::Game game(host);
    game.SetLevels();
    game.Levels[12] = whole;
    game.Level = 12;
    game.StartLevel();
    if (game.MapValid) {
        // A level that builds must be playable: a few keys and an undo stay on the board.
        for (int16_t key : {zobrak::KeyLeft, zobrak::KeyUp, zobrak::KeyRight, zobrak::KeyDown}) {
            game.Form_KeyDown(key, 0);
        }
        game.UndoMove();
        if (game.PlayerPos < 1 || game.PlayerPos > 100) {
            std::abort();
        }
    }
    return 0;
}
