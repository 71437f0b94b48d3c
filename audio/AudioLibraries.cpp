/*
 * FluidSynth, SDL2 and ALSA are loaded with dlopen the first time any of their functions is
 * called, instead of being linked. A function list per library (an X-macro) generates a struct of
 * typed function pointers and an each() that visits them by name, which open() fills with dlsym.
 * The extern "C" definitions at the bottom carry the libraries' own names and signatures, so the
 * rest of the program calls them as usual. Each definition fetches its library's table through a
 * function-local static, so the open is tried at most once per library per run, and it forwards
 * the call or returns a failure value. The file names live in files[] under fileMutex, and a test
 * may replace them before the first use.
 */
#include "audio/AudioLibraries.h"

#include <SDL.h>
#include <alsa/error.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fluidsynth.h>
#include <mutex>
#include <string>
#include <type_traits>

// The functions of each library that the audio code calls. Each needs a forwarding definition
// below; a library that lacks one of them is treated as missing.
#define ZOBRAK_FLUIDSYNTH_FUNCTIONS(X)                                                             \
    X(fluid_set_log_function)                                                                      \
    X(new_fluid_settings)                                                                          \
    X(delete_fluid_settings)                                                                       \
    X(fluid_settings_setnum)                                                                       \
    X(fluid_settings_setint)                                                                       \
    X(fluid_settings_setstr)                                                                       \
    X(new_fluid_synth)                                                                             \
    X(delete_fluid_synth)                                                                          \
    X(fluid_synth_sfload)                                                                          \
    X(fluid_synth_system_reset)                                                                    \
    X(fluid_synth_all_sounds_off)                                                                  \
    X(fluid_synth_get_active_voice_count)                                                          \
    X(fluid_synth_write_float)                                                                     \
    X(fluid_synth_noteon)                                                                          \
    X(fluid_synth_noteoff)                                                                         \
    X(fluid_synth_cc)                                                                              \
    X(fluid_synth_program_change)                                                                  \
    X(fluid_synth_pitch_bend)                                                                      \
    X(fluid_synth_channel_pressure)                                                                \
    X(fluid_synth_key_pressure)                                                                    \
    X(fluid_synth_sysex)

// Every SDL function the audio code uses, including SDL_malloc and SDL_free, must be listed here
// so that it gets a pointer and a lookup.
#define ZOBRAK_SDL2_FUNCTIONS(X)                                                                   \
    X(SDL_SetHint)                                                                                 \
    X(SDL_InitSubSystem)                                                                           \
    X(SDL_QuitSubSystem)                                                                           \
    X(SDL_OpenAudioDevice)                                                                         \
    X(SDL_PauseAudioDevice)                                                                        \
    X(SDL_CloseAudioDevice)                                                                        \
    X(SDL_CreateThread)                                                                            \
    X(SDL_DetachThread)                                                                            \
    X(SDL_RWFromConstMem)                                                                          \
    X(SDL_LoadWAV_RW)                                                                              \
    X(SDL_FreeWAV)                                                                                 \
    X(SDL_BuildAudioCVT)                                                                           \
    X(SDL_ConvertAudio)                                                                            \
    X(SDL_malloc)                                                                                  \
    X(SDL_free)

// ALSA is opened only for its error-handler hook, so its list has a single function.
#define ZOBRAK_ALSA_FUNCTIONS(X) X(snd_lib_error_set_handler)

