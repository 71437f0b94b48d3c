#pragma once
// What every window of the game shares in how it is laid out.

#include <QFont>
#include <QRect>

class QWidget;

namespace platform {

// Designs are laid out in twips, 15 to the pixel. A length between two pixels goes to the
// nearer one; it is never half-way, as 15 is odd. Negative twips (a picture moved above its
// box) round the same way.
constexpr int Px(int twips) {
    return (twips >= 0 ? twips + 7 : twips - 7) / 15;
}

// A design rectangle given in twips, in pixels.
constexpr QRect PxRect(int left, int top, int width, int height) {
    return QRect(Px(left), Px(top), Px(width), Px(height));
}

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
