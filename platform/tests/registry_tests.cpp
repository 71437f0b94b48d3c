// The read-only registry stand-in, and the about window's GetKeyValue over it.

#include "Registry.h"
#include "frmAbout.h"
#include "platform/tests/FifoWatch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace zobrak::reg;

namespace {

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

const char* const Msinfo = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";

TEST_F(RegistryFile, WithoutAFileEveryKeyFailsToOpen) {
    for (const char* key : {Msinfo, "SOFTWARE", "", "SOFTWARE\\Microsoft\\Shared Tools Location"}) {
        HKEY h = 12345;
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS, &h),
                  ERROR_FILE_NOT_FOUND)
            << key;
        EXPECT_EQ(h, 12345u) << "no handle handed out";
    }
}

// Only a regular file of a bounded size is read: a fifo that nobody writes to or a device that
// never ends would freeze the about window, and a huge file would take minutes.
TEST_F(RegistryFile, AStoreThatIsNoRegularFileOrTooBigCannotBeRead) {
    const std::string key = "[SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\nPATH=sz:/bin/true\n";
    const auto sized = [&](std::size_t size) {
        write(key);
        std::filesystem::resize_file(path_, size);
        return path_.string();
    };
    const std::string fifo = (dir_ / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* what;
        std::function<std::string()> store;
        bool readable;
    } cases[] = {
        {"a fifo", [&] { return fifo; }, false},
        {"/dev/zero", [] { return std::string("/dev/zero"); }, false},
        {"a folder", [&] { return dir_.string(); }, false},
        {"one byte over the bound", [&] { return sized(MaxStoreBytes + 1); }, false},
        {"a sparse terabyte", [&] { return sized(std::size_t(1) << 40); }, false},
        {"just at the bound", [&] { return sized(MaxStoreBytes); }, true},
    };
    for (const auto& c : cases) {
        setenv("ZOBRAK_REGISTRY", c.store().c_str(), 1);
        FifoWatch watch(QByteArray::fromStdString(fifo));
        HKEY h = 0;
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, Msinfo, 0, KEY_ALL_ACCESS, &h),
                  c.readable ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND)
            << c.what;
        if (h != 0) {
            EXPECT_EQ(query(h, "PATH").rc, ERROR_SUCCESS) << c.what;
            RegCloseKey(h);
        }
        EXPECT_FALSE(watch.opened()) << c.what << ": the fifo was opened to be read";
    }
}

TEST(RegistryPath, EnvironmentNamesTheFileElseTheMachineWideOne) {
    unsetenv("ZOBRAK_REGISTRY");
    EXPECT_EQ(RegistryFilePath(), "/etc/Zobrak_prj/registry.ini");
    setenv("ZOBRAK_REGISTRY", "", 1);
    EXPECT_EQ(RegistryFilePath(), "/etc/Zobrak_prj/registry.ini");
    setenv("ZOBRAK_REGISTRY", "/somewhere/reg.ini", 1);
    EXPECT_EQ(RegistryFilePath(), "/somewhere/reg.ini");
    unsetenv("ZOBRAK_REGISTRY");
}

