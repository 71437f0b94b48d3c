// The game, winning as soon as it is on the screen: the map file given, Play, the winning push,
// a click on the win window's background and "Budi" for the nick name. Once the top-ten window
// is on the screen it prints "top ten up" and stays there until something ends it: the test
// that starts it ends it with a signal, as a log-out would.
//
// usage: form1_win_child <program folder> <map file>

#include "game/Form1.h"
#include "platform/Dialogs.h"
#include "topten/Form2.h"
#include "windows/Form4.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdio>

namespace {

class NameIsBudi final : public platform::Dialogs {
  public:
    platform::Button messageBox(QWidget*, const QString& text, const QString& title, platform::Icon,
                                platform::Buttons, platform::Button) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        return platform::Button::Ok;
    }
    QString inputBox(QWidget*, const QString&, const QString&, const QString&) override {
        return QStringLiteral("Budi");
    }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override {
        return QString();
    }
};

bool onScreen(QWidget* w) {
    return w->windowHandle() && w->windowHandle()->isExposed();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: form1_win_child <program folder> <map file>\n");
        return 2;
    }
    NameIsBudi dialogs;
    platform::setDialogs(&dialogs);
    zobrak::Form1 form(QString::fromLocal8Bit(argv[1]));
    form.LoadMapFile(QString::fromLocal8Bit(argv[2]));
    form.show();

    // The modal windows come up inside the winning key press: a timer acts on them.
    bool reported = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !onScreen(modal)) {
            return;
        }
        if (auto* win = qobject_cast<zobrak::Form4*>(modal)) {
            QTest::mouseClick(win, Qt::LeftButton, {}, QPoint(14, 12));
        } else if (qobject_cast<zobrak::Form2*>(modal) && !reported) {
            reported = true;
            std::puts("top ten up");
            std::fflush(stdout);
        }
    });
    watch.start(10);
    QTimer::singleShot(0, &form, [&] {
        if (!QTest::qWaitForWindowExposed(&form, 30000)) {
            std::fprintf(stderr, "the main window never showed\n");
            std::_Exit(3);
        }
        form.tombol_Click(zobrak::Form1::PlayButton);
        QTest::keyClick(form.Text1, Qt::Key_Right);
        std::fprintf(stderr, "the win sequence ended by itself\n");
        std::_Exit(4);
    });
    return app.exec();
}
