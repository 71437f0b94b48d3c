// The Option button's fill: which handlers each starting state runs, and that the fill
// changes no setting and no music.

#include "windows/tests/form3_support.h"

using namespace form3test;

namespace {

// The starting states the fill is checked from. Volume60 and HotOn both begin as WithMusic and
// then change one value before the window opens.
enum class Start { WithMusic, WithoutMusic, Volume60, HotOn };

// One row per starting state: the handlers the fill is expected to fire, in order, then each
// control's caption, tick and value once the window is open.
struct FillCase {
    const char* name;
    Start start;
    QStringList handlers;
    QString vollbl;
    QString soundCaption, musicCaption, hotCaption;
    bool soundTicked, musicTicked, hotTicked;
    int slider;
    QString listText;
};

// Lets the test output name each parameter by its case name instead of printing the struct's
// bytes.
void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

class Fill : public Form3Test, public ::testing::WithParamInterface<FillCase> {};

// The settings and the music snapshot are taken after the case's own changes, so the comparisons
// at the end catch only what opening the window did. The trace holds every handler that the open
// fired.
TEST_P(Fill, RunsTheHandlersOfTheValuesThatDifferFromTheDesignAndChangesNothing) {
    const FillCase& c = GetParam();
    switch (c.start) {
    case Start::WithMusic:
        startUpWithMusic();
        break;
    case Start::WithoutMusic:
        startUpWithoutMusic();
        break;
    case Start::Volume60:
        startUpWithMusic();
        // Sets the volume in the engine as well as in the variable, so the starting state is one
        // where both agree at 60.
        modDXMusic::Volume = 60;
        modDXMusic::SetMusicVolume(modDXMusic::Volume);
        break;
    case Start::HotOn:
        startUpWithMusic();
        // With Hot already on, the fill's tick of the Hotstuff box runs its handler without asking
        // for the phrase. The empty dialog list at the end of the test checks this.
        main_.hot = -1;
        break;
    }
    const Settings before = settings();
    const MusicSnapshot music = MusicSnapshot::take();

    zobrak::Form3* f = open();

    // Compared as an ordered list, so the handlers must fire in exactly this order, not merely all
    // of them.
    EXPECT_EQ(trace_, c.handlers);
    EXPECT_EQ(f->vollbl->text(), c.vollbl);
    EXPECT_EQ(f->SoundCheck->isChecked(), c.soundTicked);
    EXPECT_EQ(f->SoundCheck->text(), c.soundCaption);
    EXPECT_EQ(f->MusicCheck->isChecked(), c.musicTicked);
    EXPECT_EQ(f->MusicCheck->text(), c.musicCaption);
    EXPECT_EQ(f->HotstuffCheck->isChecked(), c.hotTicked);
    EXPECT_EQ(f->HotstuffCheck->text(), c.hotCaption);
    EXPECT_EQ(f->Slider1->value(), c.slider);
    EXPECT_EQ(f->Combo1->currentText(), c.listText);

    // Firing the handlers must leave every setting, the music, and the Hot and PilihMusik stores
    // as they were, and must put up no dialog.
    EXPECT_EQ(settings(), before);
    EXPECT_EQ(MusicSnapshot::take(), music);
    EXPECT_TRUE(main_.hotWrites.empty());
    EXPECT_TRUE(main_.pilihWrites.empty());
    EXPECT_TRUE(dialogs_.calls().empty()) << "the fill asks nothing";
}

// The box captions. On is for a ticked sound or music box and Off for an unticked one. No is for
// an unticked Hotstuff box, whose ticked caption is "Yeahh".
const QString On = QStringLiteral("Turn On");
const QString Off = QStringLiteral("Damn Off");
const QString No = QStringLiteral("No please");

// Comparing the cases: volume 70 fires Slider1_Change while 60 fires nothing. Only the state
// without music unticks the sound and music boxes and fires their handlers. Combo1_Click fires in
// every case. The fill's volume caption carries a leading blank, as in " 70", unlike the bare
// number that the slider shows later.
INSTANTIATE_TEST_SUITE_P(StartingStates, Fill,
                         ::testing::Values(FillCase{"AfterStartUpWithMusic",
                                                    Start::WithMusic,
                                                    {"Slider1_Change", "Combo1_Click"},
                                                    " 70",
                                                    On,
                                                    On,
                                                    No,
                                                    true,
                                                    true,
                                                    false,
                                                    70,
                                                    "Tapping"},
                                           FillCase{"AfterStartUpWithoutMusic",
                                                    Start::WithoutMusic,
                                                    {"SoundCheck_Click", "MusicCheck_Click",
                                                     "Slider1_Change", "Combo1_Click"},
                                                    " 0",
                                                    Off,
                                                    Off,
                                                    No,
                                                    false,
                                                    false,
                                                    false,
                                                    0,
                                                    "Jazz"},
                                           FillCase{"AtVolume60",
                                                    Start::Volume60,
                                                    {"Combo1_Click"},
                                                    " 60",
                                                    On,
                                                    On,
                                                    No,
                                                    true,
                                                    true,
                                                    false,
                                                    60,
                                                    "Tapping"},
                                           FillCase{"WithHotstuffOn",
                                                    Start::HotOn,
                                                    {"HotstuffCheck_Click", "Slider1_Change",
                                                     "Combo1_Click"},
                                                    " 70",
                                                    On,
                                                    On,
                                                    "Yeahh",
                                                    true,
                                                    true,
                                                    true,
                                                    70,
                                                    "Tapping"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without music the sound box still acts at once. Each click flips SoundOn between -1 and 0 and
// the caption between "Turn On" and "Damn Off", with no OK needed.
TEST_F(Form3Test, WithoutMusicTheSoundBoxStillSwitchesSoundOn) {
    startUpWithoutMusic();
    zobrak::Form3* f = open();
    QTest::mouseClick(f->SoundCheck, Qt::LeftButton);
    EXPECT_TRUE(f->SoundCheck->isChecked());
    EXPECT_EQ(f->SoundCheck->text(), "Turn On");
    EXPECT_EQ(modDXMusic::SoundOn, -1) << "at once, before OK";
    QTest::mouseClick(f->SoundCheck, Qt::LeftButton);
    EXPECT_EQ(f->SoundCheck->text(), "Damn Off");
    EXPECT_EQ(modDXMusic::SoundOn, 0);
}

// OK copies the boxes and the slider back, whatever the handlers did before.
struct OkCase {
    const char* name;
    // The ticks wanted on the three boxes, and the slider position set before OK.
    bool sound, music, hot;
    int volume;
    Settings after; // Hot and PilihMusik included
};

void PrintTo(const OkCase& c, std::ostream* os) {
    *os << c.name;
}

class Ok : public Form3Test, public ::testing::WithParamInterface<OkCase> {};

// Every case starts with music on and Hot already on, sets the boxes and the slider in code, then
// presses OK. In the expected settings a ticked box gives -1, an unticked one gives 0, and the
// volume is copied as it is.
TEST_P(Ok, CopiesTheBoxesAndTheSliderBackAndCloses) {
    const OkCase& c = GetParam();
    startUpWithMusic();
    main_.hot = -1; // so that the Hotstuff box ticks without a question
    zobrak::Form3* f = open();
    f->SoundCheck->setChecked(c.sound);
    f->MusicCheck->setChecked(c.music);
    f->HotstuffCheck->setChecked(c.hot);
    f->Slider1->setValue(c.volume);
    pressOk();
    EXPECT_EQ(settings(), c.after);
    // Music plays after OK exactly when the music box was left ticked.
    EXPECT_EQ(musicPlaying(), c.music);
    if (c.music) {
        // The master volume is the slider value times 42, minus 3000. For example, 35 gives 1470 -
        // 3000 = -1530, and 100 gives 1200.
        EXPECT_EQ(modDXMusic::Perf->GetMasterVolume(), c.volume * 42 - 3000);
    }
    // The window is deleted through a posted deferred delete. Those events are therefore flushed
    // before the guarded form_ pointer is checked for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form_.isNull()) << "OK unloads the window";
}

// SoundOffMusicOn shows that the boxes are copied independently: sound becomes 0 while music stays
// on at volume 35.
INSTANTIATE_TEST_SUITE_P(
    Boxes, Ok,
    ::testing::Values(OkCase{"AllOn", true, true, true, 100, {-1, true, 100, -1, 1}},
                      OkCase{"AllOff", false, false, false, 0, {0, false, 0, 0, 1}},
                      OkCase{"SoundOffMusicOn", false, true, false, 35, {0, true, 35, 0, 1}},
                      OkCase{"SoundOnMusicOff", true, false, true, 60, {-1, false, 60, -1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
