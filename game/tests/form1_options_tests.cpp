// The Option button of the real main window: the options window filled from what start-up and
// earlier visits left, driven with window-system input while it is up, and OK copying it back
// into the main window and the music.

#include "audio/modDXMusicState.h"
#include "audio/tests/MusicPieces.h"
#include "core/tests/FifoWatch.h"
#include "game/tests/form1_support.h"
#include "platform/GameSettings.h"
#include "platform/SettingsStore.h"
#include "platform/tests/OneSetting.h"
#include "platform/tests/ScreenTruth.h"
#include "topten/Form2.h"
#include "topten/modHiScores.h"
#include "windows/Form3.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QtCore/private/qmetaobject_p.h>
#include <QtCore/private/qobject_p.h>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

using namespace form1test;
using platform::Button;
using platform::DialogKind;
using zobrak::Form3;

// The printers sit inside Qt's namespace so that googletest finds them by argument-dependent
// lookup: a failed comparison of a QString then prints quoted text instead of raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
// A handler list prints as one bracketed, comma-separated line, so a wrong order of handler names
// can be read directly from the failure message.
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}
QT_END_NAMESPACE

namespace {

using musictest::LoadedPiece;
using musictest::MidiPiece;

// The checks short-circuit, so the engine is asked whether the segment plays only when the ready
// flag and all three engine objects exist; otherwise the answer is false.
bool MusicPlaying() {
    return modDXMusic::MusicReady && modDXMusic::Perf && modDXMusic::Segment &&
           modDXMusic::Perf->IsPlaying(modDXMusic::Segment, modDXMusic::SegmentState);
}

// Where the playing piece started, or -1 when none plays (a failed start fails the test, not
// the run).
int StartPoint() {
    // Both the segment state and its segment must exist; with either one missing the result is -1,
    // never a start point.
    const auto& state = modDXMusic::SegmentState;
    return state && state->Segment() ? int(state->Segment()->StartPoint()) : -1;
}

// What tells whether the music changed: the engine objects, the volume and the piece.
struct Music {
    // The engine objects are compared by address, so an engine rebuilt with identical settings
    // still counts as a change of the music.
    const void* perf;
    const void* segment;
    const void* state;
    bool playing;
    // The volume is 0 when no performance exists, so two snapshots taken without an engine compare
    // equal.
    int32_t masterVolume;
    int piece;

    static Music Now() {
        return {modDXMusic::Perf.get(),
                modDXMusic::Segment.get(),
                modDXMusic::SegmentState.get(),
                MusicPlaying(),
                modDXMusic::Perf ? modDXMusic::Perf->GetMasterVolume() : 0,
                LoadedPiece()};
    }
    // The defaulted comparison covers all six fields, so any one difference, including a new
    // object address, makes two snapshots unequal.
    bool operator==(const Music&) const = default;
};

void PrintTo(const Music& m, std::ostream* os) {
    *os << "{perf " << m.perf << ", segment " << m.segment << ", state " << m.state << ", playing "
        << m.playing << ", volume " << m.masterVolume << ", piece " << m.piece << "}";
}

// The settings the options window reads and writes, the main window's two properties included.
struct Settings {
    // The tests expect -1 for a switch that is on and 0 for one that is off, both here and in Hot.
    int16_t soundOn;
    bool musicOn;
    int16_t volume;
    int16_t hot;
    int16_t pilihMusik;
    bool operator==(const Settings&) const = default;
};

void PrintTo(const Settings& s, std::ostream* os) {
    *os << "{SoundOn " << s.soundOn << ", MusicOn " << s.musicOn << ", Volume " << s.volume
        << ", Hot " << s.hot << ", PilihMusik " << s.pilihMusik << "}";
}

// Every handler that any options window starts, in order, from its first one on: the Option
// button fills a window before anything outside can reach it, so the names are taken from the
// signal as it is raised.
class HandlerLog {
  public:
    // The signal is found by its index, and the table's first slot, the callback run as any signal
    // begins, is set to Begin. The static pointer lets that plain function reach this log. Because
    // the registration is process-wide, one log is meant to live at a time.
    HandlerLog() {
        signal_ = QMetaObjectPrivate::signalIndex(QMetaMethod::fromSignal(&Form3::handlerStarted));
        callbacks_ = {&Begin, nullptr, nullptr, nullptr};
        current_.store(this);
        qt_register_signal_spy_callbacks(&callbacks_);
    }
    // The spy is unregistered first and the pointer cleared after, so Begin, if it still runs,
    // finds no log and records nothing.
    ~HandlerLog() {
        qt_register_signal_spy_callbacks(nullptr);
        current_.store(nullptr);
    }
    // A copy would share the static pointer, and its destructor would unregister the spy while the
    // original still relied on it.
    HandlerLog(const HandlerLog&) = delete;
    HandlerLog& operator=(const HandlerLog&) = delete;

    // Names are appended in the order the signal is raised; tests clear the list before the visit
    // whose handlers they compare.
    QStringList names;

