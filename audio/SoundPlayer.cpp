#include "SoundPlayer.h"

#include "AudioDevice.h"
#include "SynthEngine.h"

#include <SDL.h>
#include <cstring>

namespace zobrak::audio {

std::shared_ptr<const EffectClip> DecodeWav(const void* image, std::size_t size) {
    if (!image || size < 12 || size > INT32_MAX)
        return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(image, static_cast<int>(size));
    if (!rw)
        return nullptr;
    SDL_AudioSpec spec{};
    Uint8* pcm = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &pcm, &len))
        return nullptr;
    auto clip = std::make_shared<EffectClip>();
    // The converter keeps the exact length when it changes the rate (a stream would drop the
    // last few tens of milliseconds).
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                                        Mixer::kChannels, kSampleRate);
    if (built < 0) {
        SDL_FreeWAV(pcm);
        return nullptr;
    }
    if (built == 0) {
        clip->samples.resize(len / sizeof(int16_t));
        std::memcpy(clip->samples.data(), pcm, clip->samples.size() * sizeof(int16_t));
        SDL_FreeWAV(pcm);
    } else {
        cvt.len = static_cast<int>(len);
        cvt.buf = static_cast<Uint8*>(SDL_malloc(static_cast<std::size_t>(len) * cvt.len_mult));
        if (!cvt.buf) {
            SDL_FreeWAV(pcm);
            return nullptr;
        }
        std::memcpy(cvt.buf, pcm, len);
        SDL_FreeWAV(pcm);
        if (SDL_ConvertAudio(&cvt) != 0) {
            SDL_free(cvt.buf);
            return nullptr;
        }
        clip->samples.resize(static_cast<std::size_t>(cvt.len_cvt) / sizeof(int16_t));
        std::memcpy(clip->samples.data(), cvt.buf, clip->samples.size() * sizeof(int16_t));
        SDL_free(cvt.buf);
    }
    clip->samples.resize(clip->frames() * Mixer::kChannels);
    if (clip->samples.empty())
        return nullptr;
    return clip;
}

bool sndPlaySoundA(const void* image, std::size_t size, uint32_t flags, Mixer& mixer) {
    if ((flags & SND_NOSTOP) && mixer.effectPlaying())
        return false;
    const bool supported = (flags & SND_ASYNC) && (flags & SND_MEMORY) && !(flags & SND_LOOP);
    std::shared_ptr<const EffectClip> clip;
    if (supported && image)
        clip = DecodeWav(image, size);
    // A new sound always ends the one before, whether or not it can be played itself.
    mixer.startEffect(clip);
    return clip != nullptr;
}

bool sndPlaySoundA(const void* image, std::size_t size, uint32_t flags) {
    Mixer& mixer = Mixer::global();
    if (!EnsureOutput()) {
        mixer.startEffect(nullptr);
        return false;
    }
    return sndPlaySoundA(image, size, flags, mixer);
}

} // namespace zobrak::audio
