// gen_pictures <output folder>: draws every picture and icon of the game and writes them as PNG
// files. The drawing is deterministic (fixed seeds, named fonts), so running it again with the
// same fonts gives the same files.
#include "tools/gen_pictures/paint.h"
#include "tools/gen_pictures/pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_pictures <output folder>\n");
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(".")) {
        std::fprintf(stderr, "gen_pictures: cannot create %s\n", argv[1]);
        return 1;
    }
    std::vector<pics::Picture> all;
    pics::addBoardPictures(all);
    pics::addWindowPictures(all);
    int failures = 0;
    for (const auto& pic : all) {
        const QString path = dir.filePath(pic.name + ".png");
        const bool ok =
            pic.alpha ? pics::saveRgba(pic.image, path) : pics::saveRgb(pic.image, path);
        if (!ok) {
            std::fprintf(stderr, "gen_pictures: cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    std::printf("gen_pictures: wrote %zu pictures to %s\n", all.size() - failures, argv[1]);
    return failures == 0 ? 0 : 1;
}
