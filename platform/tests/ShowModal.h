#pragma once
// Acting on a window while it is up in its modal showing: the test's steps run inside exec(),
// as a player's input would arrive.

#include "platform/tests/EventProbe.h"

#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace testprobe {

enum class Then { Closes, StaysUp };

// Runs `whileShown` once `window` is on the screen and active inside its modal showing, and
// returns whether exec() ended by itself. A window that should close gets a generous deadline
// to do so; one that should stay up is looked at once every event the input queued has been
// handled, when `settled` (if given) checks it. A window still up afterwards is closed so that
// no test hangs. The window must delete itself as it closes.
template <typename Window>
bool ShowModal(Window* window, Then then, const std::function<void(Window*)>& whileShown,
               const std::function<void(Window*)>& settled = {}) {
    QPointer<Window> guard(window);
    bool ranInside = false;
    bool stillUpAfter = false;
    QTimer::singleShot(0, window, [&] {
        ranInside = true;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        // Keys go to the focus widget only once the window system has made it active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window, 10000)) << "not active after 10 s";
        whileShown(window);
        if (then == Then::Closes) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !guard || !guard->isVisible(); }, 10000))
                << "the window did not close within 10 s";
        } else {
            HandleQueuedEvents();
            if (guard && settled)
                settled(guard);
        }
        if (guard && guard->isVisible()) {
            stillUpAfter = true;
            guard->done(QDialog::Rejected);
        }
    });
    window->exec();
    EXPECT_TRUE(ranInside);
    EXPECT_TRUE(guard.isNull()) << "the window must be deleted once it has closed";
    return !stillUpAfter;
}

} // namespace testprobe
