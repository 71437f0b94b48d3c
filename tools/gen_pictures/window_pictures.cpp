// The pictures of the win, top-ten, options and about windows.
#include "tools/gen_pictures/paint.h"
#include "tools/gen_pictures/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pics {

namespace {

// --- Shared bits ---------------------------------------------------------------------------

void stars(QPainter& p, const QRectF& area, int count, std::uint32_t seed) {
    // Scatters count pale dots with radius 0.4..1.3 and alpha 90..255. The fixed seed gives the
    // same sky on every run, and smoothing follows the caller's render hints.
    Rng rng(seed);
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        QPointF at(rng.range(area.left(), area.right()), rng.range(area.top(), area.bottom()));
        const double r = rng.range(0.4, 1.3);
        p.setBrush(QColor(255, 255, 230, static_cast<int>(rng.range(90, 255))));
        p.drawEllipse(at, r, r);
    }
    p.restore();
}

// Draws 22 rays around c, each jittered by up to ±0.05 radians and 70..100 % of radius long. Each
// ray starts a quarter of the way out, fades from transparent at its inner end to full colour, and
// ends with a brighter dot 2 px past its tip.
void firework(QPainter& p, QPointF c, double radius, QColor colour, std::uint32_t seed) {
    Rng rng(seed);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const int rays = 22;
    for (int i = 0; i < rays; ++i) {
        const double a = 2 * M_PI * i / rays + rng.range(-0.05, 0.05);
        const double len = radius * rng.range(0.7, 1.0);
        const QPointF dir(std::cos(a), std::sin(a));
        QLinearGradient g(c + dir * len * 0.25, c + dir * len);
        QColor clear = colour;
        clear.setAlpha(0);
        g.setColorAt(0, clear);
        g.setColorAt(1, colour);
        p.setPen(QPen(QBrush(g), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + dir * len * 0.25, c + dir * len);
        p.setPen(Qt::NoPen);
        p.setBrush(colour.lighter(140));
        p.drawEllipse(c + dir * (len + 2), 1.4, 1.4);
    }
    p.restore();
}

void confetti(QPainter& p, const QRectF& area, int count, std::uint32_t seed,
              const QRectF& keepClear) {
    // Six colours, picked by rng.below(6), which returns 0..5 because uniform() stays below 1.
    static const QColor colours[] = {QColor(255, 70, 90),   QColor(60, 200, 255),
                                     QColor(255, 220, 40),  QColor(120, 230, 90),
                                     QColor(200, 110, 255), QColor(255, 150, 40)};
    Rng rng(seed);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        QPointF at(rng.range(area.left(), area.right()), rng.range(area.top(), area.bottom()));
        const QColor c = colours[rng.below(6)];
        const double angle = rng.range(0, 180);
        const double w = rng.range(3, 6), h = rng.range(1.6, 3);
        // Every random value of a piece is drawn before this test, so skipping a piece does not
        // shift where the later pieces fall. Pieces within 6 px of keepClear are dropped.
        if (keepClear.adjusted(-6, -6, 6, 6).contains(at))
            continue;
        p.save();
        p.translate(at);
        p.rotate(angle);
        p.setBrush(c);
        // The rectangle is centred on the origin, so rotate() spins each piece about its own
        // centre.
        p.drawRect(QRectF(-w / 2, -h / 2, w, h));
        p.restore();
    }
    p.restore();
}

// A dark, framed plate in the middle of a win picture: the time label reads on it.
void timePlate(QPainter& p, const QRectF& r, QColor frame) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(r, 10, 10);
    softShadow(p, plate, QPointF(2, 3), 3, QColor(0, 0, 0, 150), r);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(22, 26, 52));
    g.setColorAt(1, QColor(6, 8, 22));
    p.setBrush(g);
    p.setPen(QPen(frame, 2));
    p.drawPath(plate);
    p.setPen(QPen(QColor(255, 255, 255, 50), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(3, 3, -3, -3), 7, 7);
    // The caption sits in an 11 px strip that starts 3 px below the plate top; textPath uses only
    // the centre of that strip.
    QPainterPath caption =
        textPath("YOUR TIME", font("DejaVu Sans", 9), QRectF(r.left(), r.top() + 3, r.width(), 11));
    p.fillPath(caption, frame.lighter(110));
    p.restore();
}

// --- Win pictures ----------------------------------------------------------------------------

