// The one open of a file from outside the game: what it opens, what it refuses without opening
// it, and a path that is replaced between the look at it and its open.

#include "core/OpenedFile.h"
#include "core/tests/FifoWatch.h"
#include "core/tests/SwapBeforeOpen.h"
#include "core/tests/TempDir.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using zobrak::OpenedFile;
using zobrak::OpenRegularFile;
using zobrak::TempDir;
using Status = OpenedFile::Status;

// Truncates or creates the file, and the temporary stream closes at the end of the statement, so
// the bytes are on disk before the next line looks at the path.
void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Gives 0 when the path cannot be looked at.
ino_t InodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(OpenRegularFile, OpensARegularFileAndALinkToOne) {
    TempDir dir;
    const std::string file = dir.Path("file");
    Write(file, "level");
    const std::string link = dir.Path("link");
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    for (const std::string& path : {file, link}) {
        const OpenedFile f = OpenRegularFile(path.c_str());
        ASSERT_EQ(f.status, Status::Open) << path;
        // Through the link too, info describes the file it points to, since the link is followed.
        EXPECT_EQ(f.info.st_ino, InodeOf(file)) << path;
        char bytes[16];
        // Asks for 16 bytes at offset 0 and gets the 5 that were written.
        EXPECT_EQ(::pread(f.fd, bytes, sizeof bytes, 0), 5) << path;
        EXPECT_EQ(std::string(bytes, 5), "level") << path;
    }
}

TEST(OpenRegularFile, RefusesWhatIsNoRegularFileWithoutOpeningIt) {
    TempDir dir;
    const std::string fifo = dir.Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string file = dir.Path("file");
    Write(file, "x");
    // Makes a symbolic link `name` in the folder pointing at `to` and gives its path; a failure is
    // reported but the case still runs.
    const auto link = [&](const char* name, const std::string& to) {
        const std::string path = dir.Path(name);
        EXPECT_EQ(::symlink(to.c_str(), path.c_str()), 0) << name;
        return path;
    };
    const struct {
        const char* what;
        std::string path;
        Status status;
        int error;
    } cases[] = {
        {"missing", dir.Path("missing"), Status::Missing, ENOENT},
        {"below a file", file + "/below", Status::Missing, ENOTDIR},
        {"a link to nothing", link("dangling", dir.Path("gone")), Status::Missing, ENOENT},
        {"a folder", dir.path, Status::NotRegular, 0},
        {"a fifo", fifo, Status::NotRegular, 0},
        {"a link to the fifo", link("to-fifo", fifo), Status::NotRegular, 0},
        {"/dev/zero", "/dev/zero", Status::NotRegular, 0},
        {"a link to /dev/zero", link("to-zero", "/dev/zero"), Status::NotRegular, 0},
    };
    // A fresh watch for each case, so an open of the fifo is charged to the case that made it; the
    // watch's own writer opens only while a reader waits.
    for (const auto& c : cases) {
        FifoWatch watch(fifo);
        const OpenedFile f = OpenRegularFile(c.path.c_str());
        EXPECT_EQ(f.status, c.status) << c.what;
        EXPECT_EQ(f.fd, -1) << c.what;
        // Missing carries the errno of the look (ENOTDIR when a part of the path is a file);
        // NotRegular leaves it 0.
        EXPECT_EQ(f.error, c.error) << c.what;
        EXPECT_FALSE(watch.opened()) << c.what << ": the fifo was opened";
    }
}

// Another program may replace the file just after it was looked at. What is opened then is
// refused unless it is a regular file; a path that keeps being replaced is given up.
TEST(OpenRegularFile, APathReplacedBetweenTheLookAndTheOpen) {
    TempDir dir;
    const std::string path = dir.Path("file");
    const std::string spare = dir.Path("spare");
    // Rename puts the spare at the path in one step, as a save that renames its new file over the
    // old one does.
    const auto renameSpare = [&] { EXPECT_EQ(std::rename(spare.c_str(), path.c_str()), 0); };
    const struct {
        const char* what;
        std::function<void()> prepare; // makes the spare
        bool everyTime;                // swapped before every open, else before the first
        Status status;
    } cases[] = {
        {"by a fifo", [&] { ASSERT_EQ(::mkfifo(spare.c_str(), 0600), 0); }, false,
         Status::NotRegular},
        {"by a link to /dev/zero", [&] { ASSERT_EQ(::symlink("/dev/zero", spare.c_str()), 0); },
         false, Status::NotRegular},
        {"by another file (a save renamed over it)", [&] { Write(spare, "new"); }, false,
         Status::Open},
        {"by a new file before every open", [&] { Write(spare, "new"); }, true, Status::NotRegular},
    };
    for (const auto& c : cases) {
        // Each case starts from a regular file at the path; the spare is what gets swapped in.
        Write(path, "old");
        c.prepare();
        int swaps = 0;
        // First call: swaps goes from 0 to 1 and the prepared spare is renamed in. Later calls
        // return at once unless everyTime; then a new spare is written and renamed in, a new file
        // before each open, so all three looks fail and the path is given up as NotRegular.
        SwapBeforeOpen swap(path, [&] {
            if (swaps++ > 0 && !c.everyTime)
                return;
            if (swaps > 1)
                Write(spare, "new");
            renameSpare();
        });
        OpenedFile f;
        // The open runs on a thread of its own: if it blocks on a swapped-in fifo, the helper
        // comes as a writer so the test fails instead of hanging.
        EXPECT_TRUE(ReturnsWithoutWaitingOn(path, [&] { f = OpenRegularFile(path.c_str()); }))
            << c.what << ": the open waited on what was swapped in";
        EXPECT_GE(swaps, 1) << c.what;
        EXPECT_EQ(f.status, c.status) << c.what;
        if (c.status == Status::Open) {
            // For the renamed save, the first open finds the new file, unlike the one looked at,
            // and is closed; the second look finds and opens the new file, so its inode is the one
            // at the path now.
            EXPECT_EQ(f.info.st_ino, InodeOf(path)) << c.what << ": the file there now is read";
        } else {
            EXPECT_EQ(f.fd, -1) << c.what;
        }
        ::unlink(path.c_str());
    }
    // Removed in between: as if it had never been there.
    Write(path, "old");
    // The file is gone after the look but before the open, so the open fails with ENOENT and the
    // result is Missing, not Failed.
    SwapBeforeOpen swap(path, [&] { ::unlink(path.c_str()); });
    const OpenedFile f = OpenRegularFile(path.c_str());
    EXPECT_EQ(f.status, Status::Missing);
    EXPECT_EQ(f.error, ENOENT);
}

} // namespace