  private:
    // Begin runs for every signal in the process. It keeps only the handler-started signal of a
    // Form3. argv[1] is the signal's first argument, because argv[0] is the return slot, and here
    // that argument is the handler's name.
    static void Begin(QObject* caller, int signal, void** argv) {
        HandlerLog* log = current_.load();
        if (log && signal == log->signal_ && qobject_cast<Form3*>(caller)) {
            log->names << *static_cast<const QString*>(argv[1]);
        }
    }
    static inline std::atomic<HandlerLog*> current_{nullptr};
    int signal_ = -1;
    QSignalSpyCallbackSet callbacks_{};
};

// Each test gets its own HandlerLog as a fixture member, so the spy is live from before the first
// Option press to the end of the test.
class Form1Options : public Form1Test {
  protected:
    // Start-up with the six pieces in Musik/ (music found) or with no music folder at all.
    RecordingForm1& StartUp(bool music) {
        // The six MIDI files Music0 to Music5 are written before the window opens, so start-up
        // finds them in Musik/.
        if (music) {
            for (int k = 0; k < 6; ++k) {
                WriteFile(QStringLiteral("Musik/Music%1.mid").arg(k), MidiPiece(k));
            }
        }
        auto& f = Open();
        // With music, start-up is expected to have loaded piece 1; the wait allows up to 15
        // seconds for the engine to begin playing.
        if (music) {
            // The engine starts once the window is on the screen (the SoundFont takes a while).
            EXPECT_TRUE(QTest::qWaitFor([] { return MusicPlaying(); }, 15000))
                << "the music did not start (SoundFont?)";
            EXPECT_EQ(LoadedPiece(), 1);
        }
        return f;
    }

    // Three values come from the music module's globals and two from the main window, so one
    // equality check covers everything the options window may touch.
    Settings Now() const {
        return {modDXMusic::SoundOn, modDXMusic::MusicOn, modDXMusic::Volume, form->Hot(),
                form->PilihMusik()};
    }

    // Presses Option with the mouse and runs `inside` on the options window once it is up.
    // A window that `inside` leaves open is closed after a while, and the test fails; so does
    // a press that shows no options window. Returns the window, null once it is gone.
    QPointer<Form3> Visit(const std::function<void(Form3&)>& inside) {
        // A 10 ms timer watches for the modal window while the Option press is still being
        // handled. It runs `inside` once on that window, then acts only as a watchdog.
        QPointer<Form3> shown;
        bool ran = false;
        // The clock starts before the press, so the 20-second limit includes the time `inside`
        // itself takes.
        QElapsedTimer clock;
        clock.start();
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!ran) {
                // Only a visible Form3 counts. A tick that comes before the window is up finds
                // nothing and simply waits for the next tick.
                auto* f = qobject_cast<Form3*>(QApplication::activeModalWidget());
                if (f && f->isVisible()) {
                    ran = true;
                    shown = f;
                    inside(*f);
                }
                return;
            }
            // `shown` becomes null once the window is deleted, so the watchdog closes a window
            // only if `inside` left it alive for more than 20 seconds.
            if (shown && clock.elapsed() > 20000) {
                ADD_FAILURE() << "the options window was left open";
                shown->done(0);
            }
        });
        watch.start(10);
        ClickButton(1);
        watch.stop();
        EXPECT_TRUE(ran) << "the Option button showed no options window";
        // Deferred deletions are run at once, so a window that closed itself with a later delete
        // is already gone when the caller checks the returned pointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return shown;
    }

    // Window-system input on the options window.
    static void Click(Form3& f, QWidget* control) { MouseClick(&f, CentreOf(control)); }
    static void Key(Form3& f, Qt::Key key) { KeyThroughWindowSystem(&f, key); }
    // Moves the focus with Tab, as a player does, until `target` holds it (the list holds it
    // in its text field).
    static bool Holds(Form3& f, QWidget* target) {
        // The list is editable, so its focus sits in its child text field; holding that child
        // counts as holding the list.
        QWidget* w = f.focusWidget();
        return w == target || (w && w->parentWidget() == target);
    }
    // At most ten Tab presses are made. A target the focus never reaches ends the test through the
    // assertion, which is allowed because the function returns void.
    static void TabTo(Form3& f, QWidget* target) {
        for (int k = 0; k < 10 && !Holds(f, target); ++k) {
            Key(f, Qt::Key_Tab);
        }
        ASSERT_TRUE(Holds(f, target));
    }
    // Command2 is the OK button; pressing it with the mouse runs its click handler as a player
    // would.
    static void PressOk(Form3& f) { Click(f, f.Command2); }

    // Sound effects as the main window plays them: the highlight sound of a button.
    bool HoverMakesASound() {
        // The recorded sounds are cleared first. The pointer moves off, onto button 3 and off
        // again, so it enters the button afresh even if it was already there. Any recorded sound
        // means effects are on.
        form->sounds.clear();
        MouseMoveTo(form.get(), QPoint(250, 20));
        MouseMoveTo(form.get(), CentreOf(form->tombol[3]));
        MouseMoveTo(form.get(), QPoint(250, 20));
        return !form->sounds.empty();
    }

    HandlerLog log;
};

// ---- The fill ----

enum class Before { Nothing, Volume60, HotOn };

