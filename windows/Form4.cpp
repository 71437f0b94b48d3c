/*
 * Shows the win window: the finished time in a cyan label over a background picture drawn unscaled
 * from the top-left corner. Only a left-button press and release both on the window close it,
 * through accept(); it then deletes itself. The event filter swallows mouse events on the time
 * label, so they never count as a background click, and keys are left unhandled. Picture1 stays
 * hidden and only carries the alternative picture that setPicture can take.
 */
#include "windows/Form4.h"

#include "platform/Design.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace zobrak {

using platform::PxRect;

Form4::Form4(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), waktulbl(new QLabel(this)),
      Picture1(new QLabel(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("You Win !!!"));
    platform::NoIcon(this);
    platform::KeepScreenPositionKnown(this);
    setFixedSize(ClientWidth, ClientHeight);
    // The default background; setPicture may replace it before the window is shown.
    picture_ = QPixmap(QStringLiteral(":/pictures/win.png"));

    waktulbl->setObjectName(QStringLiteral("waktulbl"));
    waktulbl->setGeometry(PxRect(1800, 1920, 2175, 375));
    waktulbl->setTextFormat(Qt::PlainText);
    waktulbl->setAlignment(Qt::AlignCenter);
    waktulbl->setFont(platform::DesignFont(18, true));
    QPalette cyan = waktulbl->palette();
    cyan.setColor(QPalette::WindowText, QColor(0, 255, 255));
    waktulbl->setPalette(cyan);
    waktulbl->setText(QStringLiteral("00:00:00"));
    // The label has no click of its own, and a click on it must not reach the background.
    waktulbl->installEventFilter(this);

    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Picture1->setLineWidth(2);
    Picture1->setGeometry(PxRect(5280, 4200, 5715, 4530));
    Picture1->setPixmap(QPixmap(QStringLiteral(":/pictures/win_hot.png")));
    Picture1->hide();
}

void Form4::setPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void Form4::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The fill comes first, so any part the picture doesn't cover (or all of it, for a null
    // picture) shows the window colour.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.drawPixmap(0, 0, picture_);
}

void Form4::showEvent(QShowEvent* event) {
    // Centred on the owner's whole window, as late as possible so that a moved owner counts.
    platform::CentreOnOwner(this, false);
    QDialog::showEvent(event);
}

void Form4::mousePressEvent(QMouseEvent* event) {
    // A press of any other button clears the flag. So a left press followed by a right press, then
    // a left release, closes nothing.
    pressedOnBackground_ = event->button() == Qt::LeftButton;
    event->accept();
}

void Form4::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the window after pressing on it is no click.
    const bool click = pressedOnBackground_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressedOnBackground_ = false;
    event->accept();
    if (click)
        accept();
}

void Form4::keyPressEvent(QKeyEvent* event) {
    event->ignore();
}

bool Form4::eventFilter(QObject* watched, QEvent* event) {
    if (watched == waktulbl) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // Consumed here, so presses on the label never reach mousePressEvent as if they were
            // on the background.
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zobrak
