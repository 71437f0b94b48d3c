#include "audio/SoundPlayer.h"

#include "audio/AudioDevice.h"
#include "audio/SynthEngine.h"

#include <SDL.h>
#include <algorithm>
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
    const bool direct = spec.format == AUDIO_S16SYS && (spec.channels == 1 || spec.channels == 2) &&
                        (spec.freq == kSampleRate || spec.freq * 2 == kSampleRate);
    if (direct) {
        // The mixer plays these as they stand (doubling 22050 Hz itself): only a copy here.
        clip->channels = spec.channels;
        clip->step = kSampleRate / spec.freq;
        clip->source.resize(len / sizeof(int16_t) / spec.channels * spec.channels);
        std::memcpy(clip->source.data(), pcm, clip->source.size() * sizeof(int16_t));
        SDL_FreeWAV(pcm);
    } else {
        // Anything else is converted now. The converter keeps the exact length when it
        // changes the rate (a stream would drop the last few tens of milliseconds).
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                              Mixer::kChannels, kSampleRate) < 0) {
            SDL_FreeWAV(pcm);
            return nullptr;
        }
        cvt.len = static_cast<int>(len);
        cvt.buf = static_cast<Uint8*>(
            SDL_malloc(static_cast<std::size_t>(len) * std::size_t(std::max(cvt.len_mult, 1))));
        if (!cvt.buf) {
            SDL_FreeWAV(pcm);
            return nullptr;
        }
        std::memcpy(cvt.buf, pcm, len);
        SDL_FreeWAV(pcm);
        if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
            SDL_free(cvt.buf);
            return nullptr;
        }
        const int outLen = cvt.needed ? cvt.len_cvt : cvt.len;
        clip->channels = Mixer::kChannels;
        clip->step = 1;
        clip->source.resize(static_cast<std::size_t>(outLen) / sizeof(int16_t) / 2 * 2);
        std::memcpy(clip->source.data(), cvt.buf, clip->source.size() * sizeof(int16_t));
        SDL_free(cvt.buf);
    }
    if (clip->frames() == 0)
        return nullptr;
    return clip;
}

bool sndPlaySoundA(const void* image, std::size_t size, uint32_t flags, Mixer& mixer) {
    const bool supported = (flags & SND_ASYNC) && (flags & SND_MEMORY);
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
