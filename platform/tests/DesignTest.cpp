// Twips to pixels: every window's design goes through this one rule; and where a window's frame
// goes on the screen.

#include "platform/Design.h"

#include <gtest/gtest.h>

namespace {

struct TwipsCase {
    int twips;
    int pixels;
};

// The pairs fit 15 twips to a pixel, rounded to the nearer pixel: 22 twips is 1.47 pixels and
// gives 1, 23 is 1.53 and gives 2, and the negative cases mirror them, so -7 gives 0 and -8 gives
// -1.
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
    // Width and height come from their own twips, not from the converted edges: 1380 gives 92 and
    // 2070 gives 138.
    EXPECT_EQ(platform::PxRect(5378, 240, 1380, 2070), QRect(359, 16, 92, 138));
    EXPECT_EQ(platform::PxRect(-10, 7, 8, 23), QRect(-1, 0, 1, 2));
}

struct PlaceCase {
    const char* what;
    QSize frame;
    QRect over;
    QRect room;
    QPoint at;
};

TEST(FramePlace, CentresOverTheOwnerAndKeepsTheTitleBarOnTheScreen) {
    const QRect screen(0, 0, 1280, 1024);
    // First case: 200+(568-300)/2 = 334 and 150+(525-251)/2 = 287; the frame is then kept inside
    // the room, and a frame larger than the room goes to its top or left edge, so the panel case
    // lands at y 30.
    const PlaceCase cases[] = {
        {"over its owner", {300, 251}, {200, 150, 568, 525}, screen, {334, 287}},
        {"on the screen", {568, 525}, screen, screen, {356, 249}},
        {"owner off the left and top edges", {300, 251}, {-400, -300, 568, 525}, screen, {0, 0}},
        {"owner off the right and bottom", {300, 251}, {1100, 900, 568, 525}, screen, {980, 773}},
        {"larger than the screen", {1134, 1029}, {0, 0, 512, 384}, {0, 0, 512, 384}, {0, 0}},
        {"wider only", {1400, 300}, screen, screen, {0, 362}},
        {"taller only, its owner low down", {300, 1100}, {500, 800, 300, 200}, screen, {500, 0}},
        {"below a panel", {600, 600}, {0, 0, 800, 600}, {0, 30, 800, 570}, {100, 30}},
    };
    for (const PlaceCase& c : cases) {
        EXPECT_EQ(platform::FramePlace(c.frame, c.over, c.room), c.at) << c.what;
    }
}

} // namespace
