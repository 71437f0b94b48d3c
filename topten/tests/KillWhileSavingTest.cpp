// A save cut short by a crash must leave a board that loads whole: the old one or the new one,
// never a mixture or a truncated file, and no files of its own behind.

#include "topten/tests/Boards.h"
#include "topten/tests/TopTenFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

using namespace modHiScores;

namespace {

// ZOBRAK_KILL_SEED replays a run; a failure prints the seed.
unsigned killSeed() {
    bool ok = false;
    const unsigned seed = qEnvironmentVariableIntValue("ZOBRAK_KILL_SEED", &ok);
    return ok ? seed : std::random_device{}();
}

TEST_F(TopTenStore, AKilledSaveLeavesTheOldOrTheNewBoard) {
    const Board a = boards::a();
    const Board b = boards::b();
    TopTen = a;
    SaveTopTen();
    ASSERT_TRUE(dialogs_.calls().empty());
    const QDir folder = QFileInfo(file()).dir();
    // All the store may leave beside the board: its lock and one temporary, which the next
    // save clears.
    const QStringList allowed = {QStringLiteral("Zobrak_prj.ini"),
                                 QStringLiteral("Zobrak_prj.ini.flock"),
                                 QStringLiteral("Zobrak_prj.ini.new")};

    const unsigned seed = killSeed();
    SCOPED_TRACE("ZOBRAK_KILL_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> saveNumber(1, 12);
    // Where inside that save the kill lands: the save takes about this long.
    std::uniform_int_distribution<int> offset(0, 1500); // microseconds

    constexpr int Rounds = 40;
    int sawA = 0, sawB = 0, insideASave = 0;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const QByteArray target = "begin " + QByteArray::number(saveNumber(random)) + '\n';
        QProcess child;
        child.start(QStringLiteral(TOPTEN_SAVE_LOOP), {});
        ASSERT_TRUE(child.waitForStarted()) << child.errorString().toStdString();
        QByteArray line;
        while (line != target) {
            while (!child.canReadLine())
                ASSERT_TRUE(child.waitForReadyRead(30000))
                    << "the save loop stopped: " << child.readAllStandardError().toStdString();
            line = child.readLine();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(offset(random)));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(30000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit)
            << "the save loop ended by itself with " << child.exitCode() << ": "
            << child.readAllStandardError().toStdString();
        const QList<QByteArray> rest = (line + child.readAllStandardOutput()).trimmed().split('\n');
        if (rest.last().startsWith("begin"))
            ++insideASave;

        for (const QString& name :
             folder.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            EXPECT_TRUE(allowed.contains(name)) << "left behind: " << name.toStdString();

        TopTen = Board{};
        LoadTopTenBoard();
        ASSERT_TRUE(dialogs_.calls().empty()) << dialogs_.calls()[0].text.toStdString();
        if (TopTen == a)
            ++sawA;
        else if (TopTen == b)
            ++sawB;
        else
            FAIL() << "a board that is neither A nor B";
    }
    // Most kills must land inside a save, or the test shows nothing.
    EXPECT_GE(insideASave, Rounds / 2);
    RecordProperty("old", sawA);
    RecordProperty("new", sawB);
    RecordProperty("insideASave", insideASave);
    std::printf("seed %u: old board %d, new board %d, kills inside a save %d of %d\n", seed, sawA,
                sawB, insideASave, Rounds);
}

} // namespace
