/*
 * Finds the last line of a map file. MapLineReader takes the bytes in pieces of any size, ends a
 * line at CR, LF or CR LF, and keeps at most MapLineKeep characters of each line. ReadMapFile
 * streams the file through one reader and turns an open or read failure into strerror text.
 */
#include "MapFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace zobrak {

void MapLineReader::Feed(std::string_view bytes) {
    for (char c : bytes) {
        // afterCR_ lives across Feed calls, so a CR LF split between two pieces still ends only
        // one line.
        if (afterCR_) {
            afterCR_ = false;
            if (c == '\n') {
                continue; // the LF of a CR LF: the line already ended at the CR
            }
        }
        if (c == '\r') {
            EndLine();
            afterCR_ = true;
        } else if (c == '\n') {
            EndLine();
        } else {
            currentStarted_ = true;
            // Characters past MapLineKeep are dropped, but the line still counts as started.
            if (current_.size() < MapLineKeep) {
                current_.push_back(c);
            }
        }
    }
}

void MapLineReader::EndLine() {
    last_.swap(current_);
    current_.clear();
    currentStarted_ = false;
}

// For example, "a\nb" gives "b", while "a\n" gives "a", because no byte started a line after the
// LF.
std::string MapLineReader::Finish() const {
    // A last line without a line end still counts.
    return currentStarted_ ? current_ : last_;
}

std::string LastMapLine(std::string_view bytes) {
    MapLineReader reader;
    reader.Feed(bytes);
    return reader.Finish();
}

bool ReadMapFile(const std::string& path, std::string& lastLine, std::string& reason) {
    errno = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) {
        // A failed fopen that leaves errno at zero reports the text for ENOENT.
        reason = std::strerror(errno != 0 ? errno : ENOENT);
        return false;
    }
    MapLineReader reader;
    char buffer[64 * 1024];
    for (;;) {
        std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        reader.Feed(std::string_view(buffer, got));
        // A short read ends the loop; ferror tells a read error apart from the end of the file.
        if (got < sizeof buffer) {
            if (std::ferror(file.get())) {
                reason = std::strerror(errno != 0 ? errno : EIO);
                return false;
            }
            break;
        }
    }
    lastLine = reader.Finish();
    return true;
}

} // namespace zobrak
