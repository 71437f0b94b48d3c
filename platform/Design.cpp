#include "platform/Design.h"

#include <QIcon>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace platform {

QFont DesignFont(int pixels, bool bold) {
    QFont f;
    f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void NoIcon(QWidget* window) {
    // An icon set explicitly, even an empty one, stops the search up the owners; the empty
    // one leaves the window's icon property unset.
    window->setWindowIcon(QIcon());
}

void CentreOnOwner(QWidget* window, bool framed) {
    QWidget* owner = window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr;
    if (owner == nullptr) {
        return;
    }
    const QRect outer = owner->frameGeometry();
    const QSize frame = framed ? outer.size() - owner->geometry().size() : QSize(0, 0);
    const QSize whole = window->size() + frame;
    QPoint at(outer.x() + (outer.width() - whole.width()) / 2,
              outer.y() + (outer.height() - whole.height()) / 2);
    if (const QScreen* screen = owner->screen()) {
        const QRect room = screen->availableGeometry();
        at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - whole.width())));
        at.setY(std::max(room.top(), std::min(at.y(), room.bottom() + 1 - whole.height())));
    }
    window->move(at);
}

} // namespace platform
