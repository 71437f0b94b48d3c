// The main window's figures, measured under an X server (run inside tests/with-xvfb.sh):
//  - process start to the main window mapped, for the game (with and without music) and for
//    the reference program (a bare window with 100 picture labels); the ratio is what counts;
//  - peak memory of the game with music playing;
//  - an arrow key through the window system to the repainted cells;
//  - CPU used while a game runs idle, without and with music.
#include "Form1.h"
#include "audio/modDXMusic.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <qpa/qwindowsysteminterface.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

QByteArray MidiPiece() {
    // A standard MIDI file that plays a slow scale for about a minute.
    QByteArray track;
    for (int i = 0; i < 64; ++i) {
        const char note = char(48 + i % 24);
        track += QByteArray::fromRawData("\x00\x90", 2) + note + char(90);
        track += QByteArray::fromRawData("\x83\x60\x80", 3) + note + char(0); // 480 ticks later
    }
    track += QByteArray::fromRawData("\x00\xFF\x2F\x00", 4);
    QByteArray smf = QByteArray::fromRawData("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0", 14);
    smf += "MTrk";
    const quint32 n = quint32(track.size());
    smf += char(n >> 24);
    smf += char(n >> 16);
    smf += char(n >> 8);
    smf += char(n);
    return smf + track;
}

// A program folder holding a copy of the game, with or without a music file beside it.
struct ProgramFolder {
    QTemporaryDir dir;
    std::string exe;
    ProgramFolder(const char* source, bool music) {
        exe = QDir(dir.path()).filePath(QStringLiteral("prog")).toStdString();
        QFile::copy(QString::fromLocal8Bit(source), QString::fromStdString(exe));
        QFile(QString::fromStdString(exe)).setPermissions(QFile::ExeOwner | QFile::ReadOwner);
        if (music) {
            QDir(dir.path()).mkdir(QStringLiteral("Musik"));
            QFile f(QDir(dir.path()).filePath(QStringLiteral("Musik/Music1.mid")));
            f.open(QIODevice::WriteOnly);
            f.write(MidiPiece());
        }
    }
};

long PeakKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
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

// Starts `exe` and waits until it maps a top-level window; returns the seconds that took.
// `linger` keeps the program running that long afterwards; `peak` gets its peak memory.
double StartAndWaitForMap(const std::string& exe, double linger, long* peak) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    const auto start = Clock::now();
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ) != 0) {
        xcb_disconnect(c);
        return -1;
    }
    double seconds = -1;
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        const bool mapped = (e->response_type & 0x7f) == XCB_MAP_NOTIFY;
        free(e);
        if (mapped) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            break;
        }
    }
    xcb_disconnect(c);
    if (linger > 0) {
        usleep(useconds_t(linger * 1e6));
    }
    if (peak) {
        *peak = PeakKiB(pid);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return seconds;
}

void StartUp(benchmark::State& state, const char* exe, bool music) {
    ProgramFolder folder(exe, music);
    for (auto _ : state) {
        state.SetIterationTime(StartAndWaitForMap(folder.exe, 0, nullptr));
    }
}

void BM_StartUp_Reference(benchmark::State& state) {
    StartUp(state, ZOBRAK_REFERENCE, false);
}
// The reference with the game's audio libraries loaded as well: what linking them alone costs.
void BM_StartUp_ReferenceWithAudioLibraries(benchmark::State& state) {
    setenv("LD_PRELOAD", "libfluidsynth.so.3:libSDL2-2.0.so.0", 1);
    StartUp(state, ZOBRAK_REFERENCE, false);
    unsetenv("LD_PRELOAD");
}
BENCHMARK(BM_StartUp_ReferenceWithAudioLibraries)
    ->Iterations(1)
    ->Repetitions(10)
    ->UseManualTime()
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond);
void BM_StartUp_Game(benchmark::State& state) {
    StartUp(state, ZOBRAK_GAME, false);
}
void BM_StartUp_GameWithMusic(benchmark::State& state) {
    StartUp(state, ZOBRAK_GAME, true);
}
BENCHMARK(BM_StartUp_Reference)
    ->Iterations(1)
    ->Repetitions(10)
    ->UseManualTime()
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUp_Game)
    ->Iterations(1)
    ->Repetitions(10)
    ->UseManualTime()
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUp_GameWithMusic)
    ->Iterations(1)
    ->Repetitions(10)
    ->UseManualTime()
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond);

