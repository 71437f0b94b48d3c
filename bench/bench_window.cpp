// The main window's figures, measured under an X server (run inside tests/with-xvfb.sh).
// The machine may be busy, so every start-up figure comes from runs of the game and of the
// floor (floor_window.h) taken in turn, A B A B ..., and what counts is the median of the
// per-pair ratios:
//  - process start to main, to the window mapped and to its first full paint, without and
//    with six music files;
//  - building the window up to show(), each in a fresh process;
//  - Play clicked at the first paint to the level on the board, with music against without;
//  - CPU used while a level runs idle, without and with a three-channel piece playing;
// and, on their own: decoding the main window's pictures, peak memory, and an arrow key
// through the window system to the repainted cells.
#include "audio/modDXMusic.h"
#include "bench/bench_piece.h"
#include "bench/floor_window.h"
#include "core/tests/PeakMemory.h"
#include "game/Form1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <qpa/qwindowsysteminterface.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    if (v.empty()) {
        return -1;
    }
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Pairs per interleaved figure: ZOBRAK_BENCH_PAIRS, at least 10, 15 unless set.
int Pairs() {
    const char* env = std::getenv("ZOBRAK_BENCH_PAIRS");
    return std::max(10, env != nullptr ? std::atoi(env) : 15);
}

// Measures `a` and `b` in turn, Pairs() times, and reports the median of each (<name>_ms) and
// the median of the per-pair ratios a / b (x_<b's name>).
void InTurn(benchmark::State& state, const std::string& aName, const std::function<double()>& a,
            const std::string& bName, const std::function<double()>& b) {
    std::vector<double> as, bs, ratios;
    for (auto _ : state) {
        for (int i = 0; i < Pairs(); ++i) {
            as.push_back(a());
            bs.push_back(b());
            ratios.push_back(as.back() / bs.back());
        }
        state.SetIterationTime(Median(as) / 1e3);
    }
    state.counters[aName + "_ms"] = Median(as);
    state.counters[bName + "_ms"] = Median(bs);
    state.counters["x_" + bName] = Median(ratios);
}

void WriteMusic(const QString& folder) {
    QDir(folder).mkdir(QStringLiteral("Musik"));
    for (int k = 0; k < 6; ++k) {
        QFile f(QDir(folder).filePath(QStringLiteral("Musik/Music%1.mid").arg(k)));
        f.open(QIODevice::WriteOnly);
        f.write(bench::BenchPiece(k));
    }
}

// A program folder holding a copy of a program, with or without six music files beside it.
struct ProgramFolder {
    QTemporaryDir dir;
    std::string exe;
    ProgramFolder(const char* source, bool music) {
        exe = QDir(dir.path()).filePath(QStringLiteral("prog")).toStdString();
        QFile::copy(QString::fromLocal8Bit(source), QString::fromStdString(exe));
        QFile(QString::fromStdString(exe)).setPermissions(QFile::ExeOwner | QFile::ReadOwner);
        if (music) {
            WriteMusic(dir.path());
        }
    }
};

// ---- Starting a program and watching its window ----

// Small squares of the window, away from anything that changes after the first paint: the
// four corners and a board cell.
constexpr int Patch = 6;
constexpr int PatchAt[5][2] = {{2, 2}, {558, 2}, {2, 496}, {558, 496}, {226, 266}};

QByteArray Patches(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_image_cookie_t cookies[5];
    for (int k = 0; k < 5; ++k) {
        cookies[k] = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, int16_t(PatchAt[k][0]),
                                   int16_t(PatchAt[k][1]), Patch, Patch, ~0u);
    }
    QByteArray all;
    for (auto cookie : cookies) {
        if (xcb_get_image_reply_t* r = xcb_get_image_reply(c, cookie, nullptr)) {
            all.append(reinterpret_cast<const char*>(xcb_get_image_data(r)),
                       xcb_get_image_data_length(r));
            free(r);
        }
    }
    return all;
}

struct StartTimes {
    double main = -1;       // ms from the spawn to main
    double mapped = -1;     // ms to the window mapped
    double firstPaint = -1; // ms to the window's first full paint
};

struct StartOptions {
    std::vector<std::string> args;
    std::string preload;  // more libraries to preload
    double linger = 0;    // seconds to keep the program running after its first paint
    long* peak = nullptr; // its peak memory
    bool watchPaint = true;
};

