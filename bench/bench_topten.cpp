// The stored top ten: a load reads the file once, however large it is and however many rows it
// has; a save never waits for locks or temporaries that killed saves left behind; while a save
// waits for a lock that another program holds, the program's events go on.

#include "platform/Dialogs.h"
#include "platform/SettingsStore.h"
#include "topten/modHiScores.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Counts the boxes: a benchmark run with one has measured a failure.
class CountBoxes final : public platform::Dialogs {
  public:
    platform::Button messageBox(QWidget*, const QString&, const QString&, platform::Icon,
                                platform::Buttons, platform::Button) override {
        ++boxes;
        return platform::Button::Ok;
    }
    QString inputBox(QWidget*, const QString&, const QString&, const QString&) override {
        return QStringLiteral("Budi");
    }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override {
        return QString();
    }
    int boxes = 0;
};

struct Home {
    Home() {
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        platform::setDialogs(&dialogs);
        file = platform::settingsFile(QStringLiteral("Zobrak_prj"));
        QDir().mkpath(QFileInfo(file).path());
    }
    QTemporaryDir dir;
    CountBoxes dialogs;
    QString file;
};

void plant(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// A settings file of `MB` megabytes: the board and a large section of other keys.
void BM_LoadFromALargeFile(benchmark::State& state) {
    Home home;
    QByteArray bytes = "[HiScores]\n";
    for (int k = 0; k < 10; ++k)
        bytes += QByteArray::number(k) + "=Budi  " + QByteArray::number(100 + k) + '\n';
    bytes += "\n[Other]\n";
    const qsizetype size = state.range(0) << 20;
    for (int n = 0; bytes.size() < size; ++n)
        bytes += "key" + QByteArray::number(n) + '=' + QByteArray(60, 'v') + '\n';
    plant(home.file, bytes);
    for (auto _ : state)
        modHiScores::LoadTopTenBoard();
    if (home.dialogs.boxes != 0)
        state.SkipWithError("the load failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_LoadFromALargeFile)->Arg(1)->Arg(16)->Arg(100)->Unit(benchmark::kMillisecond);

// Before every save: the debris of killed saves. Each used to cost 25 to 32 s.
void BM_SaveOverDebrisOfKilledSaves(benchmark::State& state) {
    Home home;
    modHiScores::SaveTopTen();
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* debris : {".lock", ".lock.rmlock", ".lock.rmlock.rmlock", ".new"})
            plant(home.file + QString::fromLatin1(debris), QByteArray());
        state.ResumeTiming();
        modHiScores::SaveTopTen();
    }
    if (home.dialogs.boxes != 0)
        state.SkipWithError("the save failed");
}
BENCHMARK(BM_SaveOverDebrisOfKilledSaves)->Unit(benchmark::kMillisecond);

// A save while another program holds the lock for good: it waits its two seconds and fails.
// A timer of the program ticks every millisecond; the counter is the longest time between two
// ticks across the save (the window's longest stall), the box of the failed save counted too.
void BM_LongestStallWhileALockIsHeldElsewhere(benchmark::State& state) {
    std::unique_ptr<QCoreApplication> app;
    int argc = 1;
    char name[] = "bench_topten";
    char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    Home home;
    QProcess holder;
    holder.start(QStringLiteral("flock"),
                 {home.file + QStringLiteral(".flock"), QStringLiteral("sh"), QStringLiteral("-c"),
                  QStringLiteral("echo held; exec cat >/dev/null")});
    while (!holder.canReadLine() && holder.waitForReadyRead(30000)) {
    }
    if (holder.readLine() != "held\n") {
        state.SkipWithError("flock did not take the lock");
        return;
    }
    double longestMs = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.nsecsElapsed());
            sinceTick.start();
        });
        tick.start(1);
        QTimer::singleShot(0, [&] {
            sinceTick.start();
            modHiScores::SaveTopTen();
            longest = std::max(longest, sinceTick.nsecsElapsed());
            QCoreApplication::quit();
        });
        QCoreApplication::exec();
        longestMs = std::max(longestMs, double(longest) / 1e6);
    }
    holder.closeWriteChannel();
    holder.waitForFinished(30000);
    if (home.dialogs.boxes != int(state.iterations()))
        state.SkipWithError("a save did not fail as it should");
    state.counters["longest_stall_ms"] = longestMs;
}
BENCHMARK(BM_LongestStallWhileALockIsHeldElsewhere)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
