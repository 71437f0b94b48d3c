#include "audio/PieceReader.h"

#include "platform/RegularFile.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <malloc.h>
#include <mutex>
#include <utility>

namespace zobrak::audio {

// The reader's thread and what it is asked for. Never destroyed: a read may still be under way
// while the program exits.
class PieceReader {
  public:
    static PieceReader& get() {
        static PieceReader* reader = new PieceReader;
        return *reader;
    }

    // Makes `load` the one to work on, putting aside the one under way.
    void want(const std::shared_ptr<PieceLoad>& load) {
        std::shared_ptr<PieceLoad> before; // let go of after unlocking
        std::lock_guard lock(mutex_);
        before = wantLocked(load);
    }

    // Runs `free` on the reader's thread: a piece let go of is unmapped there (milliseconds for a
    // large one), never on the GUI. At once when called there, or before the thread is there.
    void letGo(std::function<void()> free) {
        {
            std::lock_guard lock(mutex_);
            if (started_ && std::this_thread::get_id() != thread_) {
                toFree_.push_back(std::move(free));
                changed_.notify_all();
                return;
            }
        }
        free();
    }

    // Waits for `load`, asking for it only once nothing else is wanted.
    bool wait(const std::shared_ptr<PieceLoad>& load,
              std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        while (!load->resolved()) {
            if (!wanted_)
                wantLocked(load); // nothing to let go of
            if (changed_.wait_until(lock, deadline) == std::cv_status::timeout)
                return load->resolved();
        }
        return true;
    }

    // Test hooks.
    void hold(bool on) {
        std::lock_guard lock(mutex_);
        hold_ = on;
        changed_.notify_all();
    }
    bool waitForHeld(const std::string& path, std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        return changed_.wait_until(lock, deadline, [&] { return held_ && heldPath_ == path; });
    }
    bool waitForIdle(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        return changed_.wait_until(lock, deadline, [&] { return !wanted_; });
    }
    std::vector<testing::PieceWork> work(uint64_t after) {
        std::lock_guard lock(mutex_);
        std::vector<testing::PieceWork> out;
        for (const testing::PieceWork& w : work_)
            if (w.number > after)
                out.push_back(w);
        return out;
    }

  private:
    PieceReader() = default;

    // Returns the load wanted before, for the caller to let go of once it has unlocked (a load
    // let go of may let go of a piece, which takes the lock).
    std::shared_ptr<PieceLoad> wantLocked(const std::shared_ptr<PieceLoad>& load) {
        if (load->resolved() || wanted_ == load)
            return nullptr;
        std::shared_ptr<PieceLoad> before = std::exchange(wanted_, load);
        ++generation_;
        if (!started_) {
            std::thread reader(&PieceReader::run, this);
            thread_ = reader.get_id();
            reader.detach();
            started_ = true;
        }
        changed_.notify_all();
        return before;
    }

