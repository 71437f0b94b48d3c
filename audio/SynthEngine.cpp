#include "audio/SynthEngine.h"

#include "audio/AudioLibraries.h"
#include "audio/Mixer.h"
#include "core/OpenedFile.h"

#include <SDL.h>
#include <alsa/asoundlib.h>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fluidsynth.h>
#include <glib.h>
#include <malloc.h>
#include <mutex>
#include <unistd.h>

namespace zobrak::audio {

namespace {

// Never destroyed: the libraries may still log while the process exits.
std::mutex logMutex;
std::string& lastLog = *new std::string;

// The libraries' messages reach the terminal only when ZOBRAK_AUDIO_LOG=1 asks for them.
bool echoLog() {
    static const bool echo = [] {
        const char* env = std::getenv("ZOBRAK_AUDIO_LOG");
        return env && std::strcmp(env, "1") == 0;
    }();
    return echo;
}

void record(const char* from, const char* message) {
    std::lock_guard lock(logMutex);
    lastLog = message ? message : "";
    if (echoLog())
        std::fprintf(stderr, "%s: %s\n", from, lastLog.c_str());
}

void logSink(int /*level*/, const char* message, void* /*data*/) {
    record("fluidsynth", message);
}

// GLib's messages: libinstpatch under FluidSynth reports a damaged SoundFont through them.
void glibSink(const gchar* domain, GLogLevelFlags /*level*/, const gchar* message,
              gpointer /*data*/) {
    record(domain ? domain : "glib", message);
}

// ALSA's messages: SDL's ALSA driver prints a page of them on a machine without a sound card.
void alsaSink(const char* /*file*/, int /*line*/, const char* function, int /*err*/,
              const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    record(function && *function ? function : "alsa", text);
}

// A SoundFont 2 file is a RIFF file of form "sfbk". Anything else never reaches FluidSynth,
// and only a regular file is read: a fifo or a device named as SoundFont would be read for
// ever.
bool isSoundFontFile(const std::string& path) {
    const OpenedFile file = OpenRegularFile(path.c_str());
    unsigned char head[12];
    return file.status == OpenedFile::Status::Open && file.info.st_size >= off_t(sizeof head) &&
           ::pread(file.fd, head, sizeof head, 0) == ssize_t(sizeof head) &&
           std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "sfbk", 4) == 0;
}

struct Engine {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
};

// Never destroyed: the synth and its OpenMP workers stay until the process ends, and
// objects destroyed at exit may still hand it players to delete.
Engine* engine = nullptr;
std::mutex engineMutex;

// The loader's thread: at most one at a time. Never destroyed: a load may still be under way
// while the program exits.
std::mutex& loadMutex = *new std::mutex;
std::condition_variable& loadChanged = *new std::condition_variable;
bool loading = false;
bool holdLoad = false;

int SDLCALL loadSynth(void* /*data*/) {
    {
        std::unique_lock lock(loadMutex);
        loadChanged.wait(lock, [] { return !holdLoad; });
    }
    Mixer::global().provideSynth(SharedSynth());
    // Reading the SoundFont leaves megabytes of small blocks freed (its parsed chunks) in this
    // thread's heap, which the allocator would otherwise keep resident for good.
    malloc_trim(0);
    std::lock_guard lock(loadMutex);
    loading = false;
    loadChanged.notify_all();
    return 0;
}

} // namespace

void RouteAudioLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, logSink, nullptr);
        g_log_set_default_handler(glibSink, nullptr);
        snd_lib_error_set_handler(alsaSink);
    });
}

std::string LastSynthLogMessage() {
    std::lock_guard lock(logMutex);
    return lastLog;
}

std::string SoundFontPath() {
    const char* env = std::getenv("ZOBRAK_SOUNDFONT");
    if (env && *env)
        return env;
    return "/usr/share/sounds/sf2/default-GM.sf2";
}

fluid_synth_t* NewSynth(fluid_settings_t*& settings) {
    RouteAudioLog();
    const std::string path = SoundFontPath();
    if (!isSoundFontFile(path)) {
        record("zobrak", ("not a readable SoundFont file: " + path).c_str());
        return nullptr;
    }
    settings = new_fluid_settings();
    if (!settings)
        return nullptr;
    fluid_settings_setnum(settings, "synth.sample-rate", kSampleRate);
    // The mixer applies the master volume itself; the synth renders at unity.
    fluid_settings_setnum(settings, "synth.gain", 1.0);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    // Dense passages of real pieces keep well over a hundred voices sounding (notes and their
    // released tails); with fewer, notes are refused and tails cut. The synthesiser's own
    // default, and what it renders only costs the voices that sound.
    fluid_settings_setint(settings, "synth.polyphony", 256);
    // Pinning a large SoundFont in memory fails for normal users and only logs noise.
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth) {
        delete_fluid_settings(settings);
        return nullptr;
    }
    if (fluid_synth_sfload(synth, path.c_str(), 1) == FLUID_FAILED) {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        return nullptr;
    }
    return synth;
}

fluid_synth_t* SharedSynth() {
    std::lock_guard lock(engineMutex);
    if (engine)
        return engine->synth;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = NewSynth(settings);
    if (!synth)
        return nullptr;
    engine = new Engine{settings, synth};
    return synth;
}

bool StartSynthLoad() {
    {
        std::lock_guard lock(engineMutex);
        if (engine) {
            Mixer::global().provideSynth(engine->synth);
            return true;
        }
    }
    std::lock_guard lock(loadMutex);
    if (loading)
        return true;
    // The quick part of the load, so that a missing SoundFont fails the start at once.
    RouteAudioLog();
    const std::string path = SoundFontPath();
    if (!isSoundFontFile(path)) {
        record("zobrak", ("not a readable SoundFont file: " + path).c_str());
        return false;
    }
    // Already opened by RouteAudioLog: without FluidSynth there is no music to wait for.
    if (!OpenAudioLibrary(AudioLibrary::FluidSynth))
        return false;
    Mixer::global().awaitSynth();
    // An SDL thread, like the device's opener, so that SDL frees what it keeps per thread.
    SDL_Thread* loader = SDL_CreateThread(loadSynth, "zobrak-synth-load", nullptr);
    if (!loader)
        return false;
    loading = true;
    SDL_DetachThread(loader);
    return true;
}

} // namespace zobrak::audio

namespace zobrak::audio::testing {

void ResetSharedSynth() {
    WaitForSynth();
    // The mixer lets go of the synth before it goes, and waits for a new one.
    Mixer::global().provideSynth(nullptr);
    Mixer::global().awaitSynth();
    Mixer::global().releaseFinished();
    std::lock_guard lock(engineMutex);
    if (!engine)
        return;
    delete_fluid_synth(engine->synth);
    delete_fluid_settings(engine->settings);
    delete engine;
    engine = nullptr;
}

bool SharedSynthLoaded() {
    std::lock_guard lock(engineMutex);
    return engine != nullptr;
}

} // namespace zobrak::audio::testing

namespace zobrak::audio::testing {

void HoldSynthLoad(bool hold) {
    std::lock_guard lock(loadMutex);
    holdLoad = hold;
    loadChanged.notify_all();
}

bool WaitForSynth(std::chrono::steady_clock::time_point deadline) {
    {
        std::unique_lock lock(loadMutex);
        if (!loadChanged.wait_until(lock, deadline, [] { return !loading; }))
            return false;
    }
    return SharedSynthLoaded();
}

} // namespace zobrak::audio::testing