namespace zobrak::audio {

namespace {

// decltype(&::name) takes the exact pointer type of the header's declaration. That is also the
// type of the forwarding definition below, so a mismatch in signature fails to compile.
#define ZOBRAK_POINTER(name) decltype(&::name) name = nullptr;
// Hands f the function's name as a string together with a reference to its member. each()
// therefore calls f once per listed function, in list order.
#define ZOBRAK_LOOK_UP(name) f(#name, name);

// Its pointers are null until open() fills them; the same expansion serves the two structs below.
struct FluidSynthApi {
    ZOBRAK_FLUIDSYNTH_FUNCTIONS(ZOBRAK_POINTER)
    template <typename F> void each(F&& f) { ZOBRAK_FLUIDSYNTH_FUNCTIONS(ZOBRAK_LOOK_UP) }
};
struct Sdl2Api {
    ZOBRAK_SDL2_FUNCTIONS(ZOBRAK_POINTER)
    template <typename F> void each(F&& f) { ZOBRAK_SDL2_FUNCTIONS(ZOBRAK_LOOK_UP) }
};
struct AlsaApi {
    ZOBRAK_ALSA_FUNCTIONS(ZOBRAK_POINTER)
    template <typename F> void each(F&& f) { ZOBRAK_ALSA_FUNCTIONS(ZOBRAK_LOOK_UP) }
};

#undef ZOBRAK_POINTER
#undef ZOBRAK_LOOK_UP

// What a library was opened by; a test may change it before the first use.
std::mutex fileMutex;
// Indexed by the AudioLibrary value (FluidSynth 0, Sdl2 1, Alsa 2), so this order must follow the
// enum's.
std::string files[3] = {ZOBRAK_FLUIDSYNTH_SONAME, ZOBRAK_SDL2_SONAME, ZOBRAK_ALSA_SONAME};

// Takes no lock itself; every caller holds fileMutex around it.
std::string& fileOf(AudioLibrary library) {
    return files[static_cast<int>(library)];
}

// A failed open is as quiet as a missing sound device: the terminal hears of it only with
// ZOBRAK_AUDIO_LOG=1, like the libraries' own messages.
void report(const std::string& file, const char* what) {
    // Only the exact value "1" prints; any other value, or an unset variable, stays silent.
    const char* env = std::getenv("ZOBRAK_AUDIO_LOG");
    if (env && std::strcmp(env, "1") == 0)
        std::fprintf(stderr, "zobrak: %s: %s\n", file.c_str(), what ? what : "cannot be opened");
}

// Opens the library and looks up every function of Api in it. Local binding: the program's
// own forwarding definitions, not these, are what the rest of the process sees. The library
// is never closed: its threads and handlers may outlive any caller.
template <typename Api> const Api* open(AudioLibrary library) {
    // The name is copied under the lock and dlopen runs without it. A slow load therefore does not
    // block AudioLibraryFile or SetAudioLibraryFile.
    std::string file;
    {
        std::lock_guard lock(fileMutex);
        file = fileOf(library);
    }
    // RTLD_NOW resolves all of the library's symbols at load. A missing dependency therefore fails
    // here, and is reported, rather than at some later call.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // When dlerror gives no text, report falls back to "cannot be opened".
        report(file, dlerror());
        return nullptr;
    }
    // One static table per instantiation, so one per library. It is filled once only because
    // open() runs only inside the static initialisers of fluidSynth(), sdl2() and alsa().
    static Api api;
    bool complete = true;
    // The lookup does not stop at the first gap, so every function a library lacks gets its own
    // "lacks" line.
    api.each([&](const char* name, auto& slot) {
        // slot is bound as auto&, so remove_reference_t gives the pointer type that dlsym's void*
        // is cast to.
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle, name));
        if (!slot) {
            report(file, (std::string("lacks ") + name).c_str());
            complete = false;
        }
    });
    // An incomplete table is never handed out: callers see nullptr and the library counts as
    // missing. The handle is still left open.
    return complete ? &api : nullptr;
}

// Each library's functions, opened on the first call (C++ makes that once and thread-safe);
// nullptr when it cannot be had.
const FluidSynthApi* fluidSynth() {
    // The first call's result, nullptr included, is kept for the run. A library that failed to
    // open is not tried again, even if SetAudioLibraryFile names another file afterwards.
    static const FluidSynthApi* const api = open<FluidSynthApi>(AudioLibrary::FluidSynth);
    return api;
}
const Sdl2Api* sdl2() {
    static const Sdl2Api* const api = open<Sdl2Api>(AudioLibrary::Sdl2);
    return api;
}
const AlsaApi* alsa() {
    static const AlsaApi* const api = open<AlsaApi>(AudioLibrary::Alsa);
    return api;
}

} // namespace

// Gives the name currently stored: the build's SONAME, or a test's replacement.
const char* AudioLibraryFile(AudioLibrary library) {
    std::lock_guard lock(fileMutex);
    return fileOf(library).c_str();
}

// Each case goes through the same accessor the forwarders use, so this call may be the one that
// loads the library. The final false is reached only by a value outside the enum.
bool OpenAudioLibrary(AudioLibrary library) {
    switch (library) {
    case AudioLibrary::FluidSynth:
        return fluidSynth() != nullptr;
    case AudioLibrary::Sdl2:
        return sdl2() != nullptr;
    case AudioLibrary::Alsa:
        return alsa() != nullptr;
    }
    return false;
}

} // namespace zobrak::audio

namespace zobrak::audio::testing {

// The lock keeps this write from racing the copy that open() makes. Once the static in an accessor
// is set, this change is never read.
void SetAudioLibraryFile(AudioLibrary library, const char* file) {
    std::lock_guard lock(fileMutex);
    fileOf(library) = file;
}

} // namespace zobrak::audio::testing

// The forwarding definitions, with the signatures of the libraries' headers. Without the
// library each gives the failure value its callers already handle.

using zobrak::audio::alsa;
using zobrak::audio::fluidSynth;
using zobrak::audio::sdl2;

