#pragma once
// Two boards that the save loop writes in turn. Their files differ in size, so no reader can
// take one for the other.

#include "topten/modHiScores.h"

#include <array>

namespace boards {

inline std::array<modHiScores::TopTenEntry, 10> a() {
    std::array<modHiScores::TopTenEntry, 10> b;
    for (int k = 0; k < 10; ++k)
        b[k] = {1000 - k, QStringLiteral("Ayu %1 ").arg(k)};
    return b;
}

inline std::array<modHiScores::TopTenEntry, 10> b() {
    std::array<modHiScores::TopTenEntry, 10> b;
    for (int k = 0; k < 10; ++k)
        b[k] = {20000 - k, QStringLiteral("Bim,%1=").arg(k)};
    return b;
}

} // namespace boards
