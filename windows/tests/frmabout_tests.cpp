// The about window as a player sees it: its design, the tiled background and frames, the
// scrolling credits, the keys that close it and its modal showing over the main window.

#include "platform/ScriptedDialogs.h"
#include "platform/tests/ScreenTruth.h"
#include "windows/frmAbout.h"
#include "windows/tests/CastAtShow.h"

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

using zobrak::frmAbout;

namespace {

void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A window shown the way a test can look at it (not modal); deleted at the end. Its credits
// timer is stopped before the event loop can run, so the window holds still while a test
// looks at it however slow the machine.
class AboutWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        about_ = new frmAbout();
        about_->Timer1->stop();
        about_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(about_));
        // Keys go to the focus widget only once the window system has made the window active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(about_, 10000)) << "not active after 10 s";
    }
    void TearDown() override {
        delete about_.data();
        flushDeletes();
    }
    QPointer<frmAbout> about_;
};

int castPixelTop(int twips) {
    return static_cast<int>(std::lround(twips / 15.0));
}

TEST_F(AboutWindow, StandsAsDesigned) {
    EXPECT_EQ(about_->windowTitle(), "Zobrak 1.0");
    EXPECT_EQ(about_->size(), QSize(467, 353));
    EXPECT_EQ(about_->minimumSize(), about_->maximumSize()) << "not resizable";
    const Qt::WindowFlags f = about_->windowFlags();
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(f & Qt::WindowTitleHint);
    EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(about_->isModal());
    EXPECT_TRUE(about_->testAttribute(Qt::WA_DeleteOnClose));
    const QList<QSize> iconSizes = about_->windowIcon().availableSizes();
    for (int s : {16, 32, 48}) {
        EXPECT_TRUE(iconSizes.contains(QSize(s, s))) << s;
    }

    struct Item {
        const char* name;
        QWidget* widget;
        QRect geometry; // in pixels, in the item's container
        QSize picture;  // the picture it holds, if any
    };
    const Item items[] = {
        {"picIcon", about_->picIcon, {16, 16, 321, 318}, {317, 314}},
        {"Picture1", about_->Picture1, {359, 16, 92, 138}, {88, 134}},
        {"Picture2", about_->Picture2, {0, 0, 100, 100}, {100, 100}},
        {"piccast", about_->piccast, {352, 168, 105, 113}, {}},
        {"piccastClient", about_->piccastClient, {2, 2, 101, 109}, {}},
        {"cast", about_->cast, {0, 104, 100, 524}, {100, 524}},
        {"cmdOK", about_->cmdOK, {363, 287, 84, 23}, {}},
        {"cmdSysInfo", about_->cmdSysInfo, {364, 317, 83, 23}, {}},
    };
    for (const Item& item : items) {
        QWidget* w = item.widget;
        ASSERT_NE(w, nullptr) << item.name;
        EXPECT_EQ(w->geometry(), item.geometry) << item.name;
        if (item.picture.isValid()) {
            auto* label = qobject_cast<QLabel*>(w);
            ASSERT_NE(label, nullptr) << item.name;
            EXPECT_EQ(label->pixmap().size(), item.picture) << item.name;
        }
    }
    EXPECT_FALSE(about_->Picture2->isVisible());
    const std::pair<const char*, QFrame*> sunken[] = {
        {"picIcon", about_->picIcon}, {"Picture1", about_->Picture1}, {"piccast", about_->piccast}};
    for (const auto& [name, frame] : sunken) {
        EXPECT_EQ(frame->frameShape(), QFrame::WinPanel) << name;
        EXPECT_EQ(frame->frameShadow(), QFrame::Sunken) << name;
    }
    const QImage box = about_->piccastClient->grab().toImage();
    EXPECT_EQ(box.pixelColor(50, 2), QColor(Qt::black)) << "the box is black above the credits";

    QPushButton* ok = about_->cmdOK;
    QPushButton* sysInfo = about_->cmdSysInfo;
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(sysInfo->text(), "&System Info...");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->font().pixelSize(), 11);
    EXPECT_EQ(QApplication::focusWidget(), ok) << "OK has the focus when the window opens";
}

