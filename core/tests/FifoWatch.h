#pragma once
// Tells whether anyone opened a fifo while the watch was on. The kernel reports every open of
// the fifo to an inotify watch (IN_OPEN), a non-blocking one of a moment included, and keeps
// the report until it is read: no open is missed, however short and whenever it came.
//
// A reader that blocks in open() until a writer comes has not finished its open, so nothing
// is reported yet and the test would freeze. A thread of the watch therefore comes as that
// writer when such a reader waits (it waits until a writer comes, so the thread finds it) and
// closes again at once: the reader sees the end of the file, its open is reported, and the
// test goes on to say so.

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

class FifoWatch {
  public:
    explicit FifoWatch(std::string path) : path_(std::move(path)) {
        // Every inotify instance of the user counts against a small system limit, which other
        // programs' watches may take for a while: wait for one to come free.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) < 0 &&
               (errno == EMFILE || errno == ENFILE) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        struct stat st {};
        if (::lstat(path_.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) {
            ADD_FAILURE() << path_ << " is no fifo to watch";
            opened_ = true;
        } else if (inotify_ < 0 || ::inotify_add_watch(inotify_, path_.c_str(), IN_OPEN) < 0) {
            ADD_FAILURE() << "cannot watch " << path_ << ": " << std::strerror(errno);
            opened_ = true; // a test that cannot see an open never passes for not seeing one
        }
        releaser_ = std::thread([this] { release(); });
    }
    ~FifoWatch() {
        stop_ = true;
        releaser_.join();
        if (inotify_ >= 0)
            ::close(inotify_);
    }
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;

    // Whether the fifo was opened, for reading or writing, since the watch began.
    bool opened() {
        alignas(inotify_event) char events[4096];
        ssize_t got;
        while (inotify_ >= 0 && (got = ::read(inotify_, events, sizeof events)) > 0) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->mask & (IN_OPEN | IN_Q_OVERFLOW))
                    opened_ = true;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return opened_;
    }

  private:
    // Only a waiting reader lets this writer's open succeed; the watch reports that open too.
    void release() {
        while (!stop_) {
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string path_;
    int inotify_ = -1;
    bool opened_ = false;
    std::atomic<bool> stop_{false};
    std::thread releaser_;
};

// Runs `work` on a thread of its own and gives whether it returned within 20 s. Work still
// under way then is taken to wait in an open of the fifo at `fifo`: the fifo gets a writer for a
// moment until the work returns, so that the test ends and says so instead of freezing.
inline bool ReturnsWithoutWaitingOn(const std::string& fifo, const std::function<void()>& work) {
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread worker([&] {
        work();
        done.set_value();
    });
    const bool inTime = finished.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    while (finished.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
    worker.join();
    return inTime;
}
