#pragma once
// One read of a whole file from outside the game, up to a bound: the registry file, the settings
// files, a piece of music. Only a regular file is read, opened through OpenRegularFile
// ("core/OpenedFile.h"): a fifo may never answer and a device such as /dev/zero never ends.
// Plain C++, so that the readers without Qt (the registry stand-in, the music loader and their
// fuzzers) share it.

#include <cstddef>
#include <limits>
#include <string>
#include <sys/types.h>

namespace platform {

struct RegularFileRead {
    enum class Status {
        Read,
        Missing,    // no such file, or a folder on its path is not a folder
        NotRegular, // a folder, a fifo, a device, or a file whose kind cannot be told
        TooBig,     // more than the bound, or it grew past it while it was read
        Failed,     // it could not be opened or read: `error`
    };
    Status status = Status::Missing;
    std::string bytes; // the whole file, when read
    int error = 0;     // errno, when Failed
    mode_t mode = 0;   // the file's mode, when read

    bool ok() const { return status == Status::Read; }
};

// Reads the file at `path` whole, when it is a regular file of at most `limit` bytes. A path
// that is no regular file is never opened, and one swapped for a fifo meanwhile never waited on.
RegularFileRead ReadRegularFile(const char* path,
                                std::size_t limit = std::numeric_limits<std::size_t>::max());

} // namespace platform
