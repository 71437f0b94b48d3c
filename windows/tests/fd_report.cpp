// Test helper started by "System Info...": writes the numbers of the file descriptors it was
// started with, one line, to the file named by ZOBRAK_FD_REPORT (written whole, then renamed).

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <set>
#include <string>
#include <unistd.h>

int main() {
    const char* out = std::getenv("ZOBRAK_FD_REPORT");
    if (out == nullptr) {
        return 2;
    }
    // Read before anything else is opened; the listing's own descriptor is left out.
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) {
        return 1;
    }
    std::set<int> fds;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] != '.' && std::atoi(e->d_name) != ::dirfd(dir)) {
            fds.insert(std::atoi(e->d_name));
        }
    }
    ::closedir(dir);
    std::string open;
    for (int fd : fds) {
        open += (open.empty() ? "" : " ") + std::to_string(fd);
    }
    const std::string part = std::string(out) + ".part";
    FILE* f = std::fopen(part.c_str(), "w");
    if (f == nullptr) {
        return 1;
    }
    std::fprintf(f, "%s\n", open.c_str());
    std::fclose(f);
    return std::rename(part.c_str(), out) == 0 ? 0 : 1;
}
