// The read-only registry stand-in.

#include "core/tests/FifoWatch.h"
#include "platform/Registry.h"
#include "platform/tests/RegistryFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace zobrak::reg;
using zobrak::reg::test::RegistryFile;

namespace {

// Key path that most tests below open under HKEY_LOCAL_MACHINE. Its parts are split by single
// backslashes, which the C++ escapes double.
const char* const Msinfo = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";

TEST_F(RegistryFile, WithoutAFileEveryKeyFailsToOpen) {
    for (const char* key : {Msinfo, "SOFTWARE", "", "SOFTWARE\\Microsoft\\Shared Tools Location"}) {
        // A nonzero sentinel: a failing open must leave the out handle untouched, and the check
        // below tests for exactly that.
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
    // One key holding one value. sized() writes this text and then grows or cuts the file to the
    // given size, so the first bytes stay a valid store and only the size differs between cases.
    const std::string key = "[SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\nPATH=sz:/bin/true\n";
    const auto sized = [&](std::size_t size) {
        write(key);
        std::filesystem::resize_file(path_, size);
        return path_.string();
    };
    // The fifo lives in the fixture's folder and nobody ever writes to it. Only the first case
    // names it as the store, yet each case watches it for opens.
    const std::string fifo = (dir_ / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Each store is a function, so a file is resized only when its own case runs. "just at the
    // bound" is the last case so that the readable store is what the file holds at the end.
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
        // The last argument, 1, replaces the previous case's path rather than keeping it.
        setenv("ZOBRAK_REGISTRY", c.store().c_str(), 1);
        // A fresh watch for each case, so any open of the fifo is blamed on the case that caused
        // it.
        FifoWatch watch(fifo);
        HKEY h = 0;
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, Msinfo, 0, KEY_ALL_ACCESS, &h),
                  c.readable ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND)
            << c.what;
        // A handle is handed out only on success; the one readable case must then also yield its
        // value.
        if (h != 0) {
            EXPECT_EQ(query(h, "PATH").rc, ERROR_SUCCESS) << c.what;
            RegCloseKey(h);
        }
        EXPECT_FALSE(watch.opened()) << c.what << ": the fifo was opened to be read";
    }
}

// An unset variable and an empty one both fall back to the machine-wide path. The variable is
// unset at the end so it does not carry over to later tests in the process.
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
    // Exercises a '#' comment line, a CRLF after the header, a space inside a text, an empty text
    // and every type prefix.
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
    // sz values come back with a zero added; Empty is just that zero. dword text is hex and comes
    // back as four bytes, low byte first: 0000002a gives 2a,00,00,00. hex(7) keeps type 7 and its
    // bytes as written. hex(1) gives type REG_SZ (1) but adds no zero. "@" is the unnamed value.
    // The last case shows that value names match without case.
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
    // cases[7] is the "@" value; a null name must find the same bytes.
    EXPECT_EQ(query(h, nullptr).data, cases[7].data) << "null names the unnamed value";
    EXPECT_EQ(query(h, "Missing").rc, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
}

TEST_F(RegistryFile, ABufferTooSmallGivesMoreDataAndTheSizeNeeded) {
    const std::string text(1023, 'x'); // 1024 bytes with its zero
    // The two sizes straddle the query helper's buffer: Fits needs 1024 bytes and succeeds, while
    // Longer needs 1025 and does not.
    write("[K]\nFits=sz:" + text + "\nLonger=sz:" + text + "y\n");
    const HKEY h = open("K");
    ASSERT_NE(h, 0u);
    EXPECT_EQ(query(h, "Fits").rc, ERROR_SUCCESS);
    EXPECT_EQ(query(h, "Fits").data.size(), 1024u);
    const Read longer = query(h, "Longer");
    EXPECT_EQ(longer.rc, ERROR_MORE_DATA);
    EXPECT_EQ(longer.type, REG_SZ);
    // On ERROR_MORE_DATA the size reported is the one needed, 1025, not the 1024 that had room.
    EXPECT_EQ(longer.data.size(), 1025u);

    DWORD size = 0;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExA(h, "Longer", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 1025u) << "without a buffer only the size is given";
    unsigned char b[4];
    // A buffer with no size to bound it is refused.
    EXPECT_EQ(RegQueryValueExA(h, "Fits", nullptr, &type, b, nullptr), ERROR_INVALID_PARAMETER);
    DWORD reserved = 0;
    size = sizeof b;
    // A non-null reserved pointer is refused even with a valid buffer and size.
    EXPECT_EQ(RegQueryValueExA(h, "Fits", &reserved, &type, b, &size), ERROR_INVALID_PARAMETER);
    RegCloseKey(h);
}

