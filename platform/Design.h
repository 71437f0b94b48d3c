#pragma once
// What every window of the game shares in how it is laid out.

#include <QFont>
#include <QIcon>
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

// The program's icon (the main window's), which every box carries too.
QIcon ProgramIcon();

// A window whose design has no icon: Qt would otherwise give it its owner's (or the
// application's), which the window system then shows for it.
void NoIcon(QWidget* window);

// Where the top-left corner of a window's frame of `frame` size goes: over the middle of
// `over`, and inside `room` (the screen's free area). A frame larger than `room` keeps its
// top-left corner, where its title bar begins, inside it, so that it can still be dragged.
QPoint FramePlace(QSize frame, const QRect& over, const QRect& room);

// Puts `window` over the middle of its owner's whole window where the window system shows it
// (of the screen's free area when it has no owner), placed by FramePlace on the owner's screen.
// `framed`: the window manager draws a frame round `window` too, taken to be like that of the
// nearest framed window among its owners.
void CentreOnOwner(QWidget* window, bool framed);

// Keeps Qt's record of where `window` is on the screen true to where the window system shows
// it, each time the window comes up. Qt turns the X server's notice of a window's first
// configuration into a screen position by asking the server when it handles the notice; a
// window manager that has taken the window into a frame of its own by then, and not yet moved
// that frame to its place, makes the answer the frame's starting corner. A window without
// decorations is never moved inside its frame again, so nothing tells Qt otherwise, and every
// place worked out from the window (a box over it, a list's drop-down) opens by the screen's
// corner. Once the window is on the screen, its place is asked again and Qt's record put right.
void KeepScreenPositionKnown(QWidget* window);

} // namespace platform
