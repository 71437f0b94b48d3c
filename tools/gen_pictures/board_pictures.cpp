// The main window's pictures: the six cells, the eighteen button looks, the background and the
// game's icon.
#include "tools/gen_pictures/paint.h"
#include "tools/gen_pictures/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace pics {

namespace {

// Side of a board cell in pixels; every cell picture is this square.
constexpr int kCell = 40;

// Builds one crossbone from a to b: a rectangle thick wide along the segment, plus two round knobs
// at each end, one on either side of the centre line, all united into one outline. a and b must
// differ, since len divides the normal.
QPainterPath bone(QPointF a, QPointF b, double thick) {
    QPainterPath path;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len = std::hypot(dx, dy);
    // For a bone from (0,0) to (10,0) this is (0,1), so the shaft's edges lie at y = ±thick/2.
    const double nx = -dy / len, ny = dx / len; // across the bone
    QPainterPath shaft;
    shaft.moveTo(a + QPointF(nx, ny) * thick / 2);
    shaft.lineTo(b + QPointF(nx, ny) * thick / 2);
    shaft.lineTo(b - QPointF(nx, ny) * thick / 2);
    shaft.lineTo(a - QPointF(nx, ny) * thick / 2);
    shaft.closeSubpath();
    path = shaft;
    // Each knob's radius is 0.62 of the thickness and its centre sits 0.48 of it off the axis, so
    // the two knobs overlap and bulge past the shaft.
    const double knob = thick * 0.62;
    for (QPointF end : {a, b}) {
        for (double side : {1.0, -1.0}) {
            QPainterPath c;
            c.addEllipse(end + QPointF(nx, ny) * side * thick * 0.48, knob, knob);
            path = path.united(c);
        }
    }
    return path;
}

} // namespace

