// A save cut short by a crash must leave a board that loads whole: the old one or the new one,
// never a mixture or a truncated file.

#include "Boards.h"
#include "TopTenFixture.h"

#include <QFileInfo>
#include <QProcess>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

using namespace modHiScores;

namespace {

TEST_F(TopTenStore, AKilledSaveLeavesTheOldOrTheNewBoard) {
    const Board a = boards::a();
    const Board b = boards::b();
    TopTen = a;
    SaveTopTen();
    ASSERT_TRUE(dialogs_.calls().empty());

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pause(0, 4000); // microseconds into the saving

    int sawA = 0, sawB = 0, emptyLocks = 0;
    for (int round = 0; round < 40; ++round) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(TOPTEN_SAVE_LOOP), {});
        ASSERT_TRUE(child.waitForStarted()) << child.errorString().toStdString();
        // Once the first save is through, the loop is in its stride.
        ASSERT_TRUE(child.waitForReadyRead(30000)) << "the save loop printed nothing";
        std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(30000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit)
            << "the save loop ended by itself: " << child.exitCode();
        // A kill between the creation of QSettings' lock file and the writing of its owner
        // leaves it empty, and Qt calls an ownerless lock stale only after 30 s. A later run of
        // the game never meets it that young; the next round here would wait.
        const QString lock = file() + QStringLiteral(".lock");
        if (QFileInfo::exists(lock) && QFileInfo(lock).size() == 0) {
            ++emptyLocks;
            QFile::remove(lock);
        }

        TopTen = Board{};
        LoadTopTenBoard();
        ASSERT_TRUE(dialogs_.calls().empty())
            << "round " << round << ": " << dialogs_.calls()[0].text.toStdString();
        if (TopTen == a)
            ++sawA;
        else if (TopTen == b)
            ++sawB;
        else
            FAIL() << "round " << round << ": a board that is neither A nor B";
    }
    RecordProperty("old", sawA);
    RecordProperty("new", sawB);
    RecordProperty("emptyLocks", emptyLocks);
    std::printf("old board %d, new board %d, empty lock files %d\n", sawA, sawB, emptyLocks);
}

} // namespace
