// Winning through the real main window: the win window, the nick name, the top-ten window and
// the stored board, driven by key presses and mouse clicks through the window system.

#include "audio/AudioDevice.h"
#include "audio/Mixer.h"
#include "audio/Module1State.h"
#include "game/tests/form1_support.h"
#include "platform/tests/ConfigHome.h"
#include "platform/tests/ScreenTruth.h"
#include "topten/Form2.h"
#include "topten/modHiScores.h"
#include "windows/Form4.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>

using namespace form1test;
using platform::Button;
using platform::DialogKind;
using ::testing::ElementsAre;

namespace {

// Player at 1, a piece at 2, a target at 3: one push to the right wins.
const QByteArray OnePushLevel = "413" + QByteArray(97, '0');

// The main window with its real win windows (RecordingForm1 only records the total).
class WinningForm1 : public RecordingForm1 {
  public:
    using RecordingForm1::RecordingForm1;

  protected:
    void GameWonWindows(int16_t total) override {
        winTotals.push_back(total);
        zobrak::Form1::GameWonWindows(total);
    }
};

// Acts on every modal window that comes up while a blocking call (a key press that wins, a
// button click) runs its modal loops: each one is handed once to `handler`, as soon as it is
// on the screen, and the handler closes it. A window still up after `limitMs` is closed by
// force and counts as a failure, so that a test can never hang.
class ModalWatcher {
  public:
    using Handler = std::function<void(QDialog*)>;

    explicit ModalWatcher(Handler handler, int limitMs = 20000)
        : handler_(std::move(handler)), limitMs_(limitMs) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        clock_.start();
        timer_.start(10);
    }

    // Class names of the modal windows handed to the handler, in order.
    std::vector<std::string> seen;

    // No more windows are handed on.
    void Stop() { timer_.stop(); }

  private:
    void Poll() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            return;
        }
        if (clock_.elapsed() > limitMs_) {
            ADD_FAILURE() << dialog->metaObject()->className() << " was left open";
            dialog->done(QDialog::Rejected);
            return;
        }
        if (busy_ || dialog == last_ || !dialog->windowHandle() ||
            !dialog->windowHandle()->isExposed()) {
            return;
        }
        last_ = dialog;
        seen.push_back(dialog->metaObject()->className());
        busy_ = true;
        handler_(dialog);
        busy_ = false;
    }

    Handler handler_;
    int limitMs_;
    QTimer timer_;
    QElapsedTimer clock_;
    QPointer<QDialog> last_;
    bool busy_ = false;
};

// A point on the win window's background, away from its time label.
const QPoint WinBackground(14, 12);

// Pixels of `shot` (a grab of the win window) that differ from `picture`, outside the time
// label and within the picture.
int PixelsOff(const QImage& shot, const QImage& picture, const QRect& label) {
    const QImage a = shot.convertToFormat(QImage::Format_RGB32);
    const QImage b = picture.convertToFormat(QImage::Format_RGB32);
    int off = 0;
    for (int y = 0; y < b.height() && y < a.height(); ++y) {
        for (int x = 0; x < b.width() && x < a.width(); ++x) {
            if (label.contains(x, y)) {
                continue;
            }
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 ||
                std::abs(qBlue(p) - qBlue(q)) > 8) {
                ++off;
            }
        }
    }
    return off;
}

// What the screen shows of a window, once it matches `picture` (the X server may draw it
// late on a busy machine: looked at until it matches, or 10 s).
int PixelsOffOnScreen(QWidget* window, const QImage& picture, const QRect& label) {
    int off = -1;
    // The caller checks what is off; a timeout only ends the looking.
    (void)QTest::qWaitFor(
        [&] {
            const QRect g = window->geometry();
            const QImage shot =
                window->screen()->grabWindow(0, g.x(), g.y(), g.width(), g.height()).toImage();
            off = PixelsOff(shot, picture, label);
            return off == 0;
        },
        10000);
    return off;
}

