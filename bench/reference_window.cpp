// The yardstick for the game's start-up: a bare Qt window of the main window's size with 100
// labels that each show a 40 x 40 picture.
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(566, 504);
    const QPixmap picture(QStringLiteral(":/pictures/cell0.png"));
    for (int n = 0; n < 100; ++n) {
        auto* label = new QLabel(&window);
        label->setGeometry(8 + 40 * (n % 10), 72 + 40 * (n / 10), 40, 40);
        label->setPixmap(picture);
    }
    window.show();
    return app.exec();
}