extern "C" {

// ---- FluidSynth ----

fluid_log_function_t fluid_set_log_function(int level, fluid_log_function_t fun, void* data) {
    // Every forwarder follows this pattern: the accessor opens the library on the first call of
    // any of its functions, then the call is passed on or a failure value returned. The first
    // new_fluid_settings, for example, is what loads FluidSynth.
    const auto* lib = fluidSynth();
    return lib ? lib->fluid_set_log_function(level, fun, data) : nullptr;
}

fluid_settings_t* new_fluid_settings(void) {
    const auto* lib = fluidSynth();
    // Without FluidSynth there are no settings, so a new_fluid_synth built from them gets nullptr
    // too and returns nullptr.
    return lib ? lib->new_fluid_settings() : nullptr;
}

void delete_fluid_settings(fluid_settings_t* settings) {
    if (const auto* lib = fluidSynth())
        lib->delete_fluid_settings(settings);
}

int fluid_settings_setnum(fluid_settings_t* settings, const char* name, double val) {
    const auto* lib = fluidSynth();
    // The setters return FluidSynth's own FLUID_FAILED, the value its callers test for.
    return lib ? lib->fluid_settings_setnum(settings, name, val) : FLUID_FAILED;
}

int fluid_settings_setint(fluid_settings_t* settings, const char* name, int val) {
    const auto* lib = fluidSynth();
    return lib ? lib->fluid_settings_setint(settings, name, val) : FLUID_FAILED;
}

int fluid_settings_setstr(fluid_settings_t* settings, const char* name, const char* str) {
    const auto* lib = fluidSynth();
    return lib ? lib->fluid_settings_setstr(settings, name, str) : FLUID_FAILED;
}

fluid_synth_t* new_fluid_synth(fluid_settings_t* settings) {
    const auto* lib = fluidSynth();
    return lib ? lib->new_fluid_synth(settings) : nullptr;
}

void delete_fluid_synth(fluid_synth_t* synth) {
    if (const auto* lib = fluidSynth())
        lib->delete_fluid_synth(synth);
}

int fluid_synth_sfload(fluid_synth_t* synth, const char* filename, int reset_presets) {
    const auto* lib = fluidSynth();
    return lib ? lib->fluid_synth_sfload(synth, filename, reset_presets) : FLUID_FAILED;
}

int fluid_synth_system_reset(fluid_synth_t* synth) {
    const auto* lib = fluidSynth();
    return lib ? lib->fluid_synth_system_reset(synth) : FLUID_FAILED;
}

int fluid_synth_all_sounds_off(fluid_synth_t* synth, int chan) {
    const auto* lib = fluidSynth();
    return lib ? lib->fluid_synth_all_sounds_off(synth, chan) : FLUID_FAILED;
}

int fluid_synth_get_active_voice_count(fluid_synth_t* synth) {
    const auto* lib = fluidSynth();
    return lib ? lib->fluid_synth_get_active_voice_count(synth) : FLUID_FAILED;
}

int fluid_synth_write_float(fluid_synth_t* synth, int len, void* lout, int loff, int lincr,
                            void* rout, int roff, int rincr) {
    const auto* lib = fluidSynth();
    // Without the library the output buffers are left as they were and the call reports
    // FLUID_FAILED.
    return lib ? lib->fluid_synth_write_float(synth, len, lout, loff, lincr, rout, roff, rincr)
               : FLUID_FAILED;
}

int fluid_synth_noteon(fluid_synth_t* synth, int chan, int key, int vel) {
    const auto* lib = fluidSynth();
    return lib ? lib->fluid_synth_noteon(synth, chan, key, vel) : FLUID_FAILED;
}

int fluid_synth_noteoff(fluid_synth_t* synth, int chan, int key) {
    const auto* lib = fluidSynth();
    return lib ? lib->fluid_synth_noteoff(synth, chan, key) : FLUID_FAILED;
}

int fluid_synth_cc(fluid_synth_t* synth, int chan, int ctrl, int val) {
    const auto* lib = fluidSynth();
    return lib ? lib->fluid_synth_cc(synth, chan, ctrl, val) : FLUID_FAILED;
}

int fluid_synth_program_change(fluid_synth_t* synth, int chan, int program) {
    const auto* lib = fluidSynth();
    return lib ? lib->fluid_synth_program_change(synth, chan, program) : FLUID_FAILED;
}

int fluid_synth_pitch_bend(fluid_synth_t* synth, int chan, int val) {
    const auto* lib = fluidSynth();
    return lib ? lib->fluid_synth_pitch_bend(synth, chan, val) : FLUID_FAILED;
}

int fluid_synth_channel_pressure(fluid_synth_t* synth, int chan, int val) {
    const auto* lib = fluidSynth();
    return lib ? lib->fluid_synth_channel_pressure(synth, chan, val) : FLUID_FAILED;
}

int fluid_synth_key_pressure(fluid_synth_t* synth, int chan, int key, int val) {
    const auto* lib = fluidSynth();
    return lib ? lib->fluid_synth_key_pressure(synth, chan, key, val) : FLUID_FAILED;
}

int fluid_synth_sysex(fluid_synth_t* synth, const char* data, int len, char* response,
                      int* response_len, int* handled, int dryrun) {
    const auto* lib = fluidSynth();
    return lib ? lib->fluid_synth_sysex(synth, data, len, response, response_len, handled, dryrun)
               : FLUID_FAILED;
}

// ---- SDL2 ----

SDL_bool SDLCALL SDL_SetHint(const char* name, const char* value) {
    const auto* lib = sdl2();
    // SDL_SetHint reports the hint as not set.
    return lib ? lib->SDL_SetHint(name, value) : SDL_FALSE;
}

int SDLCALL SDL_InitSubSystem(Uint32 flags) {
    const auto* lib = sdl2();
    // Returns -1, SDL's error value; AudioDevice's openDevice opens a device only when this
    // returns 0.
    return lib ? lib->SDL_InitSubSystem(flags) : -1;
}

void SDLCALL SDL_QuitSubSystem(Uint32 flags) {
    if (const auto* lib = sdl2())
        lib->SDL_QuitSubSystem(flags);
}

SDL_AudioDeviceID SDLCALL SDL_OpenAudioDevice(const char* device, int iscapture,
                                              const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                                              int allowed_changes) {
    const auto* lib = sdl2();
    // 0 is SDL's "no device"; openDevice then records the output as Failed.
    return lib ? lib->SDL_OpenAudioDevice(device, iscapture, desired, obtained, allowed_changes)
               : 0;
}

void SDLCALL SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pause_on) {
    if (const auto* lib = sdl2())
        lib->SDL_PauseAudioDevice(dev, pause_on);
}