// With ZOBRAK_SHOT_DIR set, a picture of the whole screen for a person to look at.
void ScreenShot(const char* name) {
    const QString dir = qEnvironmentVariable("ZOBRAK_SHOT_DIR");
    if (dir.isEmpty()) {
        return;
    }
    // Whatever the windows have queued to paint reaches the X server first.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"),
                       QStringLiteral("%1/%2.png").arg(dir, QLatin1String(name))});
}

// Identity of a file on disk: a replacement gets a new inode, a rewrite a new time.
struct FileStamp {
    ino_t inode = 0;
    long long mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return {};
    }
    return {st.st_ino, (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Calls `onPaint` each time `window` itself is painted.
class PaintSpy : public QObject {
  public:
    PaintSpy(QWidget* window, std::function<void()> onPaint)
        : window_(window), onPaint_(std::move(onPaint)) {
        window_->installEventFilter(this);
    }
    ~PaintSpy() override { window_->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Paint) {
            onPaint_();
        }
        return false;
    }

  private:
    QWidget* window_;
    std::function<void()> onPaint_;
};

class Form1Win : public Form1Test {
  protected:
    void SetUp() override {
        Form1Test::SetUp();
        // A store of this test's own, empty at first: the board reads as ten default rows.
        UseStore(FolderPath("config"));
        modHiScores::State = {};
        Module1::SoundData.clear();
    }
    void TearDown() override {
        Form1Test::TearDown();
        modHiScores::State = {};
    }

    void UseStore(const QString& dir) { configHome_.pointAt(dir); }
    QString StoreFile() const { return FolderPath("config/Zobrak_prj/Zobrak_prj.ini"); }

    // Opens the main window (a start of the game) with its real win windows.
    WinningForm1& OpenWinning() {
        auto* w = new WinningForm1(folder->path());
        form.reset(w);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w, 10000);
        PointerOntoBackground(w);
        Settle();
        return *w;
    }

    // Chooses the one-push map (the first time) and starts it with Play.
    void PlayOnePushMap() {
        if (form->game().Level != 12) {
            WriteFile("win.map", OnePushLevel);
            ChooseMapFile(FolderPath("win.map"));
        }
        ClickButton(0);
        ASSERT_FALSE(form->game().GameOver);
    }

    // Sets the clock one second short of h:m:s and lets it tick once, the way Timer1 does,
    // so that the clock label shows h:m:s. Timer1 stays on, but its next tick is put off for
    // good: the step sound before the win lets ticks run, and however slow the machine, none
    // comes before the win stops the clock.
    void ClockAt(int h, int m, int s) {
        const int64_t before = int64_t(h) * 3600 + m * 60 + s - 1;
        ASSERT_GE(before, 0);
        zobrak::Game& g = form->gameState();
        g.Hours = int32_t(before / 3600);
        g.Minutes = int32_t(before / 60 % 60);
        g.Seconds = int32_t(before % 60);
        g.Timer1_Timer();
        HoldClock(*form);
    }

    // The winning push; returns once the whole win sequence has run.
    void WinningPush() {
        KeyThroughWindowSystem(form.get(), Qt::Key_Right);
        Settle();
        EXPECT_TRUE(form->game().GameOver);
    }

    // A watcher that closes the win window with a click on its background and the top-ten
    // window with "&Out".
    static ModalWatcher::Handler CloseEach() {
        return [](QDialog* d) {
            if (auto* top = qobject_cast<zobrak::Form2*>(d)) {
                MouseClick(top, CentreOf(top->Command1));
            } else {
                MouseClick(d, WinBackground);
            }
        };
    }

  private:
    ScopedConfigHome configHome_;
};

struct TopTenRows {
    QStringList names, scores;
};
TopTenRows RowsOf(const zobrak::Form2& top) {
    TopTenRows rows;
    for (int k = 0; k < 10; ++k) {
        rows.names << top.lblName[k]->text();
        rows.scores << top.lblScore[k]->text();
    }
    return rows;
}

