#pragma once
// Background music: one standard MIDI file at a time from the music folder, and the
// program-wide sound and music settings.

#include <array>
#include <cstdint>
#include <string>

namespace modDXMusic {

// The program-wide sound and music settings, shared with the windows, as the program starts
// with them. A test starts afresh with `modDXMusic::Settings = {};`.
struct ModuleSettings {
    std::string MusicFolder;               // ends with "/" ; the game's folder + "Musik/"
    std::array<std::string, 6> MusicFiles; // "Music0.mid" .. "Music5.mid", set at start-up
    bool MusicOn = false;
    int16_t SoundOn = 0; // -1 on, 0 off
    int16_t Volume = 0;  // 0..100
};
inline ModuleSettings Settings;

// The settings by their own names.
inline std::string& MusicFolder = Settings.MusicFolder;
inline std::array<std::string, 6>& MusicFiles = Settings.MusicFiles;
inline bool& MusicOn = Settings.MusicOn;
inline int16_t& SoundOn = Settings.SoundOn;
inline int16_t& Volume = Settings.Volume;

void InitMusic();
void LoadMusic(uint8_t Index);
void PlayMusic();
void StopMusic();
void SetMusicVolume(int16_t Vol);
void CloseMusic();

} // namespace modDXMusic
