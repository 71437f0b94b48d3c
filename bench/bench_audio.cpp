// Figures for the audio part. Output is offline (the benchmark calls the mixer itself), so the
// numbers are the work of the mixer and the synthesiser, not the device's pace; only
// BM_DevicePaceCpu opens the device, to show what its pace costs on its own. Only the music
// module's own calls are used, so that the same file measures an older build side by side.

#include "audio/AudioDevice.h"
#include "audio/Mixer.h"
#include "audio/Module1.h"
#include "audio/SoundPlayer.h"
#include "audio/SynthEngine.h"
#include "audio/modDXMusic.h"
#include "audio/modDXMusicState.h"
#include "bench/bench_piece.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fluidsynth.h>
#include <fstream>
#include <malloc.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using zobrak::audio::Mixer;

namespace {

void varLen(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t buf[4];
    int n = 0;
    do {
        buf[n++] = v & 0x7F;
        v >>= 7;
    } while (v);
    while (n--)
        out.push_back(buf[n] | (n ? 0x80 : 0));
}

// A format-0 file, 480 ticks a quarter, of one track's events; its end of track is added.
std::vector<uint8_t> fileOf(std::vector<uint8_t> track) {
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<uint8_t> smf = {'M', 'T', 'h', 'd',  0,    0,   0,   6,   0,
                                0,   0,   1,   0x01, 0xE0, 'M', 'T', 'r', 'k'};
    const uint32_t n = uint32_t(track.size());
    smf.insert(smf.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    smf.insert(smf.end(), track.begin(), track.end());
    return smf;
}

// Background music of the usual kind: four-note chords on strings every beat with a piano
// melody of eighth notes over them, for a minute.
std::vector<uint8_t> busyPiece() {
    std::vector<uint8_t> t = {0x00, 0xC0, 0x00, 0x00, 0xC1, 48};
    const int chords[4][4] = {
        {48, 55, 60, 64}, {45, 52, 57, 60}, {41, 48, 53, 57}, {43, 50, 55, 59}};
    const int melody[8] = {72, 74, 76, 79, 77, 76, 74, 71};
    for (int beat = 0; beat < 120; ++beat) {
        const int* c = chords[(beat / 4) % 4];
        for (int k = 0; k < 4; ++k)
            t.insert(t.end(), {0x00, 0x91, uint8_t(c[k]), 80});
        for (int half = 0; half < 2; ++half) {
            const uint8_t key = uint8_t(melody[(beat * 2 + half) % 8]);
            t.insert(t.end(), {0x00, 0x90, key, 100});
            varLen(t, 240);
            t.insert(t.end(), {0x80, key, 0});
        }
        for (int k = 0; k < 4; ++k)
            t.insert(t.end(), {0x00, 0x81, uint8_t(c[k]), 0});
    }
    return fileOf(t);
}

// A dense passage for a minute: every beat, six notes on each of eight organ channels (two or
// three voices a note), held for most of the beat, so that about 128 voices sound at once.
std::vector<uint8_t> densePiece() {
    std::vector<uint8_t> t;
    const uint8_t programs[8] = {16, 17, 19, 20, 16, 17, 19, 20}; // organs: no long release
    for (int c = 0; c < 8; ++c)
        t.insert(t.end(), {0x00, uint8_t(0xC0 | c), programs[c]});
    constexpr int kKeys = 6;
    auto key = [](int c, int k, int beat) { return uint8_t(36 + 7 * k + (c + beat) % 4); };
    for (int beat = 0; beat < 120; ++beat) {
        for (int c = 0; c < 8; ++c)
            for (int k = 0; k < kKeys; ++k)
                t.insert(t.end(), {0x00, uint8_t(0x90 | c), key(c, k, beat), 64});
        for (int c = 0; c < 8; ++c) {
            for (int k = 0; k < kKeys; ++k) {
                varLen(t, c == 0 && k == 0 ? 440 : 0);
                t.insert(t.end(), {uint8_t(0x80 | c), key(c, k, beat), 0});
            }
        }
        t.insert(t.end(), {0x28, 0xFF, 0x01, 0x00}); // a text event: the rest of the beat
    }
    return fileOf(t);
}

// A piece of `events` events (notes struck and released on three channels, one tick apart, four
// bytes an event), as large as a file of that many events is.
std::vector<uint8_t> longPiece(int events) {
    std::vector<uint8_t> t;
    t.reserve(4 * std::size_t(events));
    for (int i = 0; i < events; ++i) {
        const int note = i / 2;
        const uint8_t channel = uint8_t(note % 3);
        const uint8_t key = uint8_t(48 + note % 24);
        t.insert(t.end(), {uint8_t(i == 0 ? 0 : 1), uint8_t((i % 2 ? 0x80 : 0x90) | channel), key,
                           uint8_t(i % 2 ? 0 : 90)});
    }
    return fileOf(std::move(t));
}

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

fs::path musicFolder() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("zobrak-bench-" + std::to_string(getpid()));
        fs::create_directories(d);
        writeFile(d / "Music1.mid", busyPiece());
        const QByteArray idle = bench::BenchPiece(0); // the piece of the window's idle figure
        std::ofstream(d / "Music2.mid", std::ios::binary)
            .write(idle.constData(), std::streamsize(idle.size()));
        writeFile(d / "Music3.mid", densePiece());
        return d;
    }();
    return dir;
}