TEST_F(Form1Win, ANewBestTimeIsShownAskedListedStoredAndLoadedAtTheNextStart) {
    auto& f = OpenWinning();
    PlayOnePushMap();
    ClockAt(0, 12, 34);
    ASSERT_EQ(f.timelbl->text(), "00:12:34");

    bool modalWhenAsked = true;
    dialogs->answerInput(QStringLiteral("Budi"), [&](const platform::DialogCall&) {
        modalWhenAsked = QApplication::activeModalWidget() != nullptr;
    });

    QString winText, clockText;
    QPoint winCentre, mainCentre;
    bool upAfterLabelAndKeys = false, closedByBackground = false;
    TopTenRows rows;
    ModalWatcher watch([&](QDialog* d) {
        if (auto* top = qobject_cast<zobrak::Form2*>(d)) {
            rows = RowsOf(*top);
            ScreenShot("win-topten");
            MouseClick(top, CentreOf(top->Command1));
            return;
        }
        QPointer<zobrak::Form4> win = qobject_cast<zobrak::Form4*>(d);
        ASSERT_TRUE(win);
        winText = win->waktulbl->text();
        clockText = f.timelbl->text();
        winCentre = screentruth::FrameOnScreen(win).center();
        mainCentre = screentruth::FrameOnScreen(&f).center();
        ScreenShot("win-window");
        // Neither the time label nor Enter or Esc closes it; the background does.
        MouseClick(win, CentreOf(win->waktulbl));
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            KeyThroughWindowSystem(win, key);
        }
        QCoreApplication::processEvents();
        upAfterLabelAndKeys = win && win->isVisible();
        MouseClick(win, WinBackground);
        closedByBackground = !win || !win->isVisible();
    });
    WinningPush();
    watch.Stop();

    EXPECT_THAT(watch.seen, ElementsAre("zobrak::Form4", "zobrak::Form2"));
    EXPECT_EQ(winText, "00:12:34");
    EXPECT_EQ(clockText, "00:12:34");
    EXPECT_NEAR(winCentre.x(), mainCentre.x(), 2);
    EXPECT_NEAR(winCentre.y(), mainCentre.y(), 2);
    EXPECT_TRUE(upAfterLabelAndKeys) << "the label, Enter or Esc closed the win window";
    EXPECT_TRUE(closedByBackground);
    EXPECT_EQ(f.commentlbl->text(), "You win, although you still stupid");
    EXPECT_FALSE(f.Timer1->isActive());
    EXPECT_FALSE(f.Timer2->isActive());

    // The name was asked between the two windows.
    const auto inputs = dialogs->calls(DialogKind::InputBox);
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].text, "What's your nick name ?? (max 6 character)");
    EXPECT_FALSE(modalWhenAsked) << "the win window was still up, or the top ten already";

    // The new row first, with its time text; the defaults below it.
    ASSERT_EQ(rows.names.size(), 10);
    EXPECT_EQ(rows.names[0], "Budi  ");
    EXPECT_EQ(rows.scores[0], "00:12:34");
    for (int k = 1; k < 10; ++k) {
        EXPECT_EQ(rows.names[k], "Wulani") << "row " << k;
        EXPECT_EQ(rows.scores[k], "01:00:00") << "row " << k;
    }
    EXPECT_EQ(modHiScores::LastTime, 754);
    EXPECT_EQ(modHiScores::NewEntry, 0);

    // On disk: all ten keys, the new row under the fastest one.
    ASSERT_TRUE(QFile::exists(StoreFile()));
    {
        QSettings stored(StoreFile(), QSettings::IniFormat);
        EXPECT_EQ(stored.value("HiScores/9").toString(), "Budi  754");
        for (int k = 0; k < 9; ++k) {
            EXPECT_EQ(stored.value(QStringLiteral("HiScores/%1").arg(k)).toString(), "Wulani3600");
        }
    }

    // A new start of the game reads it back, and the Top ten button lists it.
    form->close();
    form.reset();
    modHiScores::TopTen = {};
    auto& again = OpenWinning();
    EXPECT_EQ(modHiScores::TopTen[9].Name, "Budi  ");
    EXPECT_EQ(modHiScores::TopTen[9].Score, 754);
    TopTenRows listed;
    ModalWatcher watchTopTen([&](QDialog* d) {
        if (auto* top = qobject_cast<zobrak::Form2*>(d)) {
            listed = RowsOf(*top);
        }
        CloseEach()(d);
    });
    ClickButton(2);
    EXPECT_THAT(watchTopTen.seen, ElementsAre("zobrak::Form2"));
    ASSERT_EQ(listed.names.size(), 10);
    EXPECT_EQ(listed.names[0], "Budi  ");
    EXPECT_EQ(listed.scores[0], "00:12:34");
    EXPECT_EQ(listed.names[9], "Wulani");
    EXPECT_TRUE(again.game().GameOver);
}

