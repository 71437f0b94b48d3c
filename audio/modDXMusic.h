#pragma once
// Background music: one standard MIDI file at a time from the music folder, and the
// program-wide sound and music settings.

#include <array>
#include <cstdint>
#include <string>

namespace modDXMusic {

// Settings shared with the windows.
inline std::string MusicFolder;               // ends with "/" ; the game's folder + "Musik/"
inline std::array<std::string, 6> MusicFiles; // "Music0.mid" .. "Music5.mid", set at start-up
inline bool MusicOn = false;
inline int16_t SoundOn = 0; // -1 on, 0 off
inline int16_t Volume = 0;  // 0..100

void InitMusic();
void LoadMusic(uint8_t Index);
void PlayMusic();
void StopMusic();
void SetMusicVolume(int16_t Vol);
void CloseMusic();

} // namespace modDXMusic
