#pragma once
// The win window: the finished time over the win picture. The win sequence fills it and shows
// it modal; a click on its background closes it, and it deletes itself when it closes, so every
// showing starts again from the design.
//
//     auto* win = new zobrak::Form4(mainWindow);
//     if (hot)
//         win->setPicture(win->Picture1->pixmap());
//     win->waktulbl->setText(timelbl->text());
//     win->exec(); // returns after the click; the window is gone by then

#include "platform/Design.h"

#include <QDialog>
#include <QPixmap>

class QLabel;

namespace zobrak {

class Form4 : public QDialog {
    Q_OBJECT
  public:
    // `owner`: the main window; the win window is centred on it and stays above it.
    explicit Form4(QWidget* owner);

    // The finished time; design caption "00:00:00".
    QLabel* const waktulbl;
    // Never visible: it only carries the alternative win picture.
    QLabel* const Picture1;

    // The window's background picture, drawn unscaled from the top-left corner.
    QPixmap picture() const { return picture_; }
    void setPicture(const QPixmap& picture);

    static constexpr int ClientWidth = platform::Px(5670);
    static constexpr int ClientHeight = platform::Px(4485);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // No key of its own: Enter and Esc must not close it as they would a plain dialog.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPixmap picture_;
    bool pressedOnBackground_ = false;
};

} // namespace zobrak