TEST_F(Form1Win, ATimeThatDoesNotBeatTheSlowestRowAsksNothingAndWritesNothing) {
    // A hand-written board, slowest 1000 s; its layout is one a save would not reproduce.
    QByteArray store = "; kept by hand\n[HiScores]\n";
    for (int k = 0; k < 10; ++k) {
        store += QByteArray::number(k) + " = Row" + QByteArray::number(k) + "  " +
                 QByteArray::number(1000 - 100 * k) + "\n";
    }
    WriteFile("config/Zobrak_prj/Zobrak_prj.ini", store);
    auto& f = OpenWinning();
    ASSERT_EQ(modHiScores::TopTen[0].Name, "Row0  ");
    ASSERT_EQ(modHiScores::TopTen[0].Score, 1000);
    const FileStamp stamp = StampOf(StoreFile());

    struct {
        int h, m, s;
        int16_t total;
    } const wins[] = {{0, 16, 40, 1000}, {0, 16, 41, 1001}, {9, 6, 8, 32767}};
    for (const auto& w : wins) {
        SCOPED_TRACE(w.total);
        PlayOnePushMap();
        ClockAt(w.h, w.m, w.s);
        ModalWatcher watch(CloseEach());
        WinningPush();
        EXPECT_THAT(watch.seen, ElementsAre("zobrak::Form4")) << "no top-ten window";
        EXPECT_EQ(modHiScores::LastTime, w.total);
        EXPECT_EQ(modHiScores::NewEntry, 0);
    }
    EXPECT_EQ(dialogs->calls().size(), 1u) << "only the map file's dialog; no name asked";
    EXPECT_TRUE(dialogs->calls(DialogKind::InputBox).empty());
    EXPECT_EQ(ReadAll(StoreFile()), store);
    EXPECT_TRUE(StampOf(StoreFile()) == stamp) << "the store was written again";
    EXPECT_EQ(modHiScores::TopTen[0].Score, 1000);
    EXPECT_EQ(f.winTotals, std::vector<int16_t>({1000, 1001, 32767}));
}

TEST_F(Form1Win, HotShowsTheAlternativePictureForThatWinOnly) {
    auto& f = OpenWinning();
    const QImage normal(QStringLiteral(":/pictures/win.png"));
    const QImage hot(QStringLiteral(":/pictures/win_hot.png"));
    ASSERT_FALSE(normal.isNull());
    ASSERT_FALSE(hot.isNull());
    ASSERT_NE(normal, hot);

    struct {
        int16_t hot;
        const QImage& picture;
    } const wins[] = {{-1, hot}, {0, normal}, {-1, hot}};
    for (const auto& w : wins) {
        SCOPED_TRACE(w.hot);
        f.setHot(w.hot);
        PlayOnePushMap();
        ClockAt(1, 0, 0); // no better than the default rows: no name, no top ten
        QImage shown;
        int offOnScreen = -1;
        ModalWatcher watch([&](QDialog* d) {
            if (auto* win = qobject_cast<zobrak::Form4*>(d)) {
                shown = win->picture().toImage();
                offOnScreen = PixelsOffOnScreen(win, w.picture, win->waktulbl->geometry());
            }
            CloseEach()(d);
        });
        WinningPush();
        EXPECT_THAT(watch.seen, ElementsAre("zobrak::Form4"));
        EXPECT_EQ(shown, w.picture);
        EXPECT_EQ(offOnScreen, 0) << "pixels of the win window that show another picture";
        EXPECT_EQ(f.Hot(), w.hot) << "the win leaves Hot as it was";
    }
}