// One row of the table: the state left before the visit and everything the filled window must
// show, down to each check box's caption and the label's exact text.
struct FillCase {
    const char* name;
    bool music; // music found at start-up
    Before before;
    // These are the handler names the fill raises, in order. Controls whose value the fill changes
    // show up here, so the list differs from one starting state to the next.
    QStringList handlers;
    bool soundTicked, musicTicked, hotTicked;
    QString soundCaption, musicCaption, hotCaption;
    int slider;
    int listIndex;
    QString listText;
    // A filled label carries a leading space, as in " 70", while a label updated by moving the
    // slider has none, as in "100".
    QString vollbl;
};

void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

class Form1OptionsFill : public Form1Options, public ::testing::WithParamInterface<FillCase> {};

TEST_P(Form1OptionsFill, ShowsTheSettingsAndChangesNothing) {
    const FillCase& c = GetParam();
    auto& f = StartUp(c.music);

    // The states other than start-up's are made in an earlier visit, as a player makes them.
    switch (c.before) {
    case Before::Nothing:
        break;
    // The slider starts at 70, and one PageDown moves it a page step down; the assertion below
    // pins the result at 60.
    case Before::Volume60:
        Visit([&](Form3& w) {
            TabTo(w, w.Slider1);
            Key(w, Qt::Key_PageDown); // a large step down from 70
            PressOk(w);
        });
        ASSERT_EQ(modDXMusic::Volume, 60);
        break;
    // The phrase is queued before the tick, because ticking the Hotstuff box asks for it at once.
    case Before::HotOn:
        dialogs->answerInput(QStringLiteral("tomber vaskil"));
        Visit([&](Form3& w) {
            Click(w, w.HotstuffCheck);
            PressOk(w);
        });
        ASSERT_EQ(f.Hot(), -1);
        break;
    }
    // The dialog count is taken after the earlier visit, so only questions asked by this fill are
    // counted.
    const size_t dialogsBefore = dialogs->calls().size();
    const Settings settings = Now();
    const Music music = Music::Now();
    // The log is cleared here, so during the visit it holds only the handlers raised by this fill.
    log.names.clear();

    // `checked` proves `inside` ran. Without it, a window that never appeared would pass every
    // expectation inside the callback.
    bool checked = false;
    const QPointer<Form3> shown = Visit([&](Form3& w) {
        checked = true;
        EXPECT_EQ(log.names, c.handlers);
        EXPECT_EQ(w.SoundCheck->isChecked(), c.soundTicked);
        EXPECT_EQ(w.SoundCheck->text(), c.soundCaption);
        EXPECT_EQ(w.MusicCheck->isChecked(), c.musicTicked);
        EXPECT_EQ(w.MusicCheck->text(), c.musicCaption);
        EXPECT_EQ(w.HotstuffCheck->isChecked(), c.hotTicked);
        EXPECT_EQ(w.HotstuffCheck->text(), c.hotCaption);
        EXPECT_EQ(w.Slider1->value(), c.slider);
        EXPECT_EQ(w.Combo1->currentIndex(), c.listIndex);
        EXPECT_EQ(w.Combo1->currentText(), c.listText);
        EXPECT_EQ(w.vollbl->text(), c.vollbl);

        EXPECT_EQ(Now(), settings) << "the fill changes no setting";
        EXPECT_EQ(Music::Now(), music) << "nor the music";
        EXPECT_EQ(dialogs->calls().size(), dialogsBefore) << "the fill asks nothing";

        // A modal window of the main window, centred on it; the Option button keeps its
        // highlighted look while the window is up.
        EXPECT_EQ(w.parentWidget(), &f);
        EXPECT_TRUE(w.isModal());
        // The frames are compared after showing, and a 1-pixel offset is allowed for rounding when
        // the window is centred.
        const QPoint off =
            screentruth::FrameOnceShown(&w).center() - screentruth::FrameOnScreen(&f).center();
        EXPECT_LE(std::abs(off.x()), 1);
        EXPECT_LE(std::abs(off.y()), 1);
        // Equal cache keys mean the button shows the very same pixmap as the stored highlight
        // picture, not only one that looks the same.
        EXPECT_EQ(f.tombol[1]->pixmap().cacheKey(), f.tombol2[1].cacheKey());
        // The log is cleared again, so after OK it holds only the handler that OK raised.
        log.names.clear();
        PressOk(w);
    });
    // The fill case is checked both inside the window and after OK: neither the fill nor OK on the
    // unchanged window may alter a setting or the music.
    ASSERT_TRUE(checked);
    EXPECT_TRUE(shown.isNull()) << "OK unloads the window";
    EXPECT_EQ(log.names, QStringList({"Command2_Click"}));
    EXPECT_EQ(Now(), settings) << "OK on the window as filled changes nothing either";
    EXPECT_EQ(Music::Now(), music) << "the playing piece plays on";
}

