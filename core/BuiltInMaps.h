#pragma once
// The built-in maps, in the order of the map list: the k-th is level k. A new map is one more
// line here: the map list shows its name before "Other...", and the level after it (the map
// file's) moves up by one.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace zobrak {

struct BuiltInMap {
    const char* name;  // as the map list shows it
    const char* level; // the level string: 100 digits 0 to 5, one per cell, row by row
};

inline constexpr BuiltInMap BuiltInMaps[] = {
    {"Map 1", "30000000030202222020002000020002001100203201001023"
              "32010010230200110020002000020002422220203000000003"},
    {"Map 2", "30200002030000110000000200200000202202000102332010"
              "01023320100020220200000240200000001100003020000203"},
    {"Map 3", "30000000030002002000000200200002210012200004220000"
              "00002200000221001220000200200000020020003000000003"},
    {"Map 4", "40020000000011000020011000220021000020000000022000"
              "00002200000022202022002000200302000020030000002333"},
    {"Map 5", "00000000000111111110000000000000022220000020000200"
              "00000000000222222220002340320000233332000000330000"},
    {"Map 6", "40000000000100220010000200200002000000200200330020"
              "02003300200020000200000000000001002200100000000000"},
    {"Tamek", "32224022230302000030003211030020200020020000100222"
              "01000102220022102222003200230021020000113102200023"},
    {"Wirso 1", "00020002000023202320000200020000202020200210121014"
                "00202020200002000200002320232000020002000000000000"},
    {"Wirso 2", "00004000000001001100212022021200233332000023333200"
                "21233332120000000000222211222201001001000000000000"},
    {"Kedru", "00023200240202102122320010201002022020200001030003"
              "02020300100202030202022202012232200202022222222222"},
    {"Tamek 2", "00002200000102222000022000001002000322100003222200"
                "00222230000122300220010000002040022220000003223010"},
};

inline constexpr int16_t BuiltInLevelCount = static_cast<int16_t>(std::size(BuiltInMaps));

namespace detail {
constexpr bool AllLevelsAreHundredCells() {
    for (const BuiltInMap& map : BuiltInMaps) {
        const std::string_view level = map.level;
        if (level.size() != 100 || level.find_first_not_of("012345") != std::string_view::npos)
            return false;
    }
    return true;
}
} // namespace detail
static_assert(detail::AllLevelsAreHundredCells(), "a built-in level is not 100 cells");

} // namespace zobrak