TEST_F(AboutWindow, BackgroundIsTiledFromPicture2WithTheFramesOverIt) {
    const QImage tile = about_->Picture2->pixmap().toImage();
    ASSERT_EQ(tile.size(), QSize(100, 100));
    const QImage surface = about_->surface().toImage();
    ASSERT_EQ(surface.size(), QSize(467, 353));
    int mismatches = 0;
    for (int y = 0; y < surface.height(); ++y) {
        for (int x = 0; x < surface.width(); ++x) {
            mismatches += surface.pixel(x, y) != tile.pixel(x % 100, y % 100);
        }
    }
    EXPECT_EQ(mismatches, 0) << "20 tiles edge to edge from the top-left corner";

    // What the window shows: tiles where nothing covers them, the frames over the tiles.
    const QImage shown = about_->grab().toImage();
    for (QPoint p : {QPoint(0, 0), QPoint(3, 350), QPoint(466, 352), QPoint(348, 200),
                     QPoint(460, 165), QPoint(200, 349), QPoint(350, 100)}) {
        EXPECT_EQ(shown.pixel(p), tile.pixel(p.x() % 100, p.y() % 100)) << p.x() << "," << p.y();
    }
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    struct Frame {
        QPoint at;
        QColor colour;
    };
    const Frame frame[] = {
        // Shape1 (black, 2 px) over Shape2 (white, 3 px) around the group picture.
        {{7, 100}, black},
        {{8, 100}, black},
        {{9, 100}, white},
        {{100, 7}, black},
        {{100, 9}, white},
        {{344, 200}, black},
        {{345, 200}, black},
        {{343, 200}, white},
        {{200, 345}, black},
        {{200, 343}, white},
        // Shape4 (black, 1 px) over Shape3 (white, 2 px) around the portrait.
        {{351, 80}, white},
        {{352, 80}, black},
        {{456, 80}, black},
        {{457, 80}, white},
        {{400, 7}, white},
        {{400, 8}, black},
        {{400, 160}, black},
        {{400, 161}, white},
    };
    for (const Frame& f : frame) {
        EXPECT_EQ(shown.pixelColor(f.at), f.colour) << f.at.x() << "," << f.at.y();
    }
}

TEST_F(AboutWindow, CreditsRiseTwoPixelsATickAndStartAgainBelowTheBox) {
    QLabel* cast = about_->cast;
    EXPECT_EQ(about_->castTop(), frmAbout::CastDesignTop);
    EXPECT_EQ(cast->y(), 104);

    std::vector<int> wraps;
    int previous = about_->castTop();
    for (int tick = 1; tick <= 314 + 2 * 315; ++tick) {
        about_->Timer1_Timer();
        const int top = about_->castTop();
        if (top > previous) {
            EXPECT_EQ(top, frmAbout::CastRestartTop) << "tick " << tick;
            wraps.push_back(tick);
        } else {
            EXPECT_EQ(top, previous - 30) << "tick " << tick;
            EXPECT_GT(top + 7860, 0) << "tick " << tick << ": still partly in the box";
        }
        ASSERT_EQ(cast->y(), castPixelTop(top)) << "tick " << tick;
        previous = top;
    }
    EXPECT_EQ(wraps, (std::vector<int>{314, 629, 944}));
    EXPECT_EQ(castPixelTop(frmAbout::CastRestartTop), 105);
}

// A window of its own, timer left running: the credits rise with no help from the test.
TEST(AboutTimer, ScrollsTheCreditsOnItsOwn) {
    frmAbout about;
    QTimer* timer = about.Timer1;
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 50);
    EXPECT_EQ(about.castTop(), frmAbout::CastDesignTop);
    about.show();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return about.castTop() <= frmAbout::CastDesignTop - 60; }, 10000))
        << "the credits did not rise two ticks within 10 s";
}

// Runs `whileShown` once the modal about window is up, then returns when ShowAbout has.
void showModal(QWidget* owner, const std::function<void(frmAbout*)>& whileShown) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<frmAbout*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
        // Keys go to the focus widget only once the window system has made the window active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(about, 10000)) << "not active after 10 s";
        ran = true;
        QPointer<frmAbout> guard(about);
        whileShown(about);
        if (guard && guard->isVisible()) { // a test that did not close it must not hang
            ADD_FAILURE() << "the about window is still open";
            guard->close();
        }
    });
    zobrak::ShowAbout(owner);
    EXPECT_TRUE(ran);
}

