// What a player trips over in the main window and the windows it opens: choosing "Other..."
// again, a program folder whose name ends in a blank, the keys after a broken map, the
// window's last pixel column and the icons of the windows that have none.

#include "game/tests/form1_support.h"
#include "topten/Form2.h"
#include "windows/Form3.h"
#include "windows/Form4.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>
#include <xcb/xcb.h>

using namespace form1test;
using platform::Button;
using platform::DialogKind;

namespace {

constexpr int Deadline = 10000; // ms: generous, for a busy machine

QByteArray LevelWith(std::initializer_list<std::pair<int, char>> cells) {
    QByteArray s(100, '0');
    for (auto [n, c] : cells) {
        s[n - 1] = c;
    }
    return s;
}

// Player at 45, a piece at 50, its target at 60.
const QByteArray Level45 = LevelWith({{45, '4'}, {50, '1'}, {60, '3'}});

enum class Way { Keys, Mouse };

class Form1Player : public Form1Test {
  protected:
    QWidget* Popup() { return form->Combo1->view()->window(); }

    // Picks entry `index` of the map list as the player does: with the keys while the list
    // has the focus (F4 opens it, Home and Down walk it, Enter takes the entry) or with the
    // mouse (a click on the arrow, a click on the entry).
    void Pick(int index, Way way) {
        QComboBox* list = form->Combo1;
        if (way == Way::Keys) {
            ASSERT_TRUE(list->hasFocus()) << "the keys go to the list only when it has the focus";
            KeyThroughWindowSystem(form.get(), Qt::Key_F4);
        } else {
            MouseClick(form.get(), list->mapTo(form.get(), QPoint(list->width() - 6, 10)));
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Popup()->isVisible() && Popup()->windowHandle()->isExposed(); },
            Deadline));
        QAbstractItemView* view = list->view();
        if (way == Way::Keys) {
            KeyThroughWindowSystem(Popup(), Qt::Key_Home);
            for (int k = 0; k < index; ++k) {
                KeyThroughWindowSystem(Popup(), Qt::Key_Down);
            }
            ASSERT_EQ(view->currentIndex().row(), index);
            KeyThroughWindowSystem(Popup(), Qt::Key_Return);
        } else {
            const QRect item = view->visualRect(list->model()->index(index, 0));
            MouseClick(Popup(), view->viewport()->mapTo(Popup(), item.center()));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Popup()->isVisible(); }, Deadline));
    }
};

void PrintTo(Way way, std::ostream* os) {
    *os << (way == Way::Keys ? "keys" : "mouse");
}

class OtherAgain : public Form1Player, public ::testing::WithParamInterface<Way> {};

TEST_P(OtherAgain, OpensTheDialogEachTimeItIsChosen) {
    WriteFile("a.map", Level45);
    WriteFile("b.map", LevelWith({{1, '4'}, {2, '1'}, {3, '3'}}));
    auto& f = Open();

    dialogs->answerOpenFile(FolderPath("a.map"));
    Pick(11, GetParam());
    ASSERT_EQ(dialogs->calls(DialogKind::OpenFile).size(), 1u) << "one choice, one dialog";
    EXPECT_EQ(f.game().Levels[12], Level45.toStdString());
    ASSERT_EQ(f.Combo1->currentText(), "Other...");

    // The same entry again: a second map file.
    dialogs->answerOpenFile(FolderPath("b.map"));
    Pick(11, GetParam());
    ASSERT_EQ(dialogs->calls(DialogKind::OpenFile).size(), 2u);
    EXPECT_EQ(dialogs->calls(DialogKind::OpenFile)[1].fileName, FolderPath("a.map"));
    EXPECT_EQ(f.game().Levels[12][0], '4');
    EXPECT_EQ(f.game().Level, 12);

    // And again, cancelled this time: back to "Map 1".
    dialogs->answerOpenFile(QString());
    Pick(11, GetParam());
    EXPECT_EQ(dialogs->calls(DialogKind::OpenFile).size(), 3u);
    EXPECT_EQ(f.Combo1->currentText(), "Map 1");
    EXPECT_EQ(f.game().Level, 1);

    // Another entry picked again opens nothing.
    Pick(0, GetParam());
    EXPECT_EQ(dialogs->calls(DialogKind::OpenFile).size(), 3u);
    EXPECT_EQ(f.game().Level, 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, OtherAgain, ::testing::Values(Way::Keys, Way::Mouse),
                         [](const auto& info) {
                             return std::string(info.param == Way::Keys ? "Keys" : "Mouse");
                         });

// ---- The program's folder ----

struct FolderCase {
    const char* name;
    const char* folder;      // the program's folder, inside the test's folder
    const char* musicBeside; // the folder whose Musik/ holds a piece
    bool musicOn;
    friend void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }
};

