#pragma once
// Where a window really is on the screen, asked of the X server itself instead of Qt's record
// of it, and a watch that hands every window shown to a test once it is on the screen.
// Rectangles are in the screen's own pixels (Qt's coordinates times the device pixel ratio).

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace screentruth {

inline xcb_connection_t* Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// `window`'s own rectangle on the screen (its client area), or an empty one when the server
// does not know it.
inline QRect WindowOnScreen(xcb_window_t window) {
    xcb_connection_t* c = Connection();
    if (c == nullptr)
        return {};
    Owned<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    if (!g)
        return {};
    Owned<xcb_translate_coordinates_reply_t> t(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, g->root, 0, 0),
                                        nullptr),
        &std::free);
    if (!t)
        return {};
    return QRect(t->dst_x, t->dst_y, g->width, g->height);
}

// The client area of `w`'s window.
inline QRect ClientOnScreen(const QWidget* w) {
    return WindowOnScreen(xcb_window_t(w->winId()));
}

// What the player sees of `w`: the window manager's frame round it, or the window itself
// when nothing frames it.
inline QRect FrameOnScreen(const QWidget* w) {
    xcb_connection_t* c = Connection();
    if (c == nullptr)
        return {};
    xcb_window_t window = xcb_window_t(w->winId());
    for (;;) {
        Owned<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
        if (!tree)
            return {};
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            break;
        window = tree->parent;
    }
    Owned<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    if (!g)
        return {};
    return QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
}

// FrameOnScreen once the window system shows `w`, which is waited for.
inline QRect FrameOnceShown(QWidget* w) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w, 20000))
        << w->metaObject()->className() << " not on the screen after 20 s";
    return FrameOnScreen(w);
}

// "x,y" and "x,y wxh", for the failure messages.
inline std::string Describe(const QPoint& p) {
    return std::to_string(p.x()) + "," + std::to_string(p.y());
}
inline std::string Describe(const QRect& r) {
    return Describe(r.topLeft()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// Qt's rectangle `r` (a screen's area, a widget's place) in the screen's own pixels.
inline QRect InScreenPixels(const QRect& r, qreal ratio) {
    return QRect(qRound(r.x() * ratio), qRound(r.y() * ratio), qRound(r.width() * ratio),
                 qRound(r.height() * ratio));
}

// Where Qt has `w`'s client area on the screen: every place Qt works out from the window (a
// box over it, a list's drop-down under its control, the point a click came from) starts
// from there.
inline QPoint RecordedOnScreen(const QWidget* w) {
    return InScreenPixels(QRect(w->mapToGlobal(QPoint(0, 0)), QSize()), w->devicePixelRatioF())
        .topLeft();
}

// Hands every top-level window (a dialog, a box, a list's drop-down) to `onScreen` once the
// window system shows it, from the event loop that runs while it is up, so the handler can
// look at it, answer it and open the next one. A window that never appears within the
// deadline is reported.
class ShownWindows : public QObject {
  public:
    explicit ShownWindows(std::function<void(QWidget*)> onScreen) : onScreen_(std::move(onScreen)) {
        qApp->installEventFilter(this);
    }
    ~ShownWindows() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow())
            return false;
        // Queued, so that the window's own showing ends first.
        QPointer<QWidget> shown(w);
        QMetaObject::invokeMethod(
            this,
            [this, shown] {
                if (!shown || !shown->isVisible())
                    return;
                if (!QTest::qWaitForWindowExposed(shown, 20000)) {
                    ADD_FAILURE() << shown->metaObject()->className() << " never came up";
                    return;
                }
                onScreen_(shown);
            },
            Qt::QueuedConnection);
        return false;
    }

  private:
    std::function<void(QWidget*)> onScreen_;
};

// Shows the modal window that `make` builds over an owner like the main window, `showings`
// times, and checks each time that Qt knows where the window system put it and that it lies
// over the middle of its owner. The window is closed with done().
inline void ExpectEveryShowingKnowsItsPlace(const std::function<QDialog*(QWidget* owner)>& make,
                                            int showings = 10) {
    QWidget owner;
    owner.setFixedSize(566, 504);
    owner.move(150, 100);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    for (int showing = 1; showing <= showings; ++showing) {
        SCOPED_TRACE("showing " + std::to_string(showing));
        QPointer<QDialog> dialog = make(&owner);
        bool seen = false;
        ShownWindows watch([&](QWidget* w) {
            if (w != dialog)
                return;
            seen = true;
            const QPoint recorded = RecordedOnScreen(w);
            const QPoint shown = ClientOnScreen(w).topLeft();
            EXPECT_EQ(recorded, shown) << "Qt has the window at " << Describe(recorded)
                                       << ", the window system shows it at " << Describe(shown);
            const QPoint off = FrameOnScreen(w).center() - FrameOnScreen(&owner).center();
            EXPECT_LE(std::abs(off.x()), 1) << "off the middle of its owner";
            EXPECT_LE(std::abs(off.y()), 1) << "off the middle of its owner";
            dialog->done(QDialog::Rejected);
        });
        dialog->exec();
        EXPECT_TRUE(seen) << "the window never came up";
        if (::testing::Test::HasFailure())
            return; // one showing tells it all
    }
}

} // namespace screentruth
