/*
 * Shows the high-score board in a frameless fixed-size dialog with ten name and time labels built
 * once in the constructor. The show event and every later window activation refill the labels from
 * modHiScores::TopTen, sorted fastest first, with scores shown as h:m:s text by TimeText. The
 * background is painted from a resource picture over the window colour. The single Out button
 * accepts the dialog, which deletes itself on close; an event filter lets Return and Enter press
 * that button, while the dialog itself ignores keys.
 */
#include "topten/Form2.h"

#include "platform/Design.h"
#include "topten/modHiScores.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace zobrak {

namespace {

QString twoDigits(double part) {
    // The cast drops any fraction; values of three or more digits are left as they are, e.g. 100
    // stays "100".
    QString text = QString::number(static_cast<qint64>(part));
    if (text.size() == 1)
        text.prepend(QLatin1Char('0'));
    return text;
}

double roundHalfToEven(double t) {
    const double below = std::floor(t);
    const double fraction = t - below;
    if (fraction > 0.5)
        return below + 1;
    if (fraction < 0.5)
        return below;
    // A tie goes to the even neighbour: 4.5 gives 4 and 5.5 gives 6.
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

} // namespace

using platform::PxRect;

QString TimeText(double score) {
    double t = score;
    double h = 0;
    double m = 0;
    // Hours and minutes are split off by floor before the seconds are rounded: 3725.5 gives 1
    // hour, 2 minutes, 5.5 s rounded to 6, so "01:02:06".
    if (!(t < 3600)) {
        h = std::floor(t / 3600);
        t -= 3600 * h;
    }
    if (!(t < 60)) {
        m = std::floor(t / 60);
        t -= 60 * m;
    }
    const double s = roundHalfToEven(t);
    return twoDigits(h) + QLatin1Char(':') + twoDigits(m) + QLatin1Char(':') + twoDigits(s);
}

Form2::Form2(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), Command1(new QToolButton(this)) {
    // A close destroys the dialog, so each showing is a fresh instance.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Form2"));
    platform::NoIcon(this);
    platform::KeepScreenPositionKnown(this);
    setFixedSize(ClientWidth, ClientHeight);
    background_ = QPixmap(QStringLiteral(":/pictures/topten_background.png"));

    const QColor buttonText = palette().color(QPalette::ButtonText);
    // Rows are 360 design units apart, starting at 1800; the placeholder texts are replaced by
    // ShowTopTen before the first paint.
    for (int k = 0; k < 10; ++k) {
        QLabel* name = new QLabel(this);
        name->setObjectName(QStringLiteral("lblName%1").arg(k));
        name->setGeometry(PxRect(600, 1800 + 360 * k, 1095, 375));
        name->setTextFormat(Qt::PlainText);
        name->setAlignment(Qt::AlignCenter);
        name->setFont(platform::DesignFont(16, true));
        name->setText(QStringLiteral("Wulani"));
        lblName[k] = name;

        QLabel* score = new QLabel(this);
        score->setObjectName(QStringLiteral("lblScore%1").arg(k));
        score->setGeometry(PxRect(2880, 1800 + 360 * k, 1815, 375));
        score->setTextFormat(Qt::PlainText);
        score->setAlignment(Qt::AlignCenter);
        score->setFont(platform::DesignFont(13, true));
        QPalette colours = score->palette();
        colours.setColor(QPalette::WindowText, buttonText);
        score->setPalette(colours);
        score->setText(QStringLiteral("01:00:00"));
        lblScore[k] = score;
    }

    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(PxRect(2040, 4560, 855, 855));
    Command1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Command1->setIcon(QIcon(QStringLiteral(":/pictures/out_icon.png")));
    Command1->setIconSize(QSize(32, 32));
    Command1->setFont(platform::DesignFont(11, false));
    Command1->setText(QStringLiteral("&Out")); // also gives Alt+O
    Command1->setToolTip(QStringLiteral("Close this form !!"));
    Command1->setFocusPolicy(Qt::StrongFocus);
    // The filter is what turns Return and Enter on the button into a click; see eventFilter.
    Command1->installEventFilter(this);
    connect(Command1, &QToolButton::clicked, this, &Form2::Command1_Click);
}

void Form2::ShowTopTen() {
    // Fastest first. A board the game wrote is in order already and is listed from its last row
    // up; one loaded from a file stands in the file's order and is put in order here.
    std::array<int, 10> order{};
    // Starting from 9 down to 0 means a board already in ascending score order, and any ties, keep
    // the reversed order under the stable sort.
    for (int k = 0; k < 10; ++k)
        order[k] = 9 - k;
    std::stable_sort(order.begin(), order.end(), [](int a, int b) {
        return modHiScores::TopTen[a].Score < modHiScores::TopTen[b].Score;
    });
    for (int k = 0; k < 10; ++k) {
        const modHiScores::TopTenEntry& row = modHiScores::TopTen[order[k]];
        lblName[k]->setText(row.Name);
        lblScore[k]->setText(TimeText(static_cast<double>(row.Score)));
    }
}

void Form2::Command1_Click() {
    // accept closes the dialog, so exec returns and the delete-on-close attribute removes it.
    accept();
}

bool Form2::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        ShowTopTen();
    return QDialog::event(event);
}

void Form2::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The window colour fills whatever the background picture does not cover.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.drawPixmap(0, 0, background_);
}

void Form2::showEvent(QShowEvent* event) {
    // Filled before the first paint too, so the design's captions never flash up; the
    // activation that follows fills it again.
    ShowTopTen();
    platform::CentreOnOwner(this, false);
    // With the focus on the button, Return and Enter reach the event filter at once.
    Command1->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
}

void Form2::keyPressEvent(QKeyEvent* event) {
    // Ignoring the key skips QDialog's own key handling, which is where Esc would reject the
    // dialog.
    event->ignore();
}

bool Form2::eventFilter(QObject* watched, QEvent* event) {
    // Enter presses the button that has the focus, as everywhere on the desktop.
    if (watched == Command1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Command1->click();
            // Returning true consumes the key so the button does not also handle it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zobrak
