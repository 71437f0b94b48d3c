#pragma once
// Notes whether anyone opens a fifo for reading. Such a reader blocks in open() until a writer
// comes; the watch comes as that writer and closes again at once, so the reader sees the end
// of the file and goes on instead of freezing the test that caught it.

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <utility>

class FifoWatch {
  public:
    explicit FifoWatch(QByteArray path) : path_(std::move(path)), thread_([this] { run(); }) {}
    ~FifoWatch() {
        stop_ = true;
        thread_.join();
    }
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;

    bool opened() const { return opened_; }

  private:
    void run() {
        while (!stop_) {
            const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                opened_ = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    QByteArray path_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> opened_{false};
    std::thread thread_;
};
