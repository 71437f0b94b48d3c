// The top-ten window as a player meets it: real windows in a private X server, clicks and keys
// delivered through the window system's path.

#include "core/tests/FifoWatch.h"
#include "platform/tests/ConfigHome.h"
#include "platform/tests/EventProbe.h"
#include "platform/tests/RealBoxAnswer.h"
#include "platform/tests/ScreenTruth.h"
#include "platform/tests/ShowModal.h"
#include "topten/Form2.h"
#include "topten/modHiScores.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/stat.h>

using zobrak::Form2;
using zobrak::TimeText;

namespace {

// One expected rendering of TimeText: seconds in, "hh:mm:ss" text out. PrintTo makes gtest show a
// failing case as both of those.
struct TimeCase {
    double score;
    const char* text;
    friend void PrintTo(const TimeCase& c, std::ostream* os) {
        *os << c.score << " s as \"" << c.text << '"';
    }
};

// "Score3725", "Score2_5": the score the case turns into a time text.
std::string ScoreName(double score) {
    // gtest parameter names may hold only letters, digits and underscores. So 3725 becomes
    // "Score3725", 7.4 becomes "Score7_4", and 2.5 becomes "Score2_5". Every case below has a
    // different score, so every name is unique.
    std::ostringstream name;
    // A whole score is printed with no decimals; any other score with one decimal.
    name << std::fixed << std::setprecision(score == static_cast<long long>(score) ? 0 : 1)
         << score;
    std::string digits = name.str();
    std::replace(digits.begin(), digits.end(), '.', '_');
    return "Score" + digits;
}

class TimeTextTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeTextTest, ScoreBecomesItsTimeText) {
    EXPECT_EQ(TimeText(GetParam().score), QString::fromLatin1(GetParam().text));
}

// The hour field is not limited to two digits: 360000 s is 100 hours and 3600*1234+61 s is
// "1234:01:01". 32767 s is 9*3600 + 6*60 + 7, hence "09:06:07".
INSTANTIATE_TEST_SUITE_P(Scores, TimeTextTest,
                         ::testing::Values(TimeCase{0, "00:00:00"}, TimeCase{1, "00:00:01"},
                                           TimeCase{59, "00:00:59"}, TimeCase{60, "00:01:00"},
                                           TimeCase{3599, "00:59:59"}, TimeCase{3600, "01:00:00"},
                                           TimeCase{3725, "01:02:05"}, TimeCase{32767, "09:06:07"},
                                           TimeCase{36000, "10:00:00"},
                                           TimeCase{360000, "100:00:00"},
                                           TimeCase{3600.0 * 1234 + 61, "1234:01:01"},
                                           // Fractions of a second: a half goes to the even one.
                                           TimeCase{2.5, "00:00:02"}, TimeCase{3.5, "00:00:04"},
                                           TimeCase{7.4, "00:00:07"}, TimeCase{7.6, "00:00:08"}),
                         [](const auto& info) { return ScoreName(info.param.score); });

// Each test gets an owner window that is shown and exposed on the screen, so a top-ten window has
// a real place to open over. TearDown resets the module state so later tests start from the
// default board.
class Form2Test : public ::testing::Test {
  protected:
    // The owner's fixed size and position give the centring checks a known frame to compare
    // against.
    void SetUp() override {
        modHiScores::State = {};
        owner.setFixedSize(566, 504);
        owner.move(150, 100);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }
    void TearDown() override { modHiScores::State = {}; }

    using Then = testprobe::Then;

    // Shows a new top-ten window modal over the owner and runs `whileShown` inside that
    // showing (testprobe::ShowModal). A window that should stay up is looked at only when no
    // button is in the middle of an animated click (an access key clicks after a short
    // animation).
    bool showModal(const std::function<void(Form2*)>& whileShown, Then then = Then::Closes) {
        // The tests treat the result as whether the window closed: Then::Closes cases expect true,
        // and OnlyOutClosesIt compares it with each attempt's `closes`.
        return testprobe::ShowModal<Form2>(new Form2(&owner), then, whileShown, [](Form2* f) {
            EXPECT_FALSE(f->Command1->isDown()) << "Out is being clicked";
        });
    }