void SDLCALL SDL_CloseAudioDevice(SDL_AudioDeviceID dev) {
    if (const auto* lib = sdl2())
        lib->SDL_CloseAudioDevice(dev);
}

SDL_Thread* SDLCALL SDL_CreateThread(SDL_ThreadFunction fn, const char* name, void* data) {
    const auto* lib = sdl2();
    // A null thread makes openLocked mark the output Failed and wake its waiters instead of
    // waiting for an open that never starts.
    return lib ? lib->SDL_CreateThread(fn, name, data) : nullptr;
}

void SDLCALL SDL_DetachThread(SDL_Thread* thread) {
    if (const auto* lib = sdl2())
        lib->SDL_DetachThread(thread);
}

SDL_RWops* SDLCALL SDL_RWFromConstMem(const void* mem, int size) {
    const auto* lib = sdl2();
    return lib ? lib->SDL_RWFromConstMem(mem, size) : nullptr;
}

SDL_AudioSpec* SDLCALL SDL_LoadWAV_RW(SDL_RWops* src, int freesrc, SDL_AudioSpec* spec,
                                      Uint8** audio_buf, Uint32* audio_len) {
    const auto* lib = sdl2();
    // nullptr tells the caller no WAV was loaded; audio_buf and audio_len are left untouched.
    return lib ? lib->SDL_LoadWAV_RW(src, freesrc, spec, audio_buf, audio_len) : nullptr;
}

void SDLCALL SDL_FreeWAV(Uint8* audio_buf) {
    if (const auto* lib = sdl2())
        lib->SDL_FreeWAV(audio_buf);
}

int SDLCALL SDL_BuildAudioCVT(SDL_AudioCVT* cvt, SDL_AudioFormat src_format, Uint8 src_channels,
                              int src_rate, SDL_AudioFormat dst_format, Uint8 dst_channels,
                              int dst_rate) {
    const auto* lib = sdl2();
    // The conversion functions give SDL's -1 error value.
    return lib ? lib->SDL_BuildAudioCVT(cvt, src_format, src_channels, src_rate, dst_format,
                                        dst_channels, dst_rate)
               : -1;
}

int SDLCALL SDL_ConvertAudio(SDL_AudioCVT* cvt) {
    const auto* lib = sdl2();
    return lib ? lib->SDL_ConvertAudio(cvt) : -1;
}

void* SDLCALL SDL_malloc(size_t size) {
    const auto* lib = sdl2();
    // A null allocation, as SDL_malloc gives when memory runs out.
    return lib ? lib->SDL_malloc(size) : nullptr;
}

void SDLCALL SDL_free(void* mem) {
    if (const auto* lib = sdl2())
        lib->SDL_free(mem);
}

// ---- ALSA ----

int snd_lib_error_set_handler(snd_lib_error_handler_t handler) {
    const auto* lib = alsa();
    // -ENOENT is a negative error code, like ALSA's own failures; without ALSA no handler is
    // installed.
    return lib ? lib->snd_lib_error_set_handler(handler) : -ENOENT;
}

} // extern "C"