// The moment the win window goes up: what the sound side had done by then.
class ShowSpy : public QObject {
  public:
    explicit ShowSpy(const RecordingForm1& form) : form_(form) { qApp->installEventFilter(this); }
    ~ShowSpy() override { qApp->removeEventFilter(this); }

    bool shown = false;
    std::vector<int16_t> sounds;
    QByteArray soundData;
    bool effectPlaying = false;
    float peak = 0;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && !shown && qobject_cast<zobrak::Form4*>(o)) {
            shown = true;
            sounds = form_.sounds;
            soundData = Module1::SoundData;
            auto& mixer = zobrak::audio::Mixer::global();
            effectPlaying = mixer.effectPlaying();
            for (float v : mixer.render(4096)) {
                peak = std::max(peak, std::abs(v));
            }
        }
        return false;
    }

  private:
    const RecordingForm1& form_;
};

TEST_F(Form1Win, TheWinSoundReachesTheMixerBeforeTheWinWindowOnlyWhileSoundIsOn) {
    // The test renders the output itself: no device may pull from the mixer meanwhile.
    zobrak::audio::testing::CloseOutput();
    zobrak::audio::testing::UseOfflineOutput(true);
    struct Restore {
        ~Restore() {
            zobrak::audio::Mixer::global().startEffect(nullptr);
            zobrak::audio::Mixer::global().render(4096);
            zobrak::audio::testing::UseOfflineOutput(false);
            Module1::SoundData.clear();
        }
    } restore;
    QFile wav(QStringLiteral(":/sounds/5.wav"));
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    const QByteArray winSound = wav.readAll();

    auto& f = OpenWinning();
    for (int16_t soundOn : {int16_t(0), int16_t(-1)}) {
        SCOPED_TRACE(soundOn);
        zobrak::audio::Mixer::global().startEffect(nullptr);
        zobrak::audio::Mixer::global().render(4096);
        Module1::SoundData.clear();
        modDXMusic::SoundOn = soundOn;
        PlayOnePushMap();
        ClockAt(1, 0, 0);
        f.sounds.clear();
        ShowSpy spy(f);
        ModalWatcher watch(CloseEach());
        WinningPush();
        EXPECT_THAT(watch.seen, ElementsAre("zobrak::Form4")) << "the win window shows either way";
        ASSERT_TRUE(spy.shown);
        if (soundOn) {
            EXPECT_THAT(spy.sounds, ElementsAre(f.game().StepSound, 5));
            EXPECT_EQ(spy.soundData, winSound);
            EXPECT_TRUE(spy.effectPlaying);
            EXPECT_GT(spy.peak, 0.05f);
        } else {
            EXPECT_TRUE(spy.sounds.empty());
            EXPECT_TRUE(spy.soundData.isEmpty());
            EXPECT_FALSE(spy.effectPlaying);
            EXPECT_EQ(spy.peak, 0.0f);
        }
        EXPECT_EQ(f.sounds, spy.sounds) << "no sound after the win window";
        EXPECT_EQ(f.commentlbl->text(), "You win, although you still stupid");
        EXPECT_EQ(modHiScores::LastTime, 3600);
    }
}

// ---- The total handed on: from before the first tick to beyond what 16 bits hold ----

struct TotalCase {
    const char* name;
    int h, m, s; // the clock at the win; all 0: won before the first tick
    const char* clockText;
    int16_t total;
    const char* nickName; // asked when the time enters the board
    friend void PrintTo(const TotalCase& c, std::ostream* os) { *os << c.name; }
};

class Form1WinTotal : public Form1Win, public ::testing::WithParamInterface<TotalCase> {};