    // The label texts in row order, index 0 being the top row of the window.
    static QStringList names(Form2* f) {
        QStringList texts;
        for (QLabel* l : f->lblName)
            texts << l->text();
        return texts;
    }
    static QStringList scores(Form2* f) {
        QStringList texts;
        for (QLabel* l : f->lblScore)
            texts << l->text();
        return texts;
    }

    QWidget owner;
};

// The labels are 25 px tall and start 24 px apart from y 120, so row k sits at 120+24k. Names use
// the window's text colour, times the button-text colour.
TEST_F(Form2Test, FreshWindowHasItsDesign) {
    std::unique_ptr<Form2> form(new Form2(&owner));
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form->size(), QSize(332, 368));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    const QColor buttonText = form->palette().color(QPalette::ButtonText);
    const QColor windowText = form->palette().color(QPalette::WindowText);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        QLabel* name = form->lblName[k];
        EXPECT_EQ(name->geometry(), QRect(40, 120 + 24 * k, 73, 25));
        EXPECT_EQ(name->text(), QStringLiteral("Wulani"));
        EXPECT_EQ(name->alignment(), Qt::AlignCenter);
        EXPECT_EQ(name->font().pixelSize(), 16);
        EXPECT_TRUE(name->font().bold());
        EXPECT_EQ(name->palette().color(QPalette::WindowText), windowText);
        EXPECT_FALSE(name->autoFillBackground());
        QLabel* score = form->lblScore[k];
        EXPECT_EQ(score->geometry(), QRect(192, 120 + 24 * k, 121, 25));
        EXPECT_EQ(score->text(), QStringLiteral("01:00:00"));
        EXPECT_EQ(score->alignment(), Qt::AlignCenter);
        EXPECT_EQ(score->font().pixelSize(), 13);
        EXPECT_TRUE(score->font().bold());
        EXPECT_EQ(score->palette().color(QPalette::WindowText), buttonText);
        EXPECT_FALSE(score->autoFillBackground());
    }
    QToolButton* out = form->Command1;
    EXPECT_EQ(out->geometry(), QRect(136, 304, 57, 57));
    EXPECT_EQ(out->text(), QStringLiteral("&Out"));
    EXPECT_EQ(out->toolTip(), QStringLiteral("Close this form !!"));
    EXPECT_EQ(out->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(out->iconSize(), QSize(32, 32));
    EXPECT_FALSE(out->icon().pixmap(32, 32).isNull());

    // The background picture from the top-left corner; the two rows below it are plain.
    const QImage picture = QImage(QStringLiteral(":/pictures/topten_background.png"))
                               .convertToFormat(QImage::Format_RGB32);
    // The picture is two pixels shorter than the 368-px window, so rows 366 and 367 must show the
    // window colour. This proves the picture is drawn at its own size from the top-left corner,
    // not stretched.
    ASSERT_EQ(picture.size(), QSize(332, 366));
    const QImage shot = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const QPoint p : {QPoint(0, 0), QPoint(331, 0), QPoint(10, 60), QPoint(331, 365)})
        EXPECT_EQ(shot.pixel(p), picture.pixel(p)) << p.x() << "," << p.y();
    for (const int x : {0, 20, 331})
        for (const int y : {366, 367})
            EXPECT_EQ(QColor(shot.pixel(x, y)), form->palette().color(QPalette::Window));
}

// The left and right margins between the owner's frame and the window's frame must match within 1
// px, and so must the top and bottom margins. Out is the only widget that can take focus, so Tab
// leaves the focus on it. The last click on Out closes the window for showModal.
TEST_F(Form2Test, ShownModalOverItsOwnerWithTheFocusOnOut) {
    EXPECT_TRUE(showModal([&](Form2* f) {
        EXPECT_EQ(QApplication::activeModalWidget(), f);
        ASSERT_NE(f->windowHandle(), nullptr);
        EXPECT_EQ(f->windowHandle()->transientParent(), owner.windowHandle());
        EXPECT_EQ(f->windowHandle()->modality(), Qt::ApplicationModal);
        const QRect o = screentruth::FrameOnScreen(&owner);
        const QRect g = screentruth::FrameOnScreen(f);
        EXPECT_LE(std::abs((g.left() - o.left()) - (o.right() - g.right())), 1);
        EXPECT_LE(std::abs((g.top() - o.top()) - (o.bottom() - g.bottom())), 1);

        EXPECT_EQ(f->focusWidget(), f->Command1);
        for (QWidget* child : f->findChildren<QWidget*>()) {
            if (child != f->Command1) {
                EXPECT_EQ(child->focusPolicy(), Qt::NoFocus) << child->objectName().toStdString();
            }
        }
        QTest::keyClick(f->windowHandle(), Qt::Key_Tab);
        EXPECT_EQ(f->focusWidget(), f->Command1);
        QTest::mouseClick(f->windowHandle(), Qt::LeftButton, {}, f->Command1->geometry().center());
    }));
}

