#pragma once
// The two small control kinds of the main window that Qt does not have as such: a picture
// button that reports the mouse as the game's menu buttons expect, and the hidden focus holder
// that hands every key press on.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <cstdint>

namespace zobrak {

// A menu button: a picture that never takes the focus. A click is a left press and release
// on it; the second press of a double click is no click, so a double click acts once.
class Form1Button : public QLabel {
    Q_OBJECT
  public:
    Form1Button(int16_t index, QWidget* parent);
    int16_t Index() const { return index_; }

  signals:
    void MouseMove(int16_t Index);
    void MouseDown(int16_t Index);
    void MouseUp(int16_t Index);
    void Click(int16_t Index);

  protected:
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

  private:
    int16_t index_;
    bool clickArmed_ = false;
};

// The map list. Qt tells of a choice only when it changes the entry; a player who picks the
// entry already shown ("Other..." for a second or an edited map file) has chosen it as well,
// and ChosenAgain says so.
class Form1MapList : public QComboBox {
    Q_OBJECT
  public:
    explicit Form1MapList(QWidget* parent);

  signals:
    void ChosenAgain(int index);

  protected:
    // Where every choice by the player starts: the entry shown before it.
    void showPopup() override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

  private:
    int indexBefore_ = -1;
};

// The focus holder: a text box that passes each key press to the move handler before it takes
// the key itself. Its text is never read.
class Form1FocusHolder : public QLineEdit {
    Q_OBJECT
  public:
    explicit Form1FocusHolder(QWidget* parent) : QLineEdit(parent) {}

    // The game's key code for a Qt key: the arrows are 37..40, every other key 0.
    static int16_t KeyCodeOf(int qtKey);
    // The game's shift state: 1 Shift, 2 Control, 4 Alt.
    static int16_t ShiftOf(Qt::KeyboardModifiers modifiers);

  signals:
    void KeyDown(int16_t KeyCode, int16_t Shift);

  protected:
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace zobrak