// Starts `exe`, waits until it maps a top-level window and then until the window's contents
// settle. The first full paint is the first moment at which the watched squares show what they
// show once settled.
StartTimes Start(const std::string& exe, const StartOptions& o = {}) {
    StartTimes t;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    QTemporaryDir stampDir;
    const std::string stamp = QDir(stampDir.path()).filePath(QStringLiteral("main")).toStdString();
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0) {
            env.emplace_back(*e);
        }
    }
    env.push_back("ZOBRAK_MAIN_STAMP=" + stamp);
    env.push_back(std::string("LD_PRELOAD=") + ZOBRAK_MAIN_STAMP_LIB +
                  (o.preload.empty() ? "" : ":" + o.preload));
    std::vector<char*> envp;
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> args{exe};
    args.insert(args.end(), o.args.begin(), o.args.end());
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
        xcb_disconnect(c);
        return t;
    }
    xcb_window_t window = XCB_NONE;
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            window = reinterpret_cast<xcb_map_notify_event_t*>(e)->window;
            t.mapped = Ms(Clock::now() - start);
            free(e);
            break;
        }
        free(e);
    }
    if (o.watchPaint && window != XCB_NONE) {
        std::vector<std::pair<Clock::time_point, QByteArray>> samples;
        auto lastChange = Clock::now();
        for (;;) {
            const auto now = Clock::now();
            QByteArray p = Patches(c, window);
            if (samples.empty() || p != samples.back().second) {
                lastChange = now;
                samples.emplace_back(now, std::move(p));
            }
            if (samples.size() > 1 && now - lastChange > std::chrono::milliseconds(300)) {
                break;
            }
            if (now - start > std::chrono::seconds(5)) {
                break;
            }
            usleep(200);
        }
        if (samples.size() > 1) {
            t.firstPaint = Ms(samples.back().first - start);
        }
    }
    xcb_disconnect(c);
    if (o.linger > 0) {
        usleep(useconds_t(o.linger * 1e6));
    }
    if (o.peak) {
        *o.peak = zobrak::PeakKiB(std::to_string(pid));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::ifstream in(stamp);
    long long ns = 0;
    if (in >> ns) {
        const auto spawned =
            std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
        t.main = double(ns - spawned) / 1e6;
    }
    return t;
}

// ---- Start-up, interleaved ----

// Game, floor and bare floor started in turn; each figure is the median over the runs and each
// ratio the median of the per-run ratios to the floor (and to the bare one).
void StartUp(benchmark::State& state, bool music) {
    ProgramFolder game(ZOBRAK_GAME, music);
    ProgramFolder floor(ZOBRAK_REFERENCE, false);
    StartOptions bare;
    bare.args = {"bare"};
    std::vector<double> g[3], f[3], b[3], toFloor[3], toBare[3];
    for (auto _ : state) {
        for (int i = 0; i < Pairs(); ++i) {
            const StartTimes tg = Start(game.exe);
            const StartTimes tf = Start(floor.exe);
            const StartTimes tb = Start(floor.exe, bare);
            const double gv[3] = {tg.main, tg.mapped, tg.firstPaint};
            const double fv[3] = {tf.main, tf.mapped, tf.firstPaint};
            const double bv[3] = {tb.main, tb.mapped, tb.firstPaint};
            for (int k = 0; k < 3; ++k) {
                g[k].push_back(gv[k]);
                f[k].push_back(fv[k]);
                b[k].push_back(bv[k]);
                toFloor[k].push_back(gv[k] / fv[k]);
                toBare[k].push_back(gv[k] / bv[k]);
            }
        }
        state.SetIterationTime(Median(g[2]) / 1e3);
    }
    const char* what[3] = {"main", "mapped", "paint"};
    for (int k = 0; k < 3; ++k) {
        const std::string w = what[k];
        state.counters["game_" + w + "_ms"] = Median(g[k]);
        state.counters["floor_" + w + "_ms"] = Median(f[k]);
        state.counters["bare_" + w + "_ms"] = Median(b[k]);
        state.counters["x_floor_" + w] = Median(toFloor[k]);
        state.counters["x_bare_" + w] = Median(toBare[k]);
    }
}
void BM_StartUp(benchmark::State& state) {
    StartUp(state, false);
}
void BM_StartUp_SixMusicFiles(benchmark::State& state) {
    StartUp(state, true);
}
BENCHMARK(BM_StartUp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUp_SixMusicFiles)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// What loading the game's audio libraries alone costs before main: the floor with and without
// them preloaded, in turn.
void BM_ToMain_FloorWithAudioLibraries(benchmark::State& state) {
    ProgramFolder floor(ZOBRAK_REFERENCE, false);
    StartOptions audio;
    audio.preload = "libfluidsynth.so.3:libSDL2-2.0.so.0";
    audio.watchPaint = false;
    StartOptions plain;
    plain.watchPaint = false;
    InTurn(
        state, "with", [&] { return Start(floor.exe, audio).main; }, "without",
        [&] { return Start(floor.exe, plain).main; });
}
BENCHMARK(BM_ToMain_FloorWithAudioLibraries)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- Building the window up to show(), each in a fresh process ----