class ModalAbout : public ::testing::Test {
  protected:
    void SetUp() override {
        owner_.setWindowTitle("owner");
        // Of a fixed size like the main window, so a window manager frames it like the about
        // window.
        owner_.setFixedSize(566, 504);
        owner_.move(200, 150);
        owner_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner_));
    }
    void TearDown() override { flushDeletes(); }
    QWidget owner_;
};

TEST_F(ModalAbout, ShowsModalCentredOnItsOwnerAndIsDeletedWhenClosed) {
    QPointer<frmAbout> shown;
    showModal(&owner_, [&](frmAbout* about) {
        shown = about;
        EXPECT_EQ(about->parentWidget(), &owner_);
        EXPECT_EQ(about->windowModality(), Qt::ApplicationModal);
        ASSERT_NE(about->windowHandle(), nullptr);
        EXPECT_EQ(about->windowHandle()->transientParent(), owner_.windowHandle())
            << "kept with its owner, not in the task bar on its own";
        const QPoint d = screentruth::FrameOnScreen(about).center() -
                         screentruth::FrameOnScreen(&owner_).center();
        EXPECT_LE(std::abs(d.x()), 1);
        EXPECT_LE(std::abs(d.y()), 1);
        about->cmdOK->click();
    });
    EXPECT_TRUE(shown.isNull()) << "deleted once closed";
}

TEST_F(ModalAbout, EverySecondShowingStartsTheCreditsFromTheirDesign) {
    CastAtShow atShow;
    for (int showing = 1; showing <= 2; ++showing) {
        showModal(&owner_, [&](frmAbout* about) {
            for (int i = 0; i < 100; ++i) {
                about->Timer1_Timer();
            }
            EXPECT_NE(about->castTop(), frmAbout::CastDesignTop);
            about->close();
        });
    }
    EXPECT_EQ(atShow.tops, (std::vector<int>{frmAbout::CastDesignTop, frmAbout::CastDesignTop}))
        << "where the credits stood as each showing began";
}

// Keys as the window system delivers them to the window with the focus.
TEST_F(ModalAbout, EscAndEnterPressOkAndTheCloseBoxClosesToo) {
    struct Case {
        const char* what;
        std::function<void(frmAbout*)> act;
    };
    const Case cases[] = {
        {"Esc", [](frmAbout* a) { QTest::keyClick(a->windowHandle(), Qt::Key_Escape); }},
        {"Enter", [](frmAbout* a) { QTest::keyClick(a->windowHandle(), Qt::Key_Enter); }},
        {"Return", [](frmAbout* a) { QTest::keyClick(a->windowHandle(), Qt::Key_Return); }},
        {"close box", [](frmAbout* a) { a->close(); }},
        {"mouse on OK", [](frmAbout* a) { QTest::mouseClick(a->cmdOK, Qt::LeftButton); }},
    };
    for (const Case& c : cases) {
        bool okPressed = false;
        showModal(&owner_, [&](frmAbout* about) {
            QObject::connect(about->cmdOK, &QPushButton::clicked, [&] { okPressed = true; });
            c.act(about);
        });
        EXPECT_EQ(okPressed, std::string(c.what) != "close box") << c.what;
    }
}

TEST_F(ModalAbout, EnterPressesSystemInfoWhileItHasTheFocus) {
    platform::ScriptedDialogs dialogs;
    dialogs.answerMessage(platform::Button::Ok);
    showModal(&owner_, [&](frmAbout* about) {
        QPushButton* sysInfo = about->cmdSysInfo;
        QTest::keyClick(about->windowHandle(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), sysInfo);
        QTest::keyClick(about->windowHandle(), Qt::Key_Return);
        EXPECT_EQ(dialogs.calls().size(), 1u) << "no registry file: the message";
        EXPECT_TRUE(about->isVisible());
        QTest::keyClick(about->windowHandle(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), about->cmdOK);
        QTest::keyClick(about->windowHandle(), Qt::Key_Escape);
    });
}

TEST_F(ModalAbout, UnloadAboutClosesAnOpenWindowAndOtherwiseDoesNothing) {
    zobrak::UnloadAbout();
    QPointer<frmAbout> shown;
    showModal(&owner_, [&](frmAbout* about) {
        shown = about;
        zobrak::UnloadAbout();
    });
    EXPECT_TRUE(shown.isNull());
    zobrak::UnloadAbout();
}

} // namespace
