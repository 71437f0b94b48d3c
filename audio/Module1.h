#pragma once
// Sound effects: six short WAV images built into the program (ids 1..6).

#include <cstdint>

namespace Module1 {

// Starts sound effect SoundId (cutting off the one still playing), then lets the pending
// window events run once (window-system input excluded). Silent on any failure.
void PlaySound(int16_t SoundId);

} // namespace Module1
