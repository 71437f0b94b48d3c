#include "audio/AudioDevice.h"

#include "audio/Mixer.h"
#include "audio/SynthEngine.h"

#include <SDL.h>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace zobrak::audio {

namespace {

enum class Output { Untried, Opening, Open, Failed };

std::mutex outputMutex;
std::condition_variable outputSettled; // output has left Opening
Output output = Output::Untried;
bool offline = false;
SDL_AudioDeviceID device = 0;
std::chrono::milliseconds openWait{3000};
std::atomic<long long> framesPulled{0};
bool claimed = false; // Opening on ClaimOutputOpen's word; OpenClaimedOutput has yet to run
bool holdOpen = false;
std::mutex setUpMutex; // the set-up runs without outputMutex
std::condition_variable setUpChanged;
bool holdSetUp = false;
bool setUpHeld = false;
std::condition_variable holdChanged;

void SDLCALL pull(void* /*userdata*/, Uint8* stream, int len) {
    MarkDeviceThread();
    const int frames = len / static_cast<int>(sizeof(float) * Mixer::kChannels);
    Mixer::global().render(reinterpret_cast<float*>(stream), frames);
    framesPulled.fetch_add(frames, std::memory_order_relaxed);
}

// Runs on a thread of its own: a sound server that accepts the connection and never answers
// keeps SDL's start and open waiting for good.
int SDLCALL openDevice(void* /*data*/) {
    {
        std::unique_lock lock(outputMutex);
        holdChanged.wait(lock, [] { return !holdOpen; });
    }
    SDL_AudioDeviceID opened = 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{};
        want.freq = kSampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = Mixer::kChannels;
        want.samples = kDeviceBufferFrames;
        want.callback = pull;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the hardware takes.
        opened = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (opened != 0)
            SDL_PauseAudioDevice(opened, 0);
    }
    std::lock_guard lock(outputMutex);
    device = opened;
    output = opened != 0 ? Output::Open : Output::Failed;
    outputSettled.notify_all();
    return 0;
}

void closeLocked(std::unique_lock<std::mutex>& lock) {
    outputSettled.wait(lock, [] { return output != Output::Opening; });
    if (device != 0) {
        SDL_CloseAudioDevice(device);
        device = 0;
    }
    if (output != Output::Untried)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    output = Output::Untried;
}

void closeAtExit() {
    std::unique_lock lock(outputMutex);
    // An open still stuck in SDL is left to the end of the process.
    if (output != Output::Opening)
        closeLocked(lock);
}

// The open of an output marked Opening by the caller: the libraries' set-up, then the device's
// open on a thread of its own, waited for up to openWait.
void openLocked(std::unique_lock<std::mutex>& lock) {
    static bool exitHook = false;
    if (!exitHook) {
        std::atexit(closeAtExit);
        exitHook = true;
    }
    // Loading the libraries takes tens of milliseconds: not under the lock, so that a call
    // from another thread meanwhile answers at once (false while the open is pending).
    lock.unlock();
    {
        std::unique_lock held(setUpMutex);
        setUpHeld = holdSetUp;
        setUpChanged.wait(held, [] { return !holdSetUp; });
        setUpHeld = false;
    }
    RouteAudioLog(); // ALSA's complaints about a missing card stay off the terminal
    // A game has its own handlers for the window system's signals.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // An SDL thread, so that SDL frees what it keeps per thread when the thread ends.
    SDL_Thread* opener = SDL_CreateThread(openDevice, "zobrak-audio-open", nullptr);
    lock.lock();
    if (opener) {
        SDL_DetachThread(opener);
    } else {
        output = Output::Failed;
        outputSettled.notify_all();
    }
    outputSettled.wait_for(lock, openWait, [] { return output != Output::Opening; });
}

} // namespace

bool EnsureOutput() {
    std::unique_lock lock(outputMutex);
    if (offline)
        return true;
    if (output == Output::Untried) {
        output = Output::Opening;
        openLocked(lock);
    }
    return output == Output::Open;
}

bool ClaimOutputOpen() {
    std::lock_guard lock(outputMutex);
    if (offline || output != Output::Untried)
        return false;
    output = Output::Opening;
    claimed = true;
    return true;
}

bool OpenClaimedOutput() {
    std::unique_lock lock(outputMutex);
    if (offline)
        return true;
    if (claimed) {
        claimed = false;
        openLocked(lock);
    }
    return output == Output::Open;
}

} // namespace zobrak::audio

namespace zobrak::audio::testing {

void UseOfflineOutput(bool on) {
    std::lock_guard lock(outputMutex);
    offline = on;
}

void CloseOutput() {
    std::unique_lock lock(outputMutex);
    closeLocked(lock);
}

bool OutputOpen() {
    std::lock_guard lock(outputMutex);
    return output == Output::Open;
}

void HoldOutputOpen(bool hold) {
    std::lock_guard lock(outputMutex);
    holdOpen = hold;
    holdChanged.notify_all();
}

void HoldOutputSetUp(bool hold) {
    std::lock_guard lock(setUpMutex);
    holdSetUp = hold;
    setUpChanged.notify_all();
}

bool OutputSetUpHeld() {
    std::lock_guard lock(setUpMutex);
    return setUpHeld;
}

void SetOpenWait(std::chrono::milliseconds wait) {
    std::lock_guard lock(outputMutex);
    openWait = wait;
}

long long FramesPulled() {
    return framesPulled.load(std::memory_order_relaxed);
}

} // namespace zobrak::audio::testing
