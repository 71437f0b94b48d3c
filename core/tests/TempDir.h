#pragma once
// A folder of the test's own, removed with everything in it at the end.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zobrak {

struct TempDir {
    std::string path;
    TempDir() {
        std::string name = (std::filesystem::temp_directory_path() / "zobrak_core_XXXXXX").string();
        if (::mkdtemp(name.data()) != nullptr)
            path = name;
    }
    ~TempDir() {
        if (!path.empty())
            std::filesystem::remove_all(path);
    }
    std::string Path(const std::string& name) const { return path + "/" + name; }
};

} // namespace zobrak