// The check boxes' tick states and their captions are checked separately, since a caption could
// lag behind its box.
const QString On = QStringLiteral("Turn On");
const QString Off = QStringLiteral("Damn Off");
const QString No = QStringLiteral("No please");
const QString Yeahh = QStringLiteral("Yeahh");

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    StartingStates, Form1OptionsFill,
    ::testing::Values(
        //       name         music  before            handlers
        //       sound  music  hot    captions        slider list  list text  vollbl
        FillCase{"MusicFound", true, Before::Nothing, {"Slider1_Change", "Combo1_Click"},
                 true,  true,  false, On,  On,  No,    70,    1,   "Tapping", " 70"},
        FillCase{"NoMusic",    false, Before::Nothing,
                 {"SoundCheck_Click", "MusicCheck_Click", "Slider1_Change", "Combo1_Click"},
                 false, false, false, Off, Off, No,    0,     0,   "Jazz",    " 0"},
        FillCase{"Volume60",   true, Before::Volume60, {"Combo1_Click"},
                 true,  true,  false, On,  On,  No,    60,    1,   "Tapping", " 60"},
        FillCase{"HotOn",      true, Before::HotOn,
                 {"HotstuffCheck_Click", "Slider1_Change", "Combo1_Click"},
                 true,  true,  true,  On,  On,  Yeahh, 70,    1,   "Tapping", " 70"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(Form1Options, PressedTwiceTheSecondVisitShowsTheSettingsAsTheyAreThen) {
    // The first visit turns sound and music off, chooses "Jazz 2" at index 2, and moves the slider
    // to its end; the label then reads "100" with no leading space.
    StartUp(true);
    const QPointer<Form3> first = Visit([&](Form3& w) {
        Click(w, w.SoundCheck);
        Click(w, w.MusicCheck);
        EXPECT_FALSE(MusicPlaying()) << "unticking stops the music at once";
        TabTo(w, w.Combo1);
        Key(w, Qt::Key_Down); // "Jazz 2", which waits for OK while music is off
        TabTo(w, w.Slider1);
        Key(w, Qt::Key_End); // the slider to 100
        EXPECT_EQ(w.vollbl->text(), "100");
        PressOk(w);
    });
    EXPECT_TRUE(first.isNull());
    // PilihMusik is still 1, so the list choice made while music was off did not reach the main
    // window.
    EXPECT_EQ(Now(), (Settings{0, false, 100, 0, 1}))
        << "the choice made with music off is forgotten";
    EXPECT_FALSE(MusicPlaying());

    log.names.clear();
    // Because both boxes are filled unticked, their click handlers join the fill here, just as in
    // the case of start-up without music.
    const QPointer<Form3> second = Visit([&](Form3& w) {
        EXPECT_EQ(log.names, QStringList({"SoundCheck_Click", "MusicCheck_Click", "Slider1_Change",
                                          "Combo1_Click"}));
        EXPECT_EQ(w.SoundCheck->text(), Off);
        EXPECT_EQ(w.MusicCheck->text(), Off);
        EXPECT_FALSE(w.MusicCheck->isChecked());
        EXPECT_EQ(w.Slider1->value(), 100);
        EXPECT_EQ(w.vollbl->text(), " 100");
        EXPECT_EQ(w.Combo1->currentText(), "Tapping");

        // Music on again: the piece loaded last plays from its beginning.
        Click(w, w.MusicCheck);
        EXPECT_TRUE(MusicPlaying());
        EXPECT_EQ(LoadedPiece(), 1);
        EXPECT_EQ(StartPoint(), 0);
        PressOk(w);
    });
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(Now(), (Settings{0, true, 100, 0, 1}));
    EXPECT_TRUE(MusicPlaying());
    // The master volume follows the slider as value × 42 − 3000; for example, 100 gives 1200.
    EXPECT_EQ(modDXMusic::Perf->GetMasterVolume(), 100 * 42 - 3000);

    Visit([&](Form3& w) {
        EXPECT_TRUE(w.MusicCheck->isChecked());
        EXPECT_EQ(w.MusicCheck->text(), On);
        EXPECT_FALSE(w.SoundCheck->isChecked());
        PressOk(w);
    });
    // The third visit opens with music ticked and sound unticked, so after it no button highlight
    // plays a sound.
    EXPECT_FALSE(HoverMakesASound()) << "sound effects stayed off";
}

// ---- OK ----

TEST_F(Form1Options, OkCopiesTheSwitchesHotAndTheSliderIntoTheMainWindowAndTheMusic) {
    // Sound must work before the visit, or its absence afterwards would prove nothing.
    auto& f = StartUp(true);
    ASSERT_TRUE(HoverMakesASound());

    dialogs->answerInput(QStringLiteral("Tomber Vaskil"));
    // The first visit ticks Hotstuff, unticks sound and music, and moves the slider to 0. The
    // globals and Hot are then overwritten with opposite values, so the result {0, false, 0, -1,
    // 1} shows that OK writes the window's values back over them.
    Visit([&](Form3& w) {
        Click(w, w.HotstuffCheck);
        EXPECT_EQ(f.Hot(), -1) << "the right phrase sets Hot at once";
        Click(w, w.SoundCheck);
        Click(w, w.MusicCheck);
        TabTo(w, w.Slider1);
        Key(w, Qt::Key_Home); // the slider to 0
        // Settings changed behind the window's back: OK puts the window's values back.
        modDXMusic::SoundOn = -1;
        modDXMusic::MusicOn = true;
        modDXMusic::Volume = 55;
        f.setHot(0);
        PressOk(w);
    });
    EXPECT_EQ(Now(), (Settings{0, false, 0, -1, 1}));
    EXPECT_FALSE(MusicPlaying()) << "OK with music off stops the music";
    EXPECT_EQ(LoadedPiece(), 1);
    EXPECT_FALSE(HoverMakesASound());

    // Questions are counted from here, so the untick that follows can be shown to ask nothing.
    const size_t questions = dialogs->calls(DialogKind::InputBox).size();
    // On the slider, Home had left 0; two PageUp presses and one Right give 21. The expected
    // settings {-1, true, 21, 0, 1} come from the window, not from the globals set just before OK.
    Visit([&](Form3& w) {
        EXPECT_EQ(w.HotstuffCheck->text(), Yeahh);
        Click(w, w.HotstuffCheck); // off: no question, and Hot waits for OK
        EXPECT_EQ(w.HotstuffCheck->text(), No);
        EXPECT_EQ(f.Hot(), -1);
        Click(w, w.SoundCheck);
        Click(w, w.MusicCheck);
        TabTo(w, w.Slider1);
        Key(w, Qt::Key_PageUp);
        Key(w, Qt::Key_PageUp);
        Key(w, Qt::Key_Right);
        modDXMusic::SoundOn = 0;
        modDXMusic::MusicOn = false;
        modDXMusic::Volume = 3;
        f.setHot(-1);
        PressOk(w);
    });
    EXPECT_EQ(dialogs->calls(DialogKind::InputBox).size(), questions);
    EXPECT_EQ(Now(), (Settings{-1, true, 21, 0, 1}));
    EXPECT_TRUE(MusicPlaying()) << "the piece that ticking the music box started plays on";
    EXPECT_EQ(LoadedPiece(), 1);
    // Traced through the formula, 21 × 42 − 3000 = −2118.
    EXPECT_EQ(modDXMusic::Perf->GetMasterVolume(), 21 * 42 - 3000);
    EXPECT_TRUE(HoverMakesASound());

    // Hot is off again: the next tick asks the phrase once more.
    dialogs->answerInput(QStringLiteral("no idea"));
    Visit([&](Form3& w) {
        Click(w, w.HotstuffCheck);
        EXPECT_FALSE(w.HotstuffCheck->isChecked());
        PressOk(w);
    });
    EXPECT_EQ(dialogs->calls(DialogKind::InputBox).size(), questions + 1);
    EXPECT_EQ(f.Hot(), 0);
}

// Moving down from "Tapping" at index 1 reaches "Jazz 2" at index 2. It loads, becomes PilihMusik
// and plays from 0 under a new segment state before OK; two Up presses then reach "Jazz" at index
// 0.
TEST_F(Form1Options, AnotherPieceChosenWithMusicOnBecomesTheMainWindowsPiece) {
    auto& f = StartUp(true);
    const Music before = Music::Now();
    Visit([&](Form3& w) {
        TabTo(w, w.Combo1);
        Key(w, Qt::Key_Down); // "Jazz 2"
        EXPECT_EQ(w.Combo1->currentText(), "Jazz 2");
        EXPECT_EQ(f.PilihMusik(), 2) << "at once, before OK";
        EXPECT_EQ(LoadedPiece(), 2);
        EXPECT_TRUE(MusicPlaying());
        EXPECT_NE(modDXMusic::SegmentState.get(), before.state) << "started afresh";
        EXPECT_EQ(StartPoint(), 0);
        Key(w, Qt::Key_Up);
        Key(w, Qt::Key_Up); // "Jazz"
        EXPECT_EQ(f.PilihMusik(), 0);
        EXPECT_EQ(LoadedPiece(), 0);
        PressOk(w);
    });
    EXPECT_EQ(f.PilihMusik(), 0);
    EXPECT_EQ(LoadedPiece(), 0);
    EXPECT_TRUE(MusicPlaying());

    // In the later visit only Slider1_Change and Combo1_Click run during the fill, and the music
    // snapshot stays equal throughout.
    const Music chosen = Music::Now();
    log.names.clear();
    Visit([&](Form3& w) {
        EXPECT_EQ(w.Combo1->currentText(), "Jazz");
        EXPECT_EQ(log.names, QStringList({"Slider1_Change", "Combo1_Click"}));
        EXPECT_EQ(Music::Now(), chosen);
        PressOk(w);
    });
    EXPECT_EQ(Music::Now(), chosen) << "OK lets the chosen piece play on";
}

// Typing over the list's text, even the exact name of another piece, chooses no entry, also
// when Enter, Tab or a click on OK ends the typing: with music on, OK loads nothing and the
// piece of the main window stays.
TEST_F(Form1Options, TypedTextInTheListLoadsNothingEvenWhenItNamesAPiece) {
    // Typed text leaves the index at -1. OK then keeps PilihMusik and the loaded piece at 1, but
    // the engine object changes, which shows that OK rebuilt the engine without choosing a new
    // piece.
    auto& f = StartUp(true);
    const Music before = Music::Now();
    // Selecting all first makes the typed keys replace the list's text instead of adding to it.
    auto typeOver = [](Form3& w, const QString& text) {
        w.Combo1->lineEdit()->selectAll();
        QTest::keyClicks(w.Combo1->lineEdit(), text);
        EXPECT_EQ(w.Combo1->currentIndex(), -1);
        EXPECT_EQ(w.Combo1->currentText(), text);
    };
    Visit([&](Form3& w) {
        TabTo(w, w.Combo1);
        typeOver(w, QStringLiteral("Samba"));
        // Enter and then Tab end the typing without choosing an entry, and the music is compared
        // right after.
        Key(w, Qt::Key_Return);
        EXPECT_EQ(w.Combo1->currentIndex(), -1) << "after Enter";
        Key(w, Qt::Key_Tab);
        EXPECT_EQ(w.Combo1->currentIndex(), -1) << "after Tab";
        EXPECT_EQ(Music::Now(), before);
        TabTo(w, w.Combo1);
        typeOver(w, QStringLiteral("Classic"));
        PressOk(w);
    });
    EXPECT_EQ(f.PilihMusik(), 1);
    EXPECT_EQ(LoadedPiece(), 1);
    EXPECT_TRUE(MusicPlaying());
    EXPECT_NE(modDXMusic::Perf.get(), before.perf) << "OK started the engine afresh";
}

// ---- The main window while the options window is up ----

TEST_F(Form1Options, TheMainWindowTakesNoInputButItsClockRuns) {
    // No music is used, so the engine plays no part. Play starts a game, and the player's position
    // is noted to show it does not move.
    auto& f = StartUp(false);
    ClickButton(0); // Play
    Settle();
    ASSERT_FALSE(f.game().GameOver);
    const int16_t player = f.game().PlayerPos;
    Visit([&](Form3& w) {
        // While the modal window is up, the click and the key must not reach the main window, so
        // no question appears and no move is counted; only the clock label keeps changing.
        ClickButton(0); // Play again would ask whether to start afresh
        KeyThroughWindowSystem(&f, Qt::Key_Down);
        Settle();
        EXPECT_TRUE(dialogs->calls().empty());
        EXPECT_EQ(f.game().PlayerPos, player);
        EXPECT_EQ(f.game().MoveCount, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.timelbl->text() != "00:00:00"; }, 10000))
            << "the clock goes on counting";
        PressOk(w);
    });
    // Once the window is closed, a single Down is expected to count as the first move.
    KeyThroughWindowSystem(&f, Qt::Key_Down);
    Settle();
    EXPECT_EQ(f.game().MoveCount, 1) << "the keys reach the board again";
}

