#pragma once
// The peak resident size of a process, as Linux reports it.

#include <fstream>
#include <string>

namespace zobrak {

// VmHWM of /proc/<pid>/status in KiB (`pid` "self": this process), or -1 when it cannot be read.
inline long PeakKiB(const std::string& pid = "self") {
    std::ifstream status("/proc/" + pid + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    }
    return -1;
}

} // namespace zobrak
