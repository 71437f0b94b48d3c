// The win window as a player meets it: real windows in a private X server, clicks and keys
// delivered through the window system's path, so that they reach the control under the cursor
// or the one with the focus, not the widget a test happens to name.

#include "platform/tests/EventProbe.h"
#include "platform/tests/ScreenTruth.h"
#include "platform/tests/ShowModal.h"
#include "windows/Form4.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

using zobrak::Form4;

namespace {

// Before each test the owner is given a fixed size, shown and waited for until it is exposed, so
// every form has an owner on the screen to be centred over and made transient for.
class Form4Test : public ::testing::Test {
  protected:
    void SetUp() override {
        owner.setFixedSize(566, 504);
        owner.move(200, 150);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }

    using Then = testprobe::Then;

    // Shows `form` modal and runs `whileShown` inside that showing (testprobe::ShowModal).
    static bool showModal(Form4* form, Then then, const std::function<void(Form4*)>& whileShown) {
        // As the tests use it, the result tells whether the window closed during the showing, and
        // then says which outcome the caller expects.
        return testprobe::ShowModal<Form4>(form, then, whileShown);
    }

    static QImage rendered(QWidget* w) {
        // Both the grab and the resource images are converted to RGB32, so that pixels from the
        // two compare equal whatever format each started in.
        return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // True when the window shows `picture` from its top-left corner, outside the time label.
    static bool showsPicture(Form4* form, const QImage& picture) {
        // Samples every third pixel in each direction over the picture's area. For a 377×298
        // picture that is 126 × 100 = 12,600 samples. The time label is skipped because its text
        // is drawn over the picture, and a single differing sample makes the result false.
        const QImage shot = rendered(form);
        const QRect label = form->waktulbl->geometry();
        int differing = 0;
        for (int y = 0; y < picture.height(); y += 3)
            for (int x = 0; x < picture.width(); x += 3)
                if (!label.contains(x, y) && shot.pixel(x, y) != picture.pixel(x, y))
                    ++differing;
        return differing == 0;
    }

    QWidget owner;
};

QImage resourceImage(const char* path) {
    return QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_RGB32);
}

// Constructed but not shown until showModal, so the first checks read the design itself.
TEST_F(Form4Test, FreshWindowHasItsDesign) {
    auto* form = new Form4(&owner);
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("You Win !!!"));
    EXPECT_EQ(form->size(), QSize(378, 299));
    EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "the window cannot be resized";