TEST_F(RegistryFile, ValuesOfEveryTypeReadBackWithTypeSizeAndBytes) {
    write("# the system information program\n"
          "[SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\r\n"
          "PATH=sz:/usr/bin/sys info\n"
          "Empty=sz:\n"
          "Count=dword:0000002a\n"
          "Big=dword:FFFFFFFE\n"
          "Blob=hex:01,02,ff\n"
          "Multi=hex(7):41,00,42,00,00\n"
          "NoZero=hex(1):41,42\n"
          "@=sz:default\n");
    const HKEY h = open(Msinfo);
    ASSERT_NE(h, 0u);
    struct Case {
        const char* name;
        DWORD type;
        std::vector<unsigned char> data;
    };
    const Case cases[] = {
        {"PATH",
         REG_SZ,
         {'/', 'u', 's', 'r', '/', 'b', 'i', 'n', '/', 's', 'y', 's', ' ', 'i', 'n', 'f', 'o', 0}},
        {"Empty", REG_SZ, {0}},
        {"Count", REG_DWORD, {0x2a, 0, 0, 0}},
        {"Big", REG_DWORD, {0xfe, 0xff, 0xff, 0xff}},
        {"Blob", REG_BINARY, {1, 2, 0xff}},
        {"Multi", 7, {'A', 0, 'B', 0, 0}},
        {"NoZero", REG_SZ, {'A', 'B'}},
        {"", REG_SZ, {'d', 'e', 'f', 'a', 'u', 'l', 't', 0}},
        {"path",
         REG_SZ,
         {'/', 'u', 's', 'r', '/', 'b', 'i', 'n', '/', 's', 'y', 's', ' ', 'i', 'n', 'f', 'o', 0}},
    };
    for (const Case& c : cases) {
        const Read r = query(h, c.name);
        EXPECT_EQ(r.rc, ERROR_SUCCESS) << c.name;
        EXPECT_EQ(r.type, c.type) << c.name;
        EXPECT_EQ(r.data, c.data) << c.name;
    }
    EXPECT_EQ(query(h, nullptr).data, cases[7].data) << "null names the unnamed value";
    EXPECT_EQ(query(h, "Missing").rc, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
}

TEST_F(RegistryFile, ABufferTooSmallGivesMoreDataAndTheSizeNeeded) {
    const std::string text(1023, 'x'); // 1024 bytes with its zero
    write("[K]\nFits=sz:" + text + "\nLonger=sz:" + text + "y\n");
    const HKEY h = open("K");
    ASSERT_NE(h, 0u);
    EXPECT_EQ(query(h, "Fits").rc, ERROR_SUCCESS);
    EXPECT_EQ(query(h, "Fits").data.size(), 1024u);
    const Read longer = query(h, "Longer");
    EXPECT_EQ(longer.rc, ERROR_MORE_DATA);
    EXPECT_EQ(longer.type, REG_SZ);
    EXPECT_EQ(longer.data.size(), 1025u);

    DWORD size = 0;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExA(h, "Longer", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 1025u) << "without a buffer only the size is given";
    unsigned char b[4];
    EXPECT_EQ(RegQueryValueExA(h, "Fits", nullptr, &type, b, nullptr), ERROR_INVALID_PARAMETER);
    DWORD reserved = 0;
    size = sizeof b;
    EXPECT_EQ(RegQueryValueExA(h, "Fits", &reserved, &type, b, &size), ERROR_INVALID_PARAMETER);
    RegCloseKey(h);
}

TEST_F(RegistryFile, KeysMatchWithoutCaseAndTheKeysAboveAListedKeyExist) {
    write("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n"
          "PATH=sz:/a\n"
          "[HKLM\\Other]\n");
    struct Case {
        const char* key;
        bool opens;
    };
    const Case cases[] = {
        {Msinfo, true},
        {"software\\MICROSOFT\\shared tools\\msinfo", true},
        {"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO\\", true},
        {"SOFTWARE\\Microsoft\\Shared Tools", true},
        {"SOFTWARE", true},
        {"", true},
        {"Other", true},
        {"SOFTWARE\\Microsoft\\Shared", false},
        {"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO\\Deeper", false},
        {"SOFTWARE\\Microsoft\\Shared Tools Location", false},
        {"HKLM", true},
    };
    for (const Case& c : cases) {
        const HKEY h = open(c.key);
        EXPECT_EQ(h != 0, c.opens) << c.key;
        if (h != 0) {
            RegCloseKey(h);
        }
    }
}

TEST_F(RegistryFile, OddLinesAreSkippedAndALaterLineWins) {
    write("PATH=sz:/before/any/key\n"
          "; a comment\n"
          "[K]\n"
          "no equals sign\n"
          "Bad1=dword:123456789\n"
          "Bad2=hex:1,zz\n"
          "Bad3=hex(q):00\n"
          "Bad4=nonsense:1\n"
          "Bad5=nocolon\n"
          "  Good = sz: two words \n"
          "Twice=sz:first\n"
          "[L]\n"
          "Twice=sz:in another key\n"
          "[k]\n"
          "TWICE=sz:second\n");
    const HKEY h = open("K");
    ASSERT_NE(h, 0u);
    for (const char* name : {"Bad1", "Bad2", "Bad3", "Bad4", "Bad5", "PATH"}) {
        EXPECT_EQ(query(h, name).rc, ERROR_FILE_NOT_FOUND) << name;
    }
    const std::string good = " two words";
    std::vector<unsigned char> expected(good.begin(), good.end());
    expected.push_back(0);
    EXPECT_EQ(query(h, "Good").data, expected) << "the text runs to the trimmed line's end";
    const std::string second = "second";
    expected.assign(second.begin(), second.end());
    expected.push_back(0);
    EXPECT_EQ(query(h, "twice").data, expected);
    RegCloseKey(h);
}

TEST_F(RegistryFile, HandlesOpenRelativeKeysAndCloseOnce) {
    write("[A\\B]\nV=sz:b\n");
    const HKEY a = open("A");
    ASSERT_NE(a, 0u);
    HKEY b = 0;
    ASSERT_EQ(RegOpenKeyExA(a, "B", 0, KEY_READ, &b), ERROR_SUCCESS);
    EXPECT_NE(a, b);
    EXPECT_EQ(query(b, "V").rc, ERROR_SUCCESS);
    EXPECT_EQ(query(a, "V").rc, ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(RegCloseKey(b), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(b), ERROR_INVALID_HANDLE);
    EXPECT_EQ(query(b, "V").rc, ERROR_INVALID_HANDLE);
    HKEY c = 0;
    EXPECT_EQ(RegOpenKeyExA(b, "", 0, KEY_READ, &c), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "A", 0, KEY_READ, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(a), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(RegistryFile, AnOpenedKeyKeepsItsValuesAndTheNextOpenSeesTheNewFile) {
    write("[K]\nV=sz:old\n");
    const HKEY before = open("K");
    ASSERT_NE(before, 0u);
    write("[K]\nV=sz:newer\n");
    EXPECT_EQ(query(before, "V").data.size(), 4u);
    const HKEY after = open("K");
    ASSERT_NE(after, 0u);
    EXPECT_EQ(query(after, "V").data.size(), 6u);
    RegCloseKey(before);
    RegCloseKey(after);
    std::filesystem::remove(path_);
    EXPECT_EQ(open("K"), 0u);
}

// GetKeyValue: what the about window makes of each value.
TEST_F(RegistryFile, GetKeyValueGivesTextNumbersOrKeepsAndFailsWithAnEmptyText) {
    write("[K]\n"
          "Sz=sz:/opt/tool/run\n"
          "NoZero=hex(1):41,42\n"
          "TwoZeros=hex(1):41,00,00\n"
          "Empty=hex(1):\n"
          "Dword=dword:0000002a\n"
          "BigDword=dword:fffffffe\n"
          "Binary=hex:2f,62,69,6e,00\n"
          "Full=sz:" +
          std::string(1023, 'a') +
          "\n"
          "TooLong=sz:" +
          std::string(1024, 'a') + "\n");
    struct Case {
        const char* key;
        const char* value;
        bool result;
        QString keyVal;
    };
    const QString kept = QStringLiteral("held before");
    const Case cases[] = {
        {"K", "Sz", true, "/opt/tool/run"},
        {"K", "NoZero", true, "AB"},
        {"K", "TwoZeros", true, QString("A") + QChar(u'\0')},
        {"K", "Empty", true, ""},
        {"K", "Dword", true, "42"},
        {"K", "BigDword", true, "4294967294"},
        {"K", "Binary", true, kept},
        {"K", "Full", true, QString(1023, 'a')},
        {"K", "TooLong", false, ""},
        {"K", "Missing", false, ""},
        {"NoSuchKey", "Sz", false, ""},
    };
    for (const Case& c : cases) {
        QString keyVal = kept;
        const bool result =
            zobrak::frmAbout::GetKeyValue(HKEY_LOCAL_MACHINE, c.key, c.value, keyVal);
        EXPECT_EQ(result, c.result) << c.value;
        EXPECT_EQ(keyVal, c.keyVal) << c.value;
    }
}

TEST_F(RegistryFile, GetKeyValueClosesEveryKeyItOpens) {
    write("[K]\nSz=sz:x\n");
    // Handles are numbered upwards; a leaked one would leave a gap before the next.
    const HKEY first = open("K");
    ASSERT_NE(first, 0u);
    RegCloseKey(first);
    for (const char* value : {"Sz", "Missing"}) {
        QString keyVal;
        zobrak::frmAbout::GetKeyValue(HKEY_LOCAL_MACHINE, "K", value, keyVal);
    }
    const HKEY next = open("K");
    EXPECT_EQ(next, first + 3);
    DWORD probe = 0;
    EXPECT_EQ(RegQueryValueExA(first + 1, "Sz", nullptr, nullptr, nullptr, &probe),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(first + 2, "Sz", nullptr, nullptr, nullptr, &probe),
              ERROR_INVALID_HANDLE);
    RegCloseKey(next);
}

} // namespace