// The main window is closed from inside the visit. The options window goes with it, so the
// watchdog later finds `shown` null and does nothing.
TEST_F(Form1Options, ClosingTheMainWindowUnloadsTheOptionsWindow) {
    auto& f = StartUp(true);
    const QPointer<Form3> shown = Visit([&](Form3& w) {
        (void)w;
        EXPECT_TRUE(f.close());
    });
    EXPECT_TRUE(shown.isNull());
    // Closing also releases the music engine, and no modal window is left active.
    EXPECT_FALSE(modDXMusic::MusicReady) << "the music engine is released";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// ---- Keys and the top ten ----

class Form1OptionsKey : public Form1Options, public ::testing::WithParamInterface<int> {};

// Cancelling the input and then pressing OK on the message box are both queued before the visit.
// The key is sent only after the window is active, so it reaches the window rather than the main
// window.
TEST_P(Form1OptionsKey, RightAfterOpeningAsksTheClearBoardQuestion) {
    StartUp(false);
    dialogs->cancelInput();
    dialogs->answerMessage(Button::Ok);
    Visit([&](Form3& w) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w, 10000));
        Key(w, Qt::Key(GetParam()));
        // The key must not close the window; what it does start is seen afterwards as one input
        // box and one message box.
        EXPECT_TRUE(w.isVisible()) << "the window stays open";
        PressOk(w);
    });
    const auto inputs = dialogs->calls(DialogKind::InputBox);
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].text, "Please insert the Key Number !!");
    const auto messages = dialogs->calls(DialogKind::MessageBox);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Wrong number, idiot !!");
}