    QLabel* time = form->waktulbl;
    EXPECT_EQ(time->objectName(), QStringLiteral("waktulbl"));
    EXPECT_EQ(time->text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(time->geometry(), QRect(120, 128, 145, 25));
    EXPECT_EQ(time->alignment(), Qt::AlignCenter);
    EXPECT_EQ(time->font().pixelSize(), 18);
    EXPECT_TRUE(time->font().bold());
    EXPECT_EQ(time->palette().color(QPalette::WindowText), QColor(0, 255, 255));
    EXPECT_FALSE(time->autoFillBackground()) << "the picture shows round the time";

    // Picture1 lies mostly outside the 378×299 window and stays hidden. It only holds the hot
    // picture, which setPicture can copy into the window, as the hot-picture test does.
    EXPECT_EQ(form->Picture1->geometry(), QRect(352, 280, 381, 302));
    EXPECT_TRUE(form->Picture1->isHidden());

    const QImage win = resourceImage(":/pictures/win.png");
    const QImage hot = resourceImage(":/pictures/win_hot.png");
    // Each picture is one pixel smaller each way than the window.
    ASSERT_EQ(win.size(), QSize(377, 298));
    ASSERT_EQ(hot.size(), QSize(377, 298));
    EXPECT_NE(win, hot);
    // The window starts with the normal picture, while Picture1 keeps the hot one.
    EXPECT_EQ(form->picture().toImage().convertToFormat(QImage::Format_RGB32), win);
    EXPECT_EQ(form->Picture1->pixmap().toImage().convertToFormat(QImage::Format_RGB32), hot);

    bool onScreenAsDesigned = false;
    EXPECT_TRUE(showModal(form, Then::Closes, [&](Form4* f) {
        // Modal over its owner and tied to it, which also keeps it out of the task bar.
        EXPECT_EQ(QApplication::activeModalWidget(), f);
        ASSERT_NE(f->windowHandle(), nullptr);
        EXPECT_EQ(f->windowHandle()->transientParent(), owner.windowHandle());
        EXPECT_EQ(f->windowHandle()->modality(), Qt::ApplicationModal);
        EXPECT_FALSE(f->Picture1->isVisible());
        EXPECT_TRUE(showsPicture(f, win));
        const QRect o = screentruth::FrameOnScreen(&owner);
        const QRect g = screentruth::FrameOnScreen(f);
        // Compares the two side margins rather than the centres. For example, if the owner's frame
        // spans x 200 to 765 and the window is 378 wide starting at 294, both margins are 94.
        EXPECT_LE(std::abs((g.left() - o.left()) - (o.right() - g.right())), 1);
        EXPECT_LE(std::abs((g.top() - o.top()) - (o.bottom() - g.bottom())), 1);
        onScreenAsDesigned = true;
        // A left click on the background, away from the label, is the way out that Then::Closes
        // expects.
        QTest::mouseClick(f->windowHandle(), Qt::LeftButton, {}, QPoint(30, 30));
    }));
    EXPECT_TRUE(onScreenAsDesigned);
}

TEST_F(Form4Test, OnlyALeftClickOnTheBackgroundClosesIt) {
    // Each attempt carries the event that proves its input arrived. A window that stayed up only
    // because the input was lost therefore fails on reached, instead of passing.
    struct Attempt {
        const char* what;
        std::function<void(Form4*)> act;
        QEvent::Type reaches; // the event that shows the input got to the window
    };
    const QPoint onLabel(190, 140);
    const std::vector<Attempt> attempts = {
        {"click on the time label",
         [&](Form4* f) { QTest::mouseClick(f->windowHandle(), Qt::LeftButton, {}, onLabel); },
         QEvent::MouseButtonRelease},
        {"double click on the time label",
         [&](Form4* f) { QTest::mouseDClick(f->windowHandle(), Qt::LeftButton, {}, onLabel); },
         QEvent::MouseButtonDblClick},
        {"press on the label, release on the background",
         [&](Form4* f) {
             QTest::mousePress(f->windowHandle(), Qt::LeftButton, {}, onLabel);
             QTest::mouseRelease(f->windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
         },
         QEvent::MouseButtonRelease},
        {"right click on the background",
         [](Form4* f) {
             QTest::mouseClick(f->windowHandle(), Qt::RightButton, {}, QPoint(20, 20));
         },
         QEvent::MouseButtonRelease},
        {"Enter", [](Form4* f) { QTest::keyClick(f->windowHandle(), Qt::Key_Enter); },
         QEvent::KeyPress},
        {"Return", [](Form4* f) { QTest::keyClick(f->windowHandle(), Qt::Key_Return); },
         QEvent::KeyPress},
        {"Esc", [](Form4* f) { QTest::keyClick(f->windowHandle(), Qt::Key_Escape); },
         QEvent::KeyPress},
        {"Space", [](Form4* f) { QTest::keyClick(f->windowHandle(), Qt::Key_Space); },
         QEvent::KeyPress},
    };
    for (const Attempt& attempt : attempts) {
        SCOPED_TRACE(attempt.what);
        // A fresh window for each attempt. Its label holds a time, so any handler that rewrites it
        // is caught by the check inside.
        auto* form = new Form4(&owner);
        form->waktulbl->setText(QStringLiteral("00:00:07"));
        bool reached = false;
        const bool closed = showModal(form, Then::StaysUp, [&](Form4* f) {
            testprobe::EventsReaching probe(f);
            attempt.act(f);
            reached = probe.seen(attempt.reaches);
            // Queued events are handled before the label is read, so a close or a change posted by
            // the input has already taken effect.
            testprobe::HandleQueuedEvents();
            EXPECT_EQ(f->waktulbl->text(), QStringLiteral("00:00:07"));
        });
        EXPECT_TRUE(reached) << "the input never reached the window";
        EXPECT_FALSE(closed) << "the window closed";
    }

    // The one way out, also in the pixel strip that the picture leaves free.
    for (const QPoint where : {QPoint(5, 5), QPoint(377, 298), QPoint(300, 140)}) {
        auto* form = new Form4(&owner);
        const bool closed = showModal(form, Then::Closes, [&](Form4* f) {
            QTest::mouseClick(f->windowHandle(), Qt::LeftButton, {}, where);
        });
        EXPECT_TRUE(closed) << "click at " << where.x() << "," << where.y();
    }
}

// setPicture with Picture1's pixmap gives this window the hot picture. The second window, built
// afresh, must show the normal one again.
TEST_F(Form4Test, HotPictureLastsForOneShowingOnly) {
    const QImage win = resourceImage(":/pictures/win.png");
    const QImage hot = resourceImage(":/pictures/win_hot.png");

    auto* first = new Form4(&owner);
    first->setPicture(first->Picture1->pixmap());
    first->waktulbl->setText(QStringLiteral("01:02:05"));
    EXPECT_TRUE(showModal(first, Then::Closes, [&](Form4* f) {
        EXPECT_TRUE(showsPicture(f, hot));
        EXPECT_FALSE(showsPicture(f, win));
        EXPECT_EQ(f->waktulbl->text(), QStringLiteral("01:02:05"));
        // (10, 280) lies on the background, below and to the left of the label.
        QTest::mouseClick(f->windowHandle(), Qt::LeftButton, {}, QPoint(10, 280));
    }));

    // The next showing starts from the design: normal picture, design caption.
    auto* second = new Form4(&owner);
    EXPECT_EQ(second->waktulbl->text(), QStringLiteral("00:00:00"));
    EXPECT_TRUE(showModal(second, Then::Closes, [&](Form4* f) {
        EXPECT_TRUE(showsPicture(f, win));
        QTest::mouseClick(f->windowHandle(), Qt::LeftButton, {}, QPoint(10, 280));
    }));
}

TEST_F(Form4Test, TimeIsDrawnInCyanOverThePicture) {
    auto* form = new Form4(&owner);
    // The rendering with the design's text serves as the baseline. The label is then rendered
    // again with other digits, and only its rectangle is compared.
    form->waktulbl->setText(QStringLiteral("00:00:00"));
    const QImage blank = rendered(form).copy(form->waktulbl->geometry());
    form->waktulbl->setText(QStringLiteral("12:34:56"));
    const QImage withTime = rendered(form).copy(form->waktulbl->geometry());
    int cyan = 0;
    for (int y = 0; y < withTime.height(); ++y)
        for (int x = 0; x < withTime.width(); ++x)
            if (withTime.pixel(x, y) == qRgb(0, 255, 255))
                ++cyan;
    // More than 40 pure-cyan pixels are needed, so a few stray pixels of that colour in the
    // picture cannot pass for drawn digits.
    EXPECT_GT(cyan, 40);
    EXPECT_NE(blank, withTime);
    delete form;
}

} // namespace

// The QApplication is built before any test runs, since every test creates widgets.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
