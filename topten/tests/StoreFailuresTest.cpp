// What the file system can do to a save: locks left by killed saves, a lock held for good, a
// folder where a lock should be, a file-size limit. None of them may freeze the game or cost
// the stored board.

#include "topten/tests/Boards.h"
#include "topten/tests/TopTenFixture.h"

#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace modHiScores;

namespace {

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void plantFile(const QString& path, const QByteArray& bytes = {}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Killed saves of old left an empty QSettings lock (taken as stale only after 30 s), chains of
// .rmlock files and half-written temporaries. None of them may hold up a save or a load.
TEST_F(TopTenStore, DebrisOfKilledSavesDelaysNeitherSaveNorLoad) {
    TopTen = boards::a();
    SaveTopTen();
    const QString f = file();
    for (const char* debris : {".lock", ".lock.rmlock", ".lock.rmlock.rmlock", ".flock", ".new"})
        plantFile(f + QString::fromLatin1(debris), debris[1] == 'n' ? "[HiScores]\n0=half" : "");

    const auto start = std::chrono::steady_clock::now();
    TopTen = boards::b();
    SaveTopTen();
    TopTen = Board{};
    LoadTopTenBoard();
    // Generous: the fault took 25 to 32 s.
    EXPECT_LT(secondsSince(start), 5.0);
    EXPECT_TRUE(dialogs_.calls().empty()) << dialogs_.calls()[0].text.toStdString();
    EXPECT_EQ(TopTen, boards::b());
    EXPECT_FALSE(QFileInfo::exists(f + QStringLiteral(".new")));
}

TEST_F(TopTenStore, ALockThatCannotBeTakenFailsTheSaveSoonAndKeepsTheBoard) {
    TopTen = boards::a();
    SaveTopTen();
    const QString f = file();
    const QByteArray before = contents(f);

    struct Case {
        const char* what;
        std::function<void()> make;
    };
    int holder = -1;
    const Case cases[] = {
        {"a folder where the lock file belongs",
         [&] { ASSERT_TRUE(QDir().mkdir(f + QStringLiteral(".flock"))); }},
        {"a lock held by a program that does not let go",
         [&] {
             holder = ::open(QFile::encodeName(f + QStringLiteral(".flock")).constData(),
                             O_RDWR | O_CREAT | O_CLOEXEC, 0600);
             ASSERT_GE(holder, 0);
             ASSERT_EQ(::flock(holder, LOCK_EX), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(f + QStringLiteral(".flock"));
        QDir().rmdir(f + QStringLiteral(".flock"));
        c.make();
        dialogs_.clear();
        dialogs_.answerMessage(platform::Button::Ok);
        const auto start = std::chrono::steady_clock::now();
        TopTen = boards::b();
        SaveTopTen();
        EXPECT_LT(secondsSince(start), 20.0) << "a bounded wait";
        expectFailureBox("SaveTopTen");
        EXPECT_TRUE(dialogs_.calls()[0].text.contains(f)) << dialogs_.calls()[0].text.toStdString();
        EXPECT_EQ(contents(f), before);
        EXPECT_EQ(TopTen, boards::b()) << "the game goes on with its rows";
    }
    ::close(holder);

    // QSettings' lock name means nothing to the store, even as a folder.
    QDir().rmdir(f + QStringLiteral(".flock"));
    ASSERT_TRUE(QDir().mkdir(f + QStringLiteral(".lock")));
    dialogs_.clear();
    SaveTopTen();
    EXPECT_TRUE(dialogs_.calls().empty());
}

// The box of a save that fails says that the board could not be stored and why, in those
// words, whatever failed on the way.
TEST_F(TopTenStore, AFailedSaveSaysItCannotStoreTheBoard) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file()).path()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(file()).constData(), 0600), 0);
    LastTime = 10;
    dialogs_.answerInput(QStringLiteral("Budi"));
    dialogs_.answerMessage(platform::Button::Ok);
    CheckTopTen();
    SaveTopTen();
    const auto boxes = dialogs_.calls(platform::DialogKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("SaveTopTen"));
    EXPECT_EQ(boxes[0].text,
              QStringLiteral("Cannot store the section \"HiScores\" in the settings file %1: it is "
                             "not a regular file.")
                  .arg(file()));
    EXPECT_EQ(TopTen[9], (TopTenEntry{10, QStringLiteral("Budi  ")})) << "the game keeps it";
}

// With a file-size limit a write stops short: the short file must never replace the board.
TEST_F(TopTenStore, ASaveCutShortByAFileSizeLimitKeepsTheOldFile) {
    // Old and new file both larger than the limit.
    ASSERT_TRUE(platform::writeSetting(QStringLiteral("Zobrak_prj"), QStringLiteral("Padding"),
                                       QStringLiteral("p"), QString(1500, QLatin1Char('x'))));
    TopTen = boards::a();
    SaveTopTen();
    const QByteArray before = contents(file());
    ASSERT_GT(before.size(), 1024);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_IGN);
        dialogs_.clear();
        dialogs_.answerMessage(platform::Button::Ok);
        TopTen = boards::b();
        SaveTopTen();
        const auto boxes = dialogs_.calls(platform::DialogKind::MessageBox);
        if (boxes.size() != 1)
            ::_exit(10 + static_cast<int>(boxes.size()));
        const bool right = boxes[0].title == QStringLiteral("SaveTopTen") &&
                           boxes[0].text.contains(QStringLiteral("Cannot store"));
        ::_exit(right ? 0 : 20);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no box, 20: the wrong box";
    EXPECT_EQ(contents(file()), before);
    EXPECT_FALSE(QFileInfo::exists(file() + QStringLiteral(".new")));
}

} // namespace
