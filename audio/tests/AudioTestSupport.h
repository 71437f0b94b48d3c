#pragma once
// Helpers shared by the audio tests: small MIDI files made in the test, level measures, and a
// reset of every piece of audio state between tests.

#include "audio/AudioLibraries.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace audiotest {

// A format-0 file, 480 ticks a quarter at 120 beats a minute: a piano plays `notes` quarter
// notes (a rising scale from middle C), then the track ends.
std::vector<uint8_t> MakeSmf(int notes = 4);
// Appends a MIDI variable-length quantity.
void PutVarLen(std::vector<uint8_t>& out, uint32_t value);
void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

double Rms(const std::vector<float>& samples, std::size_t from = 0, std::size_t to = SIZE_MAX);
double PeakAbs(const std::vector<float>& samples, std::size_t from = 0, std::size_t to = SIZE_MAX);
double MaxDiff(const std::vector<float>& a, const std::vector<float>& b);
// rms(a - b) / rms(b). Two starts of a piece differ only in the synthesiser's reverb
// modulation (a few percent); a piece heard from elsewhere than its beginning differs wholly.
double RelativeError(const std::vector<float>& a, const std::vector<float>& b);
inline constexpr double kSameStart = 0.05;

// A new folder of its own in the temporary folder (its name starts with `prefix`), removed
// with everything in it when the object goes, also after a failed check.
class TempFolder {
  public:
    explicit TempFolder(const std::string& prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Work on a thread of its own that a test waits for with a deadline, for calls that must not
// hang. A thread still running when the object goes is left to itself (the test has failed by
// then).
class Worker {
  public:
    explicit Worker(std::function<void()> work);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    // True once the work has returned, false when `limit` passed first.
    bool FinishesWithin(std::chrono::seconds limit);
    // Waits for the end of the work, however long it takes.
    void Join();

  private:
    std::future<void> finished_;
    std::thread thread_;
};

// True when `work`, run on a thread of its own, returns within `limit`.
bool ReturnsWithin(std::chrono::seconds limit, std::function<void()> work);

// A function of `library` that only tests call, so that the program has no forwarder for it: its
// address in the library the program opens (which this opens first), nullptr when it cannot be
// had. AUDIOTEST_LIBRARY_FUNCTION(Sdl2, SDL_GetNumAudioDrivers) gives it with its own type.
void* LibraryFunction(zobrak::audio::AudioLibrary library, const char* name);
#define AUDIOTEST_LIBRARY_FUNCTION(library, name)                                                  \
    reinterpret_cast<decltype(&::name)>(                                                           \
        ::audiotest::LibraryFunction(::zobrak::audio::AudioLibrary::library, #name))

// Releases the music module's objects, ends every sound and lets the mixer settle.
void ResetAudio();

// Frames for a number of seconds at the output rate.
int Frames(double seconds);

} // namespace audiotest
