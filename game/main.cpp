// The game starts by loading its main window; there is no other start-up logic.
#include "game/Form1.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    zobrak::Form1 window;
    window.show();
    return app.exec();
}
