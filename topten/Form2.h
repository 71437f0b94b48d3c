#pragma once
// The top-ten window: the ten rows of the board, fastest first, each as a nick name and a time
// text. It fills itself from modHiScores::TopTen every time it becomes the active window, and
// deletes itself when it closes, so every showing starts again from the design.
//
//     (new zobrak::Form2(mainWindow))->exec(); // returns after "&Out"; the window is gone by then

#include "platform/Design.h"

#include <QDialog>
#include <QPixmap>
#include <QString>
#include <array>
#include <cstdint>

class QLabel;
class QToolButton;

namespace zobrak {

// The time text of a score: hours, minutes and seconds joined by ":", each at least two digits;
// the hours are not capped ("01:00:00" is 3600 seconds, 360000 seconds "100:00:00"). The
// seconds are rounded with a half going to the even neighbour.
QString TimeText(double score);

class Form2 : public QDialog {
    Q_OBJECT
  public:
    // `owner`: the main window; the top-ten window is centred on it and stays above it.
    explicit Form2(QWidget* owner);

    std::array<QLabel*, 10> lblName{};
    std::array<QLabel*, 10> lblScore{};
    QToolButton* const Command1;

    // The rows fastest first: screen row k shows TopTen(9 - k) of a board in order.
    void ShowTopTen();

    static constexpr int ClientWidth = platform::Px(4980);
    static constexpr int ClientHeight = platform::Px(5520);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // No key of its own: Esc must not close it as it would a plain dialog.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Command1_Click();

    QPixmap background_;
};

} // namespace zobrak