// Renders until the music sounds (a piece is read behind its start), at most for a minute of
// waiting; the milliseconds that took.
double renderUntilItSounds() {
    Mixer& mixer = Mixer::global();
    const auto start = std::chrono::steady_clock::now();
    std::vector<float> out(2 * zobrak::audio::kDeviceBufferFrames);
    for (;;) {
        mixer.render(out.data(), zobrak::audio::kDeviceBufferFrames);
        for (float v : out)
            if (v != 0.0f)
                return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                 start)
                    .count();
        if (std::chrono::steady_clock::now() - start > std::chrono::minutes(1))
            return -1;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void startMusic(uint8_t piece = 1) {
    modDXMusic::MusicFolder = musicFolder().string() + "/";
    for (int k = 0; k < 6; ++k)
        modDXMusic::MusicFiles[k] = "Music" + std::to_string(k) + ".mid";
    modDXMusic::InitMusic();
    zobrak::audio::testing::WaitForSynth();
    modDXMusic::LoadMusic(piece);
    modDXMusic::SetMusicVolume(70);
    modDXMusic::PlayMusic();
    renderUntilItSounds();
}

// Seconds of output that one core makes in a second, when an iteration renders a device buffer.
benchmark::Counter realtimeRate() {
    return benchmark::Counter(double(zobrak::audio::kDeviceBufferFrames) / 44100.0,
                              benchmark::Counter::kIsIterationInvariantRate);
}

void stopMusic() {
    modDXMusic::StopMusic();
    Mixer::global().render(4096);
}

void BM_InitMusicFirst(benchmark::State& state) {
    for (auto _ : state) {
        zobrak::audio::testing::ResetSharedSynth();
        modDXMusic::InitMusic();
        zobrak::audio::testing::WaitForSynth(); // the load runs behind InitMusic
    }
    state.SetLabel(zobrak::audio::SoundFontPath());
    if (!modDXMusic::MusicReady)
        state.SkipWithError("InitMusic failed (no SoundFont?)");
}
BENCHMARK(BM_InitMusicFirst)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_InitMusicAgain(benchmark::State& state) {
    modDXMusic::InitMusic();
    for (auto _ : state)
        modDXMusic::InitMusic();
    if (!modDXMusic::MusicReady)
        state.SkipWithError("InitMusic failed");
}
BENCHMARK(BM_InitMusicAgain)->Unit(benchmark::kMicrosecond);

// Renders the piece that plays one device buffer an iteration, after `each`, starting it again
// (and rendering into it) when it has ended. Counts the voices that sound, once a buffer.
template <typename Each> void renderBuffers(benchmark::State& state, Each each) {
    Mixer& mixer = Mixer::global();
    std::vector<float> out(2 * zobrak::audio::kDeviceBufferFrames);
    mixer.render(44100); // into the piece
    double voices = 0;
    for (auto _ : state) {
        each();
        mixer.render(out.data(), zobrak::audio::kDeviceBufferFrames);
        benchmark::DoNotOptimize(out.data());
        voices += fluid_synth_get_active_voice_count(zobrak::audio::SharedSynth());
        if (!modDXMusic::Perf->IsPlaying(modDXMusic::Segment, modDXMusic::SegmentState)) {
            modDXMusic::PlayMusic();
            mixer.render(44100);
        }
    }
    state.counters["voices"] =
        voices / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["x_realtime"] = realtimeRate();
    stopMusic();
}

// One device buffer of music with a step sound every 0.25 s; the rate counter is how many
// seconds of output one core makes in a second.
void BM_RenderMusicAndEffect(benchmark::State& state) {
    startMusic();
    int block = 0;
    renderBuffers(state, [&] {
        if (block++ % 21 == 0)
            Module1::PlaySound(int16_t(1 + block % 4));
    });
}
BENCHMARK(BM_RenderMusicAndEffect)->Unit(benchmark::kMicrosecond);

// The three-channel piece of the window's idle figure alone, one device buffer at a time: the
// synthesiser's share of that figure. Run under callgrind for instructions per second of music.
void BM_RenderIdlePiece(benchmark::State& state) {
    startMusic(2);
    renderBuffers(state, [] {});
}
BENCHMARK(BM_RenderIdlePiece)->Unit(benchmark::kMicrosecond);

// The dense passage (about 128 voices) one device buffer at a time: what the synthesiser's
// voices cost.
void BM_RenderDensePassage(benchmark::State& state) {
    startMusic(3);
    renderBuffers(state, [] {});
}
BENCHMARK(BM_RenderDensePassage)->Unit(benchmark::kMicrosecond);

long statusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == key) {
            long kib = 0;
            status >> kib;
            return kib;
        }
    return -1;
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double heapMiB() {
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1 << 20);
}

