#pragma once
// Stands for another program that replaces a file just after the game has looked at it and
// before it opens it: while the object lives, `swap` runs there whenever that path is opened
// through OpenRegularFile. One at a time.

#include "core/OpenedFile.h"

#include <functional>
#include <string>
#include <utility>

class SwapBeforeOpen {
  public:
    SwapBeforeOpen(std::string path, std::function<void()> swap) {
        target() = Target{std::move(path), std::move(swap)};
        zobrak::testing::SetBeforeOpen(&run);
    }
    ~SwapBeforeOpen() { zobrak::testing::SetBeforeOpen(nullptr); }
    SwapBeforeOpen(const SwapBeforeOpen&) = delete;
    SwapBeforeOpen& operator=(const SwapBeforeOpen&) = delete;

  private:
    struct Target {
        std::string path;
        std::function<void()> swap;
    };
    static Target& target() {
        static Target t;
        return t;
    }
    static void run(const char* path) {
        if (target().path == path)
            target().swap();
    }
};