// `bench_window --build-once game|floor`: builds that window in a fresh process (after the
// QApplication) and prints the milliseconds up to the end of show().
int BuildOnce(const char* what) {
    QTemporaryDir dir;
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QWidget> window;
    if (std::strcmp(what, "game") == 0) {
        window = std::make_unique<zobrak::Form1>(dir.path());
    } else {
        window = bench::MakeFloorWindow(false);
    }
    window->show();
    std::printf("%.3f\n", double(timer.nsecsElapsed()) / 1e6);
    return 0;
}

// Runs this program with `args` and reads the milliseconds it prints.
double InFreshProcess(const char* args) {
    const std::string command =
        "'" + QCoreApplication::applicationFilePath().toStdString() + "' " + args;
    std::FILE* p = popen(command.c_str(), "r");
    double ms = -1;
    if (p != nullptr) {
        if (std::fscanf(p, "%lf", &ms) != 1) {
            ms = -1;
        }
        pclose(p);
    }
    return ms;
}

void BM_BuildUpToShow(benchmark::State& state) {
    InTurn(
        state, "game", [] { return InFreshProcess("--build-once game"); }, "floor",
        [] { return InFreshProcess("--build-once floor"); });
}
BENCHMARK(BM_BuildUpToShow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- Decoding the main window's pictures ----

const char* const FirstPaintPictures[] = {
    "icon16",         "icon32",         "main_background", "cell0",          "button0_normal",
    "button1_normal", "button2_normal", "button3_normal",  "button4_normal", "button5_normal"};
const char* const LaterPictures[] = {"cell1",
                                     "cell2",
                                     "cell3",
                                     "cell4",
                                     "cell5",
                                     "button0_highlight",
                                     "button1_highlight",
                                     "button2_highlight",
                                     "button3_highlight",
                                     "button4_highlight",
                                     "button5_highlight",
                                     "button0_pressed",
                                     "button1_pressed",
                                     "button2_pressed",
                                     "button3_pressed",
                                     "button4_pressed",
                                     "button5_pressed"};

template <size_t N> void Decode(benchmark::State& state, const char* const (&names)[N]) {
    for (auto _ : state) {
        state.PauseTiming();
        QPixmapCache::clear(); // the game decodes each picture once
        state.ResumeTiming();
        for (const char* name : names) {
            QPixmap p(QStringLiteral(":/pictures/%1.png").arg(QLatin1String(name)));
            benchmark::DoNotOptimize(p);
        }
    }
}
void BM_DecodeFirstPaintPictures(benchmark::State& state) {
    Decode(state, FirstPaintPictures);
}
void BM_DecodeLaterPictures(benchmark::State& state) {
    Decode(state, LaterPictures);
}
void BM_DecodeBackground(benchmark::State& state) {
    const char* const background[] = {"main_background"};
    Decode(state, background);
}
BENCHMARK(BM_DecodeFirstPaintPictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLaterPictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeBackground)->Unit(benchmark::kMillisecond);

// ---- Peak memory ----

void PeakMemory(benchmark::State& state, const char* exe, bool music) {
    ProgramFolder folder(exe, music);
    long peak = 0;
    StartOptions o;
    o.linger = 5.0;
    o.peak = &peak;
    o.watchPaint = false;
    for (auto _ : state) {
        Start(folder.exe, o);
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

// ---- In-process windows ----

// An in-process window, with or without the six music files beside it.
struct Game {
    QTemporaryDir dir;
    std::unique_ptr<zobrak::Form1> form;
    explicit Game(bool music) {
        if (music) {
            WriteMusic(dir.path());
        }
        form = std::make_unique<zobrak::Form1>(dir.path());
    }
    void Show() {
        form->show();
        (void)QTest::qWaitForWindowExposed(form.get());
        form->activateWindow();
        (void)QTest::qWaitForWindowActive(form.get());
    }
    ~Game() {
        form->close();
        form.reset();
        modDXMusic::SoundOn = 0;
        modDXMusic::MusicOn = false;
        modDXMusic::Volume = 0;
        QCoreApplication::processEvents();
    }
};

// A window with level 1 running.
struct RunningGame : Game {
    explicit RunningGame(bool music) : Game(music) {
        Show();
        form->tombol_Click(0);
        QTest::qWait(50);
    }
};

// The window's own share of start-up in a warm process: building Form1 (pictures, controls,
// start-up steps) and showing it, without music.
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
        QPixmapCache::clear(); // a fresh start decodes every picture
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Form1BuildAndShow)->Unit(benchmark::kMillisecond);

class PaintWatch : public QObject {
  public:
    int paints = 0;
    std::function<void(QObject*)> onPaint;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            if (onPaint) {
                onPaint(o);
            }
        }
        return false;
    }
};

