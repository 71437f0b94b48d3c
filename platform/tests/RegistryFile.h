#pragma once
// A registry file of the test's own for the registry stand-in and for what reads through it.

#include "platform/Registry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zobrak::reg::test {

// A registry file of the test's own, named in ZOBRAK_REGISTRY while the test runs.
class RegistryFile : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string dirTemplate =
            (std::filesystem::temp_directory_path() / "zobrak_registry_XXXXXX").string();
        ASSERT_NE(mkdtemp(dirTemplate.data()), nullptr);
        dir_ = dirTemplate;
        path_ = dir_ / "registry.ini";
        setenv("ZOBRAK_REGISTRY", path_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("ZOBRAK_REGISTRY");
        std::filesystem::remove_all(dir_);
    }
    void write(const std::string& text) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // Opens a key of HKEY_LOCAL_MACHINE; 0 when it fails.
    HKEY open(const char* key) {
        HKEY h = 0;
        return RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS, &h) == ERROR_SUCCESS ? h
                                                                                              : 0;
    }
    struct Read {
        LONG rc;
        DWORD type;
        std::vector<unsigned char> data;
    };
    Read query(HKEY h, const char* value, DWORD bufferSize = 1024) {
        std::vector<unsigned char> buffer(bufferSize, 0xEE);
        DWORD size = bufferSize;
        DWORD type = 0xFFFF;
        const LONG rc = RegQueryValueExA(h, value, nullptr, &type, buffer.data(), &size);
        if (rc == ERROR_SUCCESS) {
            buffer.resize(size);
        } else if (rc == ERROR_MORE_DATA) {
            EXPECT_EQ(buffer, std::vector<unsigned char>(bufferSize, 0xEE)) << "nothing copied";
            buffer.assign(size, 0); // keep the size asked for
        }
        return {rc, type, buffer};
    }

    std::filesystem::path dir_;
    std::filesystem::path path_;
};

} // namespace zobrak::reg::test
