// The yardstick for the game's start-up (bench/floor_window.h): a plain Qt window of the main
// window's size. With the argument "bare" it shows only 100 picture labels.
#include "bench/floor_window.h"

#include <QApplication>
#include <cstring>

int main(int argc, char* argv[]) {
    const bool bare = argc > 1 && std::strcmp(argv[1], "bare") == 0;
    QApplication app(argc, argv);
    const auto window = bench::MakeFloorWindow(bare);
    window->show();
    return app.exec();
}