// The first header carries the long root name and the second the short one, yet each key opens
// without that prefix.
TEST_F(RegistryFile, KeysMatchWithoutCaseAndTheKeysAboveAListedKeyExist) {
    write("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n"
          "PATH=sz:/a\n"
          "[HKLM\\Other]\n");
    struct Case {
        const char* key;
        bool opens;
    };
    // Matching ignores case and a trailing backslash. Every ancestor of a listed key opens, down
    // to the root "". Only whole parts match, so "Shared" and "Shared Tools Location" fail, and
    // nothing below a listed key exists.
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
    // From the top: a value before any header, a comment, a line with no '=', a dword of nine hex
    // digits, a non-hex byte, a bad type number, an unknown type and a value with no colon. All of
    // these are dropped.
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
    // PATH came before any key, so it belongs to no key.
    for (const char* name : {"Bad1", "Bad2", "Bad3", "Bad4", "Bad5", "PATH"}) {
        EXPECT_EQ(query(h, name).rc, ERROR_FILE_NOT_FOUND) << name;
    }
    // The name and the line are trimmed, but the space after "sz:" stays part of the text.
    const std::string good = " two words";
    std::vector<unsigned char> expected(good.begin(), good.end());
    expected.push_back(0);
    EXPECT_EQ(query(h, "Good").data, expected) << "the text runs to the trimmed line's end";
    const std::string second = "second";
    expected.assign(second.begin(), second.end());
    expected.push_back(0);
    // [k] is the same key as [K], and its later TWICE replaces Twice. The Twice under [L] belongs
    // to another key and changes nothing here.
    EXPECT_EQ(query(h, "twice").data, expected);
    RegCloseKey(h);
}

TEST_F(RegistryFile, HandlesOpenRelativeKeysAndCloseOnce) {
    write("[A\\B]\nV=sz:b\n");
    const HKEY a = open("A");
    ASSERT_NE(a, 0u);
    HKEY b = 0;
    ASSERT_EQ(RegOpenKeyExA(a, "B", 0, KEY_ALL_ACCESS, &b), ERROR_SUCCESS);
    EXPECT_NE(a, b);
    EXPECT_EQ(query(b, "V").rc, ERROR_SUCCESS);
    // A value belongs only to its own key; B's value is not visible through A.
    EXPECT_EQ(query(a, "V").rc, ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(RegCloseKey(b), ERROR_SUCCESS);
    // A second close of the same handle fails, as does any later use of it, even as a parent for
    // an open.
    EXPECT_EQ(RegCloseKey(b), ERROR_INVALID_HANDLE);
    EXPECT_EQ(query(b, "V").rc, ERROR_INVALID_HANDLE);
    HKEY c = 0;
    EXPECT_EQ(RegOpenKeyExA(b, "", 0, KEY_ALL_ACCESS, &c), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "A", 0, KEY_ALL_ACCESS, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(a), ERROR_SUCCESS);
    // Closing the predefined root handle succeeds.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

// The store is read when a key is opened. An open handle keeps what it read, so "old" plus its
// zero is 4 bytes. The next open sees "newer", 6 bytes, and once the file is gone, opens fail
// again.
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

} // namespace

namespace {

// One line-end style; name labels the case in test names and in gtest output.
struct LineEnds {
    const char* name;
    const char* end;
    friend void PrintTo(const LineEnds& e, std::ostream* os) { *os << e.name; }
};

class RegistryLineEnds : public RegistryFile, public ::testing::WithParamInterface<LineEnds> {};

// A file written on any system reads alike, whichever line ends it has.
TEST_P(RegistryLineEnds, EveryLineEndEndsALine) {
    const std::string end = GetParam().end;
    // The PATH line ends with a space before the line end, which trimming must drop. With bare CR
    // ends, a reader that missed them would merge [L]'s value into K.
    write("; the tools" + end + "[K]" + end + "PATH=sz:/usr/bin/tool " + end + "Count=dword:2a" +
          end + "[L]" + end + "Other=sz:x" + end);
    const HKEY h = open("K");
    ASSERT_NE(h, 0u);
    const std::string path = "/usr/bin/tool";
    std::vector<unsigned char> expected(path.begin(), path.end());
    expected.push_back(0);
    EXPECT_EQ(query(h, "PATH").data, expected);
    EXPECT_EQ(query(h, "Count").data, (std::vector<unsigned char>{0x2a, 0, 0, 0}));
    EXPECT_EQ(query(h, "Other").rc, ERROR_FILE_NOT_FOUND) << "a value of the next key";
    RegCloseKey(h);
}

// Builds each instance's test name from its LineEnds name.
INSTANTIATE_TEST_SUITE_P(Table, RegistryLineEnds,
                         ::testing::Values(LineEnds{"LF", "\n"}, LineEnds{"CRLF", "\r\n"},
                                           LineEnds{"CR", "\r"}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the about window makes of a value's bytes.
TEST(RegistryValueText, IsTheTextOrTheNumberAndNothingForOtherTypes) {
    const unsigned char text[] = {'/', 'b', 'i', 'n', 0};
    EXPECT_EQ(ValueText(REG_SZ, text, 5), "/bin") << "the terminating zero is dropped";
    EXPECT_EQ(ValueText(REG_SZ, text, 4), "/bin") << "a text without one is whole";
    EXPECT_EQ(ValueText(REG_SZ, text, 0), "");
    const unsigned char number[] = {0x2a, 0x01, 0, 0x80};
    // The bytes 2a 01 00 80 read low byte first give 0x8000012a = 2147483648 + 298 = 2147483946,
    // with no sign taken from the top bit.
    EXPECT_EQ(ValueText(REG_DWORD, number, 4), "2147483946") << "low byte first, unsigned";
    EXPECT_EQ(ValueText(REG_DWORD, number, 1), "42") << "missing bytes count as zero";
    EXPECT_EQ(ValueText(REG_BINARY, text, 5), std::nullopt);
    EXPECT_EQ(ValueText(REG_NONE, text, 5), std::nullopt);
}

} // namespace
