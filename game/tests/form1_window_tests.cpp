// The main window as a player meets it: its design, start-up, keys through the focus holder,
// the map list, the menu buttons and the first half of a win.

#include "audio/AudioDevice.h"
#include "audio/SynthEngine.h"
#include "audio/modDXMusicState.h"
#include "game/tests/form1_support.h"
#include "platform/tests/ScreenTruth.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace form1test;
using platform::Button;
using platform::DialogKind;

namespace {

// The text expected as the game's first built-in level; the start-up test compares Levels[1] with
// it, and the three-line map case puts it first so that only the last line may be used.
const std::string Level1 = "30000000030202222020002000020002001100203201001023320100102302001100200"
                           "02000020002422220203000000003";

// Player at 1, a piece at 2, a target at 3: one push to the right wins.
const QByteArray OnePushLevel = "413" + QByteArray(97, '0');

// Counts the paint events of the board cells.
class PaintCounter : public QObject {
  public:
    // Installs itself as event filter on each of the cells 1 to 100 and remembers each cell's
    // number, so a paint can be traced back to the cell it drew.
    explicit PaintCounter(const zobrak::Form1& form) {
        for (int n = 1; n <= 100; ++n) {
            form.Image1[n]->installEventFilter(this);
            cellOf_[form.Image1[n]] = n;
        }
    }
    // Numbers of the cells painted since the test last cleared the set; the move test clears it
    // before each key.
    QSet<int> painted;

  protected:
    // Only notes the paint; returning false lets the cell go on to paint itself as usual.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            painted.insert(cellOf_.value(o));
        }
        return false;
    }

  private:
    // Cell widget to its board number, filled once in the constructor.
    QHash<QObject*, int> cellOf_;
};

// Equal cache keys mean the same pixmap data in Qt's cache, so two pixmaps with equal pixels drawn
// apart count as different; ExpectBoardDrawn compares images instead.
bool SamePicture(const QPixmap& a, const QPixmap& b) {
    return a.cacheKey() == b.cacheKey();
}

// Adds to Form1Test the steps a player takes and a check that the board widgets match the game's
// board.
class Form1Window : public Form1Test {
  protected:
    // Button 0 is Play, going by its tooltip; Settle lets the events the click starts run before
    // the test looks.
    void Play() {
        ClickButton(0);
        Settle();
    }
    // What a player does at once on a fresh window: a key to the map list and back, then Play.
    void KeyThenPlay() {
        KeyThroughWindowSystem(form.get(), Qt::Key_Down);
        (void)QTest::qWaitFor([&] { return form->game().Level == 2; }, 10000);
        EXPECT_EQ(form->game().Level, 2) << "the key reached the map list";
        KeyThroughWindowSystem(form.get(), Qt::Key_Up);
        (void)QTest::qWaitFor([&] { return form->game().Level == 1; }, 10000);
        Play();
        EXPECT_FALSE(form->game().GameOver);
        EXPECT_EQ(form->game().Board[1], zobrak::Target) << "level 1 is on the board";
    }
    // Every cell shows the picture of its code.
    void ExpectBoardDrawn() {
        // Compares the pixels, not the cache keys, so a cell showing an equal copy of the right
        // picture still passes.
        for (int n = 1; n <= 100; ++n) {
            const int code = form->game().Board[n];
            EXPECT_EQ(form->Image1[n]->pixmap().toImage(), form->PIC[code].toImage())
                << "cell " << n << " code " << code;
        }
    }
};