// The window lists index 9 first, so label k shows board[9-k]. For example, label 3 is board[6]
// ("Four", 60 s, "00:01:00") and label 7 is board[2] (3725 s, "01:02:05").
TEST_F(Form2Test, RowsShowTheBoardFastestFirst) {
    // Rows as the store keeps them after a sort: slowest at index 0.
    const std::array<std::pair<const char*, int64_t>, 10> board = {{{"Slow  ", 360000},
                                                                    {"Nine  ", 36000},
                                                                    {"Eight ", 3725},
                                                                    {"Seven ", 3600},
                                                                    {"Six   ", 3599},
                                                                    {"Five  ", 600},
                                                                    {"Four  ", 60},
                                                                    {"Joe   ", 59},
                                                                    {"Two   ", 1},
                                                                    {"Quick ", 0}}};
    for (int i = 0; i < 10; ++i)
        modHiScores::TopTen[i] = {board[i].second, QString::fromLatin1(board[i].first)};

    EXPECT_TRUE(showModal([&](Form2* f) {
        for (int k = 0; k < 10; ++k) {
            SCOPED_TRACE(k);
            // TimeText is taken as correct here; its own cases are checked in TimeTextTest.
            EXPECT_EQ(f->lblName[k]->text(), QString::fromLatin1(board[9 - k].first));
            EXPECT_EQ(f->lblScore[k]->text(), TimeText(double(board[9 - k].second)));
        }
        EXPECT_EQ(f->lblScore[0]->text(), QStringLiteral("00:00:00"));
        EXPECT_EQ(f->lblScore[3]->text(), QStringLiteral("00:01:00"));
        EXPECT_EQ(f->lblScore[7]->text(), QStringLiteral("01:02:05"));
        EXPECT_EQ(f->lblScore[9]->text(), QStringLiteral("100:00:00"));
        EXPECT_EQ(f->lblName[2]->text(), QStringLiteral("Joe   "))
            << "a short name keeps its blanks";
        QTest::keyClick(f->windowHandle(), Qt::Key_O, Qt::AltModifier);
    }));
}