// Each key becomes its own test, named after the key.
INSTANTIATE_TEST_SUITE_P(Keys, Form1OptionsKey,
                         ::testing::Values(int(Qt::Key_Return), int(Qt::Key_Space)),
                         [](const auto& info) {
                             return info.param == int(Qt::Key_Space) ? "Space" : "Return";
                         });

// Row 9 is stored before start-up, and its name, as loaded, shows that the stored rows were read.
TEST_F(Form1Options, TopTenAfterClearingShowsTheDefaultRows) {
    const QString app = QStringLiteral("Zobrak_prj"), section = QStringLiteral("HiScores");
    ASSERT_TRUE(
        platform::writeSetting(app, section, QStringLiteral("9"), QStringLiteral("Budi  42")));
    StartUp(false);
    ASSERT_EQ(modHiScores::TopTen[9].Name, "Budi  ") << "start-up loaded the stored rows";

    // The answer is queued before "Do it" is clicked. No message box afterwards means the phrase
    // was taken and the board cleared.
    dialogs->answerInput(QStringLiteral("lorbek sunavi"));
    Visit([&](Form3& w) {
        Click(w, w.Command1);
        PressOk(w);
    });
    EXPECT_TRUE(dialogs->calls(DialogKind::MessageBox).empty());

    // The same timer pattern as in Visit catches the top-ten window opened by button 2. It reads
    // the first row and closes that window.
    QString firstRow;
    bool shown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* top = qobject_cast<zobrak::Form2*>(QApplication::activeModalWidget())) {
            watch.stop();
            shown = true;
            (void)QTest::qWaitForWindowActive(top, 10000);
            firstRow = top->lblName[0]->text() + top->lblScore[0]->text();
            top->done(0);
        }
    });
    watch.start(10);
    ClickButton(2);
    watch.stop();
    ASSERT_TRUE(shown);
    // Every one of the ten rows holds the default name and score. A score of 3600 is shown as
    // 01:00:00, which is one hour when counted in seconds.
    for (const auto& row : modHiScores::TopTen) {
        EXPECT_EQ(row.Name, "Wulani");
        EXPECT_EQ(row.Score, 3600);
    }
    EXPECT_EQ(firstRow, "Wulani01:00:00");
}

