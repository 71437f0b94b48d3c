#include "core/OpenedFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace zobrak {

namespace {

std::atomic<void (*)(const char*)> beforeOpen{nullptr};

// A path replaced by another regular file between the look and the open (a save that renames
// a new file over the old one) is looked at again, this often at most.
constexpr int Looks = 3;

OpenedFile::Status missingOrFailed(int error) {
    return error == ENOENT || error == ENOTDIR ? OpenedFile::Status::Missing
                                               : OpenedFile::Status::Failed;
}

} // namespace

OpenedFile::OpenedFile(OpenedFile&& other) noexcept
    : status(other.status), fd(std::exchange(other.fd, -1)), info(other.info), error(other.error) {}

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
    if (this != &other) {
        if (fd >= 0)
            ::close(fd);
        status = other.status;
        fd = std::exchange(other.fd, -1);
        info = other.info;
        error = other.error;
    }
    return *this;
}

OpenedFile::~OpenedFile() {
    if (fd >= 0)
        ::close(fd);
}

OpenedFile OpenRegularFile(const char* path) {
    OpenedFile file;
    for (int look = 0; look < Looks; ++look) {
        struct stat seen {};
        if (::stat(path, &seen) != 0) {
            file.error = errno;
            file.status = missingOrFailed(file.error);
            return file;
        }
        if (!S_ISREG(seen.st_mode)) {
            file.status = OpenedFile::Status::NotRegular;
            file.info = seen;
            return file;
        }
        if (void (*hook)(const char*) = beforeOpen.load())
            hook(path);
        // Without blocking all the same: what is there now may be a fifo swapped in meanwhile.
        const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            file.error = errno;
            file.status = missingOrFailed(file.error);
            return file;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0) {
            file.error = errno;
            file.status = OpenedFile::Status::Failed;
            ::close(fd);
            return file;
        }
        if (!S_ISREG(opened.st_mode)) {
            file.status = OpenedFile::Status::NotRegular;
            file.info = opened;
            ::close(fd);
            return file;
        }
        if (opened.st_dev == seen.st_dev && opened.st_ino == seen.st_ino) {
            file.status = OpenedFile::Status::Open;
            file.fd = fd;
            file.info = opened;
            return file;
        }
        ::close(fd);
    }
    file.status = OpenedFile::Status::NotRegular;
    return file;
}

namespace testing {
void SetBeforeOpen(void (*hook)(const char* path)) {
    beforeOpen.store(hook);
}
} // namespace testing

} // namespace zobrak
