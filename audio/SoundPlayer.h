#pragma once
// Our stand-in for the platform's one-call sound player: plays a RIFF WAVE image from memory
// on the mixer's sound-effect voice.

#include "audio/Mixer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zobrak::audio {

inline constexpr uint32_t SND_ASYNC = 0x1;     // start the sound and return at once
inline constexpr uint32_t SND_NODEFAULT = 0x2; // when it cannot play, play nothing instead
inline constexpr uint32_t SND_MEMORY = 0x4;    // the sound is a WAV image in memory

// Reads a RIFF WAVE image and converts it to the output format, keeping its full length.
// Empty when the image is not a WAV that can be read.
std::shared_ptr<const EffectClip> DecodeWav(const void* image, std::size_t size);

// Ends the sound effect still playing (also when the new image cannot be played) and starts image
// asynchronously, once. Only asynchronous images from memory are supported. The image is copied:
// the caller may release it once the call has returned. False when nothing was started; silent
// either way.
bool sndPlaySoundA(const void* image, std::size_t size, uint32_t flags);
bool sndPlaySoundA(const void* image, std::size_t size, uint32_t flags, Mixer& mixer);

} // namespace zobrak::audio
