#include "SynthEngine.h"

#include <cstdlib>
#include <fluidsynth.h>
#include <mutex>

namespace zobrak::audio {

namespace {

// Never destroyed: FluidSynth may still log while the process exits.
std::mutex logMutex;
std::string& lastLog = *new std::string;

void logSink(int /*level*/, const char* message, void* /*data*/) {
    std::lock_guard lock(logMutex);
    lastLog = message ? message : "";
}

struct Engine {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
};

// Never destroyed: the synth and its OpenMP workers stay until the process ends, and
// objects destroyed at exit may still hand it players to delete.
Engine* engine = nullptr;
std::mutex engineMutex;

} // namespace

void RouteSynthLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, logSink, nullptr);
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

fluid_synth_t* SharedSynth() {
    std::lock_guard lock(engineMutex);
    if (engine)
        return engine->synth;
    RouteSynthLog();
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings)
        return nullptr;
    fluid_settings_setnum(settings, "synth.sample-rate", kSampleRate);
    // The mixer applies the master volume itself; the synth renders at unity.
    fluid_settings_setnum(settings, "synth.gain", 1.0);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    // Background music needs no more; it bounds the synthesiser's share of a core (the
    // released tails are the first to give way).
    fluid_settings_setint(settings, "synth.polyphony", 64);
    // Pinning a large SoundFont in memory fails for normal users and only logs noise.
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth) {
        delete_fluid_settings(settings);
        return nullptr;
    }
    if (fluid_synth_sfload(synth, SoundFontPath().c_str(), 1) == FLUID_FAILED) {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        return nullptr;
    }
    engine = new Engine{settings, synth};
    return synth;
}

} // namespace zobrak::audio

namespace zobrak::audio::testing {

void ResetSharedSynth() {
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