// A board as a hand may store it, out of order and with keys missing (the default hour): listed
// fastest first all the same; rows of an equal time from the last key up, as for a board in
// order.
TEST_F(Form2Test, ABoardLoadedOutOfOrderIsListedFastestFirst) {
    // This test points the configuration folder at its own temporary home, because the fixture
    // does not set one. The load then reads exactly the file written here.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ScopedConfigHome configHome(home.path());
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Zobrak_prj")));
    QFile ini(home.filePath(QStringLiteral("Zobrak_prj/Zobrak_prj.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[HiScores]\n0=Aaaaaa100\n1=Bbbbbb3000\n3=Dddddd5\n5=Ffffff3600\n7=Hhhhhh100\n");
    ini.close();
    modHiScores::LoadTopTenBoard();

    EXPECT_TRUE(showModal([&](Form2* f) {
        // Keys 2, 4, 6, 8 and 9 are missing and load as the default Wulani 3600. The window lists
        // 5 s first, then the two 100-s rows with key 7 (Hhhhhh) before key 0 (Aaaaaa), then 3000
        // s. The six 3600-s rows follow by key 9, 8, 6, 5 (Ffffff), 4, 2.
        EXPECT_EQ(names(f), (QStringList{"Dddddd", "Hhhhhh", "Aaaaaa", "Bbbbbb", "Wulani", "Wulani",
                                         "Wulani", "Ffffff", "Wulani", "Wulani"}));
        EXPECT_EQ(scores(f),
                  (QStringList{"00:00:05", "00:01:40", "00:01:40", "00:50:00", "01:00:00",
                               "01:00:00", "01:00:00", "01:00:00", "01:00:00", "01:00:00"}));
        QTest::keyClick(f->windowHandle(), Qt::Key_O, Qt::AltModifier);
    }));
    // The board keeps its loaded order after the window closes, so listing it fastest first did
    // not sort TopTen in place.
    EXPECT_EQ(modHiScores::TopTen[0].Name, QStringLiteral("Aaaaaa")) << "the window only reads";
}

TEST_F(Form2Test, TenDefaultRows) {
    EXPECT_TRUE(showModal([&](Form2* f) {
        EXPECT_EQ(names(f), QStringList(10, QStringLiteral("Wulani")));
        EXPECT_EQ(scores(f), QStringList(10, QStringLiteral("01:00:00")));
        QTest::keyClick(f->windowHandle(), Qt::Key_O, Qt::AltModifier);
    }));
}

// The ink of a row label: the leftmost and rightmost columns that differ from its empty look.
std::pair<int, int> inkSpan(QLabel* label, const QString& text) {
    // The label is grabbed once empty and once with text; a column counts as ink wherever the two
    // images differ. If nothing is drawn, the result is (width, -1).
    label->setText(QString());
    const QImage empty = label->grab().toImage();
    label->setText(text);
    const QImage drawn = label->grab().toImage();
    int left = drawn.width(), right = -1;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.pixel(x, y) != empty.pixel(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

TEST_F(Form2Test, ShortNameIsCentredAsSixCharacters) {
    std::unique_ptr<Form2> form(new Form2(&owner));
    QLabel* name = form->lblName[0];
    const auto padded = inkSpan(name, QStringLiteral("Joe   "));
    const auto bare = inkSpan(name, QStringLiteral("Joe"));
    // Centring a text three blanks wider moves its start left by half those blanks' advance. The
    // assertion on shift makes sure that move is larger than the 1-px tolerance, so the check
    // cannot pass by chance.
    const int shift = QFontMetrics(name->font()).horizontalAdvance(QStringLiteral("   ")) / 2;
    ASSERT_GT(shift, 2);
    EXPECT_NEAR(padded.second - padded.first, bare.second - bare.first, 1);
    EXPECT_NEAR(bare.first - padded.first, shift, 1) << "the trailing blanks count in the centring";

    // An "&" is a letter of the name, not the mark of an access key.
    const auto amp = inkSpan(name, QStringLiteral("&&&&&&"));
    // If "&" marked an access key, "&&" would draw a single "&". The six-character and
    // three-character spans would then be far closer than the 10 px demanded.
    const auto single = inkSpan(name, QStringLiteral("&&&"));
    EXPECT_GT(amp.second - amp.first, single.second - single.first + 10);
}

TEST_F(Form2Test, OnlyOutClosesIt) {
    // Each attempt states whether it must close the window. `reaches` proves the input arrived, so
    // a window that stays up has not merely lost the event.
    struct Attempt {
        const char* what;
        bool closes;
        std::function<void(Form2*)> act;
        QEvent::Type reaches; // the event that shows the input got to the window
    };
    const std::vector<Attempt> attempts = {
        {"click on Out", true,
         [](Form2* f) {
             QTest::mouseClick(f->windowHandle(), Qt::LeftButton, {},
                               f->Command1->geometry().center());
         },
         QEvent::MouseButtonRelease},
        {"Alt+O", true,
         [](Form2* f) { QTest::keyClick(f->windowHandle(), Qt::Key_O, Qt::AltModifier); },
         QEvent::ShortcutOverride},
        {"Space on Out", true, [](Form2* f) { QTest::keyClick(f->windowHandle(), Qt::Key_Space); },
         QEvent::KeyPress},
        {"Enter on Out", true, [](Form2* f) { QTest::keyClick(f->windowHandle(), Qt::Key_Return); },
         QEvent::KeyPress},
        {"Esc", false, [](Form2* f) { QTest::keyClick(f->windowHandle(), Qt::Key_Escape); },
         QEvent::KeyPress},
        {"O without Alt", false, [](Form2* f) { QTest::keyClick(f->windowHandle(), Qt::Key_O); },
         QEvent::KeyPress},
        {"click on the background", false,
         [](Form2* f) { QTest::mouseClick(f->windowHandle(), Qt::LeftButton, {}, QPoint(20, 20)); },
         QEvent::MouseButtonRelease},
        {"click on a row", false,
         [](Form2* f) {
             QTest::mouseClick(f->windowHandle(), Qt::LeftButton, {},
                               f->lblName[0]->geometry().center());
         },
         QEvent::MouseButtonRelease},
    };
    // Each attempt gets a fresh window. A window expected to stay up is still closed by showModal
    // before the next attempt begins.
    for (const Attempt& attempt : attempts) {
        SCOPED_TRACE(attempt.what);
        bool reached = false;
        const bool closed = showModal(
            [&](Form2* f) {
                testprobe::EventsReaching probe(f);
                attempt.act(f);
                reached = probe.seen(attempt.reaches);
            },
            attempt.closes ? Then::Closes : Then::StaysUp);
        EXPECT_TRUE(reached) << "the input never reached the window";
        EXPECT_EQ(closed, attempt.closes);
    }
}

// The rows are not filled again while another window is active (label 0 still reads Wulani after
// the board changes), only when the top-ten window becomes active once more.
TEST_F(Form2Test, EveryActivationFillsTheRowsAgain) {
    EXPECT_TRUE(showModal([&](Form2* f) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == f; }, 10000));
        EXPECT_EQ(f->lblName[0]->text(), QStringLiteral("Wulani"));

        // Another window takes over for a while (as a message box would), the board changes
        // meanwhile, and the window becomes active again.
        QWidget other(f, Qt::Window);
        other.setFixedSize(100, 60);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }, 10000));
        // Index 9 is the fastest row, so it becomes label 0. 125 s is 2*60+5, which gives
        // "00:02:05".
        modHiScores::TopTen[9] = {125, QStringLiteral("Budi  ")};
        EXPECT_EQ(f->lblName[0]->text(), QStringLiteral("Wulani"));
        other.close();
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == f; }, 10000));
        EXPECT_EQ(f->lblName[0]->text(), QStringLiteral("Budi  "));
        EXPECT_EQ(f->lblScore[0]->text(), QStringLiteral("00:02:05"));
        EXPECT_EQ(f->lblName[1]->text(), QStringLiteral("Wulani"));
        QTest::keyClick(f->windowHandle(), Qt::Key_O, Qt::AltModifier);
    }));
    EXPECT_EQ(modHiScores::TopTen[9].Name, QStringLiteral("Budi  ")) << "the window only reads";
}