TEST_F(Form1Window, DesignGeometryAndLooks) {
    auto& f = Open();
    // The screenshot test grabs the same 566 x 504 area.
    EXPECT_EQ(f.size(), QSize(566, 504));
    EXPECT_EQ(f.minimumSize(), f.maximumSize()) << "the window cannot be resized";
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f.windowIcon().isNull());

    // Cell n sits at column (n-1)%10 and row (n-1)/10, 40 px apart from (8, 72); cell 55 gives
    // column 4, row 5, so (168, 272).
    for (int n = 1; n <= 100; ++n) {
        EXPECT_EQ(f.Image1[n]->geometry(),
                  QRect(8 + 40 * ((n - 1) % 10), 72 + 40 * ((n - 1) / 10), 40, 40))
            << "cell " << n;
        // Before any game every cell shows the floor picture itself, the same pixmap and not just
        // an equal one.
        EXPECT_TRUE(SamePicture(f.Image1[n]->pixmap(), f.PIC[zobrak::Floor]));
    }
    // Expected place and size of each control, checked in one loop.
    struct {
        QWidget* control;
        QRect rect;
    } const controls[] = {
        {f.Combo1, {472, 8, 89, 21}},       {f.Shape2, {424, 8, 49, 21}},
        {f.Label2, {424, 8, 49, 25}},       {f.Text1, {568, 56, 49, 25}},
        {f.tombol[0], {416, 104, 138, 53}}, {f.tombol[1], {416, 168, 138, 53}},
        {f.tombol[2], {416, 232, 138, 53}}, {f.tombol[3], {416, 296, 138, 53}},
        {f.tombol[4], {416, 360, 138, 53}}, {f.tombol[5], {328, 8, 86, 39}},
    };
    for (const auto& c : controls) {
        // The class name in the message tells which control failed.
        EXPECT_EQ(c.control->geometry(), c.rect) << c.control->metaObject()->className();
    }
    EXPECT_EQ(f.Label1->pos(), QPoint(288, 56));
    EXPECT_EQ(f.timelbl->pos(), QPoint(336, 56));
    EXPECT_EQ(f.commentlbl->pos(), QPoint(8, 480));
    EXPECT_EQ(f.Label1->text(), "Time :");
    EXPECT_EQ(f.timelbl->text(), "00:00:00");
    EXPECT_EQ(f.commentlbl->text(), "Welcome to Zobrak...");
    EXPECT_EQ(f.Label2->text(), "MAP");
    EXPECT_EQ(f.Text1->text(), "Text1");
    EXPECT_EQ(f.Label1->font().pixelSize(), 13);
    EXPECT_EQ(f.Label2->font().pixelSize(), 16);
    EXPECT_EQ(f.font().pixelSize(), 11);
    EXPECT_TRUE(f.font().bold());
    EXPECT_EQ(f.timelbl->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    EXPECT_EQ(f.commentlbl->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(f.Timer1->interval(), 1000);
    EXPECT_EQ(f.Timer2->interval(), 5000);

    // The tooltips, in button order, tie each index to its job: 0 Play, 1 options, 2 the graveyard
    // list, 3 about, 4 exit, 5 undo.
    const char* const tips[6] = {"Let's get it on..",
                                 "Tune up this game",
                                 "List of the most stupid people in the graveyard",
                                 "Who am I",
                                 "Out to stable (your home)",
                                 "Undo step"};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(f.tombol[k]->toolTip(), tips[k]);
        EXPECT_TRUE(SamePicture(f.tombol[k]->pixmap(), f.tombol1[k]));
        // With NoFocus a click on a button does not take the focus, which the undo double-click
        // test relies on when it sends arrows afterwards.
        EXPECT_EQ(f.tombol[k]->focusPolicy(), Qt::NoFocus);
    }
    const QStringList entries = {"Map 1", "Map 2",   "Map 3",   "Map 4", "Map 5",   "Map 6",
                                 "Tamek", "Wirso 1", "Wirso 2", "Kedru", "Tamek 2", "Other..."};
    // An assert, so the loop below never reads an item the list lacks.
    ASSERT_EQ(f.Combo1->count(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(f.Combo1->itemText(i), entries[i]);
    }
    // Centred on the screen, give or take the frame that a window manager adds round it.
    const QRect area = f.screen()->availableGeometry();
    // Frame and client sizes differ by what the window manager adds round the window.
    const QRect shown = screentruth::FrameOnScreen(&f);
    const QSize frame = shown.size() - screentruth::ClientOnScreen(&f).size();
    // Tolerance is 2 px plus half the frame size per axis; with no frame it is 2 px.
    EXPECT_NEAR(shown.center().x(), area.center().x(), 2 + frame.width() / 2);
    EXPECT_NEAR(shown.center().y(), area.center().y(), 2 + frame.height() / 2);
}

// Before Play the game is over, the timers stand still and the map list holds the focus.
TEST_F(Form1Window, StartUpStateAndFocusOnTheMapList) {
    auto& f = Open();
    const zobrak::Game& g = f.game();
    EXPECT_EQ(f.Combo1->currentText(), "Map 1");
    EXPECT_EQ(g.Level, 1);
    EXPECT_TRUE(g.GameOver);
    EXPECT_EQ(g.StepSound, 0);
    EXPECT_EQ(f.HoverIndex, 1);
    EXPECT_FALSE(f.HoverOn);
    EXPECT_EQ(f.Hot(), 0);
    EXPECT_EQ(g.Levels[1], Level1);
    EXPECT_EQ(g.Taunts[10], "You win, although you still stupid");
    EXPECT_FALSE(f.Timer1->isActive());
    EXPECT_FALSE(f.Timer2->isActive());
    // The focus starts on the map list, so the first arrow keys go to it, not to the board.
    EXPECT_EQ(f.focusWidget(), f.Combo1);

    // The arrow keys step through the list; the board does not move.
    KeyThroughWindowSystem(&f, Qt::Key_Down);
    Settle();
    EXPECT_EQ(f.Combo1->currentIndex(), 1);
    EXPECT_EQ(g.Level, 2);
    KeyThroughWindowSystem(&f, Qt::Key_Up);
    Settle();
    EXPECT_EQ(g.Level, 1);
    EXPECT_EQ(g.StepSound, 0);
    // Every cell still floor shows that the arrows reached the list only.
    for (int n = 1; n <= 100; ++n) {
        EXPECT_EQ(g.Board[n], zobrak::Floor);
    }
}

// Each arrow key must change exactly the cells of its move and repaint no other cell.
TEST_F(Form1Window, KeysMoveThePlayerAndRepaintOnlyTheirCells) {
    auto& f = Open();
    Play();
    const zobrak::Game& g = f.game();
    ASSERT_FALSE(g.GameOver);
    // Play hands the focus to Text1, the focus holder that passes the arrows on to the game.
    EXPECT_EQ(f.focusWidget(), f.Text1);
    EXPECT_TRUE(f.Timer1->isActive());
    EXPECT_TRUE(f.Timer2->isActive());
    ExpectBoardDrawn();

    // One row per key: the cells whose code changes, and the undo record expected for it, each
    // pair naming the cell moved to and then the cell moved from.
    struct Move {
        Qt::Key key;
        std::vector<int> changed; // cells that change code
        const char* record;
    } const moves[] = {
        {Qt::Key_Down, {83, 93}, "93- 83"},
        {Qt::Key_Left, {93, 92}, "92- 93"},
        {Qt::Key_Up, {92, 82, 72}, "82- 92, 72- 82"}, // pushes the block at 82 up
    };
    PaintCounter paints(f);
    int moveCount = 0;
    for (const Move& m : moves) {
        // A copy of the board before the key, to find the cells the move changed.
        const auto before = g.Board;
        Settle();
        // Cleared after Settle, so paints left over from the last move are not counted.
        paints.painted.clear();
        KeyThroughWindowSystem(&f, m.key);
        // The key arrives later; waiting up to 10 s for the first cell paint keeps the board diff
        // from running before the move.
        QTRY_VERIFY_WITH_TIMEOUT(!paints.painted.isEmpty(), 10000);
        Settle();
        ++moveCount;
        EXPECT_EQ(g.MoveCount, moveCount);
        EXPECT_EQ(g.UndoHistory(moveCount), m.record);
        QSet<int> changed;
        for (int n = 1; n <= 100; ++n) {
            if (g.Board[n] != before[n]) {
                changed.insert(n);
            }
        }
        EXPECT_EQ(changed, QSet<int>(m.changed.begin(), m.changed.end()));
        // Painted cells minus changed cells must leave nothing; subtract changes the set in place,
        // which is harmless because it is cleared before the next key.
        EXPECT_TRUE(paints.painted.subtract(changed).isEmpty())
            << "a move repaints only its own cells";
        ExpectBoardDrawn();
    }

    // A key that is no arrow (Qt's code of '%' is 37, the left arrow's game code) moves
    // nothing, with or without a modifier held.
    const auto board = g.Board;
    KeyThroughWindowSystem(&f, Qt::Key_Percent);
    // A second key that is no arrow, this time with Shift held.
    KeyThroughWindowSystem(&f, Qt::Key_ParenLeft, true, Qt::ShiftModifier);
    Settle();
    EXPECT_EQ(g.Board, board);
    EXPECT_EQ(g.MoveCount, moveCount);
    // An arrow with Shift held moves as without.
    KeyThroughWindowSystem(&f, Qt::Key_Down, true, Qt::ShiftModifier);
    Settle();
    EXPECT_EQ(g.MoveCount, moveCount + 1);
}

// Keys that arrive while the first move's sound starts must wait and run as moves of their own, in
// order.
TEST_F(Form1Window, KeysPressedDuringAMoveSoundAreHandledAfterIt) {
    auto& f = Open();
    Play();
    modDXMusic::SoundOn = -1; // so the step sound plays and lets events run
    const zobrak::Game& g = f.game();
    bool injectedInside = false;
    int movesWhenInjected = -1;
    // The hook runs just before the next sound starts, that is inside the first move.
    f.beforeNextSound = [&] {
        // While the sound starts, a timer fires: it presses two keys the way the window
        // system does, one delivered at once and one queued.
        QTimer::singleShot(0, &f, [&] {
            // Records whether the window was inside the move's handling and how many moves had
            // counted when the timer fired.
            injectedInside = f.InAction();
            movesWhenInjected = g.MoveCount;
            KeyThroughWindowSystem(&f, Qt::Key_Left, true);
            KeyThroughWindowSystem(&f, Qt::Key_Up, false);
        });
    };
    KeyThroughWindowSystem(&f, Qt::Key_Down);
    // Down plus the two injected keys make three moves; waits up to 10 s for the last one.
    QTRY_COMPARE_WITH_TIMEOUT(g.MoveCount, 3, 10000);
    EXPECT_TRUE(injectedInside) << "the keys were to arrive inside the first move";
    // One move counted when the keys arrived: the first move had counted, the later keys had not
    // run inside it.
    EXPECT_EQ(movesWhenInjected, 1);
    EXPECT_EQ(g.UndoHistory(1), "93- 83");
    EXPECT_EQ(g.UndoHistory(2), "92- 93");
    EXPECT_EQ(g.UndoHistory(3), "82- 92, 72- 82");
    EXPECT_EQ(g.PlayerPos, 82);
    // One sound per move, in the order the moves ran.
    EXPECT_THAT(f.sounds, ::testing::ElementsAre(1, 2, 3));
    ExpectBoardDrawn();
}

TEST_F(Form1Window, ScreenshotShowsEveryCellAtItsPlace) {
    auto& f = Open();
    Play();
    // Brought to the top so no other window covers the cells in the grab.
    f.raise();
    const zobrak::Game& g = f.game();
    // The cells whose 40 x 40 pixels on the screen differ from the picture of their code.
    auto cellsOff = [&](const QImage& shot) {
        std::vector<int> off;
        for (int n = 1; n <= 100; ++n) {
            const QImage want = f.PIC[g.Board[n]].toImage().convertToFormat(QImage::Format_RGB32);
            // Same cell formula as the design test: column (n-1)%10, row (n-1)/10.
            const QImage got = shot.copy(8 + 40 * ((n - 1) % 10), 72 + 40 * ((n - 1) / 10), 40, 40)
                                   .convertToFormat(QImage::Format_RGB32);
            bool same = true;
            // The loops stop at the first pixel that differs.
            for (int y = 0; y < 40 && same; ++y) {
                for (int x = 0; x < 40 && same; ++x) {
                    const QRgb a = want.pixel(x, y), b = got.pixel(x, y);
                    same = std::abs(qRed(a) - qRed(b)) <= 8 &&
                           std::abs(qGreen(a) - qGreen(b)) <= 8 &&
                           std::abs(qBlue(a) - qBlue(b)) <= 8;
                }
            }
            if (!same) {
                off.push_back(n);
            }
        }
        return off;
    };
    // The X server shows the window once it has drawn it: look until it does, or 10 s.
    QImage shot;
    std::vector<int> off;
    (void)QTest::qWaitFor(
        [&] {
            // Window 0 grabs from the whole screen at the window's client position, geometry()
            // being the area inside the frame.
            shot =
                f.screen()->grabWindow(0, f.geometry().x(), f.geometry().y(), 566, 504).toImage();
            off = cellsOff(shot);
            // Tried again until the grab has the full size and every cell matches, or 10 s pass.
            return shot.size() == QSize(566, 504) && off.empty();
        },
        10000);
    // The size is asserted first so the list of cells is only reported for a full grab.
    ASSERT_EQ(shot.size(), QSize(566, 504));
    EXPECT_THAT(off, ::testing::IsEmpty())
        << "cells that do not show the picture of their code on the screen after 10 s";
    // With ZOBRAK_SHOT_DIR set, the picture is kept for a person to look at.
    if (const QString dir = qEnvironmentVariable("ZOBRAK_SHOT_DIR"); !dir.isEmpty()) {
        shot.save(QDir(dir).filePath("form1-level1.png"));
    }
}

// ---- Start-up with and without music ----

struct MusicCase {
    // Printed by PrintTo and used as the test's name.
    const char* name;
    std::vector<const char*> files; // in the folder "Musik" beside the program
    // Whether the Musik folder is made even when no file goes in it.
    bool folder;
    // Whether music and sound are expected to be on after start-up.
    bool on;
    // Lets gtest print a case by its name alone.
    friend void PrintTo(const MusicCase& c, std::ostream* os) { *os << c.name; }
};

class Form1MusicStartUp : public Form1Test, public ::testing::WithParamInterface<MusicCase> {};

TEST_P(Form1MusicStartUp, SetsSoundMusicVolumeAndPiece) {
    const MusicCase& c = GetParam();
    // A folder alone, with no files in it, must still leave music off.
    if (c.folder) {
        QDir(FolderPath()).mkpath("Musik");
    }
    // Each piece has a note of its own, so the piece loaded can be told apart.
    auto pieceFile = [](const char* file) { return TinyMidiFile(40 + file[5] - '0'); };
    bool piece1 = false;
    for (const char* file : c.files) {
        WriteFile(QStringLiteral("Musik/%1").arg(file), pieceFile(file));
        // Only the exact name "Music1.mid" counts; "music1.mid" does not.
        piece1 = piece1 || std::string(file) == "Music1.mid";
    }
    auto& f = Open();
    EXPECT_EQ(QString::fromStdString(modDXMusic::MusicFolder), FolderPath() + "/Musik/");
    // The six names Music0 to Music5 are set whichever files exist.
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(modDXMusic::MusicFiles[k], "Music" + std::to_string(k) + ".mid");
    }
    EXPECT_EQ(modDXMusic::MusicOn, c.on);
    // On gives sound -1, volume 70 and piece 1; off gives 0 for all three.
    EXPECT_EQ(modDXMusic::SoundOn, c.on ? -1 : 0);
    EXPECT_EQ(modDXMusic::Volume, c.on ? 70 : 0);
    EXPECT_EQ(f.PilihMusik(), c.on ? 1 : 0);
    // Piece 1 is the one loaded and started, whichever file the search found; without it
    // nothing plays.
    const bool playing = modDXMusic::Perf && modDXMusic::Segment &&
                         modDXMusic::Perf->IsPlaying(modDXMusic::Segment, modDXMusic::SegmentState);
    EXPECT_EQ(modDXMusic::MusicReady, c.on) << "the engine starts only when music is on";
    if (piece1) {
        ASSERT_TRUE(modDXMusic::Segment);
        // The segment's bytes must equal Music1's file, so with Music0 also present it is still
        // piece 1 that was loaded.
        const QByteArray want = pieceFile("Music1.mid");
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(modDXMusic::Segment->Bytes().data()),
                             qsizetype(modDXMusic::Segment->Bytes().size())),
                  want);
        EXPECT_TRUE(playing);
    } else {
        EXPECT_FALSE(playing);
    }
    // The hover sound follows the sound switch.
    MouseMoveTo(&f, CentreOf(f.tombol[1]));
    EXPECT_EQ(f.sounds.size(), c.on ? 1u : 0u);
}

