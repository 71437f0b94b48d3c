// The map-file reader: line ends, the last line, bounded memory, and files that cannot be read.

#include "MapFile.h"
#include "form1_support.h"
#include "platform/QtDialogs.h"
#include "platform/tests/FifoWatch.h"
#include "platform/tests/RealBoxAnswer.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct LineCase {
    const char* name;
    std::string bytes;
    std::string last;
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
    QTemporaryDir dir;
    std::string line = "kept", reason;
    EXPECT_FALSE(zobrak::ReadMapFile(dir.filePath("missing.map").toStdString(), line, reason));
    EXPECT_EQ(reason, "No such file or directory");
    EXPECT_FALSE(zobrak::ReadMapFile(dir.path().toStdString(), line, reason));
    EXPECT_EQ(reason, "Is a directory");
    // A device that never ends and a pipe that nobody writes to are refused, not read forever.
    EXPECT_FALSE(zobrak::ReadMapFile("/dev/zero", line, reason));
    EXPECT_EQ(reason, "it is not a regular file");
    const std::string fifo = dir.filePath("pipe.map").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(zobrak::ReadMapFile(fifo, line, reason));
    EXPECT_EQ(reason, "it is not a regular file");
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
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.filePath("sparse.map").toStdString();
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
    QTemporaryDir dir;
    const std::string path = dir.filePath("long.map").toStdString();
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

long PeakKiB() {
    std::ifstream status("/proc/self/status");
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

TEST(MapFileRead, AHugeLineIsReadInBoundedMemory) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("huge.map").toStdString();
    {
        std::ofstream out(path, std::ios::binary);
        const std::string chunk(1 << 20, '3');
        for (int i = 0; i < 200; ++i) {
            out.write(chunk.data(), std::streamsize(chunk.size()));
        }
    }
    const long before = PeakKiB();
    std::string line, reason;
    ASSERT_TRUE(zobrak::ReadMapFile(path, line, reason)) << reason;
    const long after = PeakKiB();
    EXPECT_EQ(line, std::string(101, '3'));
    EXPECT_LT(after - before, 16 * 1024) << "peak memory grew by " << (after - before) << " KiB";
}

// The real message box, with the open-file dialog answered by the test.
class RealBoxes final : public platform::Dialogs {
  public:
    explicit RealBoxes(QString chosen) : chosen_(std::move(chosen)) {}
    platform::Button messageBox(QWidget* owner, const QString& text, const QString& title,
                                platform::Icon icon, platform::Buttons buttons,
                                platform::Button defaultButton) override {
        return real_.messageBox(owner, text, title, icon, buttons, defaultButton);
    }
    QString inputBox(QWidget* owner, const QString& prompt, const QString& title,
                     const QString& defaultAnswer) override {
        return real_.inputBox(owner, prompt, title, defaultAnswer);
    }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override {
        return chosen_;
    }

  private:
    platform::QtDialogs real_;
    QString chosen_;
};

class Form1MapPath : public form1test::Form1Test {};

// A folder name that holds markup reaches the map-file error box as it stands; read as rich
// text, its <img> would name a fifo and the box would wait for ever on it.
TEST_F(Form1MapPath, MarkupInAFolderNameIsShownAsText) {
    auto& f = Open();
    const QString fifo = FolderPath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = FolderPath("<font size=7><img src=") + fifo + "></font>";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/missing.map";

    FifoWatch watch(QFile::encodeName(fifo));
    RealBoxes boxes(path);
    platform::setDialogs(&boxes);
    const ShownBox box =
        AnswerRealBox([&] { f.Combo1->setCurrentIndex(zobrak::Form1::OtherMapIndex); });
    platform::setDialogs(dialogs.get());

    ASSERT_TRUE(box.answered);
    EXPECT_EQ(
        box.text,
        QStringLiteral("The map file \"%1\" cannot be read: No such file or directory.").arg(path));
    EXPECT_FALSE(watch.opened()) << "the box opened the file an <img> names";
    EXPECT_EQ(f.Combo1->currentIndex(), 0);
}

} // namespace
