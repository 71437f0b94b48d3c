/*
 * Implements the shared drawing helpers. A seeded xorshift generator supplies per-pixel grain, and
 * hashed lattice values give smooth value noise and its fractal sum; stone turns both into opaque
 * textures. shade and bevel rescale pixel colours in place, while blur and softShadow work on
 * transparent premultiplied layers to make soft shadows. The text helpers turn strings into
 * painter paths that carvedText, raisedText and colourText fill in several offset layers, saving
 * and restoring the painter around their work. saveRgb and saveRgba convert to 8-bit formats and
 * write PNG files with the pixels stored uncompressed.
 */
#include "tools/gen_pictures/paint.h"

#include <QFontInfo>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace pics {

// Three xorshift steps scramble the 64-bit state, then a multiply mixes it further, and the high
// 32 bits of the 64-bit product are returned.
std::uint32_t Rng::next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<std::uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
}

// Divides by 2^32, so the result is in [0, 1): even the largest next() value, 4294967295, gives
// just under 1.
double Rng::uniform() {
    return next() / 4294967296.0;
}

namespace {

// Hashes a lattice point and a seed to a repeatable value in 0..1. Unsigned 32-bit multiplies mix
// the inputs, with well-defined wrap-around, and the shifts fold high bits down. The low 24 bits
// are then scaled, so 0xFFFFFF maps to exactly 1.0.
double latticeValue(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / 16777215.0;
}

// Smoothstep maps 0..1 to 0..1 with zero slope at both ends, so the noise shows no creases along
// lattice lines; for example, t = 0.25 gives 0.0625 * 2.5 = 0.15625.
double smooth(double t) {
    return t * t * (3.0 - 2.0 * t);
}

// Folds a lattice coordinate into 0..period-1 so the noise repeats. C++ % keeps the sign of v,
// hence the correction: wrap(-1, 4) gives -1 % 4 = -1, plus 4 = 3. A period of zero or less leaves
// v unchanged, which means no tiling.
int wrap(int v, int period) {
    if (period <= 0)
        return v;
    int m = v % period;
    return m < 0 ? m + period : m;
}

// Rounds to the nearest integer and clamps to a colour channel, so overshoots from contrast or
// shading saturate at 0 or 255 instead of wrapping.
int clamp255(double v) {
    return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
}

} // namespace

// Blends the hashed values at the four corners of the cell that holds (x, y), using smoothstep
// weights. The result is a weighted mean of values in 0..1, so it stays in 0..1. floor, rather
// than truncation, keeps negative coordinates in the correct cell.
double valueNoise(double x, double y, std::uint32_t seed, int period) {
    int x0 = static_cast<int>(std::floor(x));
    int y0 = static_cast<int>(std::floor(y));
    double fx = smooth(x - x0);
    double fy = smooth(y - y0);
    int xa = wrap(x0, period), xb = wrap(x0 + 1, period);
    int ya = wrap(y0, period), yb = wrap(y0 + 1, period);
    double a = latticeValue(xa, ya, seed), b = latticeValue(xb, ya, seed);
    double c = latticeValue(xa, yb, seed), d = latticeValue(xb, yb, seed);
    // Interpolates along x on the top pair (a, b) and on the bottom pair (c, d), then interpolates
    // between those two results by fy.
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Each octave doubles the frequency, halves the amplitude and uses its own seed (seed + 101*o).
// The sum is divided by the total amplitude, so the result stays in 0..1. When tiling, the period
// is multiplied by freq so that every octave repeats over the same distance: period 4 becomes 4, 8
// and 16 lattice units for octaves 0, 1 and 2.
double fbm(double x, double y, std::uint32_t seed, int octaves, int period) {
    double sum = 0, amp = 1, norm = 0, freq = 1;
    for (int o = 0; o < octaves; ++o) {
        sum +=
            amp * valueNoise(x * freq, y * freq, seed + 101u * o, period > 0 ? period * freq : 0);
        norm += amp;
        amp *= 0.5;
        freq *= 2;
    }
    return sum / norm;
}

QImage canvas(int w, int h, QColor fill) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

QImage layer(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

QImage stone(int w, int h, std::uint32_t seed, QColor base, double contrast, double scale,
             int tilePeriod, double veins) {
    QImage img = canvas(w, h);
    Rng rng(seed);
    // For tiling, the lattice period is the tile size measured in cloud units, rounded, and s is
    // recomputed so that exactly period cells span tilePeriod pixels. Example: tilePeriod 40 and
    // scale 48 give period lround(0.83) = 1 and s = 40, so the clouds repeat every 40 pixels.
    const int period = tilePeriod > 0 ? static_cast<int>(std::lround(tilePeriod / scale)) : 0;
    const double s = tilePeriod > 0 ? static_cast<double>(tilePeriod) / std::max(1, period) : scale;
    for (int y = 0; y < h; ++y) {
        // canvas() returns RGB32, so each scanline can be written directly as an array of QRgb.
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            double cloud = fbm(x / s, y / s, seed, 5, period);
            // Veins: thin dark lines where a second noise field crosses its middle value.
            double v =
                fbm(x / (s * 1.3) + 17.0, y / (s * 1.3) + 5.0, seed + 7u, 4,
                    period > 0 ? std::max(1, static_cast<int>(std::lround(period / 1.3))) : 0);
            // A tent function that is 1 where v is exactly 0.5 and falls to 0 once v is 1/28 away,
            // which keeps the veins thin.
            double vein = std::max(0.0, 1.0 - std::abs(v - 0.5) * 28.0);
            // The grain comes from the sequential Rng, one draw per pixel in scan order, so it is
            // independent of the noise lattice and its period.
            double grain = rng.uniform() - 0.5;
            // A brightness factor around 1: the clouds move it by up to ±0.8*contrast, the grain
            // by ±0.035, and the veins darken it by up to `veins`.
            double f = 1.0 + contrast * (cloud - 0.5) * 1.6 + 0.07 * grain - veins * vein;
            // A warm tint: bright clouds add up to 3 to red and take the same amount from blue,
            // and dark clouds do the reverse.
            double warm = (cloud - 0.5) * 6.0;
            line[x] = qRgb(clamp255(base.red() * f + warm), clamp255(base.green() * f),
                           clamp255(base.blue() * f - warm));
        }
    }
    return img;
}

// Clips r to the image first, so callers may pass rectangles that hang over the edge or are empty.
// Every scanline is read as QRgb, so the image must have a 32-bit format. Alpha is copied
// unchanged.
void shade(QImage& img, const QRect& r, double factor) {
    QRect c = r.intersected(img.rect());
    for (int y = c.top(); y <= c.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = c.left(); x <= c.right(); ++x) {
            QRgb p = line[x];
            line[x] = qRgba(clamp255(qRed(p) * factor), clamp255(qGreen(p) * factor),
                            clamp255(qBlue(p) * factor), qAlpha(p));
        }
    }
}