// Five cases, from no folder to a file whose name differs only in case; each case's name becomes
// the test's name.
INSTANTIATE_TEST_SUITE_P(
    Table, Form1MusicStartUp,
    ::testing::Values(MusicCase{"NoMusikFolder", {}, false, false},
                      MusicCase{"EmptyMusikFolder", {}, true, false},
                      MusicCase{"OnlyPiece0", {"Music0.mid"}, true, true},
                      MusicCase{"Pieces0And1", {"Music0.mid", "Music1.mid"}, true, true},
                      MusicCase{"LoneWrongCase", {"music1.mid"}, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The map list and map files ----

TEST_F(Form1Window, ChoosingAMapSetsTheLevelOnly) {
    auto& f = Open();
    Play();
    const auto board = f.game().Board;
    // Index 10 gives level 11: the level is the list index plus one, and the board is left alone.
    f.Combo1->setCurrentIndex(10);
    EXPECT_EQ(f.Combo1->currentText(), "Tamek 2");
    EXPECT_EQ(f.game().Level, 11);
    EXPECT_EQ(f.game().Board, board);
    EXPECT_FALSE(f.game().GameOver);
}

TEST_F(Form1Window, OtherCancelledReturnsToMap1) {
    auto& f = Open();
    f.Combo1->setCurrentIndex(4);
    // An empty answer to the file dialog ends with the list back at its first entry and level 1,
    // not at the entry chosen before.
    ChooseMapFile(QString());
    EXPECT_EQ(f.Combo1->currentIndex(), 0);
    EXPECT_EQ(f.Combo1->currentText(), "Map 1");
    EXPECT_EQ(f.game().Level, 1);
    const auto opens = dialogs->calls(DialogKind::OpenFile);
    ASSERT_EQ(opens.size(), 1u);
    // The filter and title are passed as the window writes them.
    EXPECT_EQ(opens[0].filter, "Map file (*.map) |*.map|");
    EXPECT_EQ(opens[0].title, "Buka file map...");
    EXPECT_EQ(opens[0].owner, &f);
}

// The dialog opens first with no name, then with the last file chosen.
TEST_F(Form1Window, TheDialogKeepsTheLastFileName) {
    auto& f = Open();
    WriteFile("a.map", OnePushLevel);
    ChooseMapFile(FolderPath("a.map"));
    f.Combo1->setCurrentIndex(0);
    ChooseMapFile(QString());
    const auto opens = dialogs->calls(DialogKind::OpenFile);
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0].fileName, "");
    EXPECT_EQ(opens[1].fileName, FolderPath("a.map"));
}

// A map file's bytes and whether Play should start a game from it.
struct MapFileCase {
    const char* name;
    QByteArray bytes;
    bool valid;
    friend void PrintTo(const MapFileCase& c, std::ostream* os) { *os << c.name; }
};

class Form1MapFile : public Form1Test, public ::testing::WithParamInterface<MapFileCase> {};

TEST_P(Form1MapFile, PlayBuildsTheLastLineOrReportsABrokenMap) {
    const MapFileCase& c = GetParam();
    WriteFile("level.map", c.bytes);
    auto& f = Open();
    ChooseMapFile(FolderPath("level.map"));
    // "Other..." is index 11, so the level is 12.
    EXPECT_EQ(f.game().Level, 12);
    EXPECT_EQ(f.Combo1->currentText(), "Other...");
    // The broken-map box comes during Play, so its OK answer is queued before the click.
    if (!c.valid) {
        dialogs->answerMessage(Button::Ok);
    }
    MouseClick(&f, CentreOf(f.tombol[0]));
    Settle();
    const auto boxes = dialogs->calls(DialogKind::MessageBox);
    if (c.valid) {
        EXPECT_TRUE(boxes.empty());
        EXPECT_FALSE(f.game().GameOver);
        // Each valid case ends with OnePushLevel, whose player is at cell 1, so this shows the
        // last line was used.
        EXPECT_EQ(f.game().PlayerPos, 1);
    } else {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "The map is broken like your face, please choose another map !!!");
        EXPECT_TRUE(f.game().GameOver);
    }
}

