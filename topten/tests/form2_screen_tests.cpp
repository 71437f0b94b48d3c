// The top-ten window where the player sees it, every time it opens: over the middle of its
// owner, with Qt knowing where that is (under a window manager too: the suite's "_wm" run).

#include "platform/tests/ScreenTruth.h"
#include "topten/Form2.h"
#include "topten/modHiScores.h"

#include <gtest/gtest.h>

namespace {

TEST(Form2OnTheScreen, EveryShowingKnowsItsPlace) {
    modHiScores::State = {};
    screentruth::ExpectEveryShowingKnowsItsPlace(
        [](QWidget* owner) { return new zobrak::Form2(owner); });
    modHiScores::State = {};
}

} // namespace
