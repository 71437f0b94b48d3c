// libFuzzer: arbitrary bytes as the registry file, read through the real reader (the file is a
// memfd named in ZOBRAK_REGISTRY), then every listed key and value opened and queried the way
// the about window does, with the store's promises checked.

#include "platform/Registry.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace zobrak::reg;

// Printing the broken condition and aborting makes libFuzzer report the input as a crash.
#define CHECK(cond)                                                                                \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "promise broken: %s (line %d)\n", #cond, __LINE__);               \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// The memfd is made once per process, on the first call, and ZOBRAK_REGISTRY names its
// /proc/self/fd path so the store reads this file. Each run truncates and rewrites it.
int StoreFile() {
    static const int fd = [] {
        const int f = ::memfd_create("zobrak-registry", MFD_CLOEXEC);
        CHECK(f >= 0);
        const std::string path = "/proc/self/fd/" + std::to_string(f);
        ::setenv("ZOBRAK_REGISTRY", path.c_str(), 1);
        return f;
    }();
    return fd;
}

// Key names from "[...]" lines and value names from "name=" lines, as a reader would guess them.
void Names(const std::string& text, std::set<std::string>& keys, std::set<std::string>& values) {
    // Lines end at '\n' and are cut to 300 bytes. Because at may equal the size, text ending in
    // '\n' also yields an empty last line. Collecting stops once both sets hold 64 names together.
    // For example, "[A]" and "[A" both give key "A", and "x=1" gives value "x".
    std::size_t at = 0;
    while (at <= text.size() && keys.size() + values.size() < 64) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(at, std::min<std::size_t>(end - at, 300));
        if (line.size() >= 2 && line.front() == '[') {
            keys.insert(line.substr(1, line.find(']') == std::string::npos ? std::string::npos
                                                                           : line.find(']') - 1));
        } else if (line.find('=') != std::string::npos) {
            values.insert(line.substr(0, line.find('=')));
        }
        at = end + 1;
    }
}

// The first query passes no buffer, so it learns only the type and size; a missing value is the
// one failure allowed.
void Query(HKEY h, const std::string& name) {
    DWORD type = 0xFFFF, size = 0;
    const LONG sized = RegQueryValueExA(h, name.c_str(), nullptr, &type, nullptr, &size);
    CHECK(sized == ERROR_SUCCESS || sized == ERROR_FILE_NOT_FOUND);
    if (sized != ERROR_SUCCESS) {
        return;
    }
    CHECK(size <= MaxStoreBytes);
    // Exactly the size fits and gives the same bytes twice; one byte less copies nothing.
    std::vector<unsigned char> data(size + 1, 0xEE), again(size + 1, 0xEE);
    DWORD got = size, type2 = 0;
    CHECK(RegQueryValueExA(h, name.c_str(), nullptr, &type2, data.data(), &got) == ERROR_SUCCESS);
    // The 0xEE byte past size must survive, showing that the copy stopped at size.
    CHECK(got == size && type2 == type && data[size] == 0xEE);
    got = size;
    CHECK(RegQueryValueExA(h, name.c_str(), nullptr, nullptr, again.data(), &got) == ERROR_SUCCESS);
    CHECK(again == data);
    if (size > 0) {
        std::vector<unsigned char> small(size, 0xEE);
        // With one byte too few, the call must return ERROR_MORE_DATA, report the needed size in
        // got and leave the buffer untouched.
        got = size - 1;
        CHECK(RegQueryValueExA(h, name.c_str(), nullptr, nullptr, small.data(), &got) ==
              ERROR_MORE_DATA);
        CHECK(got == size);
        for (unsigned char b : small) {
            CHECK(b == 0xEE);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = StoreFile();
    CHECK(::ftruncate(fd, 0) == 0);
    CHECK(::pwrite(fd, data, size, 0) == ssize_t(size));
    const std::string text(reinterpret_cast<const char*>(data), size);

    // The empty name and these fixed names are tried on every input, besides those found in the
    // text.
    std::set<std::string> keys{"", "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO",
                               "SOFTWARE\\Microsoft\\Shared Tools Location", "SOFTWARE"};
    std::set<std::string> values{"", "PATH", "MSINFO"};
    Names(text, keys, values);

    HKEY root = 0;
    CHECK(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "", 0, KEY_ALL_ACCESS, &root) == ERROR_SUCCESS);
    for (const std::string& key : keys) {
        HKEY h = 0;
        const LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS, &h);
        // Only a missing key may fail to open.
        CHECK(rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND);
        // The same key opened below the root is the same key.
        HKEY below = 0;
        const LONG rcBelow = RegOpenKeyExA(root, key.c_str(), 0, KEY_ALL_ACCESS, &below);
        CHECK(rcBelow == rc);
        if (rc != ERROR_SUCCESS) {
            continue;
        }
        for (const std::string& value : values) {
            Query(h, value);
        }
        CHECK(RegCloseKey(h) == ERROR_SUCCESS);
        // A second close of the same handle must fail with ERROR_INVALID_HANDLE.
        CHECK(RegCloseKey(h) == ERROR_INVALID_HANDLE);
        CHECK(RegCloseKey(below) == ERROR_SUCCESS);
    }
    CHECK(RegCloseKey(root) == ERROR_SUCCESS);
    return 0;
}
