// The map-file reader: line ends, the last line, bounded memory, and files that cannot be read.

#include "core/MapFile.h"
#include "core/tests/FifoWatch.h"
#include "core/tests/PeakMemory.h"
#include "core/tests/TempDir.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using zobrak::TempDir;

struct LineCase {
    const char* name;
    std::string bytes;
    std::string last;
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class MapFileLastLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(MapFileLastLine, WholeAndByteByByte) {
    const LineCase& c = GetParam();
    EXPECT_EQ(zobrak::LastMapLine(c.bytes), c.last);
    // The same when the bytes arrive one at a time (a CR LF split between two reads).
    zobrak::MapLineReader reader;
    for (char b : c.bytes) {
        reader.Feed(std::string_view(&b, 1));
    }
    EXPECT_EQ(reader.Finish(), c.last);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MapFileLastLine,
    ::testing::Values(
        LineCase{"Empty", "", ""}, LineCase{"NoLineEnd", "123", "123"},
        LineCase{"CRLF", "123\r\n", "123"}, LineCase{"LF", "123\n", "123"},
        LineCase{"LoneCR", "123\r", "123"}, LineCase{"ThreeLines", "a\r\nb\r\nccc\r\n", "ccc"},
        LineCase{"MixedEnds", "a\rb\nc\r\nd", "d"},
        LineCase{"TwoLineEndsAtTheEnd", "abc\r\n\r\n", ""}, LineCase{"LFLF", "abc\n\n", ""},
        LineCase{"CRCR", "abc\r\r", ""}, LineCase{"LFCRIsTwoEnds", "abc\n\r", ""},
        LineCase{"OnlyALineEnd", "\r\n", ""},
        LineCase{"Latin1AndNul", std::string("x\n\xe9\0z", 5), std::string("\xe9\0z", 3)},
        LineCase{"LongLineKeeps101", "x\n" + std::string(500, '7'), std::string(101, '7')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MapFileRead, FilesThatCannotBeRead) {
    TempDir dir;
    std::string line = "kept", reason;
    EXPECT_FALSE(zobrak::ReadMapFile(dir.Path("missing.map"), line, reason));
    EXPECT_EQ(reason, "No such file or directory");
    EXPECT_FALSE(zobrak::ReadMapFile(dir.path, line, reason));
    EXPECT_EQ(reason, "Is a directory");
    // A device that never ends and a pipe that nobody writes to are refused, not read forever.
    EXPECT_FALSE(zobrak::ReadMapFile("/dev/zero", line, reason));
    EXPECT_EQ(reason, "it is not a regular file");
    const std::string fifo = dir.Path("pipe.map");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    FifoWatch watch(fifo);
    EXPECT_FALSE(zobrak::ReadMapFile(fifo, line, reason));
    EXPECT_EQ(reason, "it is not a regular file");
    EXPECT_FALSE(watch.opened()) << "the fifo was opened to be read";
    EXPECT_EQ(line, "kept");
}

// Only the end of a file is read: a sparse file of a terabyte (holes read as zero bytes, which
// are no line ends) gives its last line at once instead of after an hour of reading.
TEST(MapFileRead, AHugeSparseFileGivesItsLastLineFromItsEnd) {
    const std::string level(100, '0');
    const struct {
        const char* name;
        std::string end;
        std::string last;
    } cases[] = {
        {"LF then a level", "\n" + level, level},
        {"CR LF around a level", "\r\n" + level + "\r\n", level},
        {"a lone CR before and after", "\r" + level + "\r", level},
        {"two line ends after", "\n" + level + "\n\n", ""},
        {"a line one too long", "\r\n" + level + "5", level + "5"},
        {"no line end at all", "", std::string(zobrak::MapLineKeep, '\0')},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.Path("sparse.map");
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const off_t size = off_t(1) << 40;
        ASSERT_EQ(::ftruncate(fd, size), 0) << c.name;
        ASSERT_EQ(::pwrite(fd, c.end.data(), c.end.size(), size - off_t(c.end.size())),
                  ssize_t(c.end.size()));
        ::close(fd);
        std::string line, reason;
        ASSERT_TRUE(zobrak::ReadMapFile(path, line, reason)) << c.name << ": " << reason;
        EXPECT_EQ(line, c.last) << c.name;
    }
}

// Just past the part that is read, a file still gives what reading it whole gives.
TEST(MapFileRead, AFileLongerThanItsReadEndGivesTheSameLastLine) {
    TempDir dir;
    const std::string path = dir.Path("long.map");
    for (const char* end : {"\r\n", "\n", "\r", "\r\n\r\n", ""}) {
        std::string bytes;
        while (bytes.size() < zobrak::MapTailBytes + 3) {
            bytes += std::string(33, '4') + "\r\n";
        }
        bytes += std::string(100, '1') + end;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        std::string line, reason;
        ASSERT_TRUE(zobrak::ReadMapFile(path, line, reason)) << reason;
        EXPECT_EQ(line, zobrak::LastMapLine(bytes));
    }
}

TEST(MapFileRead, AHugeLineIsReadInBoundedMemory) {
    TempDir dir;
    const std::string path = dir.Path("huge.map");
    {
        std::ofstream out(path, std::ios::binary);
        const std::string chunk(1 << 20, '3');
        for (int i = 0; i < 200; ++i) {
            out.write(chunk.data(), std::streamsize(chunk.size()));
        }
    }
    const long before = zobrak::PeakKiB();
    std::string line, reason;
    ASSERT_TRUE(zobrak::ReadMapFile(path, line, reason)) << reason;
    const long after = zobrak::PeakKiB();
    EXPECT_EQ(line, std::string(101, '3'));
    EXPECT_LT(after - before, 16 * 1024) << "peak memory grew by " << (after - before) << " KiB";
}

} // namespace
