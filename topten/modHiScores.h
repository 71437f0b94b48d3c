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

// The module's program-wide values, as the program starts with them. A test starts afresh
// with `modHiScores::State = {};`.
struct ModuleState {
    std::array<TopTenEntry, 10> TopTen{}; // index 0 the slowest, 9 the fastest
    int16_t LastTime = 0;                 // seconds of the level just won
    int16_t NewEntry = 0;                 // -1 when the last check entered the board
    TopTenEntry Entered{};                // the row it entered, which the save stores
};
inline ModuleState State;

// The values by their own names.
inline std::array<TopTenEntry, 10>& TopTen = State.TopTen;
inline int16_t& LastTime = State.LastTime;
inline int16_t& NewEntry = State.NewEntry;

void LoadTopTenBoard();
void SaveTopTen();
void CheckTopTen();
void AddTopTen();
void SortTopTen();
void ClearTopTen();

} // namespace modHiScores
