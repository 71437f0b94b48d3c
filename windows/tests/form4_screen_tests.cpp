// The win window where the player sees it, every time it opens: over the middle of its owner,
// with Qt knowing where that is (under a window manager too: the suite's "_wm" run).

#include "platform/tests/ScreenTruth.h"
#include "windows/Form4.h"

#include <gtest/gtest.h>

namespace {

TEST(Form4OnTheScreen, EveryShowingKnowsItsPlace) {
    screentruth::ExpectEveryShowingKnowsItsPlace(
        [](QWidget* owner) { return new zobrak::Form4(owner); });
}

} // namespace
