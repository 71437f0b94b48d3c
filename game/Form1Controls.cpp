#include "game/Form1Controls.h"

#include "core/Game.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace zobrak {

Form1Button::Form1Button(int16_t index, QWidget* parent) : QLabel(parent), index_(index) {
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void Form1Button::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    emit MouseMove(index_);
}

void Form1Button::mousePressEvent(QMouseEvent* e) {
    e->accept();
    clickArmed_ = e->button() == Qt::LeftButton;
    emit MouseDown(index_);
}

void Form1Button::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    const bool click =
        clickArmed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    clickArmed_ = false;
    emit MouseUp(index_);
    if (click) {
        emit Click(index_);
    }
}

void Form1Button::mouseDoubleClickEvent(QMouseEvent* e) {
    // The second press of a double click: no press look and no click.
    e->accept();
    clickArmed_ = false;
}

Form1MapList::Form1MapList(QWidget* parent) : QComboBox(parent) {
    // activated follows every choice by the player, after the change it made (if any).
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index == indexBefore_) {
            emit ChosenAgain(index);
        }
    });
}

void Form1MapList::showPopup() {
    indexBefore_ = currentIndex();
    QComboBox::showPopup();
}

void Form1MapList::keyPressEvent(QKeyEvent* e) {
    indexBefore_ = currentIndex();
    QComboBox::keyPressEvent(e);
}

void Form1MapList::wheelEvent(QWheelEvent* e) {
    indexBefore_ = currentIndex();
    QComboBox::wheelEvent(e);
}

int16_t Form1FocusHolder::KeyCodeOf(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Left:
        return ::zobrak::KeyLeft;
    case Qt::Key_Up:
        return ::zobrak::KeyUp;
    case Qt::Key_Right:
        return ::zobrak::KeyRight;
    case Qt::Key_Down:
        return ::zobrak::KeyDown;
    default:
        return 0; // never 37..40: Qt's own codes for '%', '&', '\'' and '(' are 37..40
    }
}

int16_t Form1FocusHolder::ShiftOf(Qt::KeyboardModifiers modifiers) {
    int16_t shift = 0;
    if (modifiers & Qt::ShiftModifier) {
        shift |= 1;
    }
    if (modifiers & Qt::ControlModifier) {
        shift |= 2;
    }
    if (modifiers & Qt::AltModifier) {
        shift |= 4;
    }
    return shift;
}

void Form1FocusHolder::keyPressEvent(QKeyEvent* e) {
    emit KeyDown(KeyCodeOf(e->key()), ShiftOf(e->modifiers()));
    QLineEdit::keyPressEvent(e);
    e->accept(); // the key was handed on; the window behind has no key handler of its own
}

} // namespace zobrak
