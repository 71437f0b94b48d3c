// Twips to pixels: every window's design goes through this one rule.

#include "platform/Design.h"

#include <gtest/gtest.h>

namespace {

struct TwipsCase {
    int twips;
    int pixels;
};

TEST(Px, GoesToTheNearerPixel) {
    const TwipsCase cases[] = {{0, 0},      {7, 0},      {8, 1},        {15, 1},      {22, 1},
                               {23, 2},     {5378, 359}, {1570, 105},   {1540, 103},  {8490, 566},
                               {7560, 504}, {4485, 299}, {-7, 0},       {-8, -1},     {-10, -1},
                               {-20, -1},   {-23, -2},   {-7860, -524}, {-7850, -523}};
    for (const TwipsCase& c : cases) {
        EXPECT_EQ(platform::Px(c.twips), c.pixels) << c.twips << " twips";
    }
}

TEST(PxRect, TurnsEachPartOnItsOwn) {
    EXPECT_EQ(platform::PxRect(5378, 240, 1380, 2070), QRect(359, 16, 92, 138));
    EXPECT_EQ(platform::PxRect(-10, 7, 8, 23), QRect(-1, 0, 1, 2));
}

} // namespace
