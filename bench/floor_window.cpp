/*
 * Builds the start-up yardstick window: a fixed 566 by 504 widget holding a 10 by 10 grid of 40
 * pixel picture labels. In bare mode that grid, showing a resource picture, is all. Otherwise the
 * cells show a pattern drawn in code, a painted background sits behind them, and the window adds
 * text labels and a combo box that takes focus.
 */
#include "bench/floor_window.h"

#include "platform/Design.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

namespace bench {

namespace {

// A cheap picture with some structure, so that nothing can treat it as one flat colour.
QPixmap Drawn(int w, int h, QColor base) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // v cycles through 0..31 and is added to every channel, so the bases used here stay at
            // most 141. For example, x=1, y=1 gives 20.
            const int v = (x * 7 + y * 13) % 32;
            row[x] = qRgb(base.red() + v, base.green() + v, base.blue() + v);
        }
    }
    return QPixmap::fromImage(image);
}

class FloorWindow : public QWidget {
  public:
    explicit FloorWindow(bool bare) {
        setFixedSize(566, 504);
        // The bare branch returns before background_ is set, so paintEvent paints nothing.
        if (bare) {
            const QPixmap cell(QStringLiteral(":/pictures/cell0.png"));
            AddCells(cell);
            return;
        }
        background_ = Drawn(565, 521, QColor(60, 60, 70));
        AddCells(Drawn(40, 40, QColor(110, 110, 110)));
        AddLabel(QStringLiteral("MAP"), 16, 424, 8);
        AddLabel(QStringLiteral("Time :"), 13, 288, 56);
        AddLabel(QStringLiteral("00:00:00"), 13, 336, 56);
        AddLabel(QStringLiteral("Welcome to Zobrak..."), 13, 8, 480);
        auto* combo = new QComboBox(this);
        combo->setGeometry(472, 8, 89, 21);
        combo->setFont(platform::DesignFont(11, true));
        combo->setEditable(true);
        // The combo box is editable but its text is read-only, so it looks like a text field that
        // cannot be typed in.
        combo->lineEdit()->setReadOnly(true);
        for (int k = 1; k <= 12; ++k) {
            combo->addItem(QStringLiteral("Map %1").arg(k));
        }
        combo->setFocus();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (!background_.isNull()) {
            QPainter(this).drawPixmap(0, 0, background_);
        }
    }

  private:
    void AddCells(const QPixmap& picture) {
        for (int n = 0; n < 100; ++n) {
            auto* label = new QLabel(this);
            // Cell n goes to column n%10 and row n/10. For example, n=23 lands at (128, 152).
            label->setGeometry(8 + 40 * (n % 10), 72 + 40 * (n / 10), 40, 40);
            label->setPixmap(picture);
        }
    }
    void AddLabel(const QString& text, int px, int x, int y) {
        auto* label = new QLabel(text, this);
        label->setFont(platform::DesignFont(px, true));
        label->move(x, y);
        // adjustSize runs after setFont so the label fits its text in that font.
        label->adjustSize();
    }

    QPixmap background_;
};

} // namespace

// The caller owns the window.
std::unique_ptr<QWidget> MakeFloorWindow(bool bare) {
    return std::make_unique<FloorWindow>(bare);
}

} // namespace bench