// ---- The volume label ----

TEST_F(Form1Options, TheVolumeLabelStaysInItsBoxAtEveryValue) {
    // The label must fit inside its box at every value from 0 to 100, whether the fill set it or
    // the slider did.
    StartUp(false);
    // Inside the design's box, clear of the slider, with all of its text shown.
    auto inItsBox = [](Form3& w) {
        // The box is 21 × 20 pixels at 144,128. The label's whole geometry must lie inside it, end
        // left of the slider, and leave enough width and height for the text, counting any indent
        // that is not negative.
        const QLabel* l = w.vollbl;
        const QRect box(144, 128, 21, 20);
        const int textWidth = l->fontMetrics().horizontalAdvance(l->text());
        const bool fits = box.contains(l->geometry()) && l->geometry().right() < w.Slider1->x() &&
                          textWidth + std::max(l->indent(), 0) <= l->contentsRect().width() &&
                          l->fontMetrics().height() <= l->contentsRect().height();
        EXPECT_TRUE(fits) << '"' << l->text().toStdString() << "\" at " << l->geometry().x() << ","
                          << l->geometry().y() << " " << l->width() << "x" << l->height()
                          << ", text " << textWidth << " px";
        return fits;
    };
    // The first visit sets 100 by moving the slider, so the second visit opens on the filled "
    // 100" with its leading space, the widest text.
    Visit([&](Form3& w) {
        TabTo(w, w.Slider1);
        Key(w, Qt::Key_End);
        EXPECT_EQ(w.vollbl->text(), "100");
        inItsBox(w);
        PressOk(w);
    });
    Visit([&](Form3& w) {
        EXPECT_EQ(w.vollbl->text(), " 100") << "as the Option button fills it";
        inItsBox(w);
        TabTo(w, w.Slider1);
        Key(w, Qt::Key_Home);
        // The walk stops at the first value that does not fit, so one wrong size produces one
        // failure, not up to a hundred.
        for (int value = 0; value <= 100; ++value) {
            ASSERT_EQ(w.vollbl->text(), QString::number(value));
            if (!inItsBox(w)) {
                break;
            }
            // At 99 the expected pixel size is 13, so a caption that already fits keeps its size.
            if (value == 99) {
                EXPECT_EQ(w.vollbl->font().pixelSize(), 13) << "a caption that fits keeps its size";
            }
            Key(w, Qt::Key_Right);
        }
        PressOk(w);
    });
}

// ---- The access phrases as written in the settings file ----

