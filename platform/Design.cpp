#include "platform/Design.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace platform {

QFont DesignFont(int pixels, bool bold) {
    QFont f;
    f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QIcon ProgramIcon() {
    QIcon icon;
    icon.addFile(QStringLiteral(":/pictures/icon16.png"));
    icon.addFile(QStringLiteral(":/pictures/icon32.png"));
    return icon;
}

void NoIcon(QWidget* window) {
    // An icon set explicitly, even an empty one, stops the search up the owners; the empty
    // one leaves the window's icon property unset.
    window->setWindowIcon(QIcon());
}

QPoint FramePlace(QSize frame, const QRect& over, const QRect& room) {
    QPoint at(over.x() + (over.width() - frame.width()) / 2,
              over.y() + (over.height() - frame.height()) / 2);
    // The far edge first, so that the near one wins when the frame is larger than the room.
    at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - frame.width())));
    at.setY(std::max(room.top(), std::min(at.y(), room.bottom() + 1 - frame.height())));
    return at;
}

namespace {

QWidget* OwnerOf(const QWidget* window) {
    return window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr;
}

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_connection_t* XConnection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// Where the X server shows `window`: its client area and the frame round it (the window
// manager's, or the window itself when nothing frames it), in the screen's pixels.
struct ShownPlace {
    QRect client;
    QRect frame;
};

bool PlaceOnScreen(xcb_connection_t* c, xcb_window_t window, ShownPlace& place) {
    Owned<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    if (!geometry)
        return false;
    Owned<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, window, geometry->root, 0, 0), nullptr),
        &std::free);
    if (!at)
        return false;
    place.client = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
    // The frame is the ancestor that the root window holds.
    xcb_window_t outer = window;
    for (;;) {
        Owned<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, outer), nullptr), &std::free);
        if (!tree)
            return false;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            break;
        outer = tree->parent;
    }
    if (outer == window) {
        place.frame = place.client;
        return true;
    }
    Owned<xcb_get_geometry_reply_t> frame(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, outer), nullptr), &std::free);
    if (!frame)
        return false;
    const int border = frame->border_width;
    place.frame = QRect(frame->x, frame->y, frame->width + 2 * border, frame->height + 2 * border);
    return true;
}

// A place in the screen's pixels in Qt's own: less the screen's scale, counted from the
// screen's corner.
QPoint FromScreenPixels(const QPoint& native, const QWidget* window) {
    const QScreen* screen = window->screen();
    const QPoint origin = screen != nullptr ? screen->geometry().topLeft() : QPoint();
    const qreal ratio = window->devicePixelRatioF();
    return origin + QPointF(QPointF(native - origin) / ratio).toPoint();
}

QRect FromScreenPixels(const QRect& native, const QWidget* window) {
    const qreal ratio = window->devicePixelRatioF();
    return QRect(FromScreenPixels(native.topLeft(), window),
                 QSizeF(QSizeF(native.size()) / ratio).toSize());
}

// Where `window` is with the frame round it. Asked of the window system, which knows: Qt's
// record of the frame of a window that a window manager has just taken can be that of the
// frame the manager was still building (a frame of one pixel). Qt's record elsewhere.
void Shown(const QWidget* window, QRect& frame, QRect& client) {
    ShownPlace place;
    xcb_connection_t* c = XConnection();
    if (c != nullptr && window->testAttribute(Qt::WA_WState_Created) && window->isVisible() &&
        PlaceOnScreen(c, xcb_window_t(window->winId()), place)) {
        frame = FromScreenPixels(place.frame, window);
        client = FromScreenPixels(place.client, window);
        return;
    }
    frame = window->frameGeometry();
    client = window->geometry();
}

// What the window manager draws round `window`.
QMargins FrameOf(const QWidget* window) {
    QRect outer, inner;
    Shown(window, outer, inner);
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

} // namespace

void CentreOnOwner(QWidget* window, bool framed) {
    QWidget* owner = OwnerOf(window);
    QMargins frame;
    if (framed) {
        for (QWidget* w = owner; w != nullptr && frame.isNull(); w = OwnerOf(w))
            frame = FrameOf(w);
    }
    const QScreen* screen = owner != nullptr ? owner->screen() : window->screen();
    if (screen == nullptr)
        return;
    const QRect room = screen->availableGeometry();
    QRect over = room, ownerClient;
    if (owner != nullptr)
        Shown(owner, over, ownerClient);
    const QPoint at = FramePlace(window->size().grownBy(frame), over, room);
    // A window not yet made is moved by its frame's corner; a made one by its client area.
    window->move(
        window->testAttribute(Qt::WA_WState_Created) ? at + QPoint(frame.left(), frame.top()) : at);
}

namespace {

class ScreenPositionKeeper : public QObject {
  public:
    explicit ScreenPositionKeeper(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show) {
            // The native window exists from the first showing on; it may be made anew later.
            QWindow* handle = window_->windowHandle();
            if (handle != nullptr && handle != handle_) {
                handle_ = handle;
                handle->installEventFilter(this);
            }
        } else if (watched == handle_ && event->type() == QEvent::Expose && handle_->isExposed()) {
            PutRight();
        }
        return false;
    }

  private:
    void PutRight() {
        ShownPlace place;
        xcb_connection_t* c = XConnection();
        if (c == nullptr || !PlaceOnScreen(c, handle_->winId(), place))
            return;
        const QPoint shown = FromScreenPixels(place.client.topLeft(), window_);
        if (handle_->position() != shown)
            handle_->setPosition(shown);
    }

    QPointer<QWidget> window_;
    QPointer<QWindow> handle_;
};

} // namespace

void KeepScreenPositionKnown(QWidget* window) {
    new ScreenPositionKeeper(window);
}

} // namespace platform
