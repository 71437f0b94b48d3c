#include "platform/RegularFile.h"

#include "core/OpenedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

RegularFileRead ReadRegularFile(const char* path, std::size_t limit) {
    RegularFileRead r;
    const zobrak::OpenedFile file = zobrak::OpenRegularFile(path);
    switch (file.status) {
    case zobrak::OpenedFile::Status::Open:
        break;
    case zobrak::OpenedFile::Status::Missing:
        return r;
    case zobrak::OpenedFile::Status::NotRegular:
        r.status = RegularFileRead::Status::NotRegular;
        return r;
    case zobrak::OpenedFile::Status::Failed:
        r.status = RegularFileRead::Status::Failed;
        r.error = file.error;
        return r;
    }
    const int fd = file.fd;
    const struct stat& st = file.info;
    if (std::uintmax_t(st.st_size) > limit) {
        r.status = RegularFileRead::Status::TooBig;
        return r;
    }
    // Room for what the file says it holds and a byte more, grown up to one byte past the bound
    // when it holds more than it said (it grew, or it is a file of the kernel that says 0).
    const std::size_t most = limit == std::numeric_limits<std::size_t>::max() ? limit : limit + 1;
    std::string& bytes = r.bytes;
    bytes.resize(std::min(std::size_t(st.st_size) + 1, most));
    std::size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (bytes.size() > limit) {
                break;
            }
            bytes.resize(std::min(bytes.size() > most / 2 ? most : bytes.size() * 2, most));
        }
        const ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            r.status = RegularFileRead::Status::Failed;
            r.error = errno;
            bytes.clear();
            return r;
        }
        if (got == 0) {
            break;
        }
        have += std::size_t(got);
    }
    if (have > limit) {
        r.status = RegularFileRead::Status::TooBig;
        bytes.clear();
        return r;
    }
    bytes.resize(have);
    r.status = RegularFileRead::Status::Read;
    r.mode = st.st_mode;
    return r;
}

} // namespace platform