// Shades width concentric one-pixel rings, outermost first, with an effect that fades inward
// linearly: with strength 0.45 and width 3, the rings get k = 0.45, 0.3 and 0.15. A raised edge
// lightens top-left and darkens bottom-right. A sunken edge darkens top-left by k and lightens
// bottom-right by only 0.6*k.
void bevel(QImage& img, const QRect& r, int width, bool raised, double strength) {
    for (int i = 0; i < width; ++i) {
        double k = strength * (1.0 - static_cast<double>(i) / width);
        double light = raised ? 1.0 + k : 1.0 - k;
        double dark = raised ? 1.0 - k : 1.0 + k * 0.6;
        QRect ring = r.adjusted(i, i, -i, -i);
        // The four strips never overlap, so no pixel is shaded twice: the top row spans the full
        // width, the left column runs below it to the bottom, the bottom row runs right of the
        // left column, and the right column fills the space between the top and bottom rows.
        shade(img, QRect(ring.left(), ring.top(), ring.width(), 1), light);
        shade(img, QRect(ring.left(), ring.top() + 1, 1, ring.height() - 1), light);
        shade(img, QRect(ring.left() + 1, ring.bottom(), ring.width() - 1, 1), dark);
        shade(img, QRect(ring.right(), ring.top() + 1, 1, ring.height() - 2), dark);
    }
}

