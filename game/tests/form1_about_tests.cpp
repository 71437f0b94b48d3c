// The Top ten and About buttons of the main window, and what closing the main window does to
// the music and to a window that is still up.

#include "audio/modDXMusicState.h"
#include "game/tests/form1_support.h"
#include "platform/SettingsStore.h"
#include "platform/tests/ConfigHome.h"
#include "platform/tests/OneSetting.h"
#include "platform/tests/ScreenTruth.h"
#include "topten/Form2.h"
#include "topten/modHiScores.h"
#include "windows/frmAbout.h"
#include "windows/tests/CastAtShow.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QtGui/private/qguiapplication_p.h>
#include <functional>
#include <gtest/gtest.h>

using namespace form1test;

namespace {

const QString App = QStringLiteral("Zobrak_prj");
const QString Section = QStringLiteral("HiScores");

// Runs `inside` once a modal window of class `Window` is up, while the button's action waits in
// its exec(). A window that never comes up fails the test after a bounded wait instead of
// hanging it.
template <typename Window> class WhileUp {
  public:
    explicit WhileUp(std::function<void(Window&)> inside) : inside_(std::move(inside)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* w = qobject_cast<Window*>(QApplication::activeModalWidget());
            if (w == nullptr || !w->isVisible()) {
                if (++waited_ * Interval > TimeoutMs) {
                    poll_.stop();
                    ADD_FAILURE() << Window::staticMetaObject.className() << " never came up";
                }
                return;
            }
            poll_.stop();
            ran_ = true;
            QPointer<Window> window(w);
            inside_(*w);
            // A window that does not close as it should fails the test instead of hanging it.
            QObject::connect(&guard_, &QTimer::timeout, [this, window] {
                if (window && window->isVisible() && ++guarded_ * Interval > TimeoutMs) {
                    guard_.stop();
                    ADD_FAILURE() << Window::staticMetaObject.className() << " did not close";
                    window->done(QDialog::Rejected);
                }
            });
            guard_.start(Interval);
        });
        poll_.start(Interval);
    }
    bool ran() const { return ran_; }

  private:
    static constexpr int Interval = 10;
    static constexpr int TimeoutMs = 20000; // generous: the sanitizer build under load is slow
    std::function<void(Window&)> inside_;
    QTimer poll_, guard_;
    int waited_ = 0, guarded_ = 0;
    bool ran_ = false;
};

// Waits (bounded) until `w` is the active window, so its activation handlers have run.
void WaitActive(QWidget& w) {
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w, 10000))
        << w.metaObject()->className() << " did not become active";
    QCoreApplication::processEvents();
}

// The middle of a window's frame, where the window system shows it.
QPoint FrameCentre(QWidget& w) {
    return screentruth::FrameOnceShown(&w).center();
}

class Form1WindowButtons : public Form1Test {
  protected:
    void SetUp() override {
        Form1Test::SetUp();
        // Each case has a store of its own, so no other test's board shows here.
        config_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(config_->isValid());
        configHome_.pointAt(config_->path());
    }
    void TearDown() override {
        Form1Test::TearDown();
        modHiScores::State = {};
    }
    // Deleted windows really go (they are deleted later, in the event loop).
    void Flush() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<QTemporaryDir> config_;
    ScopedConfigHome configHome_;
};

// ---- Top ten ----

struct TopTenCase {
    const char* name;
    // Rows written to the store by hand (key, value) after the window has started.
    std::vector<std::pair<const char*, const char*>> stored;
    bool clearFirst; // the board is cleared (as the options window's "Do it !!" does) first
    // What the ten screen rows show, fastest first.
    std::vector<std::pair<QString, QString>> shown;
};