class Form1OptionsPhraseFile : public Form1Options {
  protected:
    // The settings file is removed before the base teardown, so a written phrase file never
    // reaches another test.
    void TearDown() override {
        QFile::remove(zobrak::GameSettingsPath());
        Form1Options::TearDown();
    }
    // The folder is created first, and the file is truncated, so only the bytes given here are in
    // it.
    void WriteSettings(const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(zobrak::GameSettingsPath()).path());
        QFile f(zobrak::GameSettingsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static void StoreATopTen() {
        ASSERT_TRUE(platform::writeSetting(QStringLiteral("Zobrak_prj"), QStringLiteral("HiScores"),
                                           QStringLiteral("9"), QStringLiteral("Budi  42")));
    }
    // The sentinel default shows whether row 9 is still stored; a cleared board makes the read
    // fall back to it.
    static bool TopTenStored() {
        return platform::readSetting(QStringLiteral("Zobrak_prj"), QStringLiteral("HiScores"),
                                     QStringLiteral("9"), QStringLiteral("<none>"))
                   .value != QStringLiteral("<none>");
    }
    // "&Do it !!" pressed with the mouse and answered with `answer`: true when it cleared.
    bool DoIt(Form3& w, const QString& answer) {
        // A row is stored before each attempt, so every call can show on its own whether this
        // answer cleared the board. A refusal must bring exactly one message box, and a clear must
        // bring none.
        StoreATopTen();
        dialogs->answerInput(answer);
        const size_t before = dialogs->calls(DialogKind::MessageBox).size();
        dialogs->answerMessage(Button::Ok); // the wrong-phrase box, when it comes
        Click(w, w.Command1);
        const bool cleared = !TopTenStored();
        EXPECT_EQ(dialogs->calls(DialogKind::MessageBox).size() - before, cleared ? 0u : 1u);
        if (cleared) {
            // On a clear, the OK queued for the refusal box was never used; it is cleared so it
            // cannot answer some later box.
            dialogs->clear(); // the box that never came
        }
        return cleared;
    }
};

// The cases below spell out how the stored value is read. Semicolon, hash, comma and equals stay
// part of it, and "halo, dunia" is refused because nothing is inserted after the comma. Outer
// blanks are dropped unless quotes keep them.
struct PhraseCase {
    const char* name;
    QByteArray written; // the text after "ClearBoardPhrase="
    QString wrong;      // an answer the phrase as written refuses
    QString right;      // the answer it takes
};

void PrintTo(const PhraseCase& c, std::ostream* os) {
    *os << c.name;
}

class Form1OptionsPhrase : public Form1OptionsPhraseFile,
                           public ::testing::WithParamInterface<PhraseCase> {};

// CRLF line ends, a comment line and a second key around the phrase show that the phrase is read
// as part of an ordinary settings file.
TEST_P(Form1OptionsPhrase, IsComparedExactlyAsWritten) {
    const PhraseCase& c = GetParam();
    WriteSettings("; the game's own settings\r\n[Access]\r\nClearBoardPhrase=" + c.written +
                  "\r\nHotstuffPhrase=x\r\n");
    StartUp(false);
    Visit([&](Form3& w) {
        EXPECT_FALSE(DoIt(w, c.wrong)) << "the guard took \"" << c.wrong.toStdString() << '"';
        EXPECT_TRUE(DoIt(w, c.right))
            << "the phrase \"" << c.right.toStdString() << "\" was refused";
        PressOk(w);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Table, Form1OptionsPhrase,
    ::testing::Values(PhraseCase{"Semicolon", "a;b", "a", "a;b"},
                      PhraseCase{"Hash", "buka#pintu", "buka", "buka#pintu"},
                      PhraseCase{"Comma", "halo,dunia", "halo, dunia", "halo,dunia"},
                      PhraseCase{"Equals", "kunci=pintu", "kunci", "kunci=pintu"},
                      PhraseCase{"AllOfThem", "a ; b # c, d = e", "a", "a ; b # c, d = e"},
                      PhraseCase{"EndBlanksDropped", "  dua kata  ", "  dua kata  ", "dua kata"},
                      PhraseCase{"QuotesKeepThem", "\"  dua kata \"", "dua kata", "  dua kata "}),
    [](const auto& info) { return std::string(info.param.name); });

// Three files that cannot be read as settings: a pipe nobody writes to, a link to an endless
// source, and a file of more than 1 MiB.
enum class NotAFile { Fifo, DevZero, TooBig };

void PrintTo(NotAFile k, std::ostream* os) {
    *os << (k == NotAFile::Fifo ? "fifo" : k == NotAFile::DevZero ? "/dev/zero" : "too big");
}

class Form1OptionsUnreadable : public Form1OptionsPhraseFile,
                               public ::testing::WithParamInterface<NotAFile> {};

// Any old file is removed first, because creating the fifo or the link fails when the path already
// exists.
TEST_P(Form1OptionsUnreadable, SettingsThatCannotBeReadLeaveTheDefaults) {
    const QString path = zobrak::GameSettingsPath();
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    switch (GetParam()) {
    case NotAFile::Fifo: // nobody ever writes to it
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case NotAFile::DevZero: // it never ends
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
        break;
    case NotAFile::TooBig:
        // The valid phrase is followed by 1 << 20 newlines, which is 1,048,576 bytes. Since "zzz"
        // is refused and the default phrase is taken, the whole file is ignored.
        WriteSettings("[Access]\nClearBoardPhrase=zzz\n" + QByteArray(1 << 20, '\n'));
        break;
    }
    // The watcher exists only in the fifo case; there it reports whether anything opened the fifo.
    std::optional<FifoWatch> watch;
    if (GetParam() == NotAFile::Fifo)
        watch.emplace(QFile::encodeName(path).toStdString());
    StartUp(false);
    Visit([&](Form3& w) {
        EXPECT_FALSE(DoIt(w, QStringLiteral("zzz")));
        EXPECT_TRUE(DoIt(w, QStringLiteral("lorbek sunavi")));
        PressOk(w);
    });
    // The check reads false when there is no watcher, so only the fifo case can fail it.
    EXPECT_FALSE(watch && watch->opened()) << "the fifo was opened to be read";
}

// Each kind of unreadable file is named for its own test; every value that is not Fifo or DevZero
// is named TooBig.
INSTANTIATE_TEST_SUITE_P(Kinds, Form1OptionsUnreadable,
                         ::testing::Values(NotAFile::Fifo, NotAFile::DevZero, NotAFile::TooBig),
                         [](const auto& info) {
                             switch (info.param) {
                             case NotAFile::Fifo:
                                 return std::string("Fifo");
                             case NotAFile::DevZero:
                                 return std::string("DevZero");
                             default:
                                 return std::string("TooBig");
                             }
                         });

} // namespace