// A stored row is shown in the load's failure box as it stands: read as rich text, its <img>
// would make the box open the fifo it names and freeze the game before its window appears.
TEST(StoredRowInTheLoadBox, MarkupIsShownAsTextAndNamesNoFile) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ScopedConfigHome configHome(home.path());
    // The fifo is given a picture's name. Opening a fifo for reading blocks until some process
    // writes to it, so a box that loaded the picture would hang.
    const QString fifo = home.filePath(QStringLiteral("picture.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Zobrak_prj")));
    QFile ini(home.filePath(QStringLiteral("Zobrak_prj/Zobrak_prj.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // This row does not read: its first six characters are taken as the name, and the rest is not
    // a time. So the load must show a box that quotes the row.
    const QString row = QStringLiteral("<img src=%1>").arg(fifo);
    ini.write("[HiScores]\n0=" + QFile::encodeName(row) + "\n");
    ini.close();

    FifoWatch watch(QFile::encodeName(fifo).toStdString());
    // AnswerRealBox shows the real message box and records its caption, text and format. The box
    // must quote the row verbatim and use plain text, and the fifo must never be opened.
    const ShownBox box = AnswerRealBox([] { modHiScores::LoadTopTenBoard(); });

    ASSERT_TRUE(box.answered) << "no box";
    EXPECT_EQ(box.caption, QStringLiteral("LoadTopTenBoard"));
    EXPECT_TRUE(box.text.contains(row)) << box.text.toStdString();
    EXPECT_EQ(box.format, Qt::PlainText);
    EXPECT_FALSE(watch.opened()) << "the box opened the file an <img> names";
    // This test does not use the fixture, so it resets the module state itself.
    modHiScores::State = {};
}

} // namespace

// QApplication is made before any test runs and lasts for the whole run, since every window and
// grab above needs it.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