// Paints a skull over two diagonal bones, all sized from box. save() and restore() leave the
// caller's painter state as it was.
void drawSkullAndBones(QPainter& p, const QRectF& box, const QColor& boneColour,
                       const QColor& dark) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double w = box.width(), h = box.height();
    const QPointF c = box.center();
    // Bone thickness is 11.5% of the width, about 3.9 px for a cell's 34 px box. The inset in
    // moves the upper ends further in (1.6 in) than the lower (0.6 in).
    const double t = w * 0.115;
    const double in = w * 0.1;
    QPainterPath bones =
        bone(box.topLeft() + QPointF(in, in * 1.6), box.bottomRight() - QPointF(in, in * 0.6), t)
            .united(bone(box.topRight() + QPointF(-in, in * 1.6),
                         box.bottomLeft() + QPointF(in, -in * 0.6), t));

    // Cranium and jaw, one outline.
    QPainterPath skull;
    skull.addEllipse(QPointF(c.x(), c.y() - h * 0.08), w * 0.3, h * 0.27);
    QPainterPath jaw;
    jaw.addRoundedRect(QRectF(c.x() - w * 0.17, c.y() + h * 0.06, w * 0.34, h * 0.2), w * 0.06,
                       w * 0.06);
    skull = skull.united(jaw);

    // The outline grows with the size but never drops below 1 px: the 34 px box gives 34/28 ≈
    // 1.21.
    const double pen = std::max(1.0, w / 28.0);
    QRadialGradient shadeBone(c - QPointF(w * 0.12, h * 0.18), w * 0.6);
    shadeBone.setColorAt(0, boneColour.lighter(135));
    shadeBone.setColorAt(0.6, boneColour);
    shadeBone.setColorAt(1, boneColour.darker(140));

    // The shadow comes from the union, so bones and skull cast one shadow, offset down and right.
    softShadow(p, bones.united(skull), QPointF(1, 1.5), 1, QColor(0, 0, 0, 140), box);
    p.setPen(QPen(dark, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(shadeBone);
    // The bones are drawn first so that the skull covers them where they cross.
    p.drawPath(bones);
    p.drawPath(skull);

    // Eye sockets, nose and teeth.
    p.setPen(Qt::NoPen);
    p.setBrush(dark);
    const double ey = c.y() - h * 0.06;
    p.drawEllipse(QPointF(c.x() - w * 0.12, ey), w * 0.085, h * 0.095);
    p.drawEllipse(QPointF(c.x() + w * 0.12, ey), w * 0.085, h * 0.095);
    QPainterPath nose;
    nose.moveTo(c.x(), c.y() + h * 0.03);
    nose.lineTo(c.x() - w * 0.045, c.y() + h * 0.1);
    nose.lineTo(c.x() + w * 0.045, c.y() + h * 0.1);
    nose.closeSubpath();
    p.drawPath(nose);
    p.setPen(QPen(dark, std::max(0.8, pen * 0.8)));
    // Three teeth at -1, 0 and +1 steps of 7.5% of the width around the centre.
    for (int i = -1; i <= 1; ++i) {
        const double x = c.x() + i * w * 0.075;
        p.drawLine(QPointF(x, c.y() + h * 0.15), QPointF(x, c.y() + h * 0.245));
    }
    p.restore();
}

// The plain floor cell, cell0, which every other cell picture starts from.
QImage floorTile() {
    QImage img = stone(kCell, kCell, 11, QColor(150, 150, 154), 0.45, 16, 0, 0.04);
    bevel(img, img.rect(), 3, true, 0.3);
    // A dark joint along the right and lower edges, so neighbouring tiles read apart.
    shade(img, QRect(0, kCell - 1, kCell, 1), 0.55);
    shade(img, QRect(kCell - 1, 0, 1, kCell), 0.55);
    return img;
}

namespace {

// A skull on the floor in a 34 px box, leaving 3 px of floor on each side of the 40 px cell.
QImage cellSkull(QColor bone, QColor dark) {
    QImage img = floorTile();
    QPainter p(&img);
    drawSkullAndBones(p, QRectF(3, 3, 34, 34), bone, dark);
    return img;
}

// A raised stone block 34 px square set 3 px into the cell. Its edge lines are darkened, the lower
// and right ones more (0.35 against 0.5).
QImage cellBlock() {
    QImage img = floorTile();
    QImage block = stone(34, 34, 23, QColor(132, 62, 176), 0.35, 14, 0, 0.05);
    bevel(block, block.rect(), 4, true, 0.55);
    shade(block, QRect(0, 0, 34, 1), 0.5);
    shade(block, QRect(0, 0, 1, 34), 0.5);
    shade(block, QRect(0, 33, 34, 1), 0.35);
    shade(block, QRect(33, 0, 1, 34), 0.35);
    QPainter p(&img);
    // Shadow cast to the lower right, so the block stands up off the floor.
    p.fillRect(QRect(5, 5, 34, 34), QColor(0, 0, 0, 90));
    p.drawImage(3, 3, block);
    return img;
}

// An X drawn four times. First a translucent copy shifted by one pixel as a shadow. Then strokes
// narrowing from 10 to 8 to 5 px, so red and light red rims frame a near-black core.
QImage cellTarget() {
    QImage img = floorTile();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath x;
    x.moveTo(10, 10);
    x.lineTo(30, 30);
    x.moveTo(30, 10);
    x.lineTo(10, 30);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 70), 11, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(x.translated(1, 1));
    p.setPen(QPen(QColor(205, 20, 20), 10, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(x);
    p.setPen(QPen(QColor(255, 90, 80), 8, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(x);
    p.setPen(QPen(QColor(12, 12, 12), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(x);
    return img;
}

// The dark half of the sign. A half disc runs from the top through the right side to the bottom
// (Qt measures angles counter-clockwise from three o'clock, so -180 sweeps clockwise). The upper
// small circle is cut out of it and the lower one added.
QPainterPath yinYangDark(QPointF c, double r) {
    QPainterPath right;
    right.moveTo(c.x(), c.y() - r);
    right.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 90, -180);
    right.closeSubpath();
    QPainterPath upper, lower;
    upper.addEllipse(QPointF(c.x(), c.y() - r / 2), r / 2, r / 2);
    lower.addEllipse(QPointF(c.x(), c.y() + r / 2), r / 2, r / 2);
    return right.subtracted(upper).united(lower);
}

// Draws a light disc and the dark shape, then a dot of the opposite colour in each lobe, each
// r/6.5 wide. Over these go a gloss and an outline.
void drawYinYang(QPainter& p, QPointF c, double r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath disc;
    disc.addEllipse(c, r, r);
    softShadow(p, disc, QPointF(1.5, 2), 2, QColor(0, 0, 0, 150), disc.boundingRect());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(214, 214, 218));
    p.drawPath(disc);
    p.setBrush(QColor(72, 72, 78));
    p.drawPath(yinYangDark(c, r));
    p.setBrush(QColor(214, 214, 218));
    p.drawEllipse(QPointF(c.x(), c.y() + r / 2), r / 6.5, r / 6.5);
    p.setBrush(QColor(72, 72, 78));
    p.drawEllipse(QPointF(c.x(), c.y() - r / 2), r / 6.5, r / 6.5);
    // Light from the upper left turns the flat sign into a disc.
    QRadialGradient gloss(c - QPointF(r * 0.4, r * 0.45), r * 1.5);
    gloss.setColorAt(0, QColor(255, 255, 255, 90));
    gloss.setColorAt(0.5, QColor(255, 255, 255, 0));
    gloss.setColorAt(1, QColor(0, 0, 0, 90));
    p.setBrush(gloss);
    p.drawPath(disc);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(30, 30, 34), 1.3));
    p.drawPath(disc);
    p.restore();
}

QImage cellPlayer() {
    QImage img = floorTile();
    QPainter p(&img);
    // With radius 15 around (19.5, 19.5), the disc leaves about 4.5 px of floor around it.
    drawYinYang(p, QPointF(19.5, 19.5), 15);
    return img;
}

// --- Menu buttons -------------------------------------------------------------------------

struct ButtonStyle {
    // The word on a button and the two gradient colours colourText uses for its highlighted and
    // pressed looks; the normal look ignores the colours.
    const char* word;
    QColor top, bottom;
};

// The index gives each button's picture name. Entry 5 is drawn smaller, 86×39 against 138×53.
const ButtonStyle kButtons[6] = {
    {"Play", QColor(120, 240, 110), QColor(20, 140, 40)},
    {"Option", QColor(110, 195, 255), QColor(20, 80, 205)},
    {"Top ten", QColor(255, 226, 90), QColor(215, 120, 0)},
    {"About", QColor(225, 150, 255), QColor(125, 40, 190)},
    {"Exit", QColor(255, 125, 100), QColor(195, 20, 20)},
    {"Undo", QColor(255, 200, 90), QColor(225, 100, 0)},
};

// The order must match looks[] in addBoardPictures, which casts its loop index to Look.
enum class Look { Normal, Highlight, Pressed };

// Shrinks the font one pixel size at a time until the word's width fits the box. Height is not
// checked, and it stops at 8 px even if the word is still too wide.
QPainterPath fittedWord(const QString& word, QRectF box, int px) {
    QFont f = font("DejaVu Sans", px);
    QPainterPath path = textPath(word, f, box);
    while (path.boundingRect().width() > box.width() && px > 8) {
        f = font("DejaVu Sans", --px);
        path = textPath(word, f, box);
    }
    return path;
}

QImage button(int index, Look look) {
    const bool small = index == 5;
    const int w = small ? 86 : 138, h = small ? 39 : 53;
    QImage img = stone(w, h, 300 + index, QColor(160, 160, 164), 0.4, small ? 22 : 30, 0, 0.06);
    // The highlighted look brightens the whole face and the pressed look darkens it. The bevel is
    // raised except when pressed, where it sinks.
    if (look == Look::Highlight)
        shade(img, img.rect(), 1.06);
    if (look == Look::Pressed)
        shade(img, img.rect(), 0.8);
    bevel(img, img.rect().adjusted(1, 1, -1, -1), small ? 3 : 4, look != Look::Pressed, 0.5);
    // A dark rim all round.
    shade(img, QRect(0, 0, w, 1), 0.35);
    shade(img, QRect(0, h - 1, w, 1), 0.35);
    shade(img, QRect(0, 1, 1, h - 2), 0.35);
    shade(img, QRect(w - 1, 1, 1, h - 2), 0.35);

    // The text area keeps 10 px clear on the left and right and 6 px at the top and bottom.
    const QRectF box(10, 6, w - 20, h - 12);
    QPainterPath word = fittedWord(kButtons[index].word, box, small ? 19 : 25);
    // The pressed word moves one pixel down and right, as if pushed in.
    if (look == Look::Pressed)
        word.translate(1, 1);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const ButtonStyle& s = kButtons[index];
    switch (look) {
    case Look::Normal: {
        // The copy is taken before any text is painted, so the word is filled with the button's
        // own brightened stone. A dark copy below right and a light one above left make it look
        // cut from the face.
        QImage face = img.copy();
        shade(face, face.rect(), 1.14);
        p.setPen(Qt::NoPen);
        p.fillPath(word.translated(1.4, 1.4), QColor(30, 30, 34, 225));
        p.fillPath(word.translated(-1, -1), QColor(255, 255, 255, 200));
        p.fillPath(word, QBrush(face));
        break;
    }
    case Look::Highlight:
        // The area colourText gets is the text box grown by 6 px on each side.
        colourText(p, word, s.top, s.bottom, QColor(25, 18, 12), 2.4, box.adjusted(-6, -6, 6, 6));
        break;
    case Look::Pressed:
        colourText(p, word, s.top.darker(118), s.bottom.darker(125), QColor(20, 14, 10), 2.4,
                   box.adjusted(-6, -6, 6, 6));
        break;
    }
    return img;
}

// --- Main window background ------------------------------------------------------------------

// A wall of large stone blocks, faintly joined, behind everything.
QImage wall(int w, int h) {
    // The wall is built in rows of blocks.
    QImage img = stone(w, h, 7, QColor(104, 110, 120), 0.42, 80, 0, 0.07);
    Rng rng(71);
    const int rowH = 48;
    // Rows are 48 px high and start at y = -12, so the top row is cut. Each row starts up to 60 px
    // left of the edge so the joints of neighbouring rows do not line up.
    for (int y = -12, row = 0; y < h; y += rowH, ++row) {
        int x = -static_cast<int>(rng.range(0, 60));
        while (x < w) {
            const int bw = static_cast<int>(rng.range(80, 150));
            const QRect block(x, y, bw, rowH);
            // Each block's brightness varies between 0.9 and 1.08. The 0.6 lines along its top and
            // left form the joints.
            shade(img, block.adjusted(2, 2, -1, -1), rng.range(0.9, 1.08));
            bevel(img, block.adjusted(1, 1, -1, -1), 3, true, 0.22);
            shade(img, QRect(x, y, bw, 1), 0.6);
            shade(img, QRect(x, y, 1, rowH), 0.6);
            x += bw;
        }
    }
    return img;
}

// Darkens r and gives it a sunken bevel, then draws a one-pixel lip just outside it: light below
// and right, dark above and left. QRect's bottom() and right() are the last rows inside r, so +1
// lands just outside.
void sunkenPanel(QImage& img, const QRect& r, double darken, int depth = 3) {
    shade(img, r, darken);
    bevel(img, r, depth, false, 0.7);
    // A light lip round the outside, where the wall meets the recess.
    shade(img, QRect(r.left() - 1, r.bottom() + 1, r.width() + 2, 1), 1.35);
    shade(img, QRect(r.right() + 1, r.top() - 1, 1, r.height() + 2), 1.35);
    shade(img, QRect(r.left() - 1, r.top() - 1, r.width() + 2, 1), 0.7);
    shade(img, QRect(r.left() - 1, r.top(), 1, r.height() + 1), 0.7);
}

QImage mainBackground() {
    QImage img = wall(565, 521);

    // The board sits in a sunken frame; the cells cover its inside.
    sunkenPanel(img, QRect(2, 66, 412, 412), 0.4, 4);
    // The inside is darkened again from 4 px in, past the frame's bevel.
    shade(img, QRect(6, 70, 404, 404), 0.5);

    // The map list and its caption sit in a shallow recess at the top right.
    sunkenPanel(img, QRect(419, 3, 146, 32), 0.7, 3);

    // The column of menu buttons stands in a recess.
    sunkenPanel(img, QRect(410, 98, 150, 321), 0.62, 4);

    // Clock plate, hanging on the board frame: a light field for "Time :" and a dark
    // window for the yellow clock.
    {
        QImage plate = stone(130, 22, 41, QColor(196, 192, 182), 0.25, 18);
        bevel(plate, plate.rect(), 2, true, 0.45);
        QPainter p(&img);
        p.drawImage(282, 50, plate);
    }
    {
        QRect glass(333, 52, 76, 19);
        shade(img, glass, 0.0);
        QPainter p(&img);
        QLinearGradient g(glass.topLeft(), glass.bottomLeft());
        g.setColorAt(0, QColor(24, 28, 40));
        g.setColorAt(1, QColor(8, 10, 16));
        p.fillRect(glass, g);
        // The painter is ended before bevel and shade work on img's pixels.
        p.end();
        bevel(img, glass, 2, false, 0.8);
        // Brightening the glass's top row by a factor of 3 gives it a highlight.
        shade(img, QRect(glass.left(), glass.top(), glass.width(), 1), 3.0);
    }

    // The message line: a long sunken bar with a pale face, so blue text reads on it.
    {
        QRect bar(3, 476, 560, 26);
        QImage face = stone(bar.width(), bar.height(), 53, QColor(226, 222, 208), 0.12, 30, 0, 0.0);
        QPainter p(&img);
        p.drawImage(bar.topLeft(), face);
        p.end();
        bevel(img, bar, 3, false, 0.55);
    }

    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // Title and version at the top left.
    {
        QFont f = font("DejaVu Sans", 44);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
        QPainterPath title = textPathAt("Zobrak", f, QPointF(14, 48));
        colourText(p, title, QColor(255, 214, 90), QColor(196, 92, 10), QColor(40, 20, 6), 3.0,
                   QRectF(0, 0, 320, 66));
        // The version follows the title's drawn right edge with 10 px between them, whatever width
        // the title takes.
        const double right = title.boundingRect().right();
        QPainterPath version =
            textPathAt("version 1.0", font("DejaVu Sans", 14), QPointF(right + 10, 47));
        raisedText(p, version, QColor(236, 232, 220), 1.0);
    }

    // Heading over the menu buttons.
    {
        QRectF area(412, 40, 146, 56);
        QPainterPath heading =
            textPath("MENU", font("DejaVu Sans", 30), area.adjusted(0, 0, 0, -6));
        colourText(p, heading, QColor(230, 236, 245), QColor(120, 130, 150), QColor(20, 24, 32),
                   2.6, area);
        p.setPen(QPen(QColor(0, 0, 0, 120), 1));
        // A dark line and a light one a pixel apart make an engraved rule under MENU. The .5
        // coordinates put each 1 px line on a single pixel row.
        p.drawLine(QPointF(424, 88.5), QPointF(546, 88.5));
        p.setPen(QPen(QColor(255, 255, 255, 90), 1));
        p.drawLine(QPointF(424, 89.5), QPointF(546, 89.5));
    }

    // The maker's label at the bottom right, on a small raised plaque.
    {
        // The painter is ended while the plaque is built, then begun again. begin() resets the
        // painter's settings, so antialiasing is set once more.
        p.end();
        QRect plaque(416, 426, 140, 44);
        QImage face = stone(plaque.width(), plaque.height(), 61, QColor(150, 146, 136), 0.3, 20);
        bevel(face, face.rect(), 3, true, 0.5);
        p.begin(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.drawImage(plaque.topLeft(), face);
        QPainterPath by = textPath("a game by", font("DejaVu Sans", 11, false),
                                   QRectF(plaque.left(), plaque.top() + 5, plaque.width(), 13));
        carvedText(p, by, QColor(70, 66, 58), 0.8);
        QPainterPath team = textPath("Zobrak Team", font("DejaVu Sans", 15),
                                     QRectF(plaque.left(), plaque.top() + 20, plaque.width(), 18));
        carvedText(p, team, QColor(60, 52, 40), 1.0);
    }
    return img;
}

// --- The game's icon -------------------------------------------------------------------------

QImage gameIcon(int size) {
    // Clipping to the rounded tile cuts the stone's corners. The tile rectangle is inset half a
    // pixel so its outline falls on whole pixels.
    QImage img = layer(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = size * 0.2;
    QRectF tile(0.5, 0.5, size - 1, size - 1);
    QPainterPath rounded;
    rounded.addRoundedRect(tile, r, r);
    QImage ground = stone(size, size, 91, QColor(126, 70, 168), 0.35, size / 2.0);
    bevel(ground, ground.rect(), std::max(1, size / 12), true, 0.5);
    p.setClipPath(rounded);
    p.drawImage(0, 0, ground);
    p.setClipping(false);
    p.setPen(QPen(QColor(30, 10, 40), std::max(1.0, size / 24.0)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rounded);
    // Sizes of 24 px and up get the full skull and bones. Smaller icons get shapes at fixed
    // coordinates laid out for 16 px.
    if (size >= 24) {
        drawSkullAndBones(p, QRectF(size * 0.06, size * 0.06, size * 0.88, size * 0.88),
                          QColor(232, 40, 36), QColor(50, 0, 0));
    } else {
        // At 16 pixels the bones would blur: a plain skull reads better.
        p.setPen(QPen(QColor(50, 0, 0), 1));
        p.setBrush(QColor(236, 48, 40));
        QPainterPath skull;
        skull.addEllipse(QPointF(8, 7), 5.2, 4.8);
        QPainterPath jaw;
        jaw.addRoundedRect(QRectF(5, 9.5, 6, 4), 1.2, 1.2);
        p.drawPath(skull.united(jaw));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 0, 0));
        p.drawEllipse(QPointF(6, 7.5), 1.5, 1.7);
        p.drawEllipse(QPointF(10, 7.5), 1.5, 1.7);
        p.drawRect(QRectF(7.6, 11, 0.9, 2.2));
    }
    return img;
}

} // namespace

// Appends the pictures in a fixed order: cell0 to cell5, then the 18 buttons named
// button<index>_<look>, the background and two icons. Only the icons carry true as the last field.
void addBoardPictures(std::vector<Picture>& out) {
    out.push_back({"cell0", floorTile(), false});
    out.push_back({"cell1", cellSkull(QColor(222, 36, 32), QColor(60, 0, 0)), false});
    out.push_back({"cell2", cellBlock(), false});
    out.push_back({"cell3", cellTarget(), false});
    out.push_back({"cell4", cellPlayer(), false});
    out.push_back({"cell5", cellSkull(QColor(178, 214, 255), QColor(20, 44, 96)), false});
    // The same order as the Look enum.
    const char* looks[3] = {"normal", "highlight", "pressed"};
    for (int i = 0; i < 6; ++i)
        for (int l = 0; l < 3; ++l)
            out.push_back({QString("button%1_%2").arg(i).arg(looks[l]),
                           button(i, static_cast<Look>(l)), false});
    out.push_back({"main_background", mainBackground(), false});
    out.push_back({"icon16", gameIcon(16), true});
    out.push_back({"icon32", gameIcon(32), true});
}

} // namespace pics