// Line ends decide: one CRLF or a lone LF after the line is fine, two CRLFs leave an empty last
// line, and an empty file or a 101-character line is broken.
INSTANTIATE_TEST_SUITE_P(
    Table, Form1MapFile,
    ::testing::Values(MapFileCase{"ThreeLines",
                                  Level1.c_str() + QByteArray("\r\nxyz\r\n") + OnePushLevel, true},
                      MapFileCase{"OneLineOneLineEnd", OnePushLevel + "\r\n", true},
                      MapFileCase{"OneLineLoneLF", OnePushLevel + "\n", true},
                      MapFileCase{"OneLineTwoLineEnds", OnePushLevel + "\r\n\r\n", false},
                      MapFileCase{"Empty", QByteArray(), false},
                      MapFileCase{"LineTooLong", OnePushLevel + "0", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Form1Window, AFileThatCannotBeReadIsReportedAndMap1Returns) {
    auto& f = Open();
    WriteFile("good.map", OnePushLevel);
    ChooseMapFile(FolderPath("good.map"));
    // Remembered so each failed read below can be checked to leave it untouched.
    ASSERT_EQ(f.game().Levels[12], OnePushLevel.toStdString());

    // A directory named like a map file, so opening it fails with "Is a directory".
    QDir(FolderPath()).mkdir("folder.map");
    const struct {
        QString path;
        const char* reason;
    } cases[] = {{FolderPath("missing.map"), "No such file or directory"},
                 {FolderPath("folder.map"), "Is a directory"}};
    for (const auto& c : cases) {
        // Each case starts with no recorded dialogs, so it sees one box of its own.
        dialogs->clear();
        dialogs->answerOpenFile(c.path);
        dialogs->answerMessage(Button::Ok);
        // A combo box reports only a change of index, and the list may already sit on "Other...",
        // so index 5 first makes choosing "Other..." fire again.
        f.Combo1->setCurrentIndex(5);
        f.Combo1->setCurrentIndex(zobrak::Form1::OtherMapIndex);
        const auto boxes = dialogs->calls(DialogKind::MessageBox);
        ASSERT_EQ(boxes.size(), 1u) << c.path.toStdString();
        EXPECT_THAT(boxes[0].text.toStdString(), ::testing::HasSubstr(c.path.toStdString()));
        EXPECT_THAT(boxes[0].text.toStdString(), ::testing::HasSubstr(c.reason));
        EXPECT_EQ(boxes[0].icon, platform::Icon::Critical);
        EXPECT_EQ(boxes[0].buttons, platform::Buttons::Ok);
        EXPECT_EQ(f.Combo1->currentIndex(), 0);
        EXPECT_EQ(f.game().Level, 1);
        // A failed read keeps the map read before in Levels[12].
        EXPECT_EQ(f.game().Levels[12], OnePushLevel.toStdString()) << "keeps the map read before";
    }
}

// ---- Menu buttons ----

TEST_F(Form1Window, PlayAsksOnlyWhileAGameRuns) {
    auto& f = Open();
    WriteFile("win.map", OnePushLevel);
    ChooseMapFile(FolderPath("win.map"));
    Play(); // at start-up: no question
    EXPECT_TRUE(dialogs->calls(DialogKind::MessageBox).empty());
    ASSERT_FALSE(f.game().GameOver);

    // One move so the running game has progress to lose.
    KeyThroughWindowSystem(&f, Qt::Key_Down);
    Settle();
    ASSERT_EQ(f.game().MoveCount, 1);
    const auto board = f.game().Board;

    // Answering No keeps the moves, the board and the clock as they were.
    dialogs->answerMessage(Button::No);
    Play();
    auto boxes = dialogs->calls(DialogKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Lu yakin mau ngulang ini game ??");
    EXPECT_EQ(boxes[0].title, "What's up DOG !!");
    EXPECT_EQ(boxes[0].icon, platform::Icon::None);
    EXPECT_EQ(boxes[0].buttons, platform::Buttons::YesNo);
    EXPECT_EQ(boxes[0].defaultButton, Button::Yes);
    EXPECT_EQ(f.game().MoveCount, 1);
    EXPECT_EQ(f.game().Board, board);
    EXPECT_TRUE(f.Timer1->isActive());

    // The win below comes before the first tick however slow the machine (its step sound lets
    // ticks run).
    HoldClock(f);
    dialogs->answerMessage(Button::Yes);
    Play();
    EXPECT_EQ(dialogs->calls(DialogKind::MessageBox).size(), 2u);
    EXPECT_EQ(f.game().MoveCount, 0);
    EXPECT_EQ(f.game().PlayerPos, 1);

    // One push wins; Play then asks nothing.
    modDXMusic::SoundOn = -1;
    f.sounds.clear();
    KeyThroughWindowSystem(&f, Qt::Key_Right);
    Settle();
    EXPECT_TRUE(f.game().GameOver);
    EXPECT_FALSE(f.Timer1->isActive());
    EXPECT_FALSE(f.Timer2->isActive());
    EXPECT_EQ(f.commentlbl->text(), "You win, although you still stupid");
    EXPECT_THAT(f.sounds, ::testing::ElementsAre(f.game().StepSound, 5));
    // One win total recorded, 0 seconds, since the clock was held.
    EXPECT_THAT(f.winTotals, ::testing::ElementsAre(0));
    // After the win, Play starts again without the question.
    Play();
    EXPECT_EQ(dialogs->calls(DialogKind::MessageBox).size(), 2u);
    EXPECT_FALSE(f.game().GameOver);
}

// 2 h 3 min 4 s gives 7384 seconds; 100 hours is 360000 seconds, past what a signed 16-bit value
// holds, and the total expected for it is 32767.
TEST_F(Form1Window, WinTotalFitsSixteenBits) {
    auto& f = Open();
    WriteFile("win.map", OnePushLevel);
    ChooseMapFile(FolderPath("win.map"));
    Play();
    f.gameState().Hours = 2;
    f.gameState().Minutes = 3;
    f.gameState().Seconds = 4;
    KeyThroughWindowSystem(&f, Qt::Key_Right);
    // No answer is queued: the win ended the game, so Play asks nothing.
    Play();
    f.gameState().Hours = 100; // beyond what 16 bits of seconds hold
    KeyThroughWindowSystem(&f, Qt::Key_Right);
    Settle();
    EXPECT_THAT(f.winTotals, ::testing::ElementsAre(2 * 3600 + 3 * 60 + 4, 32767));
}

TEST_F(Form1Window, UndoRefusalsReachTheDialogs) {
    Open();
    dialogs->answerMessage(Button::Ok);
    // Undo before any game, then undo just after Play with no move made: each gives its own box.
    ClickButton(5);
    dialogs->answerMessage(Button::Ok);
    Play();
    ClickButton(5);
    const auto boxes = dialogs->calls(DialogKind::MessageBox);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "I wish I could undo you become swampting");
    EXPECT_EQ(boxes[0].title, "Hello jelangkung jamban..");
    EXPECT_EQ(boxes[1].text, "Only stupid and ugly people can undo !!");
    EXPECT_EQ(boxes[1].title, "This is first step..");
    for (const auto& b : boxes) {
        EXPECT_EQ(b.icon, platform::Icon::Critical);
        EXPECT_EQ(b.buttons, platform::Buttons::Ok);
    }
}

// A double-click on Undo must take back one move, not two.
TEST_F(Form1Window, DoubleClickOnUndoTakesBackOneMove) {
    auto& f = Open();
    Play();
    KeyThroughWindowSystem(&f, Qt::Key_Down);
    KeyThroughWindowSystem(&f, Qt::Key_Left);
    Settle();
    ASSERT_EQ(f.game().MoveCount, 2);
    MouseDoubleClick(&f, CentreOf(f.tombol[5]));
    Settle();
    EXPECT_EQ(f.game().MoveCount, 1);
    // Cell 93 is where the first move, Down, left the player.
    EXPECT_EQ(f.game().PlayerPos, 93);
    ExpectBoardDrawn();
    // The focus stays with the focus holder: the arrows go on working.
    KeyThroughWindowSystem(&f, Qt::Key_Up);
    Settle();
    // Up from 93 reaches 83, so the arrow came through the focus holder.
    EXPECT_EQ(f.game().PlayerPos, 83);
}

TEST_F(Form1Window, ButtonLooksFollowThePointer) {
    auto& f = Open();
    modDXMusic::SoundOn = -1;
    // Names the button's pixmap by its cache key: N normal, H hover, P pressed, '?' any other.
    auto look = [&](int k) {
        const qint64 key = f.tombol[k]->pixmap().cacheKey();
        return key == f.tombol1[k].cacheKey()   ? 'N'
               : key == f.tombol2[k].cacheKey() ? 'H'
               : key == f.tombol3[k].cacheKey() ? 'P'
                                                : '?';
    };
    // A point over the window's background, away from every control.
    const QPoint background(250, 20);

    // The first move over Option, the starting HoverIndex, lights it with its sound.
    MouseMoveTo(&f, CentreOf(f.tombol[1]));
    EXPECT_EQ(look(1), 'H');
    EXPECT_TRUE(f.HoverOn);
    // A second move over the same lit button adds no sound: only one 6 so far.
    MouseMoveTo(&f, CentreOf(f.tombol[1]) + QPoint(3, 2));
    EXPECT_EQ(f.sounds, std::vector<int16_t>({6}));

    // Over the background: normal again, no sound. Over a label or the list: unchanged.
    MouseMoveTo(&f, background);
    EXPECT_EQ(look(1), 'N');
    EXPECT_FALSE(f.HoverOn);
    // tombol[0] lights with a second sound; the label and the list after it leave it lit.
    MouseMoveTo(&f, CentreOf(f.tombol[0]));
    MouseMoveTo(&f, CentreOf(f.timelbl));
    MouseMoveTo(&f, CentreOf(f.Combo1));
    EXPECT_EQ(look(0), 'H');
    // From one button straight onto another: one sound, the highlight moves.
    MouseMoveTo(&f, CentreOf(f.tombol[2]));
    EXPECT_EQ(look(0), 'N');
    EXPECT_EQ(look(2), 'H');
    // Moving straight from button 0 to button 2 adds the third sound.
    EXPECT_EQ(f.sounds, std::vector<int16_t>({6, 6, 6}));
    // Over a board cell: normal.
    MouseMoveTo(&f, CentreOf(f.Image1[55]));
    EXPECT_EQ(look(2), 'N');

    // Press and release away from the button: pressed, then highlighted, and no action.
    MouseMoveTo(&f, CentreOf(f.tombol[0]));
    MousePress(&f, CentreOf(f.tombol[0]));
    EXPECT_EQ(look(0), 'P');
    // The drag keeps the left button held; releasing over the background runs nothing.
    MouseMoveTo(&f, background, Qt::LeftButton);
    MouseRelease(&f, background);
    EXPECT_EQ(look(0), 'H');
    EXPECT_TRUE(f.game().GameOver) << "Play did not run";
    // The next plain move over the background clears the highlight.
    MouseMoveTo(&f, background + QPoint(5, 0));
    EXPECT_EQ(look(0), 'N');

    // With sound effects off the highlight changes silently.
    modDXMusic::SoundOn = 0;
    f.sounds.clear();
    MouseMoveTo(&f, CentreOf(f.tombol[3]));
    EXPECT_EQ(look(3), 'H');
    EXPECT_TRUE(f.sounds.empty());
    // HoverIndex follows the last button lit, sound or not.
    EXPECT_EQ(f.HoverIndex, 3);
}

TEST_F(Form1Window, WindowButtonsOpenTheirWindowsAndExitEndsAtOnce) {
    auto& f = Open();
    Play();
    const std::pair<int, const char*> buttons[] = {
        {1, "zobrak::Form3"}, {2, "zobrak::Form2"}, {3, "zobrak::frmAbout"}};
    for (const auto& [k, expected] : buttons) {
        QString shown;
        // Polls every 10 ms while the click runs; the first modal dialog found is named and closed
        // with done(), which ends its modal loop.
        QTimer watch; // closes the window once it is up
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                watch.stop();
                shown = dialog->metaObject()->className();
                dialog->done(QDialog::Accepted);
            }
        });
        watch.start(10);
        ClickButton(k);
        watch.stop();
        EXPECT_EQ(shown, expected) << "button " << k;
    }
    // These windows are real dialogs, so none of the recorded platform dialogs is asked.
    EXPECT_TRUE(dialogs->calls().empty());
    EXPECT_FALSE(f.game().GameOver);
    ClickButton(4);
    // Exit counts one exit and asks nothing, even with a game running.
    EXPECT_EQ(f.exits, 1);
    EXPECT_TRUE(dialogs->calls().empty()) << "Exit asks nothing";
}

