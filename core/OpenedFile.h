#pragma once
// The one way the game opens a file from outside (a map, a settings file, the registry file, a
// piece of music, the SoundFont): only a regular file is opened. The path is looked at first,
// so that a fifo or a device is never opened at all (a fifo may never answer, a device never
// end); then it is opened without blocking and kept only when the file opened is the very one
// looked at and still a regular file, so that one swapped in between is refused, never waited
// on. Plain C++ below every other part, so that the map-file reader of the rules core shares it.

#include <sys/stat.h>

namespace zobrak {

class OpenedFile {
  public:
    enum class Status {
        Open,
        Missing,    // no such file, or a folder on its path is not a folder: `error`
        NotRegular, // a folder, a fifo, a device, a socket, or a path that kept being replaced
        Failed,     // it could not be looked at or opened: `error`
    };

    OpenedFile() = default;
    OpenedFile(OpenedFile&& other) noexcept;
    OpenedFile& operator=(OpenedFile&& other) noexcept;
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    ~OpenedFile();

    Status status = Status::Missing;
    int fd = -1;         // when Open; closed with the object
    struct stat info {}; // of the file opened, or of what was found when NotRegular
    int error = 0;       // errno, when Missing or Failed
};

// Opens the regular file at `path` (a symbolic link is followed) for reading.
OpenedFile OpenRegularFile(const char* path);

namespace testing {
// Called with the path after each look and before its open, so that a test can replace the
// file just there. None by default.
void SetBeforeOpen(void (*hook)(const char* path));
} // namespace testing

} // namespace zobrak