void trophy(QPainter& p, QPointF top, double w) {
    // Every size scales with the cup width w, measured from the centre of the rim at top. The cup
    // reaches its foot at 1.2*w and the base adds 0.22*w, so the trophy spans about 1.42*w
    // downward; the handles reach about 0.7*w to each side. Example: w = 62 in winPicture gives
    // about 88 px, from y 176 to 264.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double x = top.x(), y = top.y();
    QPainterPath cup;
    cup.moveTo(x - w / 2, y);
    cup.lineTo(x + w / 2, y);
    cup.cubicTo(x + w / 2, y + w * 0.7, x + w * 0.2, y + w * 0.85, x + w * 0.08, y + w * 0.9);
    cup.lineTo(x + w * 0.08, y + w * 1.08);
    cup.lineTo(x + w * 0.3, y + w * 1.2);
    cup.lineTo(x - w * 0.3, y + w * 1.2);
    cup.lineTo(x - w * 0.08, y + w * 1.08);
    cup.lineTo(x - w * 0.08, y + w * 0.9);
    cup.cubicTo(x - w * 0.2, y + w * 0.85, x - w / 2, y + w * 0.7, x - w / 2, y);
    cup.closeSubpath();
    QPainterPath base;
    base.addRoundedRect(QRectF(x - w * 0.42, y + w * 1.2, w * 0.84, w * 0.22), 3, 3);
    QPainterPath handles;
    handles.addEllipse(QPointF(x - w * 0.5, y + w * 0.28), w * 0.2, w * 0.22);
    handles.addEllipse(QPointF(x + w * 0.5, y + w * 0.28), w * 0.2, w * 0.22);
    QPainterPath holes;
    holes.addEllipse(QPointF(x - w * 0.5, y + w * 0.28), w * 0.12, w * 0.14);
    holes.addEllipse(QPointF(x + w * 0.5, y + w * 0.28), w * 0.12, w * 0.14);
    // The handles become rings (ellipses minus holes), and everything is merged into one outline.
    // The shadow, the gold fill and the dark stroke then treat the trophy as a single shape with
    // no inner seams.
    QPainterPath all = cup.united(handles.subtracted(holes)).united(base);
    softShadow(p, all, QPointF(2, 3), 3, QColor(0, 0, 0, 160), all.boundingRect());
    // A horizontal-only gradient: dark, bright, mid and dark stops across the width suggest a
    // rounded metal surface.
    QLinearGradient gold(x - w / 2, 0, x + w / 2, 0);
    gold.setColorAt(0, QColor(150, 90, 10));
    gold.setColorAt(0.35, QColor(255, 236, 130));
    gold.setColorAt(0.6, QColor(236, 170, 30));
    gold.setColorAt(1, QColor(140, 80, 10));
    p.setPen(QPen(QColor(70, 40, 0), 1.5));
    p.setBrush(gold);
    p.drawPath(all);
    // A dark label strip drawn over the base.
    QRectF label(x - w * 0.3, y + w * 1.23, w * 0.6, w * 0.15);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 36, 8));
    p.drawRect(label);
    // A star on the cup.
    QPainterPath star;
    const QPointF sc(x, y + w * 0.38);
    // Ten points, 36° apart, alternate between an outer radius of 0.2*w and an inner one of
    // 0.085*w, starting straight up (-π/2, since y grows downward), which gives a five-pointed
    // star.
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = (i % 2 == 0) ? w * 0.2 : w * 0.085;
        const QPointF pt = sc + QPointF(std::cos(a), std::sin(a)) * r;
        i == 0 ? star.moveTo(pt) : star.lineTo(pt);
    }
    star.closeSubpath();
    p.setBrush(QColor(255, 252, 220));
    p.setPen(QPen(QColor(120, 70, 0), 1));
    p.drawPath(star);
    p.restore();
}

// A 377 x 298 picture: a night sky with stars, four fireworks near the sides, a title and subtitle
// at the top, the time plate in the middle, the trophy below it and a hint at the bottom. Each
// layer covers the ones drawn before it.
QImage winPicture() {
    QImage img = canvas(377, 298);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient sky(188, 150, 260);
    sky.setColorAt(0, QColor(52, 40, 118));
    sky.setColorAt(0.6, QColor(22, 18, 62));
    sky.setColorAt(1, QColor(6, 6, 22));
    p.fillRect(img.rect(), sky);
    stars(p, img.rect(), 140, 5);
    firework(p, QPointF(50, 132), 36, QColor(255, 90, 120), 1);
    firework(p, QPointF(328, 128), 34, QColor(90, 220, 255), 2);
    firework(p, QPointF(74, 238), 28, QColor(140, 255, 120), 3);
    firework(p, QPointF(306, 240), 30, QColor(255, 210, 80), 4);

    QPainterPath title = textPath("YOU WIN !!!", font("DejaVu Sans", 36), QRectF(0, 16, 377, 50));
    // The effect area (y 0..90) is taller than the title box (y 16..66), so the blurred shadow is
    // not cut off.
    colourText(p, title, QColor(255, 226, 90), QColor(226, 100, 10), QColor(40, 16, 0), 3.5,
               QRectF(0, 0, 377, 90));
    QPainterPath sub =
        textPath("Every skull is home.", font("DejaVu Sans", 14), QRectF(0, 78, 377, 20));
    raisedText(p, sub, QColor(220, 226, 255), 0.8);

    timePlate(p, QRectF(108, 110, 161, 50), QColor(255, 206, 90));
    // 188.5 is the middle of the 377 px width. The trophy top at 176 sits 16 px below the plate,
    // whose bottom is at 160.
    trophy(p, QPointF(188.5, 176), 62);
    QPainterPath hint =
        textPath("click to go on", font("DejaVu Sans", 10, false), QRectF(0, 280, 377, 14));
    p.fillPath(hint, QColor(170, 176, 210));
    return img;
}