TEST_F(Form1Window, ClosingStopsTheMusic) {
    // A Music1 file so the music engine starts and plays at start-up.
    WriteFile("Musik/Music1.mid", TinyMidiFile());
    auto& f = Open();
    ASSERT_TRUE(modDXMusic::MusicReady);
    ASSERT_TRUE(modDXMusic::Perf->IsPlaying(modDXMusic::Segment, modDXMusic::SegmentState));
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(modDXMusic::MusicReady) << "the music engine is released";
    EXPECT_FALSE(f.isVisible());
}

// The SoundFont loads behind the window: with music on, the window takes a key and Play puts
// the level on the board before the load has ended; the piece starts once it has.
TEST_F(Form1Window, TheWindowTakesInputWhileTheSoundFontLoads) {
    namespace synth = zobrak::audio::testing;
    // Reset so the window's start loads the SoundFont anew, and the hold below catches that load.
    synth::ResetSharedSynth(); // the window's start loads the SoundFont afresh
    synth::HoldSynthLoad(true);
    // A null pointer with a deleter acts as a guard: the deleter runs at the end of the test, even
    // after a failed assert, so the load is never left held.
    const std::shared_ptr<void> release(nullptr, [](void*) { synth::HoldSynthLoad(false); });
    WriteFile("Musik/Music1.mid", TinyMidiFile());
    Open();
    ASSERT_TRUE(modDXMusic::MusicReady);
    // The piece already counts as playing while the SoundFont is held.
    EXPECT_TRUE(modDXMusic::Perf->IsPlaying(modDXMusic::Segment, modDXMusic::SegmentState))
        << "the piece waits for the SoundFont";
    KeyThenPlay();
    ExpectBoardDrawn();
    // Still not loaded, so the key and Play ran during the load.
    EXPECT_FALSE(synth::SharedSynthLoaded()) << "all of this happened during the load";

    synth::HoldSynthLoad(false);
    // Once released, the load must finish and the piece go on playing.
    EXPECT_TRUE(synth::WaitForSynth());
    EXPECT_TRUE(modDXMusic::Perf->IsPlaying(modDXMusic::Segment, modDXMusic::SegmentState));
}