// Three horizontal-then-vertical box passes approximate a Gaussian. Each line is copied into buf
// as separate A, R, G, B ints before it is averaged, so the in-place writes never feed back into
// the sums of the same line. buf is sized for the longer side so it serves both directions.
void blur(QImage& img, int radius) {
    if (radius <= 0)
        return;
    const int w = img.width(), h = img.height();
    std::vector<int> buf(static_cast<size_t>(std::max(w, h)) * 4);
    auto pass = [&](bool horizontal) {
        const int n = horizontal ? w : h, lines = horizontal ? h : w;
        for (int l = 0; l < lines; ++l) {
            // Returns a reference to pixel i of line l: along a row in the horizontal pass, down a
            // column in the vertical one.
            auto px = [&](int i) -> QRgb& {
                return horizontal ? reinterpret_cast<QRgb*>(img.scanLine(l))[i]
                                  : reinterpret_cast<QRgb*>(img.scanLine(i))[l];
            };
            for (int i = 0; i < n; ++i) {
                QRgb p = px(i);
                buf[i * 4 + 0] = qAlpha(p);
                buf[i * 4 + 1] = qRed(p);
                buf[i * 4 + 2] = qGreen(p);
                buf[i * 4 + 3] = qBlue(p);
            }
            for (int i = 0; i < n; ++i) {
                int sum[4] = {0, 0, 0, 0};
                // Sums the window clipped to the ends of the line, which costs up to 2*radius+1
                // reads per pixel for each channel.
                for (int j = std::max(0, i - radius); j <= std::min(n - 1, i + radius); ++j)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += buf[j * 4 + c];
                // Outside the picture counts as transparent, so edges fade out.
                const int d = 2 * radius + 1;
                // buf stores channels in A, R, G, B order, so sum[0] is passed last as alpha.
                // Example: with radius 2, pixel 0 averages pixels 0..2 over 5, so an opaque edge
                // pixel drops to 3/5 of its value.
                px(i) = qRgba(sum[1] / d, sum[2] / d, sum[3] / d, sum[0] / d);
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

// Paints only the path into a transparent layer that is padded by 2*radius on every side, giving
// the blur room to spread. The blurred layer is then composited back at the same spot through p's
// current transform. Any part of the path plus offset that falls outside area, including that
// padding, is cut off.
void softShadow(QPainter& p, const QPainterPath& path, QPointF offset, int radius, QColor colour,
                const QRectF& area) {
    QRect a = area.toAlignedRect();
    QImage sh = layer(a.width() + 4 * radius, a.height() + 4 * radius);
    {
        QPainter q(&sh);
        q.setRenderHint(QPainter::Antialiasing);
        // Maps scene coordinates into the layer: the top-left of area lands at (2r, 2r), and
        // offset moves the shadow away from the shape.
        q.translate(-a.left() + 2 * radius + offset.x(), -a.top() + 2 * radius + offset.y());
        q.fillPath(path, colour);
    }
    blur(sh, radius);
    // Places layer pixel (0, 0) at the top-left of area minus the padding, which undoes the
    // translation except for the offset.
    p.drawImage(QPointF(a.left() - 2 * radius, a.top() - 2 * radius), sh);
}

// A pixel size with no hinting keeps glyph outlines independent of screen resolution. If the
// family is missing, QFontInfo reports the substitute; this only prints a warning, and the font is
// still returned, so drawing continues with whatever Qt substitutes.
QFont font(const QString& family, int px, bool bold) {
    QFont f(family);
    f.setPixelSize(px);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setHintingPreference(QFont::PreferNoHinting);
    QFontInfo info(f);
    if (info.family() != family)
        std::fprintf(stderr, "gen_pictures: font \"%s\" not found, using \"%s\"\n",
                     qPrintable(family), qPrintable(info.family()));
    return f;
}

// Builds the outline at the origin, then moves the centre of its ink bounding box onto the centre
// of box. The size of box is never used, so long text is neither scaled nor clipped.
QPainterPath textPath(const QString& text, const QFont& f, const QRectF& box) {
    QPainterPath path;
    path.addText(0, 0, f, text);
    QRectF b = path.boundingRect();
    path.translate(box.center() - b.center());
    return path;
}

QPainterPath textPathAt(const QString& text, const QFont& f, QPointF baseline) {
    QPainterPath path;
    path.addText(baseline, f, text);
    return path;
}

// Fills three layers in order: a dark copy offset up-left, a light copy offset down-right, then
// the face on top. Only a thin dark rim above-left and a light rim below-right stay visible, as in
// a cut.
void carvedText(QPainter& p, const QPainterPath& path, QColor face, double depth) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.fillPath(path.translated(-depth, -depth), QColor(0, 0, 0, 150));
    p.fillPath(path.translated(depth, depth), QColor(255, 255, 255, 110));
    p.fillPath(path, face);
    p.restore();
}

// Uses the same layering as carvedText with the sides swapped. The dark copy is pushed half a
// pixel further than the light one, so the shadow side reads stronger.
void raisedText(QPainter& p, const QPainterPath& path, QColor face, double height) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.fillPath(path.translated(height + 0.5, height + 0.5), QColor(0, 0, 0, 170));
    p.fillPath(path.translated(-height * 0.8, -height * 0.8), QColor(255, 255, 255, 150));
    p.fillPath(path, face);
    p.restore();
}

// The order matters: shadow first, then the outline stroked along the path, then the gradient fill
// over it. The fill hides the inner half of the stroke, so only outlineWidth/2 shows outside the
// letters. The gradient spans the glyph box: a lighter top colour at the top edge, plain top at 45
// % of the height, and bottom at the base.
void colourText(QPainter& p, const QPainterPath& path, QColor top, QColor bottom, QColor outline,
                double outlineWidth, const QRectF& area) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QRectF b = path.boundingRect();
    // The shadow layer is sized from area, so area must hold the text plus the (1.5, 2) offset and
    // the blur.
    softShadow(p, path, QPointF(1.5, 2.0), 2, QColor(0, 0, 0, 170), area);
    if (outlineWidth > 0) {
        p.setPen(QPen(outline, outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    QLinearGradient g(b.topLeft(), b.bottomLeft());
    g.setColorAt(0.0, top.lighter(125));
    g.setColorAt(0.45, top);
    g.setColorAt(1.0, bottom);
    p.setPen(Qt::NoPen);
    p.fillPath(path, g);
    p.restore();
}

// Quality 100 is zlib level 0: the pixels are stored, not compressed, so that the game decodes
// them several times faster; the program grows by what compression saved.
constexpr int Stored = 100;

// Drops alpha by converting to packed 24-bit RGB, and returns QImage::save's result, which is
// false when the file cannot be written.
bool saveRgb(const QImage& img, const QString& path) {
    return img.convertToFormat(QImage::Format_RGB888).save(path, "PNG", Stored);
}

// Converts to non-premultiplied RGBA, because PNG stores straight alpha.
bool saveRgba(const QImage& img, const QString& path) {
    return img.convertToFormat(QImage::Format_RGBA8888).save(path, "PNG", Stored);
}

} // namespace pics