void PrintTo(const TopTenCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<std::pair<QString, QString>> Defaults(int n) {
    return std::vector<std::pair<QString, QString>>(n, {"Wulani", "01:00:00"});
}

std::vector<std::pair<QString, QString>> Rows(std::vector<std::pair<QString, QString>> top,
                                              int defaults) {
    auto rest = Defaults(defaults);
    top.insert(top.end(), rest.begin(), rest.end());
    return top;
}

class Form1TopTen : public Form1WindowButtons, public ::testing::WithParamInterface<TopTenCase> {};

TEST_P(Form1TopTen, ShowsWhatIsStoredNow) {
    const TopTenCase& c = GetParam();
    // A board saved before the program starts: it is what start-up loads.
    for (int k = 0; k < 10; ++k) {
        ASSERT_TRUE(platform::writeSetting(App, Section, QString::number(k),
                                           QStringLiteral("Start%1%2").arg(k).arg(100 + k)));
    }
    auto& f = Open();
    ASSERT_EQ(modHiScores::TopTen[9].Name, "Start9");
    if (c.clearFirst) {
        modHiScores::ClearTopTen();
    }
    for (const auto& [key, value] : c.stored) {
        ASSERT_TRUE(platform::writeSetting(App, Section, key, value));
    }

    std::vector<std::pair<QString, QString>> shown;
    bool modal = false, ownedByMain = false, buttonLit = false;
    WhileUp<zobrak::Form2> watch([&](zobrak::Form2& top) {
        WaitActive(top);
        modal = top.isModal();
        ownedByMain = top.parentWidget() == &f;
        buttonLit = f.tombol[2]->pixmap().cacheKey() == f.tombol2[2].cacheKey();
        for (int k = 0; k < 10; ++k) {
            shown.emplace_back(top.lblName[k]->text(), top.lblScore[k]->text());
        }
        MouseClick(&top, CentreOf(top.Command1)); // "&Out"
    });
    ClickButton(2);
    ASSERT_TRUE(watch.ran());
    EXPECT_TRUE(modal);
    EXPECT_TRUE(ownedByMain);
    EXPECT_TRUE(buttonLit)
        << "the Top ten button keeps its highlighted look while the window is up";
    EXPECT_EQ(shown, c.shown);
    Flush();
    EXPECT_TRUE(f.findChildren<zobrak::Form2*>().isEmpty()) << "Out unloads the window";
    EXPECT_TRUE(dialogs->calls().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, Form1TopTen,
    ::testing::Values(TopTenCase{"AfterClearingTheStore", {}, true, Defaults(10)},
                      // Written by hand while the program runs: the button reads the store again.
                      TopTenCase{"ARowWrittenByHandAfterClearing",
                                 {{"9", "Tika  75"}},
                                 true,
                                 Rows({{"Tika  ", "00:01:15"}}, 9)},
                      // Rows replaced by hand out of order are listed fastest first all the
                      // same.
                      TopTenCase{"RowsReplacedByHand",
                                 {{"9", "Adi   3601"}, {"0", "Zed   5"}},
                                 false,
                                 {{"Zed   ", "00:00:05"},
                                  {"Start1", "00:01:41"},
                                  {"Start2", "00:01:42"},
                                  {"Start3", "00:01:43"},
                                  {"Start4", "00:01:44"},
                                  {"Start5", "00:01:45"},
                                  {"Start6", "00:01:46"},
                                  {"Start7", "00:01:47"},
                                  {"Start8", "00:01:48"},
                                  {"Adi   ", "01:00:01"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Form1WindowButtons, TopTenWithAnUnreadableStoreOpensWithTheRowsInMemory) {
    auto& f = Open();
    ASSERT_TRUE(platform::writeSetting(App, Section, "3", "Bad   12x"));
    ASSERT_TRUE(platform::writeSetting(App, Section, "9", "Tika  75"));
    modHiScores::TopTen[3] = {42, QStringLiteral("Memori")};
    dialogs->answerMessage(platform::Button::Ok); // the load's failure message
    QString fastest, next;
    WhileUp<zobrak::Form2> watch([&](zobrak::Form2& top) {
        WaitActive(top);
        fastest = top.lblName[0]->text() + " " + top.lblScore[0]->text();
        next = top.lblName[1]->text() + " " + top.lblScore[1]->text();
        top.Command1->click();
    });
    ClickButton(2);
    ASSERT_TRUE(watch.ran());
    const auto boxes = dialogs->calls(platform::DialogKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "LoadTopTenBoard");
    // The bad key 3 keeps the row in memory; every other key is read. Fastest first.
    EXPECT_EQ(fastest, "Memori 00:00:42");
    EXPECT_EQ(next, "Tika   00:01:15");
    (void)f;
}

// ---- About ----

TEST_F(Form1WindowButtons, AboutIsModalCentredOnTheMainWindowAndClosingReturns) {
    auto& f = Open();
    ClickButton(0); // a running game: its clock goes on behind the about window
    Settle();
    ASSERT_FALSE(f.game().GameOver);
    f.move(f.pos() + QPoint(-150, 60)); // off the screen's middle, so centring on it shows
    Settle();

    struct Seen {
        bool modal = false, ownedByMain = false, mainTakesNoInput = false, buttonLit = false;
        QPoint aboutCentre, mainCentre;
        QString title;
        bool clockCounted = false;
    };
    std::vector<Seen> showings;
    CastAtShow cast;
    const int startSeconds = f.game().Seconds + 60 * f.game().Minutes;
    for (int showing = 0; showing < 2; ++showing) {
        Seen seen;
        WhileUp<zobrak::frmAbout> watch([&](zobrak::frmAbout& about) {
            WaitActive(about);
            seen.modal = about.isModal();
            seen.ownedByMain = about.parentWidget() == &f;
            // Asked of the blocking itself: which window is active after the show depends on
            // how fast the X server's focus events come on a busy machine.
            seen.mainTakesNoInput =
                QApplication::activeModalWidget() == &about &&
                QGuiApplicationPrivate::instance()->isWindowBlocked(f.windowHandle());
            seen.buttonLit = f.tombol[3]->pixmap().cacheKey() == f.tombol2[3].cacheKey();
            seen.aboutCentre = FrameCentre(about);
            seen.mainCentre = FrameCentre(f);
            seen.title = about.windowTitle();
            if (showing == 0) {
                // The credits move and the game's clock counts while the window is up.
                seen.clockCounted = QTest::qWaitFor(
                    [&] { return f.game().Seconds + 60 * f.game().Minutes > startSeconds; }, 10000);
                // Enter presses OK, which has the focus.
                KeyThroughWindowSystem(&about, Qt::Key_Return);
            } else {
                MouseClick(&about, CentreOf(about.cmdOK));
            }
        });
        ClickButton(3);
        ASSERT_TRUE(watch.ran()) << "showing " << showing;
        Flush();
        EXPECT_TRUE(f.findChildren<zobrak::frmAbout*>().isEmpty())
            << "OK unloads the window, showing " << showing;
        showings.push_back(seen);
    }
    for (const Seen& s : showings) {
        EXPECT_TRUE(s.modal);
        EXPECT_TRUE(s.ownedByMain);
        EXPECT_TRUE(s.mainTakesNoInput);
        EXPECT_TRUE(s.buttonLit) << "the About button keeps its highlighted look";
        EXPECT_EQ(s.title, "Zobrak 1.0");
        EXPECT_NEAR(s.aboutCentre.x(), s.mainCentre.x(), 2);
        EXPECT_NEAR(s.aboutCentre.y(), s.mainCentre.y(), 2);
    }
    // The first showing ran a second or more, so the second one starting at the design
    // position is a fresh window.
    EXPECT_EQ(cast.tops, std::vector<int>(2, zobrak::frmAbout::CastDesignTop));
    EXPECT_TRUE(showings[0].clockCounted);
    EXPECT_FALSE(f.game().GameOver) << "the game goes on after the about window";
    EXPECT_TRUE(dialogs->calls().empty());
    // The main window takes input again: an arrow moves the player.
    const int moves = f.game().MoveCount;
    KeyThroughWindowSystem(&f, Qt::Key_Down);
    Settle();
    EXPECT_EQ(f.game().MoveCount, moves + 1);
}

// ---- Shut-down ----

TEST_F(Form1WindowButtons, ClosingAfterTheWindowsWereUsedClosesTheMusicAndLeavesNoWindow) {
    WriteFile("Musik/Music1.mid", TinyMidiFile());
    auto& f = Open();
    QTRY_VERIFY_WITH_TIMEOUT(modDXMusic::MusicReady, 10000);
    WhileUp<zobrak::Form2> top([](zobrak::Form2& w) { w.Command1->click(); });
    ClickButton(2);
    WhileUp<zobrak::frmAbout> about([](zobrak::frmAbout& w) { w.cmdOK_Click(); });
    ClickButton(3);
    ASSERT_TRUE(top.ran() && about.ran());
    EXPECT_TRUE(modDXMusic::MusicReady) << "the other windows leave the music alone";
    EXPECT_TRUE(f.close());
    Flush();
    EXPECT_FALSE(modDXMusic::MusicReady) << "closing the main window releases the music engine";
    for (QWidget* w : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className() << " is still up";
    }
}

// The session ends (or the window is closed by the system) while another window is up: the
// main window's unload closes it, its modal showing ends and the button's action returns.
struct CloseWhileUpCase {
    const char* name;
    int button;
};

void PrintTo(const CloseWhileUpCase& c, std::ostream* os) {
    *os << c.name;
}

class Form1CloseWhileUp : public Form1WindowButtons,
                          public ::testing::WithParamInterface<CloseWhileUpCase> {};

TEST_P(Form1CloseWhileUp, UnloadsTheWindowAndClosesTheMusic) {
    WriteFile("Musik/Music1.mid", TinyMidiFile());
    auto& f = Open();
    QTRY_VERIFY_WITH_TIMEOUT(modDXMusic::MusicReady, 10000);
    bool ran = false;
    QTimer poll;
    int polls = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* up = QApplication::activeModalWidget();
        if (up == nullptr) {
            if (++polls > 2000) {
                poll.stop();
                ADD_FAILURE() << "no window came up";
            }
            return;
        }
        poll.stop();
        ran = true;
        f.close();
        // Should the unload leave the window up, end its showing so the test fails, not hangs.
        QTimer::singleShot(20000, &f, [] {
            if (auto* left = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << left->metaObject()->className() << " stayed up";
                left->done(QDialog::Rejected);
            }
        });
    });
    poll.start(10);
    ClickButton(GetParam().button); // returns only once the modal showing has ended
    ASSERT_TRUE(ran);
    Flush();
    EXPECT_FALSE(modDXMusic::MusicReady);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(f.findChildren<QDialog*>().isEmpty()) << "the window was unloaded";
}

INSTANTIATE_TEST_SUITE_P(Table, Form1CloseWhileUp,
                         ::testing::Values(CloseWhileUpCase{"TopTen", 2},
                                           CloseWhileUpCase{"About", 3},
                                           CloseWhileUpCase{"Option", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