// The audio output opens behind the window too (loading the audio libraries, opening the
// device): while the open is held up, a key and Play work; the music starts once it is open.
TEST_F(Form1Window, TheWindowTakesInputWhileTheOutputOpens) {
    namespace device = zobrak::audio::testing;
    device::CloseOutput(); // the window's start opens the device afresh
    // A 10 s open wait, longer than the hold lasts in this test; the guard below puts back 3 s.
    device::SetOpenWait(std::chrono::milliseconds(10000));
    device::HoldOutputOpen(true);
    const std::shared_ptr<void> restore(nullptr, [](void*) {
        device::HoldOutputOpen(false);
        device::SetOpenWait(std::chrono::milliseconds(3000));
    });
    WriteFile("Musik/Music1.mid", TinyMidiFile());
    auto& f = Show();
    KeyThenPlay();
    // The music start is still pending and the output closed: the key and Play ran while the open
    // was held.
    EXPECT_TRUE(f.MusicStartPending()) << "all of this happened while the output opened";
    EXPECT_FALSE(device::OutputOpen());

    device::HoldOutputOpen(false);
    // After the release the music must start within 10 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.MusicStartPending(); }, 10000));
    EXPECT_TRUE(modDXMusic::MusicReady);
    EXPECT_TRUE(modDXMusic::Perf->IsPlaying(modDXMusic::Segment, modDXMusic::SegmentState));
}

