// The main window's pictures are decoded when first needed: whatever asks for one, and however
// soon, gets exactly the picture of the resources.

#include "game/tests/form1_support.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace form1test;

namespace {

QImage ResourceImage(const QString& name) {
    return QImage(QStringLiteral(":/pictures/%1.png").arg(name))
        .convertToFormat(QImage::Format_RGB32);
}

QImage Shown(const QLabel* label) {
    return label->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

class Form1Pictures : public Form1Test {
  protected:
    void ExpectBoardShowsItsCells(const zobrak::Form1& f) {
        for (int n = 1; n <= 100; ++n) {
            const int code = f.game().Board[n];
            EXPECT_EQ(Shown(f.Image1[n]), ResourceImage(QStringLiteral("cell%1").arg(code)))
                << "cell " << n << " code " << code;
        }
    }
};

// Before the window is ever painted (so before the pictures it does not show at first are
// decoded), a highlight, a press and Play still show the right pictures.
TEST_F(Form1Pictures, AskedForBeforeTheFirstPaint) {
    RecordingForm1 f(folder->path());
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(Shown(f.tombol[k]), ResourceImage(QStringLiteral("button%1_normal").arg(k)));
    }
    f.tombol_MouseMove(2);
    EXPECT_EQ(Shown(f.tombol[2]), ResourceImage(QStringLiteral("button2_highlight")));
    f.tombol_MouseMove(5);
    EXPECT_EQ(Shown(f.tombol[2]), ResourceImage(QStringLiteral("button2_normal")));
    EXPECT_EQ(Shown(f.tombol[5]), ResourceImage(QStringLiteral("button5_highlight")));
    f.tombol_MouseDown(5);
    EXPECT_EQ(Shown(f.tombol[5]), ResourceImage(QStringLiteral("button5_pressed")));
    f.tombol_MouseUp(5);

    f.tombol_Click(0);
    ASSERT_FALSE(f.game().GameOver);
    ExpectBoardShowsItsCells(f);
}

// A player who moves over a button and presses Play at once after the window appears sees the
// same pictures, through the window system.
TEST_F(Form1Pictures, AskedForRightAfterTheFirstPaint) {
    auto& f = Open();
    MouseMoveTo(&f, CentreOf(f.tombol[0]));
    Settle();
    EXPECT_EQ(Shown(f.tombol[0]), ResourceImage(QStringLiteral("button0_highlight")));
    MousePress(&f, CentreOf(f.tombol[0]));
    Settle();
    EXPECT_EQ(Shown(f.tombol[0]), ResourceImage(QStringLiteral("button0_pressed")));
    MouseRelease(&f, CentreOf(f.tombol[0]));
    Settle();
    ASSERT_FALSE(f.game().GameOver);
    ExpectBoardShowsItsCells(f);
}

} // namespace
