// Every picture of the game, by file name.
#pragma once

#include <QImage>
#include <QString>
#include <vector>

namespace pics {

struct Picture {
    QString name; // file name without ".png"
    QImage image;
    bool alpha; // icons keep their transparency; every other picture is 24-bit RGB
};

// Cells, menu buttons, the main window's background and the game's icon.
void addBoardPictures(std::vector<Picture>& out);
// The win, top-ten, options and about windows.
void addWindowPictures(std::vector<Picture>& out);

// Shared drawings.
void drawSkullAndBones(class QPainter& p, const QRectF& box, const QColor& bone,
                       const QColor& dark);
QImage floorTile(); // the 40 x 40 grey stone tile of an empty cell

} // namespace pics
