#include "core/MapFile.h"

#include "core/OpenedFile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace zobrak {

void MapLineReader::Feed(std::string_view bytes) {
    for (char c : bytes) {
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
    // Only a regular file: a device such as /dev/zero never ends and a pipe may never answer,
    // and either would freeze the game.
    const OpenedFile file = OpenRegularFile(path.c_str());
    switch (file.status) {
    case OpenedFile::Status::Open:
        break;
    case OpenedFile::Status::Missing:
    case OpenedFile::Status::Failed:
        reason = std::strerror(file.error);
        return false;
    case OpenedFile::Status::NotRegular:
        reason = S_ISDIR(file.info.st_mode) ? std::strerror(EISDIR) : "it is not a regular file";
        return false;
    }
    const int fd = file.fd;
    const struct stat& st = file.info;
    // Only the end of the file is read, so that its size costs nothing (a sparse file of a
    // terabyte reads as fast as a short one). The window holds the whole of any last line that
    // can be a level, with the line ends around it; a file no larger than it is read whole.
    const off_t start = st.st_size > off_t(MapTailBytes) ? st.st_size - off_t(MapTailBytes) : 0;
    MapLineReader reader;
    char buffer[MapTailBytes];
    std::size_t have = 0;
    while (have < sizeof buffer) {
        const ssize_t got = ::pread(fd, buffer + have, sizeof buffer - have, start + off_t(have));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            reason = std::strerror(errno);
            return false;
        }
        if (got == 0) {
            break;
        }
        have += std::size_t(got);
    }
    reader.Feed(std::string_view(buffer, have));
    lastLine = reader.Finish();
    return true;
}

} // namespace zobrak
