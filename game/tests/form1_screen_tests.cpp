// The main window and the windows it opens on the screen they open on, at whatever scale the
// desktop draws them: centred when they fit, and when they do not, the top-left corner of the
// frame, where the title bar starts, stays on the screen so that the window can be dragged.
// The places are asked of the X server. The suite's "_scale2" run draws everything twice as
// large on a 1024 x 768 screen, under a window manager.

#include "game/tests/form1_support.h"
#include "platform/tests/ScreenTruth.h"
#include "windows/Form3.h"
#include "windows/frmAbout.h"

#include <QPushButton>
#include <QScreen>

using namespace form1test;
using screentruth::Describe;
using screentruth::FrameOnScreen;

namespace {

void ExpectOnTheScreen(const QRect& frame, const QRect& area, const char* what) {
    EXPECT_TRUE(area.contains(frame.topLeft()))
        << what << " at " << Describe(frame) << ", the screen's free area " << Describe(area);
    if (frame.width() <= area.width() && frame.height() <= area.height()) {
        EXPECT_TRUE(area.contains(frame))
            << what << " at " << Describe(frame) << " fits in the screen's free area "
            << Describe(area) << " but is not inside it";
    }
}

using Form1OnTheScreen = Form1Test;

TEST_F(Form1OnTheScreen, TheWindowsStartWithTheirTitleBarsOnTheScreen) {
    auto& f = Open();
    const qreal ratio = f.devicePixelRatio();
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        // The run that asks for a scale gets it, or it tests nothing.
        EXPECT_EQ(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }
    const QRect area = screentruth::InScreenPixels(f.screen()->availableGeometry(), ratio);
    ExpectOnTheScreen(FrameOnScreen(&f), area, "the main window");

    QStringList seen;
    screentruth::ShownWindows watch([&](QWidget* w) {
        if (auto* options = qobject_cast<zobrak::Form3*>(w)) {
            seen << "options";
            ExpectOnTheScreen(FrameOnScreen(options), area, "the options window");
            options->Command2->click();
        } else if (auto* about = qobject_cast<zobrak::frmAbout*>(w)) {
            seen << "about";
            ExpectOnTheScreen(FrameOnScreen(about), area, "the about window");
            about->cmdOK->click();
        }
    });
    f.tombol_Click(zobrak::Form1::OptionButton);
    f.tombol_Click(zobrak::Form1::AboutButton);
    EXPECT_EQ(seen, QStringList({"options", "about"}));
}

} // namespace
