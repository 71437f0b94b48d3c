#pragma once
// Answers a real message box from inside its modal loop: `opening` shows the box, a poll looks
// for it, takes note of what it shows and presses its OK button. A box that never comes leaves
// `answered` false (and `opening`, when it waits for the box, waits for ever: the test's
// timeout then says so).

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <functional>

struct ShownBox {
    bool answered = false;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QString caption;
};

inline ShownBox AnswerRealBox(const std::function<void()>& opening) {
    ShownBox shown;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            shown.text = label->text();
            shown.format = label->textFormat();
        }
        shown.caption = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
        shown.answered = true;
    });
    poll.start();
    opening();
    return shown;
}
