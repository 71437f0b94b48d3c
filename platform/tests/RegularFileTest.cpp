// The one read of a whole file that the settings store, the game's settings and the registry
// stand-in share: what it reads, what it refuses, and that it never hangs on a fifo or a device.

#include "platform/RegularFile.h"

#include "core/tests/FifoWatch.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

using Status = platform::RegularFileRead::Status;

class RegularFile : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    std::string path(const char* name) const {
        return QFile::encodeName(dir_.filePath(QString::fromLatin1(name))).toStdString();
    }
    std::string write(const char* name, const std::string& bytes) {
        QFile f(dir_.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
        return path(name);
    }
    QTemporaryDir dir_;
};

TEST_F(RegularFile, ReadsAFileUpToItsBoundWhole) {
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t limit;
        Status status;
    };
    const Case cases[] = {
        {"empty", "", 0, Status::Read},
        {"exactly the bound", std::string(4096, 'x'), 4096, Status::Read},
        {"a byte over", std::string(4097, 'x'), 4096, Status::TooBig},
        {"unbounded", std::string(200000, 'y'), std::size_t(-1), Status::Read},
        {"with NULs", std::string("a\0b\0", 4), 8, Status::Read},
    };
    for (const Case& c : cases) {
        const platform::RegularFileRead r =
            platform::ReadRegularFile(write(c.name, c.bytes).c_str(), c.limit);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.bytes, c.status == Status::Read ? c.bytes : std::string()) << c.name;
    }
}

TEST_F(RegularFile, GivesTheModeOfWhatItRead) {
    const std::string file = write("mode", "x");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    const platform::RegularFileRead r = platform::ReadRegularFile(file.c_str());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.mode & 07777, mode_t(0640));
}

TEST_F(RegularFile, RefusesWhatIsNoRegularFileWithoutWaitingOnIt) {
    const std::string fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string file = write("file", "x");
    struct Case {
        std::string path;
        Status status;
    };
    const Case cases[] = {
        {path("missing"), Status::Missing},
        {file + "/below a file", Status::Missing},
        {QFile::encodeName(dir_.path()).toStdString(), Status::NotRegular},
        {fifo, Status::NotRegular}, // nobody writes to it: it is not even opened
        {"/dev/zero", Status::NotRegular},
    };
    for (const Case& c : cases) {
        FifoWatch watch(fifo);
        const platform::RegularFileRead r = platform::ReadRegularFile(c.path.c_str(), 1024);
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_TRUE(r.bytes.empty()) << c.path;
        EXPECT_FALSE(watch.opened()) << c.path << ": the fifo was opened to be read";
    }
}

// A file of the kernel says it is empty and holds more: it is read to its end, and the bound
// still holds.
TEST(RegularFileOfTheKernel, IsReadPastTheSizeItGivesAndStopsAtTheBound) {
    const platform::RegularFileRead whole = platform::ReadRegularFile("/proc/self/status");
    ASSERT_TRUE(whole.ok());
    EXPECT_GT(whole.bytes.size(), 100u);
    EXPECT_NE(whole.bytes.find("Name:"), std::string::npos);
    EXPECT_EQ(platform::ReadRegularFile("/proc/self/status", 10).status, Status::TooBig);
}

} // namespace
