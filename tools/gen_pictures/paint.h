// Drawing helpers shared by every picture: a seeded random source, noise, stone textures,
// bevels, blurred shadows and outlined text.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <cstdint>

class QPainter;

namespace pics {

// A small fixed-seed generator (xorshift64*): the same seed gives the same pictures on every
// machine, unlike the distributions of <random>.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint32_t next();
    double uniform(); // 0 <= r < 1
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    int below(int n) { return static_cast<int>(uniform() * n); }

  private:
    std::uint64_t state_;
};

// Smooth value noise in 0..1; with period > 0 it repeats every `period` lattice units.
double valueNoise(double x, double y, std::uint32_t seed, int period = 0);
// Fractal sum of octaves of value noise, 0..1.
double fbm(double x, double y, std::uint32_t seed, int octaves, int period = 0);

// A fresh opaque canvas (RGB32) filled with a colour.
QImage canvas(int w, int h, QColor fill = Qt::black);
// A transparent canvas (ARGB32 premultiplied).
QImage layer(int w, int h);

// Grey stone: cloudy fbm, fine grain and a few darker veins, around `base`.
// `scale` is the size in pixels of the largest cloud; `tilePeriod` > 0 makes it tile.
QImage stone(int w, int h, std::uint32_t seed, QColor base, double contrast = 0.35,
             double scale = 48.0, int tilePeriod = 0, double veins = 0.08);

// Multiply the colours of a rectangle by `factor` (below 1 darkens, above 1 lightens).
void shade(QImage& img, const QRect& r, double factor);
// A raised (or, with raised false, a sunken) edge of `width` pixels inside `r`.
void bevel(QImage& img, const QRect& r, int width, bool raised, double strength = 0.45);

// Box blur of a premultiplied ARGB layer, three passes (close to a Gaussian).
void blur(QImage& img, int radius);
// Draw a soft shadow of `path` into the painter, `offset` away, blurred by `radius`.
void softShadow(QPainter& p, const QPainterPath& path, QPointF offset, int radius, QColor colour,
                const QRectF& area);

// The game's fonts: "DejaVu Sans" or "Liberation Sans" at a pixel size.
QFont font(const QString& family, int px, bool bold = true);
// The outline of a text, its box centred in `box` (bounding box of the glyphs).
QPainterPath textPath(const QString& text, const QFont& f, const QRectF& box);
// The outline of a text starting at a baseline point.
QPainterPath textPathAt(const QString& text, const QFont& f, QPointF baseline);

// Text carved into stone: a dark edge above-left and a light edge below-right around a face
// filled with `face`.
void carvedText(QPainter& p, const QPainterPath& path, QColor face, double depth = 1.0);
// Text raised from stone: light edge above-left, dark edge below-right.
void raisedText(QPainter& p, const QPainterPath& path, QColor face, double height = 1.0);
// Bright text: soft shadow, dark outline and a vertical gradient from `top` to `bottom`.
void colourText(QPainter& p, const QPainterPath& path, QColor top, QColor bottom, QColor outline,
                double outlineWidth, const QRectF& area);

// Save an opaque picture as a 24-bit RGB PNG, or a picture with alpha as RGBA, both with the
// pixels stored uncompressed.
bool saveRgb(const QImage& img, const QString& path);
bool saveRgba(const QImage& img, const QString& path);

} // namespace pics