// The pepper is drawn in its own units around at and scaled by s. A negative x scale mirrors the
// whole drawing, including the shadow offset and the highlight, so the two peppers in
// winHotPicture face each other.
void chiliPepper(QPainter& p, QPointF at, double s, bool mirrored) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(at);
    p.scale(mirrored ? -s : s, s);
    QPainterPath body;
    body.moveTo(-18, -30);
    body.cubicTo(10, -42, 30, -20, 22, 12);
    body.cubicTo(16, 38, -4, 58, -30, 66);
    body.cubicTo(-20, 48, -26, 24, -30, 4);
    body.cubicTo(-34, -14, -30, -26, -18, -30);
    body.closeSubpath();
    // The area is the body's bounding box in pepper units, because softShadow draws its layer
    // through the current transform.
    softShadow(p, body, QPointF(3, 4), 3, QColor(80, 20, 0, 150), body.boundingRect());
    QLinearGradient red(-30, 0, 24, 0);
    red.setColorAt(0, QColor(150, 10, 10));
    red.setColorAt(0.45, QColor(240, 40, 30));
    red.setColorAt(1, QColor(170, 14, 10));
    p.setPen(QPen(QColor(80, 0, 0), 2));
    p.setBrush(red);
    p.drawPath(body);
    p.setPen(QPen(QColor(255, 255, 255, 140), 3, Qt::SolidLine, Qt::RoundCap));
    // A 50° highlight arc starting at 110°; Qt arc angles are given in sixteenths of a degree,
    // counter-clockwise from 3 o'clock.
    p.drawArc(QRectF(-22, -24, 30, 50), 110 * 16, 50 * 16);
    // Stalk and cap.
    QPainterPath cap;
    cap.moveTo(-22, -30);
    cap.cubicTo(-14, -40, 6, -42, 14, -32);
    cap.cubicTo(4, -34, -10, -32, -22, -30);
    p.setPen(QPen(QColor(20, 80, 10), 1.5));
    p.setBrush(QColor(70, 170, 40));
    p.drawPath(cap);
    p.setPen(QPen(QColor(50, 130, 30), 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath stalk;
    stalk.moveTo(-4, -37);
    stalk.cubicTo(-6, -50, 4, -58, 14, -56);
    p.drawPath(stalk);
    // Sunglasses and a grin.
    p.setPen(QPen(QColor(10, 10, 10), 2));
    p.setBrush(QColor(16, 16, 24));
    p.drawRoundedRect(QRectF(-24, -16, 19, 12), 4, 4);
    p.drawRoundedRect(QRectF(-1, -16, 19, 12), 4, 4);
    // A bridge joining the two lenses, followed by a white glint across each one.
    p.drawLine(QPointF(-5, -12), QPointF(-1, -12));
    p.setPen(QPen(QColor(255, 255, 255, 170), 1.6));
    p.drawLine(QPointF(-20, -13), QPointF(-15, -13));
    p.drawLine(QPointF(3, -13), QPointF(8, -13));
    QPainterPath smile;
    smile.moveTo(-18, 6);
    smile.cubicTo(-12, 20, 8, 20, 14, 4);
    smile.cubicTo(4, 10, -8, 10, -18, 6);
    p.setPen(QPen(QColor(70, 0, 0), 1.5));
    p.setBrush(QColor(90, 0, 10));
    p.drawPath(smile);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // A white strip of teeth inside the grin.
    p.drawRect(QRectF(-12, 9, 20, 3));
    p.restore();
}

// Follows winPicture's layout with a hot theme: a sun gradient, 16 faint rays, confetti kept away
// from the time plate, and two mirrored peppers instead of the fireworks and the trophy.
QImage winHotPicture() {
    QImage img = canvas(377, 298);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient sun(188, 140, 280);
    sun.setColorAt(0, QColor(255, 236, 120));
    sun.setColorAt(0.5, QColor(255, 170, 40));
    sun.setColorAt(1, QColor(230, 80, 20));
    p.fillRect(img.rect(), sun);
    // Sun rays.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    // Sixteen wedges, each π/16 wide, leave equal gaps between them. A length of 420 px reaches
    // past every corner from the centre (188, 140); the farthest corner is about 246 px away.
    for (int i = 0; i < 16; ++i) {
        const double a0 = 2 * M_PI * i / 16, a1 = a0 + M_PI / 16;
        QPainterPath ray;
        ray.moveTo(188, 140);
        ray.lineTo(188 + 420 * std::cos(a0), 140 + 420 * std::sin(a0));
        ray.lineTo(188 + 420 * std::cos(a1), 140 + 420 * std::sin(a1));
        ray.closeSubpath();
        p.drawPath(ray);
    }
    const QRectF plate(108, 110, 161, 50);
    // Confetti is drawn before the text and the plate so they cover it, and plate is passed as
    // keepClear so no pieces crowd the plate's edges.
    confetti(p, img.rect(), 160, 9, plate);

    QPainterPath title = textPath("HOT STUFF!", font("DejaVu Sans", 40), QRectF(0, 12, 377, 54));
    colourText(p, title, QColor(255, 70, 50), QColor(160, 0, 20), QColor(255, 255, 240), 5,
               QRectF(0, 0, 377, 90));
    // A thin dark stroke over the finished title, drawn after colourText's fill, sharpens the
    // letter edges against the 5 px white outline.
    p.save();
    p.setPen(QPen(QColor(90, 10, 0), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(title);
    p.restore();
    QPainterPath sub =
        textPath("You are on fire!", font("DejaVu Sans", 15), QRectF(0, 76, 377, 22));
    colourText(p, sub, QColor(255, 255, 255), QColor(255, 230, 200), QColor(150, 40, 0), 3,
               QRectF(0, 70, 377, 34));

    timePlate(p, plate, QColor(255, 120, 60));
    chiliPepper(p, QPointF(72, 212), 1.05, false);
    chiliPepper(p, QPointF(306, 214), 1.0, true);
    QPainterPath hint =
        textPath("click to go on", font("DejaVu Sans", 10, false), QRectF(0, 280, 377, 14));
    p.fillPath(hint, QColor(110, 30, 0));
    return img;
}

// --- Top-ten window --------------------------------------------------------------------------

QImage toptenBackground() {
    // A 332 x 366 light stone picture with a raised edge. Rows are laid out 24 px apart from y
    // 120, so row k spans y 120+24k to 144+24k, and the tenth row ends at 360, inside the 3 px
    // bevel.
    QImage img = stone(332, 366, 131, QColor(206, 206, 210), 0.2, 60, 0, 0.05);
    bevel(img, img.rect(), 3, true, 0.4);
    // Banner across the top.
    {
        // The banner is a separate stone image, bevelled on its own before it is drawn. Its
        // painter is scoped to this block, so it is finished before the direct pixel writes of
        // shade() below.
        QRect banner(8, 8, 316, 68);
        QImage face = stone(banner.width(), banner.height(), 133, QColor(60, 72, 110), 0.3, 40);
        bevel(face, face.rect(), 3, true, 0.5);
        QPainter p(&img);
        p.drawImage(banner.topLeft(), face);
    }
    // Faint stripes behind every other row.
    for (int k = 0; k < 10; k += 2)
        shade(img, QRect(6, 120 + 24 * k, 320, 24), 0.93);
    // Sunken field under the column titles.
    QRect heads(6, 92, 320, 26);
    // Darkens and sinks the heading strip at y 92..117, just above the first row at 120.
    shade(img, heads, 0.82);
    bevel(img, heads, 2, false, 0.4);

    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The title sits inside the banner (y 8..76), and its effect area (y 8..58) leaves room for
    // the shadow.
    QPainterPath title = textPath("TOP TEN", font("DejaVu Sans", 30), QRectF(8, 12, 316, 36));
    colourText(p, title, QColor(255, 224, 100), QColor(220, 120, 10), QColor(30, 14, 0), 3,
               QRectF(8, 8, 316, 50));
    QPainterPath sub = textPath("The fastest pushers of all time", font("DejaVu Sans", 12),
                                QRectF(8, 52, 316, 16));
    raisedText(p, sub, QColor(226, 232, 250), 0.7);

    const QFont head = font("DejaVu Sans", 14);
    // The column titles are carved into the sunken strip. Their boxes mark the x ranges of the #
    // column (6..34), Name (40..113) and Time (192..313).
    carvedText(p, textPath("Name", head, QRectF(40, 94, 73, 22)), QColor(40, 50, 90), 0.9);
    carvedText(p, textPath("Time", head, QRectF(192, 94, 121, 22)), QColor(40, 50, 90), 0.9);
    carvedText(p, textPath("#", head, QRectF(6, 94, 28, 22)), QColor(40, 50, 90), 0.9);

    // Ranks: row 0 holds the fastest time.
    const QFont rank = font("DejaVu Sans", 11);
    for (int k = 0; k < 10; ++k) {
        // The first rank is gold and the other nine are grey.
        const QColor c = k == 0 ? QColor(190, 130, 0) : QColor(96, 96, 104);
        // Each rank number is centred in a 28 x 25 box at the row's left; for example, rank 10
        // falls in y 336..361.
        carvedText(p, textPath(QString::number(k + 1) + ".", rank, QRectF(6, 120 + 24 * k, 28, 25)),
                   c, 0.6);
    }
    return img;
}

// Draws a simple figure standing on feet, with every part measured as a fraction of h: legs up to
// 0.42*h, body up to 0.72*h, and a head of radius 0.14*h on top. The head's top lands about
// 0.993*h above the feet (0.72 + 0.95*0.14 + 0.14).
void figure(QPainter& p, QPointF feet, double h, QColor shirt, QColor trousers, QColor skin) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double x = feet.x(), y = feet.y();
    const double head = h * 0.14;
    const QColor line(20, 20, 30);
    // The outline width grows with h but never drops below 0.8 px.
    p.setPen(QPen(line, std::max(0.8, h / 30)));
    // Legs.
    p.setBrush(trousers);
    p.drawRoundedRect(QRectF(x - h * 0.15, y - h * 0.42, h * 0.13, h * 0.42), h * 0.04, h * 0.04);
    p.drawRoundedRect(QRectF(x + h * 0.02, y - h * 0.42, h * 0.13, h * 0.42), h * 0.04, h * 0.04);
    // Arms, then the body over them.
    p.setPen(QPen(line, h * 0.1, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x - h * 0.2, y - h * 0.64), QPointF(x - h * 0.27, y - h * 0.38));
    p.drawLine(QPointF(x + h * 0.2, y - h * 0.64), QPointF(x + h * 0.27, y - h * 0.38));
    p.setPen(QPen(skin, h * 0.05, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x - h * 0.2, y - h * 0.64), QPointF(x - h * 0.27, y - h * 0.38));
    p.drawLine(QPointF(x + h * 0.2, y - h * 0.64), QPointF(x + h * 0.27, y - h * 0.38));
    p.setPen(QPen(line, std::max(0.8, h / 30)));
    p.setBrush(shirt);
    p.drawRoundedRect(QRectF(x - h * 0.24, y - h * 0.72, h * 0.48, h * 0.36), h * 0.1, h * 0.1);
    // Head.
    p.setBrush(skin);
    p.drawEllipse(QPointF(x, y - h * 0.72 - head * 0.95), head, head);
    p.restore();
}

// Two figures, 28 and 25 px tall, stand on the bottom of a 32 x 32 transparent icon. The second is
// drawn later, so it covers the first where their arms meet, around x 15..18.
QImage outIcon() {
    QImage img = layer(32, 32);
    QPainter p(&img);
    figure(p, QPointF(10.5, 31), 28, QColor(40, 110, 230), QColor(30, 40, 80),
           QColor(250, 210, 170));
    figure(p, QPointF(22, 31), 25, QColor(230, 60, 50), QColor(60, 40, 30), QColor(200, 150, 110));
    return img;
}

// --- Options window --------------------------------------------------------------------------

QImage optionsBackground() {
    // A 300 x 250 dark stone picture with a strong raised edge, a blue title, a fading rule under
    // it, and six row titles, each followed by a dotted leader.
    QImage img = stone(300, 250, 151, QColor(34, 36, 48), 0.5, 50);
    bevel(img, img.rect(), 3, true, 0.9);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath title = textPath("OPTIONS", font("DejaVu Sans", 30), QRectF(0, 10, 300, 38));
    colourText(p, title, QColor(140, 230, 255), QColor(20, 110, 210), QColor(0, 10, 30), 3,
               QRectF(0, 0, 300, 60));
    // The rule fades from transparent at both ends to alpha 200 in the middle.
    QLinearGradient rule(20, 0, 280, 0);
    rule.setColorAt(0, QColor(120, 200, 255, 0));
    rule.setColorAt(0.5, QColor(120, 200, 255, 200));
    rule.setColorAt(1, QColor(120, 200, 255, 0));
    p.setPen(QPen(QBrush(rule), 1.5));
    p.drawLine(QPointF(20, 58), QPointF(280, 58));

    // top and height give a row's vertical extent; right is the x where its leader stops.
    struct Row {
        const char* title;
        double top, height, right;
    };
    // Each title stands left of its control and shares its middle line.
    const Row rows[] = {
        {"Sound FX", 72, 17, 168}, {"Music", 96, 17, 168},          {"Volume", 128, 20, 138},
        {"Song", 152, 21, 168},    {"Clear Top Ten", 176, 25, 168}, {"Hotstuff", 208, 17, 168},
    };
    const QFont f = font("DejaVu Sans", 14);
    for (const Row& r : rows) {
        QPainterPath t;
        // The path is built at the origin first so its ink box can be measured. b.left() is then
        // subtracted so the ink starts exactly at x 14.
        t.addText(0, 0, f, r.title);
        const QRectF b = t.boundingRect();
        // Left-aligned at x 14, centred on the row by its capital height.
        t.translate(14 - b.left(), r.top + r.height / 2 + 5);
        // The effect area runs from x 0 to the row's right edge and extends 8 px above and below
        // the row, leaving room for the shadow.
        colourText(p, t, QColor(255, 230, 130), QColor(236, 150, 30), QColor(20, 10, 0), 2,
                   QRectF(0, r.top - 8, r.right, r.height + 16));
        // A dotted leader to the control.
        p.setPen(QPen(QColor(255, 200, 100, 110), 1.2, Qt::DotLine));
        const double mid = r.top + r.height / 2;
        // The leader starts 8 px after the text. A title that reaches within 6 px of right gets no
        // leader; in the Volume row (right 138), that means any title 110 px or wider.
        const double from = 14 + b.width() + 8;
        if (from < r.right - 6)
            p.drawLine(QPointF(from, mid), QPointF(r.right - 2, mid));
    }
    return img;
}

// The tick is drawn in a 32-unit box and scaled to size, so the 16 px and 32 px icons share one
// shape. A wide dark stroke goes down first, then a narrower gradient stroke on the same path,
// leaving a dark rim of (8.5 - 5.5)/2 = 1.5 units.
QImage checkmark(int size) {
    QImage img = layer(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    QPainterPath tick;
    tick.moveTo(5, 17);
    tick.lineTo(13, 25);
    tick.lineTo(28, 7);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 50, 0), 8.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    QLinearGradient g(0, 5, 0, 27);
    g.setColorAt(0, QColor(150, 255, 120));
    g.setColorAt(1, QColor(20, 160, 30));
    p.setPen(QPen(QBrush(g), 5.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    return img;
}

// --- About window ----------------------------------------------------------------------------

void flower(QPainter& p, QPointF c, double r, double turn, QColor petal) {
    // Five elliptical petals, 72° apart, are rotated by turn as a whole. Each petal is centred
    // 0.55*r out, so its outer tip lies 1.1*r from c. A golden centre of radius 0.24*r is drawn
    // over the petals.
    p.save();
    p.translate(c);
    p.rotate(turn);
    for (int i = 0; i < 5; ++i) {
        p.save();
        p.rotate(i * 72);
        // The gradient is centred on the petal, lighter there and shading to the petal colour
        // toward its edge.
        QRadialGradient g(QPointF(0, -r * 0.55), r * 0.7);
        g.setColorAt(0, petal.lighter(130));
        g.setColorAt(1, petal);
        p.setBrush(g);
        p.setPen(QPen(petal.darker(170), 0.8));
        p.drawEllipse(QPointF(0, -r * 0.55), r * 0.36, r * 0.55);
        p.restore();
    }
    QRadialGradient heart(QPointF(-r * 0.08, -r * 0.08), r * 0.3);
    heart.setColorAt(0, QColor(255, 246, 150));
    heart.setColorAt(1, QColor(220, 150, 20));
    p.setBrush(heart);
    p.setPen(QPen(QColor(140, 80, 0), 0.8));
    p.drawEllipse(QPointF(0, 0), r * 0.24, r * 0.24);
    p.restore();
}

// A 100 x 100 tile that repeats without seams. The green ground uses fbm at scale 25 with period
// 4, so four lattice cells span exactly 100 px, and every octave repeats over the same 100 px.
QImage aboutTile() {
    constexpr int n = 100;
    QImage img = canvas(n, n);
    Rng grain(171);
    for (int y = 0; y < n; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < n; ++x) {
            const double v = fbm(x / 25.0, y / 25.0, 173, 4, 4);
            const double g = grain.uniform() * 0.05;
            // Since v stays in 0..1, red stays in 40..80, green in about 100..161 and blue in
            // 60..90, all inside the channel range without clamping.
            line[x] = qRgb(static_cast<int>(40 + 40 * v), static_cast<int>(100 + 60 * v + 20 * g),
                           static_cast<int>(60 + 30 * v));
        }
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A generator separate from the grain, so the layout does not depend on how many grain values
    // were drawn.
    Rng rng(177);
    struct Bloom {
        QPointF at;
        double r, turn;
        QColor colour;
    };
    std::vector<Bloom> blooms;
    // Leaves first, then the flowers over them; each is drawn nine times, shifted by the tile
    // size, so the tile joins its neighbours without a seam.
    std::vector<std::pair<QPointF, double>> leaves;
    // 22 leaves at random positions and angles; the values are drawn once and reused for all nine
    // shifts.
    for (int i = 0; i < 22; ++i)
        leaves.push_back({QPointF(rng.range(0, n), rng.range(0, n)), rng.range(0, 180)});
    const QColor blues[] = {QColor(60, 110, 235), QColor(90, 150, 255), QColor(40, 80, 200),
                            QColor(120, 170, 255)};
    const QPointF spots[] = {{18, 20}, {62, 14}, {40, 52}, {86, 46}, {14, 78}, {66, 84}, {92, 92}};
    // Seven fixed spots, each jittered by up to ±4 px, get a radius of 9..13, a turn of 0..72 (one
    // petal step, since the flower repeats every 72°) and one of four blues.
    for (QPointF s : spots)
        blooms.push_back({s + QPointF(rng.range(-4, 4), rng.range(-4, 4)), rng.range(9, 13),
                          rng.range(0, 72), blues[rng.below(4)]});
    // The leaves for all nine shifts are drawn before any flower, so every flower lies on top,
    // even where a leaf from a neighbouring copy crosses it.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPointF shift(dx * n, dy * n);
            for (const auto& [at, turn] : leaves) {
                p.save();
                p.translate(at + shift);
                p.rotate(turn);
                p.setPen(QPen(QColor(20, 70, 30), 0.8));
                p.setBrush(QColor(70, 150, 70));
                p.drawEllipse(QPointF(0, 0), 9, 3.5);
                p.setPen(QPen(QColor(40, 100, 40), 0.6));
                p.drawLine(QPointF(-8, 0), QPointF(8, 0));
                p.restore();
            }
        }
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            for (const Bloom& b : blooms)
                flower(p, b.at + QPointF(dx * n, dy * n), b.r, b.turn, b.colour);
    return img;
}

// Draws a cartoon person standing on feet with height h. hairStyle 0 draws a short dome, 1 a long
// frame with the face cut out, and any other value a ring of curls. waving raises the right hand
// above the head.
void person(QPainter& p, QPointF feet, double h, QColor shirt, QColor skin, QColor hair,
            int hairStyle, bool waving) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double x = feet.x(), y = feet.y();
    const double head = h * 0.13;
    const QPointF hc(x, y - h + head);
    const QColor line(30, 24, 30);
    // The outline grows by 1 px per 70 px of height but is at least 1 px wide.
    const double pen = std::max(1.0, h / 70);
    p.setPen(QPen(line, pen));
    // Legs and shoes.
    p.setBrush(QColor(50, 60, 90));
    p.drawRoundedRect(QRectF(x - h * 0.12, y - h * 0.44, h * 0.1, h * 0.42), 3, 3);
    p.drawRoundedRect(QRectF(x + h * 0.02, y - h * 0.44, h * 0.1, h * 0.42), 3, 3);
    p.setBrush(QColor(40, 30, 30));
    p.drawEllipse(QPointF(x - h * 0.08, y - h * 0.02), h * 0.07, h * 0.03);
    p.drawEllipse(QPointF(x + h * 0.08, y - h * 0.02), h * 0.07, h * 0.03);
    // Arms.
    p.setPen(QPen(line, h * 0.085, Qt::SolidLine, Qt::RoundCap));
    QPointF shoulderL(x - h * 0.16, y - h * 0.7), shoulderR(x + h * 0.16, y - h * 0.7);
    QPointF handL(x - h * 0.24, y - h * 0.44);
    QPointF handR =
        waving ? QPointF(x + h * 0.3, y - h * 0.95) : QPointF(x + h * 0.24, y - h * 0.44);
    p.drawLine(shoulderL, handL);
    p.drawLine(shoulderR, handR);
    // The sleeve is drawn in the shirt colour, 2*pen narrower than the dark line beneath it, so a
    // pen-wide outline shows on each side.
    p.setPen(QPen(shirt, h * 0.085 - 2 * pen, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(shoulderL, handL);
    p.drawLine(shoulderR, handR);
    p.setPen(QPen(line, pen));
    p.setBrush(skin);
    p.drawEllipse(handL, h * 0.035, h * 0.035);
    p.drawEllipse(handR, h * 0.035, h * 0.035);
    // Body.
    QLinearGradient body(x - h * 0.2, 0, x + h * 0.2, 0);
    body.setColorAt(0, shirt.lighter(120));
    body.setColorAt(1, shirt.darker(130));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(x - h * 0.18, y - h * 0.76, h * 0.36, h * 0.36), h * 0.08, h * 0.08);
    // Neck and head.
    p.setBrush(skin);
    // The head ellipse is centred one head radius below y - h, so its top touches exactly y - h.
    p.drawEllipse(hc, head * 0.92, head);
    // Hair.
    p.setBrush(hair);
    QPainterPath cap;
    // hr, the box of the short-hair dome, is slightly wider than the head and starts 0.08 head
    // radii above it.
    QRectF hr(hc.x() - head * 1.02, hc.y() - head * 1.08, head * 2.04, head * 1.5);
    if (hairStyle == 0) { // short
        cap.moveTo(hr.left(), hr.center().y());
        // Starting from the left middle of hr, a -180° sweep runs clockwise on screen over the top
        // to the right middle; closing the path gives a half-ellipse dome.
        cap.arcTo(hr, 180, -180);
        cap.closeSubpath();
    } else if (hairStyle == 1) { // long
        cap.addRoundedRect(QRectF(hc.x() - head * 1.1, hc.y() - head * 1.1, head * 2.2, head * 2.5),
                           head, head);
        QPainterPath face;
        face.addEllipse(QPointF(hc.x(), hc.y() + head * 0.25), head * 0.78, head * 0.85);
        // The face ellipse is cut out of the rounded block, so the hair frames the face and hangs
        // 0.4 head radii below the chin.
        cap = cap.subtracted(face);
    } else { // curly
        for (int i = 0; i < 7; ++i) {
            // Seven curls at angles π to 2π in steps of π/6 run along the top half of the head
            // from left to right, since sin is negative there and y grows downward.
            const double a = M_PI + i * M_PI / 6;
            cap.addEllipse(hc + QPointF(std::cos(a), std::sin(a) * 0.95) * head * 0.9, head * 0.38,
                           head * 0.38);
        }
    }
    // simplified() merges the overlapping pieces into one outline, so the overlaps inside it are
    // not stroked.
    p.drawPath(cap.simplified());
    // Face.
    p.setPen(Qt::NoPen);
    p.setBrush(line);
    p.drawEllipse(hc + QPointF(-head * 0.35, head * 0.05), head * 0.1, head * 0.13);
    p.drawEllipse(hc + QPointF(head * 0.35, head * 0.05), head * 0.1, head * 0.13);
    p.setBrush(QColor(240, 120, 120, 110));
    p.drawEllipse(hc + QPointF(-head * 0.55, head * 0.4), head * 0.16, head * 0.1);
    p.drawEllipse(hc + QPointF(head * 0.55, head * 0.4), head * 0.16, head * 0.1);
    p.setPen(QPen(line, pen, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // A 140° arc starting at 200° draws a smile along the lower part of its box.
    p.drawArc(QRectF(hc.x() - head * 0.4, hc.y() + head * 0.1, head * 0.8, head * 0.55), 200 * 16,
              140 * 16);
    p.restore();
}

// A 317 x 314 scene: sky gradient, sun, two clouds, two hills and 30 small flowers, then five
// people. The back row is drawn first, so the front row, with feet lower at y 300 and 302, covers
// it.
QImage aboutGroup() {
    QImage img = canvas(317, 314);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 200);
    sky.setColorAt(0, QColor(90, 160, 240));
    sky.setColorAt(1, QColor(200, 230, 255));
    p.fillRect(img.rect(), sky);
    // Sun and clouds.
    QRadialGradient sun(260, 52, 40);
    sun.setColorAt(0, QColor(255, 250, 200));
    sun.setColorAt(0.5, QColor(255, 230, 100));
    // The outer stop of the sun is transparent, so the disc fades into the sky without an edge.
    sun.setColorAt(1, QColor(255, 230, 100, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(260, 52), 40, 40);
    p.setBrush(QColor(255, 255, 255, 230));
    for (auto [cx, cy] : {std::pair{60.0, 46.0}, {150.0, 30.0}}) {
        p.drawEllipse(QPointF(cx, cy), 22, 12);
        p.drawEllipse(QPointF(cx + 18, cy - 6), 16, 12);
        p.drawEllipse(QPointF(cx - 18, cy + 2), 14, 9);
    }
    // Hills.
    QPainterPath far;
    far.moveTo(0, 170);
    far.cubicTo(80, 120, 160, 150, 220, 135);
    far.cubicTo(260, 126, 300, 140, 317, 150);
    far.lineTo(317, 314);
    far.lineTo(0, 314);
    p.setBrush(QColor(110, 180, 100));
    p.drawPath(far);
    QPainterPath near;
    near.moveTo(0, 210);
    near.cubicTo(90, 180, 210, 200, 317, 186);
    near.lineTo(317, 314);
    near.lineTo(0, 314);
    QLinearGradient grass(0, 186, 0, 314);
    grass.setColorAt(0, QColor(90, 190, 80));
    grass.setColorAt(1, QColor(40, 120, 40));
    p.setBrush(grass);
    p.drawPath(near);
    Rng rng(191);
    // The flowers fall in y 220..308, below the top edge of the near hill, which lies between
    // about y 186 and 210.
    for (int i = 0; i < 30; ++i)
        flower(p, QPointF(rng.range(6, 311), rng.range(220, 308)), rng.range(3, 5),
               rng.range(0, 72), QColor(80, 130, 245));

    // The team, back row then front row.
    person(p, QPointF(70, 262), 150, QColor(230, 80, 60), QColor(250, 214, 176), QColor(90, 50, 20),
           0, false);
    person(p, QPointF(158, 256), 160, QColor(60, 120, 220), QColor(196, 140, 100),
           QColor(30, 20, 20), 2, true);
    person(p, QPointF(246, 262), 146, QColor(250, 190, 40), QColor(240, 200, 160),
           QColor(200, 130, 40), 1, false);
    person(p, QPointF(112, 300), 128, QColor(130, 70, 190), QColor(140, 96, 66), QColor(20, 16, 16),
           1, false);
    person(p, QPointF(204, 302), 124, QColor(50, 170, 120), QColor(252, 220, 190),
           QColor(150, 70, 30), 0, true);
    return img;
}

// An 88 x 134 head-and-shoulders portrait on a warm radial background, drawn back to front:
// shoulders, collar, neck, ears, face, hair, then glasses, eyes, cheeks, nose and smile.
QImage aboutPortrait() {
    QImage img = canvas(88, 134);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient bg(44, 50, 90);
    bg.setColorAt(0, QColor(255, 236, 190));
    bg.setColorAt(1, QColor(200, 120, 80));
    p.fillRect(img.rect(), bg);
    const QColor line(40, 26, 20);
    p.setPen(QPen(line, 1.2));
    // Shoulders.
    QPainterPath shoulders;
    shoulders.moveTo(4, 134);
    shoulders.cubicTo(6, 100, 26, 94, 44, 94);
    shoulders.cubicTo(62, 94, 82, 100, 84, 134);
    shoulders.closeSubpath();
    QLinearGradient coat(0, 94, 88, 134);
    coat.setColorAt(0, QColor(60, 90, 170));
    coat.setColorAt(1, QColor(24, 40, 100));
    p.setBrush(coat);
    p.drawPath(shoulders);
    p.setBrush(QColor(240, 240, 245));
    QPainterPath collar;
    collar.moveTo(34, 96);
    collar.lineTo(44, 114);
    collar.lineTo(54, 96);
    collar.closeSubpath();
    p.drawPath(collar);
    // Neck and head.
    const QColor skin(236, 196, 160);
    p.setBrush(skin.darker(108));
    p.drawRect(QRectF(37, 80, 14, 18));
    p.setBrush(skin);
    p.drawEllipse(QPointF(13, 60), 5, 8);
    p.drawEllipse(QPointF(75, 60), 5, 8);
    // The ears at x 13 and 75 are drawn before the face, so the face covers their inner halves.
    p.drawEllipse(QPointF(44, 56), 30, 34);
    // Hair.
    p.setBrush(QColor(70, 40, 20));
    QPainterPath hair;
    hair.moveTo(14, 56);
    hair.cubicTo(10, 20, 40, 12, 60, 22);
    hair.cubicTo(76, 28, 78, 44, 74, 56);
    hair.cubicTo(66, 38, 46, 34, 30, 38);
    hair.cubicTo(22, 40, 16, 46, 14, 56);
    p.drawPath(hair);
    // Glasses, eyes, nose, smile.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(30, 30, 40), 1.8));
    p.drawEllipse(QPointF(32, 58), 9, 8);
    p.drawEllipse(QPointF(56, 58), 9, 8);
    p.drawLine(QPointF(41, 57), QPointF(47, 57));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 30, 30));
    p.drawEllipse(QPointF(32, 59), 2.6, 3);
    p.drawEllipse(QPointF(56, 59), 2.6, 3);
    p.setBrush(QColor(230, 130, 120, 100));
    p.drawEllipse(QPointF(24, 72), 5, 3);
    p.drawEllipse(QPointF(64, 72), 5, 3);
    p.setPen(QPen(line, 1.3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(40, 60, 8, 10), 200 * 16, 160 * 16);
    p.setPen(QPen(line, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(32, 66, 24, 14), 200 * 16, 140 * 16);
    return img;
}

// A 100 x 524 column of credit lines, each centred horizontally by its advance width. Lines of 20
// px or more get the gradient text effect; the rest get a flat fill.
QImage aboutCast() {
    QImage img = canvas(100, 524);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    struct Line {
        const char* text;
        int px;
        bool bold;
        QColor colour;
        int gapBefore;
    };
    const QColor gold(255, 210, 70), cyan(90, 230, 255), white(235, 235, 235), green(120, 240, 120),
        pink(255, 130, 200), orange(255, 160, 60);
    const Line lines[] = {
        {"Zobrak", 24, true, gold, 8},          {"version 1.0", 11, false, white, 2},
        {"a box-pushing", 11, false, cyan, 20}, {"puzzle game", 11, false, cyan, 1},
        {"Push every", 11, false, white, 18},   {"skull onto", 11, false, white, 1},
        {"its X.", 11, false, white, 1},        {"Built with", 13, true, orange, 26},
        {"Qt 6", 13, true, green, 10},          {"SDL2", 13, true, green, 7},
        {"FluidSynth", 13, true, green, 7},     {"TimGM6mb", 13, true, green, 7},
        {"SoundFont", 11, false, green, 0},     {"GoogleTest", 13, true, green, 7},
        {"Google", 13, true, green, 7},         {"Benchmark", 13, true, green, 0},
        {"Pictures and", 11, false, pink, 26},  {"sounds made", 11, false, pink, 1},
        {"by the", 11, false, pink, 1},         {"Zobrak Team", 13, true, pink, 2},
        {"Thank you", 13, true, gold, 26},      {"for playing!", 13, true, gold, 1},
    };
    // Measure first, so the block stands in the middle of the picture.
    double total = 0;
    for (const Line& l : lines)
        total += l.gapBefore + QFontMetricsF(font("DejaVu Sans", l.px, l.bold)).height();
    if (total > 524)
        std::fprintf(stderr, "gen_pictures: the credits run over their picture (%g)\n", total);
    // The first line's top lands at (524 - total)/2, because the loop adds the first gap back. If
    // the block is taller than 524, drawing starts at 0.
    double y = std::max(0.0, (524 - total) / 2 - lines[0].gapBefore);
    for (const Line& l : lines) {
        const QFont f = font("DejaVu Sans", l.px, l.bold);
        y += l.gapBefore;
        QPainterPath t;
        t.addText(0, 0, f, l.text);
        QFontMetricsF m(f);
        // Centres the line by its advance width and puts the baseline one ascent below y, so y
        // marks the line's top.
        t.translate((100 - m.horizontalAdvance(l.text)) / 2.0, y + m.ascent());
        // Only the 24 px heading line meets this test; its colourText area reaches 4 px above and
        // below the line.
        if (l.px >= 20)
            colourText(p, t, l.colour, l.colour.darker(150), QColor(80, 40, 0), 1.5,
                       QRectF(0, y - 4, 100, m.height() + 8));
        else
            p.fillPath(t, l.colour);
        y += m.height();
    }
    return img;
}

// A single flower of radius size/2, centred 3 % of size below the middle, on a transparent layer;
// it serves the 16, 32 and 48 px icons.
QImage aboutIcon(int size) {
    QImage img = layer(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    flower(p, QPointF(size / 2.0, size / 2.0 + size * 0.03), size * 0.5, 0, QColor(50, 110, 240));
    return img;
}

} // namespace

// Appends the window pictures in a fixed order, and each name becomes its file name. Only the
// figure, checkmark and about icons are marked alpha, so they are saved as RGBA and everything
// else as RGB.
void addWindowPictures(std::vector<Picture>& out) {
    out.push_back({"win", winPicture(), false});
    out.push_back({"win_hot", winHotPicture(), false});
    out.push_back({"topten_background", toptenBackground(), false});
    out.push_back({"out_icon", outIcon(), true});
    out.push_back({"options_background", optionsBackground(), false});
    out.push_back({"checkmark", checkmark(32), true});
    out.push_back({"checkmark16", checkmark(16), true});
    out.push_back({"about_tile", aboutTile(), false});
    out.push_back({"about_group", aboutGroup(), false});
    out.push_back({"about_portrait", aboutPortrait(), false});
    out.push_back({"about_cast", aboutCast(), false});
    out.push_back({"about_icon16", aboutIcon(16), true});
    out.push_back({"about_icon32", aboutIcon(32), true});
    out.push_back({"about_icon48", aboutIcon(48), true});
}

} // namespace pics