// Plays the tiny piece from silence, then stops it and lets go of every track: what a piece
// loaded next holds is its own. The milliseconds of its music calls, in which the piece before
// is let go of.
double settleOnTheTinyPiece() {
    using Clock = std::chrono::steady_clock;
    Mixer& mixer = Mixer::global();
    Clock::duration calls{};
    auto timed = [&](auto call) {
        const auto t0 = Clock::now();
        call();
        calls += Clock::now() - t0;
    };
    timed([] { modDXMusic::StopMusic(); });
    mixer.render(4096); // its fade-out, which would count as sound
    timed([] {
        modDXMusic::LoadMusic(5);
        modDXMusic::PlayMusic();
    });
    renderUntilItSounds();
    timed([] { modDXMusic::StopMusic(); });
    mixer.render(4096);
    timed([&] { mixer.releaseFinished(); });
    return std::chrono::duration<double, std::milli>(calls).count();
}

// Loading and starting a piece of range(0) events: the time the calling (GUI) thread spends in
// LoadMusic and PlayMusic (the figure), then how long until the piece sounds, the memory that
// the piece holds while it plays, the resident memory it adds at its peak, and the time of the
// music calls that change to another piece and let go of it. Once each, from the smallest up:
// memory freed by one round may serve the next.
void BM_StartPiece(benchmark::State& state) {
    const int events = int(state.range(0));
    writeFile(musicFolder() / "Music4.mid", longPiece(events));
    writeFile(musicFolder() / "Music5.mid", longPiece(4));
    modDXMusic::MusicFolder = musicFolder().string() + "/";
    for (int k = 0; k < 6; ++k)
        modDXMusic::MusicFiles[k] = "Music" + std::to_string(k) + ".mid";
    modDXMusic::InitMusic();
    zobrak::audio::testing::WaitForSynth();
    modDXMusic::SetMusicVolume(70);
    double gui = 0, guiCpu = 0, sounds = 0, held = 0, peak = 0, leave = 0;
    for (auto _ : state) {
        settleOnTheTinyPiece();
        malloc_trim(0); // what the last round freed
        const double heap0 = heapMiB();
        const long rss0 = statusKiB("VmRSS:");
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
        const double cpu0 = threadCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        modDXMusic::LoadMusic(4);
        modDXMusic::PlayMusic();
        const auto t1 = std::chrono::steady_clock::now();
        guiCpu = threadCpuMs() - cpu0;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        gui = std::chrono::duration<double, std::milli>(t1 - t0).count();
        sounds = renderUntilItSounds();
        Mixer::global().render(4096);
        held = heapMiB() - heap0;
        peak = double(statusKiB("VmHWM:") - rss0) / 1024.0;
        leave = settleOnTheTinyPiece();
    }
    state.counters["gui_ms"] = gui;
    state.counters["gui_cpu_ms"] = guiCpu; // the calls' own work, without waiting for a core
    state.counters["sounds_after_ms"] = sounds;
    state.counters["held_MiB"] = held;
    state.counters["peak_added_MiB"] = peak;
    state.counters["bytes_per_event"] = held * (1 << 20) / events;
    state.counters["leave_gui_ms"] = leave;
}
BENCHMARK(BM_StartPiece)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_PlaySound(benchmark::State& state) {
    const auto id = int16_t(state.range(0));
    Mixer& mixer = Mixer::global();
    for (auto _ : state) {
        Module1::PlaySound(id);
        state.PauseTiming();
        mixer.render(256);
        state.ResumeTiming();
    }
    state.SetLabel(QStringLiteral(":/sounds/%1.wav").arg(id).toStdString());
}
BENCHMARK(BM_PlaySound)->DenseRange(1, 6)->Unit(benchmark::kMicrosecond);

