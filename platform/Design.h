#pragma once
// What every window of the game shares in how it is laid out.

#include <QFont>

class QWidget;

namespace platform {

// The game's sans-serif face at a size in pixels, so that the layout does not move with the
// screen's dpi.
QFont DesignFont(int pixels, bool bold);

// A window whose design has no icon: Qt would otherwise give it its owner's (or the
// application's), which the window system then shows for it.
void NoIcon(QWidget* window);

// Puts `window` over the middle of its owner's window, kept on the owner's screen. `framed`:
// the window manager draws a frame round `window` too, taken to be like the owner's.
void CentreOnOwner(QWidget* window, bool framed);

} // namespace platform