// A sound server that takes the connection and never answers (it listens; nobody reads): the
// window still comes up, silent, and takes keys.
TEST_F(Form1Window, AStuckSoundServerLeavesTheWindowSilentButWorking) {
    namespace device = zobrak::audio::testing;
    // The socket lives in the test's folder.
    const QString socketPath = FolderPath("pulse-socket");
    const QByteArray path = socketPath.toLocal8Bit();
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zeroed, so a path shorter than sun_path keeps a closing zero after the copy.
    ASSERT_LT(std::size_t(path.size()), sizeof address.sun_path);
    std::copy(path.begin(), path.end(), address.sun_path);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Listening lets a client connect, but nothing ever reads from the socket.
    ASSERT_EQ(listen(server, 8), 0);
    // Kept so the driver setting is put back at the end.
    const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
    device::CloseOutput(); // the device opens afresh, on the stuck server
    qputenv("SDL_AUDIODRIVER", "pulseaudio");
    qputenv("PULSE_SERVER", "unix:" + path);
    // A 100 ms open wait, so the window stops waiting on the stuck server quickly.
    device::SetOpenWait(std::chrono::milliseconds(100));
    WriteFile("Musik/Music1.mid", TinyMidiFile());

    auto& f = Open();
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(modDXMusic::MusicReady) << "no device: no music";
    KeyThroughWindowSystem(&f, Qt::Key_Down);
    Settle();
    // The map list still takes keys with no sound device.
    EXPECT_EQ(f.Combo1->currentIndex(), 1) << "the key reached the map list";
    EXPECT_EQ(f.game().Level, 2);

    close(server); // hanging up lets the stuck open fail
    device::CloseOutput();
    device::SetOpenWait(std::chrono::milliseconds(3000));
    qunsetenv("PULSE_SERVER");
    // Puts back the driver setting saved at the start.
    qputenv("SDL_AUDIODRIVER", driver);
}

TEST_F(Form1Window, TabGoesFromTheMapListToTheFocusHolder) {
    auto& f = Open();
    ASSERT_EQ(f.focusWidget(), f.Combo1);
    // Tab moves the focus from the map list to Text1.
    KeyThroughWindowSystem(&f, Qt::Key_Tab);
    Settle();
    EXPECT_EQ(f.focusWidget(), f.Text1);
    // No game runs yet: the arrows reach the rules, which ignore them.
    KeyThroughWindowSystem(&f, Qt::Key_Down);
    Settle();
    // With no game running the level and the step sound stay as they were.
    EXPECT_EQ(f.game().Level, 1);
    EXPECT_EQ(f.game().StepSound, 0);
}

TEST_F(Form1Window, PropertiesAndClose) {
    auto& f = Open();
    // Each setter's value reads back unchanged, and close() succeeds and hides the window.
    f.setHot(-1);
    f.setPilihMusik(4);
    EXPECT_EQ(f.Hot(), -1);
    EXPECT_EQ(f.PilihMusik(), 4);
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.isVisible());
}

} // namespace