// Frames between PlaySound and the effect's first sample in the mixed stream. The mixer
// starts the effect on the first frame it renders after the call; the device then plays that
// frame within its one buffer of 512 frames.
void BM_EffectDelay(benchmark::State& state) {
    Mixer& mixer = Mixer::global();
    QFile f(":/sounds/1.wav");
    f.open(QIODevice::ReadOnly);
    const QByteArray wav = f.readAll();
    const auto clip = zobrak::audio::DecodeWav(wav.constData(), std::size_t(wav.size()));
    std::size_t own = 0; // the step's own first sounding frame
    for (float l = 0, r = 0; own < clip->frames(); ++own) {
        clip->frame(own, l, r);
        if (l != 0.0f)
            break;
    }
    double delay = 0;
    for (auto _ : state) {
        while (mixer.effectPlaying())
            mixer.render(4096);
        Module1::PlaySound(1);
        const std::vector<float> out = mixer.render(zobrak::audio::kDeviceBufferFrames);
        std::size_t first = 0;
        while (first < std::size_t(zobrak::audio::kDeviceBufferFrames) && out[2 * first] == 0.0f)
            ++first;
        delay = double(first) - double(own);
    }
    state.counters["delay_frames_in_mixer"] = delay;
    state.counters["device_buffer_frames"] = zobrak::audio::kDeviceBufferFrames;
}
BENCHMARK(BM_EffectDelay)->Iterations(20);

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// What one wake-up costs on this machine: the CPU time of sleeping for one device buffer and
// waking, as the device's thread does once per buffer. The device's pace alone (below) costs
// about buffers_per_s times this.
void BM_SleepOneBufferCpu(benchmark::State& state) {
    const auto buffer = std::chrono::microseconds(1000000LL * zobrak::audio::kDeviceBufferFrames /
                                                  zobrak::audio::kSampleRate);
    const double cpu0 = CpuSeconds();
    for (auto _ : state)
        std::this_thread::sleep_for(buffer);
    state.counters["cpu_us_per_wakeup"] =
        1e6 * (CpuSeconds() - cpu0) /
        double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}
BENCHMARK(BM_SleepOneBufferCpu)->Iterations(200)->Unit(benchmark::kMillisecond);

// Percent of a core that the open device costs over 3 s of output, with nothing sounding
// (argument 0) and with the idle piece playing (1): the first is the price of the device's
// pace alone (one wake-up of its thread per buffer), the difference the synthesiser's share.
// The main thread only sleeps meanwhile. SDL_AUDIODRIVER=dummy unless set otherwise.
void BM_DevicePaceCpu(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    namespace hooks = zobrak::audio::testing;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    hooks::UseOfflineOutput(false);
    if (!zobrak::audio::EnsureOutput()) {
        hooks::UseOfflineOutput(true);
        state.SkipWithError("no audio device");
        return;
    }
    if (state.range(0) == 1)
        startMusic(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // past the start
    double percent = 0, buffers = 0;
    for (auto _ : state) {
        const double cpu0 = CpuSeconds();
        const long long frames0 = hooks::FramesPulled();
        const auto wall0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
        percent = 100.0 * (CpuSeconds() - cpu0) / wall;
        buffers = double(hooks::FramesPulled() - frames0) / zobrak::audio::kDeviceBufferFrames;
        buffers /= wall;
        state.SetIterationTime(wall);
    }
    state.counters["cpu_percent"] = percent;
    state.counters["buffers_per_s"] = buffers;
    if (state.range(0) == 1)
        modDXMusic::StopMusic();
    hooks::CloseOutput();
    hooks::UseOfflineOutput(true);
}
BENCHMARK(BM_DevicePaceCpu)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    zobrak::audio::testing::UseOfflineOutput(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    modDXMusic::CloseMusic();
    fs::remove_all(musicFolder());
    return 0;
}
