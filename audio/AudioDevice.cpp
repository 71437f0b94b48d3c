#include "AudioDevice.h"

#include "Mixer.h"
#include "SynthEngine.h"

#include <SDL.h>
#include <atomic>
#include <cstdlib>
#include <mutex>

namespace zobrak::audio {

namespace {

enum class Output { Untried, Open, Failed };

std::mutex outputMutex;
Output output = Output::Untried;
bool offline = false;
SDL_AudioDeviceID device = 0;
std::atomic<long long> framesPulled{0};

void SDLCALL pull(void* /*userdata*/, Uint8* stream, int len) {
    MarkDeviceThread();
    const int frames = len / static_cast<int>(sizeof(float) * Mixer::kChannels);
    Mixer::global().render(reinterpret_cast<float*>(stream), frames);
    framesPulled.fetch_add(frames, std::memory_order_relaxed);
}

void closeLocked() {
    if (device != 0) {
        SDL_CloseAudioDevice(device);
        device = 0;
    }
    if (output != Output::Untried)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    output = Output::Untried;
}

void closeAtExit() {
    std::lock_guard lock(outputMutex);
    closeLocked();
}

} // namespace

bool EnsureOutput() {
    std::lock_guard lock(outputMutex);
    if (offline)
        return true;
    if (output != Output::Untried)
        return output == Output::Open;
    static bool exitHook = false;
    if (!exitHook) {
        std::atexit(closeAtExit);
        exitHook = true;
    }
    output = Output::Failed;
    RouteAudioLog(); // ALSA's complaints about a missing card stay off the terminal
    // A game has its own handlers for the window system's signals.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = Mixer::kChannels;
    want.samples = kDeviceBufferFrames;
    want.callback = pull;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0)
        return false;
    SDL_PauseAudioDevice(device, 0);
    output = Output::Open;
    return true;
}

} // namespace zobrak::audio

namespace zobrak::audio::testing {

void UseOfflineOutput(bool on) {
    std::lock_guard lock(outputMutex);
    offline = on;
}

void CloseOutput() {
    std::lock_guard lock(outputMutex);
    closeLocked();
}

bool OutputOpen() {
    std::lock_guard lock(outputMutex);
    return output == Output::Open;
}

long long FramesPulled() {
    return framesPulled.load(std::memory_order_relaxed);
}

} // namespace zobrak::audio::testing
