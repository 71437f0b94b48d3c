#pragma once
// Music pieces are read and prepared on a thread of their own, so that loading or starting a
// piece never holds up the GUI, however large its file. The reader works on the load asked for
// last: a load asked for while another is still being read puts that one aside (its work so far
// is dropped), and the other is only taken up again when something still needs it.

#include "audio/MidiFile.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zobrak::audio {

// Far beyond any piece of background music; keeps a wrong file from filling the memory. A piece
// costs its file and eight bytes an event (MidiEvent): for the largest file at most 80 MiB.
inline constexpr std::uintmax_t kMaxPieceFileBytes = 16u << 20;

// A piece ready to be played: its file as read, and its events from a start point on.
struct PreparedPiece {
    std::shared_ptr<const std::vector<uint8_t>> image;
    MidiSequence sequence;
};

// One piece that the reader prepares. It is resolved once, on the reader's thread, to a prepared
// piece or to none, and never changes after that.
class PieceLoad : public std::enable_shared_from_this<PieceLoad> {
  public:
    // The standard MIDI file at `path`, prepared from its beginning. When the file turns out to be
    // no standard MIDI file, or cannot be read, the load takes the piece that `replaced` resolves
    // to (none when it is null): the piece loaded before stays.
    static std::shared_ptr<PieceLoad> Read(std::string path, std::shared_ptr<PieceLoad> replaced);
    // The piece of `base` from `startTicks` (MIDI ticks) on; none when `base` has none.
    static std::shared_ptr<PieceLoad> StartAt(std::shared_ptr<PieceLoad> base, int startTicks);
    // A piece prepared already.
    static std::shared_ptr<PieceLoad> Of(std::shared_ptr<const PreparedPiece> piece);

    // Any thread, without locking or waiting: render() asks.
    bool resolved() const { return resolved_.load(std::memory_order_acquire); }
    // Once resolved, the piece; nullptr while unresolved and when there is none.
    const PreparedPiece* piece() const { return resolved() ? piece_.get() : nullptr; }
    // Asks the reader to work on this load now, putting aside the one under way (a start of a
    // piece asks for it: the piece asked for last is the one that plays).
    void Ask();
    // Waits until the load is resolved, at most until `deadline`; a load that a later one has put
    // aside is taken up again once the reader has nothing else to do. True when resolved. Tests
    // and tools only: the program never waits for the reader.
    bool Wait(std::chrono::steady_clock::time_point deadline);

  private:
    friend class PieceReader;
    PieceLoad() = default;
    // Set when made, then read and let go of on the reader's thread only.
    std::string path_;
    std::shared_ptr<PieceLoad> replaced_;
    std::shared_ptr<PieceLoad> base_;
    int startTicks_ = 0;
    bool ownFileFailed_ = false; // the reader's: its own file is no piece
    // Written once, before resolved_ is set; read-only from then on.
    std::shared_ptr<const PreparedPiece> piece_;
    std::atomic<bool> resolved_{false};
};

} // namespace zobrak::audio

namespace zobrak::audio::testing {
// While held, the reader stops after it has read a file, before it prepares its events.
void HoldPieceReads(bool hold);
// Waits until the reader stops there with the file at `path` read; false when `deadline` passed.
bool WaitForHeldRead(const std::string& path, std::chrono::steady_clock::time_point deadline);
// Waits until the reader has resolved the load asked for last; false when `deadline` passed.
bool WaitForPieces(std::chrono::steady_clock::time_point deadline);
inline bool WaitForPieces() {
    return WaitForPieces(std::chrono::steady_clock::now() + std::chrono::seconds(30));
}
// The last files that the reader has read and pieces it has prepared to their end, with the
// thread that did it, oldest first; each has a number one above the one before.
struct PieceWork {
    enum class Kind { Read, Prepared };
    uint64_t number;
    Kind kind;
    std::string path; // for a piece from a start point, its base's file
    std::thread::id thread;
};
// Those numbered above `after` (0: all that are kept, the last 64).
std::vector<PieceWork> PieceWorkDone(uint64_t after = 0);
} // namespace zobrak::audio::testing
