#pragma once
// Reading a map file: only its last line counts. Plain C++ (no Qt) so that the fuzzer can
// drive it without a window.

#include <cstddef>
#include <string>
#include <string_view>

namespace zobrak {

// Keeps no more of a line than this: one character past a level string, so that a longer
// line is still seen to be too long while a file of any size is read in bounded memory.
constexpr std::size_t MapLineKeep = 101;

// How much of the end of a map file is read: far more than a last line that can be a level
// with its line ends, so that any file of at most this size is read whole. A longer last line
// is cut short, and stays a broken map.
constexpr std::size_t MapTailBytes = 64 * 1024;

// Splits bytes into lines as they arrive and remembers only the last line. A line ends at
// CR LF, LF or a lone CR; every byte is one character (Latin-1). A line end after the last
// line does not add an empty line; two in a row at the end do.
class MapLineReader {
  public:
    void Feed(std::string_view bytes);
    // The last line of everything fed, without its line end; "" when there was no line.
    std::string Finish() const;

  private:
    void EndLine();

    std::string current_;
    std::string last_;
    bool currentStarted_ = false;
    bool afterCR_ = false;
};

// The last line of `bytes`, read as a map file is read.
std::string LastMapLine(std::string_view bytes);

// Reads the end of the file at `path` (at most MapTailBytes), which must be a regular file. On
// success returns true and sets `lastLine`; otherwise returns
// false and sets `reason` to what went wrong (for the player to read).
bool ReadMapFile(const std::string& path, std::string& lastLine, std::string& reason);

} // namespace zobrak