class Form1ProgramFolder : public Form1Test, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(Form1ProgramFolder, IsTakenAsItIs) {
    const FolderCase& c = GetParam();
    QDir(FolderPath()).mkpath(QString::fromUtf8(c.folder));
    WriteFile(QString::fromUtf8(c.musicBeside) + "/Musik/Music1.mid", TinyMidiFile());
    const QString program = FolderPath(QString::fromUtf8(c.folder));
    form = std::make_unique<RecordingForm1>(program);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(QString::fromStdString(modDXMusic::MusicFolder), program + "/Musik/");
    EXPECT_EQ(modDXMusic::MusicOn, c.musicOn);
    EXPECT_EQ(modDXMusic::SoundOn != 0, c.musicOn);
}

INSTANTIATE_TEST_SUITE_P(Table, Form1ProgramFolder,
                         ::testing::Values(FolderCase{"EndsInABlank", "x ", "x ", true},
                                           FolderCase{"NotTheFolderWithoutTheBlank", "x ", "x",
                                                      false},
                                           FolderCase{"BeginsWithABlank", " y", " y", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Keys after a broken map ----

TEST_F(Form1Player, AfterABrokenMapDuringAGameTheArrowsMoveThePlayer) {
    // The first 100 digits are a level, the 101st breaks it: the board is built in full.
    WriteFile("broken.map", Level45 + "0");
    auto& f = Open();
    ClickButton(0); // Map 1
    ASSERT_FALSE(f.game().GameOver);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.Text1->hasFocus(); }, Deadline));

    dialogs->answerOpenFile(FolderPath("broken.map"));
    Pick(11, Way::Mouse);                // the list now holds the focus
    dialogs->answerMessage(Button::Yes); // start again?
    dialogs->answerMessage(Button::Ok);  // the broken map
    ClickButton(0);
    ASSERT_EQ(dialogs->calls(DialogKind::MessageBox).size(), 2u);
    ASSERT_FALSE(f.game().GameOver) << "the game goes on, on the new board";
    ASSERT_EQ(f.game().PlayerPos, 45);

    EXPECT_TRUE(f.Text1->hasFocus());
    KeyThroughWindowSystem(&f, Qt::Key_Up);
    KeyThroughWindowSystem(&f, Qt::Key_Up);
    KeyThroughWindowSystem(&f, Qt::Key_Down);
    EXPECT_EQ(f.game().PlayerPos, 35);
    EXPECT_EQ(f.Combo1->currentIndex(), 11) << "the keys stepped through the map list";
    EXPECT_EQ(dialogs->calls(DialogKind::OpenFile).size(), 1u);
}

TEST_F(Form1Player, ABrokenMapWithNoGameLeavesTheFocusWhereItWas) {
    WriteFile("broken.map", Level45 + "0");
    auto& f = Open();
    dialogs->answerOpenFile(FolderPath("broken.map"));
    Pick(11, Way::Keys);
    dialogs->answerMessage(Button::Ok);
    ClickButton(0);
    ASSERT_EQ(dialogs->calls(DialogKind::MessageBox).size(), 1u);
    EXPECT_TRUE(f.game().GameOver);
    EXPECT_TRUE(f.Combo1->hasFocus());
}

// ---- The window's edge ----

TEST_F(Form1Player, TheLastPixelColumnGoesOnWithTheStone) {
    auto& f = Open();
    ASSERT_EQ(f.width(), 566);
    QImage shot;
    // The screen as the player sees it, once the window is painted.
    auto seamless = [&] {
        shot = f.screen()->grabWindow(f.winId()).toImage();
        if (shot.width() != 566 || shot.height() < 504) {
            return false;
        }
        for (int y = 0; y < 504; ++y) {
            if (shot.pixel(565, y) != shot.pixel(564, y)) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(QTest::qWaitFor(seamless, Deadline))
        << "row 100: column 564 " << std::hex << shot.pixel(564, 100) << ", column 565 "
        << shot.pixel(565, 100);
}

// ---- Window icons ----

// The window's _NET_WM_ICON as the X server holds it: its length in 32-bit words.
uint32_t NetWmIconWords(QWidget* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    EXPECT_NE(x11, nullptr) << "the tests run under X";
    if (x11 == nullptr) {
        return 0;
    }
    xcb_connection_t* c = x11->connection();
    const char name[] = "_NET_WM_ICON";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    EXPECT_NE(atom, nullptr);
    if (atom == nullptr) {
        return 0;
    }
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, xcb_window_t(window->winId()), atom->atom,
                                                XCB_ATOM_CARDINAL, 0, 1 << 20),
                               nullptr);
    free(atom);
    const uint32_t words = reply != nullptr ? reply->value_len : 0;
    free(reply);
    return words;
}

TEST_F(Form1Player, OnlyTheMainWindowCarriesTheIcon) {
    auto& f = Open();
    EXPECT_GE(NetWmIconWords(&f), 2u + 16 * 16) << "the main window has its icon";

    const std::pair<const char*, std::function<QDialog*()>> windows[] = {
        {"top ten", [&] { return new zobrak::Form2(&f); }},
        {"options", [&] { return new zobrak::Form3(f, &f); }},
        {"win", [&] { return new zobrak::Form4(&f); }},
    };
    for (const auto& [name, make] : windows) {
        QDialog* w = make();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w)) << name;
        EXPECT_EQ(NetWmIconWords(w), 0u) << "the " << name << " window has no icon";
        delete w;
    }
}

} // namespace