TEST_P(Form1WinTotal, TheWinWindowShowsTheClockAndTheTopTenGetsTheTotal) {
    const TotalCase& c = GetParam();
    auto& f = OpenWinning();
    PlayOnePushMap();
    if (c.h || c.m || c.s) {
        ClockAt(c.h, c.m, c.s);
    } else {
        // Won before the first tick, however slow the machine: the clock is held from here.
        f.Timer1->stop();
        ASSERT_EQ(f.game().Seconds, 0) << "a tick came before the push";
    }
    if (c.nickName) {
        dialogs->answerInput(QString::fromLatin1(c.nickName));
    }
    QString winText;
    TopTenRows rows;
    ModalWatcher watch([&](QDialog* d) {
        if (auto* win = qobject_cast<zobrak::Form4*>(d)) {
            winText = win->waktulbl->text();
        } else if (auto* top = qobject_cast<zobrak::Form2*>(d)) {
            rows = RowsOf(*top);
        }
        CloseEach()(d);
    });
    WinningPush();
    EXPECT_EQ(winText, c.clockText);
    EXPECT_THAT(f.winTotals, ElementsAre(c.total));
    EXPECT_EQ(modHiScores::LastTime, c.total);
    if (c.nickName) {
        EXPECT_THAT(watch.seen, ElementsAre("zobrak::Form4", "zobrak::Form2"));
        ASSERT_EQ(rows.names.size(), 10);
        const QString name = QString::fromLatin1(c.nickName).leftJustified(6);
        EXPECT_EQ(rows.names[0], name) << "a short name keeps its blanks";
        EXPECT_EQ(rows.scores[0], zobrak::TimeText(c.total));
        QSettings stored(StoreFile(), QSettings::IniFormat);
        EXPECT_EQ(stored.value("HiScores/9").toString(), name + QString::number(c.total));
    } else {
        EXPECT_THAT(watch.seen, ElementsAre("zobrak::Form4"));
        EXPECT_FALSE(QFile::exists(StoreFile()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Form1WinTotal,
    ::testing::Values(TotalCase{"BeforeTheFirstTick", 0, 0, 0, "00:00:00", 0, "Nol"},
                      TotalCase{"LongestThatFits", 9, 6, 7, "09:06:07", 32767, nullptr},
                      TotalCase{"OneSecondLonger", 9, 6, 8, "09:06:08", 32767, nullptr},
                      TotalCase{"HundredHours", 99, 59, 59, "99:59:59", 32767, nullptr},
                      TotalCase{"PastAHundredHours", 100, 0, 1, "100:00:01", 32767, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A store that cannot be written ----

TEST_F(Form1Win, AFailingSaveShowsItsBoxAndTheGameGoesOn) {
    auto& f = OpenWinning();
    PlayOnePushMap();
    // From now on the store's folder would have to lie below a regular file.
    WriteFile("blocker", "not a folder");
    UseStore(FolderPath("blocker"));

    dialogs->answerInput(QStringLiteral("Budi"));
    bool modalAtTheBox = true;
    dialogs->answerMessage(Button::Ok, [&](const platform::DialogCall&) {
        modalAtTheBox = QApplication::activeModalWidget() != nullptr;
    });
    ModalWatcher watch(CloseEach());
    WinningPush();

    EXPECT_THAT(watch.seen, ElementsAre("zobrak::Form4", "zobrak::Form2"));
    const auto boxes = dialogs->calls(DialogKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "SaveTopTen");
    EXPECT_THAT(boxes[0].text.toStdString(), ::testing::HasSubstr("Zobrak_prj"));
    EXPECT_EQ(boxes[0].icon, platform::Icon::None);
    EXPECT_EQ(boxes[0].buttons, platform::Buttons::Ok);
    EXPECT_FALSE(modalAtTheBox) << "the box comes between the win window and the top ten";
    EXPECT_EQ(modHiScores::NewEntry, 0);
    EXPECT_EQ(modHiScores::TopTen[9].Name, "Budi  ") << "the board in memory keeps the entry";
    EXPECT_FALSE(QFile::exists(FolderPath("config/Zobrak_prj/Zobrak_prj.ini")));

    // The game goes on: Play starts at once and the keys move the player.
    ClickButton(0);
    EXPECT_FALSE(f.game().GameOver);
    KeyThroughWindowSystem(&f, Qt::Key_Down);
    Settle();
    EXPECT_EQ(f.game().PlayerPos, 11);
    EXPECT_EQ(dialogs->calls().size(), 3u) << "the map file, the name and the box only";
}

// Ended while the top-ten window is up (a log-out, a signal, the X server gone): the record is
// stored already.
TEST_F(Form1Win, AGameEndedWithTheTopTenWindowUpKeepsTheRecord) {
    WriteFile("win.map", OnePushLevel);
    QProcess game;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), FolderPath("config"));
    game.setProcessEnvironment(env);
    game.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    game.start(QStringLiteral(FORM1_WIN_CHILD), {FolderPath(), FolderPath("win.map")});
    ASSERT_TRUE(game.waitForStarted(30000)) << game.errorString().toStdString();
    QByteArray out;
    while (!out.contains("top ten up\n")) {
        ASSERT_TRUE(game.waitForReadyRead(60000))
            << "the game did not get to its top-ten window: " << out.constData();
        out += game.readAllStandardOutput();
    }
    game.terminate();
    ASSERT_TRUE(game.waitForFinished(30000));
    EXPECT_EQ(game.exitStatus(), QProcess::CrashExit) << "it ended by itself";

    QSettings stored(StoreFile(), QSettings::IniFormat);
    EXPECT_TRUE(stored.value("HiScores/9").toString().startsWith("Budi  "))
        << ReadAll(StoreFile()).constData();
}

// Another program holds the lock when the game stores a record. The window goes on painting
// while the save waits, and the save goes through once the lock is let go.
TEST_F(Form1Win, TheWindowPaintsWhileTheSaveWaitsForALockHeldElsewhere) {
    auto& f = OpenWinning();
    PlayOnePushMap();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(StoreFile()).path()));
    QProcess holder; // holds the lock until its input ends
    holder.start(QStringLiteral("flock"),
                 {StoreFile() + QStringLiteral(".flock"), QStringLiteral("sh"),
                  QStringLiteral("-c"), QStringLiteral("echo held; exec cat >/dev/null")});
    ASSERT_TRUE(holder.waitForStarted(30000)) << holder.errorString().toStdString();
    while (!holder.canReadLine()) {
        ASSERT_TRUE(holder.waitForReadyRead(30000)) << "flock did not take the lock";
    }
    ASSERT_EQ(holder.readLine(), "held\n");

    bool requested = false, painted = false, inTheSave = false;
    PaintSpy spy(&f, [&] {
        if (requested && !painted) {
            painted = true;
            // The save has neither written nor handed over to the top-ten window yet.
            inTheSave = !QFile::exists(StoreFile()) && f.findChildren<zobrak::Form2*>().isEmpty();
            holder.closeWriteChannel();
        }
    });
    dialogs->answerInput(QStringLiteral("Budi"), [&](const platform::DialogCall&) {
        // The save comes next: a repaint asked for now can only be painted while it waits.
        QTimer::singleShot(0, &f, [&] {
            requested = true;
            f.update();
        });
    });
    dialogs->answerMessage(Button::Ok); // a failed save's box, should it come
    ModalWatcher watch(CloseEach());
    WinningPush();
    watch.Stop();

    EXPECT_TRUE(painted);
    EXPECT_TRUE(inTheSave) << "no repaint while the save waited";
    for (const platform::DialogCall& box : dialogs->calls(DialogKind::MessageBox)) {
        ADD_FAILURE() << box.title.toStdString() << ": " << box.text.toStdString();
    }
    EXPECT_THAT(watch.seen, ElementsAre("zobrak::Form4", "zobrak::Form2"));
    QSettings stored(StoreFile(), QSettings::IniFormat);
    EXPECT_TRUE(stored.value("HiScores/9").toString().startsWith("Budi  "));
    holder.closeWriteChannel();
    holder.waitForFinished(30000); // false when it has ended already
    EXPECT_EQ(holder.state(), QProcess::NotRunning);
    dialogs->clear(); // the box's answer, when no box came
}

} // namespace
