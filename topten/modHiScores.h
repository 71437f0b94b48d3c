#pragma once
// The ten fastest finished times with their players' nick names, kept in the per-user
// settings (application "Zobrak_prj", section "HiScores", keys "0".."9").

#include <QString>
#include <array>
#include <cstdint>

namespace modHiScores {

struct TopTenEntry {
    using ScoreType = int64_t;
    ScoreType Score = 3600;                  // seconds
    QString Name = QStringLiteral("Wulani"); // exactly 6 characters
};

inline std::array<TopTenEntry, 10> TopTen; // index 0 the slowest, 9 the fastest
inline int16_t LastTime = 0;               // seconds of the level just won
inline int16_t NewEntry = 0;               // -1 when the last check entered the board

void LoadTopTenBoard();
void SaveTopTen();
void CheckTopTen();
void AddTopTen();
void SortTopTen();
void ClearTopTen();

} // namespace modHiScores