// Play pressed through the window system at the window's first paint, to the paint of the
// player's cell: what a player who clicks at once waits.
double PlayAtFirstPaint(bool music) {
    Game game(music);
    zobrak::Form1& f = *game.form;
    PaintWatch watch;
    f.installEventFilter(&watch);
    for (int n = 1; n <= 100; ++n) {
        f.Image1[n]->installEventFilter(&watch);
    }
    Clock::time_point clicked{};
    double ms = -1;
    watch.onPaint = [&](QObject* o) {
        if (o == &f && clicked == Clock::time_point{}) {
            QWindow* w = f.windowHandle();
            const QPointF at = f.tombol[0]->geometry().center();
            clicked = Clock::now();
            QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                w, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                QEvent::MouseButtonPress);
            QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                w, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                QEvent::MouseButtonRelease);
        } else if (ms < 0 && !f.game().GameOver && f.game().PlayerPos >= 1 &&
                   o == f.Image1[f.game().PlayerPos]) {
            ms = Ms(Clock::now() - clicked);
        }
    };
    f.show();
    QElapsedTimer limit;
    limit.start();
    while (ms < 0 && limit.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return ms;
}

// Each in a fresh process (`bench_window --play-once music|none`), since the music engine
// keeps its SoundFont for the rest of a process.
void BM_PlayAtFirstPaint(benchmark::State& state) {
    InTurn(
        state, "music", [] { return InFreshProcess("--play-once music"); }, "no_music",
        [] { return InFreshProcess("--play-once none"); });
}
BENCHMARK(BM_PlayAtFirstPaint)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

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

// ---- Idle CPU ----

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Percent of a core used by a level left idle for `seconds`.
double IdleCpu(bool music, int seconds) {
    RunningGame game(music);
    QTest::qWait(1000); // past the start of the music
    const double cpu0 = CpuSeconds();
    const auto wall0 = Clock::now();
    // A plain event loop: QTest::qWait would wake every few milliseconds itself.
    QEventLoop idle;
    QTimer::singleShot(seconds * 1000, &idle, &QEventLoop::quit);
    idle.exec();
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    return 100.0 * (CpuSeconds() - cpu0) / wall;
}

// Without and with the three-channel piece, in turn, three times 10 s each, each in a fresh
// process (`bench_window --idle-once music|none`): an audio device once opened stays open.
void BM_IdleCpu(benchmark::State& state) {
    std::vector<double> with, without;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            with.push_back(InFreshProcess("--idle-once music"));
            without.push_back(InFreshProcess("--idle-once none"));
        }
        state.SetIterationTime(60);
    }
    state.counters["music_cpu_percent"] = Median(with);
    state.counters["no_music_cpu_percent"] = Median(without);
}
BENCHMARK(BM_IdleCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    // Music is rendered at real-time pace without a sound card, as on a desktop with one.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (argc == 3 && std::strcmp(argv[1], "--build-once") == 0) {
        QApplication app(argc, argv);
        return BuildOnce(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "--idle-once") == 0) {
        QApplication app(argc, argv);
        std::printf("%.3f\n", IdleCpu(std::strcmp(argv[2], "music") == 0, 10));
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--play-once") == 0) {
        QApplication app(argc, argv);
        std::printf("%.3f\n", PlayAtFirstPaint(std::strcmp(argv[2], "music") == 0));
        return 0;
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