    void run() {
        for (;;) {
            std::shared_ptr<PieceLoad> load;
            std::vector<std::function<void()>> frees;
            uint64_t generation = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return wanted_ || !toFree_.empty(); });
                load = wanted_;
                frees.swap(toFree_);
                generation = generation_;
            }
            for (auto& free : frees)
                free();
            const bool done = load && resolve(load, generation);
            // What was read or freed leaves blocks in this thread's heap that the allocator
            // would keep resident, up to twice the largest piece.
            if (load || !frees.empty())
                malloc_trim(0);
            std::shared_ptr<PieceLoad> finished; // let go of after unlocking
            std::lock_guard lock(mutex_);
            if (done && wanted_ == load)
                finished = std::move(wanted_);
            changed_.notify_all();
        }
    }

    bool putAside(uint64_t generation) const { return generation_ != generation; }

    // What preparing a piece came to.
    struct Outcome {
        bool putAside = false;
        std::shared_ptr<const PreparedPiece> piece; // none: no piece
    };

    Outcome prepare(std::shared_ptr<const std::vector<uint8_t>> image, int startTicks,
                    const std::string& path, uint64_t generation) {
        {
            std::unique_lock lock(mutex_);
            if (hold_) {
                held_ = true;
                heldPath_ = path;
                changed_.notify_all();
                changed_.wait(lock, [&] { return !hold_; });
                held_ = false;
            }
        }
        if (putAside(generation))
            return {true, nullptr};
        std::shared_ptr<PreparedPiece> piece = freedByTheReader(new PreparedPiece);
        piece->image = std::move(image);
        const bool read = ReadMidiSequence(*piece->image, startTicks, piece->sequence,
                                           [&] { return putAside(generation); });
        if (putAside(generation))
            return {true, nullptr};
        if (!read)
            return {};
        log(testing::PieceWork::Kind::Prepared, path);
        return {false, std::move(piece)};
    }

    Outcome readFile(const std::string& path, uint64_t generation) {
        platform::RegularFileRead file =
            platform::ReadRegularFile(path.c_str(), kMaxPieceFileBytes);
        log(testing::PieceWork::Kind::Read, path);
        if (!file.ok())
            return {putAside(generation), nullptr};
        auto image =
            freedByTheReader(new const std::vector<uint8_t>(file.bytes.begin(), file.bytes.end()));
        file.bytes = std::string();
        return prepare(std::move(image), 0, path, generation);
    }

    // Resolves `load`: its own file when that is a piece, else what the load it replaced
    // resolves to. False when a later wish put it aside first.
    bool resolve(const std::shared_ptr<PieceLoad>& load, uint64_t generation) {
        std::vector<PieceLoad*> takers; // the loads that take the piece found last
        std::shared_ptr<const PreparedPiece> piece;
        for (PieceLoad* at = load.get(); at;) {
            if (at->resolved()) {
                piece = at->piece_;
                break;
            }
            if (at->base_) {
                if (!resolve(at->base_, generation))
                    return false;
                const PreparedPiece* base = at->base_->piece();
                if (base && base->image) {
                    Outcome o = prepare(base->image, at->startTicks_, at->base_->path_, generation);
                    if (o.putAside)
                        return false;
                    piece = std::move(o.piece);
                }
                takers.push_back(at);
                break;
            }
            takers.push_back(at);
            if (!at->ownFileFailed_) {
                Outcome o = readFile(at->path_, generation);
                if (o.putAside)
                    return false;
                if (o.piece) {
                    piece = std::move(o.piece);
                    break;
                }
                at->ownFileFailed_ = true;
            }
            at = at->replaced_.get();
        }
        // The oldest first: each lets go of the one before it, which is done with by then.
        for (auto it = takers.rbegin(); it != takers.rend(); ++it)
            publish(**it, piece);
        return true;
    }

    void publish(PieceLoad& load, std::shared_ptr<const PreparedPiece> piece) {
        load.piece_ = std::move(piece);
        load.replaced_.reset();
        load.base_.reset();
        std::lock_guard lock(mutex_);
        load.resolved_.store(true, std::memory_order_release);
        changed_.notify_all();
    }

    template <typename T> static std::shared_ptr<T> freedByTheReader(T* p) {
        return std::shared_ptr<T>(p, [](T* q) { get().letGo([q] { delete q; }); });
    }

    void log(testing::PieceWork::Kind kind, const std::string& path) {
        std::lock_guard lock(mutex_);
        if (work_.size() == 64)
            work_.pop_front();
        work_.push_back({++worked_, kind, path, std::this_thread::get_id()});
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::shared_ptr<PieceLoad> wanted_;   // asked for last, until it is resolved
    std::atomic<uint64_t> generation_{0}; // one more at every wish: the work under way stops
    bool started_ = false;
    std::thread::id thread_;
    std::vector<std::function<void()>> toFree_;
    bool hold_ = false;
    bool held_ = false;
    std::string heldPath_;
    std::deque<testing::PieceWork> work_; // the last few, for tests
    uint64_t worked_ = 0;
};

std::shared_ptr<PieceLoad> PieceLoad::Read(std::string path, std::shared_ptr<PieceLoad> replaced) {
    std::shared_ptr<PieceLoad> load(new PieceLoad);
    load->path_ = std::move(path);
    load->replaced_ = std::move(replaced);
    PieceReader::get().want(load);
    return load;
}

std::shared_ptr<PieceLoad> PieceLoad::StartAt(std::shared_ptr<PieceLoad> base, int startTicks) {
    std::shared_ptr<PieceLoad> load(new PieceLoad);
    load->base_ = std::move(base);
    load->startTicks_ = startTicks;
    PieceReader::get().want(load);
    return load;
}

std::shared_ptr<PieceLoad> PieceLoad::Of(std::shared_ptr<const PreparedPiece> piece) {
    std::shared_ptr<PieceLoad> load(new PieceLoad);
    load->piece_ = std::move(piece);
    load->resolved_.store(true, std::memory_order_release);
    return load;
}

void PieceLoad::Ask() {
    if (!resolved())
        PieceReader::get().want(shared_from_this());
}

bool PieceLoad::Wait(std::chrono::steady_clock::time_point deadline) {
    return resolved() || PieceReader::get().wait(shared_from_this(), deadline);
}

} // namespace zobrak::audio

namespace zobrak::audio::testing {

void HoldPieceReads(bool hold) {
    PieceReader::get().hold(hold);
}

bool WaitForHeldRead(const std::string& path, std::chrono::steady_clock::time_point deadline) {
    return PieceReader::get().waitForHeld(path, deadline);
}

bool WaitForPieces(std::chrono::steady_clock::time_point deadline) {
    return PieceReader::get().waitForIdle(deadline);
}

std::vector<PieceWork> PieceWorkDone(uint64_t after) {
    return PieceReader::get().work(after);
}

} // namespace zobrak::audio::testing
