/*
 * Helpers shared by the audio tests: they build a small standard MIDI file in memory, make
 * temporary folders that are removed again, measure and compare float sample buffers, and run work
 * on a thread that a test can give up on. ResetAudio returns the music module and the global mixer
 * to their starting state between tests. main chooses the SoundFont and the test output mode
 * before any test runs.
 */
#include "audio/tests/AudioTestSupport.h"

#include "audio/AudioDevice.h"
#include "audio/Mixer.h"
#include "audio/Module1State.h"
#include "audio/modDXMusic.h"
#include "audio/modDXMusicState.h"

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <gtest/gtest.h>

namespace audiotest {

// Writes a MIDI variable-length number: 7 bits a byte, most significant first, with the high bit
// set on every byte but the last. For 480, the groups are 0x60 and 0x03, so it writes 0x83 0x60; 0
// writes the single byte 0x00.
void PutVarLen(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t buf[4];
    int n = 0;
    do {
        buf[n++] = v & 0x7F;
        v >>= 7;
    } while (v);
    while (n--)
        out.push_back(buf[n] | (n ? 0x80 : 0));
}

namespace {
// Big-endian, as chunk lengths in a MIDI file are stored.
void be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(uint8_t(v >> s));
}
} // namespace

// A format 0 file with one track at 480 ticks a quarter and 500000 us a quarter, so each note
// lasts 0.5 s. Notes climb the C major scale from 60 to 72 and then repeat. With 0 notes only
// tempo, program change and end of track remain.
std::vector<uint8_t> MakeSmf(int notes) {
    std::vector<uint8_t> track;
    const uint8_t tempo[] = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}; // 500000 us a quarter
    track.insert(track.end(), std::begin(tempo), std::end(tempo));
    track.insert(track.end(), {0x00, 0xC0, 0x00}); // piano
    const int scale[] = {60, 62, 64, 65, 67, 69, 71, 72};
    for (int i = 0; i < notes; ++i) {
        const uint8_t key = uint8_t(scale[i % 8]);
        track.insert(track.end(), {0x00, 0x90, key, 100});
        // Delta before the note-off: one quarter, written as 0x83 0x60.
        PutVarLen(track, 480);
        track.insert(track.end(), {0x80, key, 0x40});
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    // Format 0, one track, then the division 0x01E0 = 480.
    std::vector<uint8_t> smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0};
    smf.insert(smf.end(), {'M', 'T', 'r', 'k'});
    be32(smf, uint32_t(track.size()));
    smf.insert(smf.end(), track.begin(), track.end());
    return smf;
}

TempFolder::TempFolder(const std::string& prefix) {
    std::string name = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    // mkdtemp replaces the XXXXXX in the buffer of `name`, which is why the name is taken from it
    // afterwards.
    if (::mkdtemp(name.data()) == nullptr)
        throw std::filesystem::filesystem_error("mkdtemp", name,
                                                std::error_code(errno, std::generic_category()));
    path_ = name;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Covers [from, to) with `to` clamped to the size; an empty range gives 0.
double Rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
    to = std::min(to, s.size());
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(s[i]) * s[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

double PeakAbs(const std::vector<float>& s, std::size_t from, std::size_t to) {
    to = std::min(to, s.size());
    double peak = 0;
    for (std::size_t i = from; i < to; ++i)
        peak = std::max(peak, double(std::fabs(s[i])));
    return peak;
}

double MaxDiff(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size())
        return INFINITY;
    double d = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        d = std::max(d, double(std::fabs(a[i] - b[i])));
    return d;
}

// RMS of the difference divided by RMS of `b`. When `b` is silent, the result is 0 only if the two
// match and infinity otherwise.
double RelativeError(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size())
        return INFINITY;
    std::vector<float> d(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        d[i] = a[i] - b[i];
    const double ref = Rms(b);
    return ref > 0 ? Rms(d) / ref : (Rms(d) > 0 ? INFINITY : 0.0);
}

// The promise is set only after `work` returns, so the future tells whether the thread has
// finished.
Worker::Worker(std::function<void()> work) {
    std::promise<void> done;
    finished_ = done.get_future();
    thread_ = std::thread([work = std::move(work), done = std::move(done)]() mutable {
        work();
        done.set_value();
    });
}

Worker::~Worker() {
    if (!thread_.joinable())
        return;
    // A finished thread is joined; one still running is detached so that a hung test cannot hang
    // the run.
    if (finished_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        thread_.join();
    else
        thread_.detach();
}

bool Worker::FinishesWithin(std::chrono::seconds limit) {
    return finished_.wait_for(limit) == std::future_status::ready;
}

void Worker::Join() {
    if (thread_.joinable())
        thread_.join();
}

bool ReturnsWithin(std::chrono::seconds limit, std::function<void()> work) {
    // When `work` does not finish in time, the temporary Worker detaches its thread and the work
    // keeps running.
    return Worker(std::move(work)).FinishesWithin(limit);
}

int Frames(double seconds) {
    // Seconds to frames at 44100 Hz, rounded: 0.5 s gives 22050.
    return int(std::lround(seconds * 44100));
}

void* LibraryFunction(zobrak::audio::AudioLibrary library, const char* name) {
    if (!zobrak::audio::OpenAudioLibrary(library))
        return nullptr;
    // The program's own handle keeps the library in the process: this one only finds it.
    void* handle = dlopen(zobrak::audio::AudioLibraryFile(library), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    void* function = dlsym(handle, name);
    dlclose(handle);
    return function;
}

void ResetAudio() {
    using namespace modDXMusic;
    // CloseMusic runs first while the objects still exist; the module pointers are then dropped so
    // the next InitMusic builds new ones.
    CloseMusic();
    DX.reset();
    Loader.reset();
    Perf.reset();
    Segment.reset();
    SegmentState.reset();
    MusicReady = false;
    Module1::SoundData.clear();
    zobrak::audio::Mixer::global().startEffect(nullptr);
    // Let fades and cut-offs finish so that the next test starts from silence.
    zobrak::audio::Mixer::global().render(4096);
}

} // namespace audiotest

int main(int argc, char** argv) {
    // The small SoundFont loads in a fraction of a second; a test run loads it per process.
    const char* small = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    // A SoundFont named in the environment always wins; the small one is used only if it is
    // installed.
    if (!std::getenv("ZOBRAK_SOUNDFONT") && std::filesystem::exists(small))
        setenv("ZOBRAK_SOUNDFONT", small, 1);
    QCoreApplication app(argc, argv);
    zobrak::audio::testing::UseOfflineOutput(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