void PeakMemory(benchmark::State& state, const char* exe, bool music) {
    ProgramFolder folder(exe, music);
    long peak = 0;
    for (auto _ : state) {
        StartAndWaitForMap(folder.exe, 5.0, &peak);
    }
    state.counters["peak_MB"] = double(peak) / 1024.0;
}
void BM_PeakMemory_Reference(benchmark::State& state) {
    PeakMemory(state, ZOBRAK_REFERENCE, false);
}
void BM_PeakMemory_Game(benchmark::State& state) {
    PeakMemory(state, ZOBRAK_GAME, false);
}
void BM_PeakMemory_GameWithMusic(benchmark::State& state) {
    PeakMemory(state, ZOBRAK_GAME, true);
}
BENCHMARK(BM_PeakMemory_Game)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemory_Reference)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemory_GameWithMusic)->Iterations(1)->Unit(benchmark::kMillisecond);

// An in-process window with level 1 running.
struct RunningGame {
    QTemporaryDir dir;
    std::unique_ptr<zobrak::Form1> form;
    explicit RunningGame(bool music) {
        if (music) {
            QDir(dir.path()).mkdir(QStringLiteral("Musik"));
            QFile f(QDir(dir.path()).filePath(QStringLiteral("Musik/Music1.mid")));
            f.open(QIODevice::WriteOnly);
            f.write(MidiPiece());
        }
        form = std::make_unique<zobrak::Form1>(dir.path());
        form->show();
        (void)QTest::qWaitForWindowExposed(form.get());
        form->activateWindow();
        (void)QTest::qWaitForWindowActive(form.get());
        form->tombol_Click(0);
        QTest::qWait(50);
    }
    ~RunningGame() {
        form->close();
        form.reset();
        modDXMusic::SoundOn = 0;
        modDXMusic::MusicOn = false;
        modDXMusic::Volume = 0;
    }
};

// The window's own share of start-up: building Form1 (pictures, controls, start-up steps)
// and showing it, without music.
void BM_Form1BuildAndShow(benchmark::State& state) {
    QTemporaryDir dir;
    for (auto _ : state) {
        auto form = std::make_unique<zobrak::Form1>(dir.path());
        form->show();
        (void)QTest::qWaitForWindowExposed(form.get());
        state.PauseTiming();
        form->close();
        form.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Form1BuildAndShow)->Unit(benchmark::kMillisecond);

class PaintWatch : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

void BM_KeyToRepaintedCells(benchmark::State& state) {
    RunningGame game(false);
    zobrak::Form1& f = *game.form;
    PaintWatch watch;
    f.Image1[83]->installEventFilter(&watch);
    f.Image1[93]->installEventFilter(&watch);
    QWindow* window = f.windowHandle();
    bool down = true;
    for (auto _ : state) {
        const int before = watch.paints;
        const auto start = Clock::now();
        const Qt::Key key = down ? Qt::Key_Down : Qt::Key_Up; // 83 -> 93 and back
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
            window, QEvent::KeyPress, key, Qt::NoModifier);
        while (watch.paints < before + 2) {
            QCoreApplication::processEvents();
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
            window, QEvent::KeyRelease, key, Qt::NoModifier);
        down = !down;
    }
}
BENCHMARK(BM_KeyToRepaintedCells)->UseManualTime()->Unit(benchmark::kMicrosecond);

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void IdleCpu(benchmark::State& state, bool music) {
    RunningGame game(music);
    QTest::qWait(1000); // past the start of the music
    double percent = 0;
    for (auto _ : state) {
        const double cpu0 = CpuSeconds();
        const auto wall0 = Clock::now();
        // A plain event loop: QTest::qWait would wake every few milliseconds itself.
        QEventLoop idle;
        QTimer::singleShot(30000, &idle, &QEventLoop::quit);
        idle.exec();
        const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
        percent = 100.0 * (CpuSeconds() - cpu0) / wall;
        state.SetIterationTime(wall);
    }
    state.counters["cpu_percent"] = percent;
}
void BM_IdleCpu_NoMusic(benchmark::State& state) {
    IdleCpu(state, false);
}
void BM_IdleCpu_WithMusic(benchmark::State& state) {
    IdleCpu(state, true);
}
BENCHMARK(BM_IdleCpu_NoMusic)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleCpu_WithMusic)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
