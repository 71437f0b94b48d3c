// The music controls act on the real music engine at once: the list, the music box, the
// slider, and OK bringing the music into line with the boxes.

#include "windows/tests/form3_support.h"

#include <QLineEdit>

using namespace form3test;

namespace {

class Music : public Form3Test {
  protected:
    // Chooses an entry of the list with the keyboard, as a player can.
    void choose(int index) { form_->Combo1->setCurrentIndex(index); }
};

// Choosing another entry with music on loads it and starts it at once. The test expects a new
// segment state starting at point 0, PilihMusik set without waiting for OK, and the volume kept at
// 70, that is 70 × 42 - 3000 = -60.
TEST_F(Music, ChoosingAnotherPieceWithMusicOnPlaysItFromItsBeginning) {
    startUpWithMusic();
    open();
    const auto before = MusicSnapshot::take();
    // Cleared after opening, so the trace holds only the handlers fired by the choice itself.
    trace_.clear();

    choose(3); // "Samba"
    EXPECT_EQ(trace_, QStringList({"Combo1_Click"}));
    EXPECT_EQ(LoadedPiece(), 3);
    EXPECT_TRUE(musicPlaying());
    EXPECT_NE(modDXMusic::SegmentState.get(), before.state) << "a new start of the piece";
    EXPECT_EQ(modDXMusic::SegmentState->Segment()->StartPoint(), 0);
    EXPECT_EQ(main_.pilih, 3) << "it becomes PilihMusik at once";
    EXPECT_EQ(modDXMusic::Perf->GetMasterVolume(), 70 * 42 - 3000);
}

TEST_F(Music, ChoosingTheSamePieceDoesNothing) {
    startUpWithMusic();
    open();
    choose(2);
    const auto before = MusicSnapshot::take();
    // Away by typing and back to the same entry: a choice, but of PilihMusik.
    QTest::keyClicks(form_->Combo1->lineEdit(), QStringLiteral("x"));
    // Typing leaves no entry selected. Choosing entry 2 again is then a real change of index,
    // which fires Combo1_Click.
    ASSERT_EQ(form_->Combo1->currentIndex(), -1);
    choose(2);
    // The choice equals PilihMusik, so nothing restarts. The only write to PilihMusik is the one
    // from the first choice.
    EXPECT_EQ(MusicSnapshot::take(), before);
    EXPECT_EQ(main_.pilihWrites, std::vector<int16_t>({2}));
}

// With the music box unticked, a choice neither loads a piece nor sets PilihMusik. OK with the box
// still off drops the choice, so the reopened list shows "Tapping" again, the entry chosen at
// startup.
TEST_F(Music, WithMusicOffAChoiceWaitsAndOkWithMusicOffForgetsIt) {
    startUpWithMusic();
    open();
    QTest::mouseClick(form_->MusicCheck, Qt::LeftButton);
    ASSERT_EQ(form_->MusicCheck->text(), "Damn Off");
    EXPECT_FALSE(musicPlaying()) << "unticking stops the music at once";
    EXPECT_FALSE(modDXMusic::MusicOn);
    const auto stopped = MusicSnapshot::take();

    choose(5);
    EXPECT_EQ(MusicSnapshot::take(), stopped);
    EXPECT_EQ(main_.pilih, 1);

    pressOk();
    EXPECT_FALSE(musicPlaying());
    EXPECT_EQ(LoadedPiece(), 1);
    EXPECT_EQ(main_.pilih, 1) << "the choice is forgotten";
    EXPECT_TRUE(main_.pilihWrites.empty());

    open();
    EXPECT_EQ(form_->Combo1->currentText(), "Tapping");
}

// setChecked fires the box's handler just as a click does. Ticking again replays piece 1; only OK
// loads the waiting choice 4 and stores it.
TEST_F(Music, AChoiceMadeWithMusicOffIsLoadedByOkWithMusicOnAgain) {
    startUpWithMusic();
    open();
    form_->MusicCheck->setChecked(false);
    choose(4);
    form_->MusicCheck->setChecked(true);
    EXPECT_EQ(LoadedPiece(), 1) << "ticking replays the piece loaded last, loading nothing";
    EXPECT_TRUE(musicPlaying());
    pressOk();
    EXPECT_EQ(LoadedPiece(), 4);
    EXPECT_TRUE(musicPlaying());
    EXPECT_EQ(main_.pilih, 4);
}

TEST_F(Music, TickingTheMusicBoxReplaysThePieceLoadedLastFromItsBeginning) {
    startUpWithMusic();
    open();
    choose(0);
    QTest::mouseClick(form_->MusicCheck, Qt::LeftButton); // off
    // Kept to show that ticking creates a fresh segment state instead of resuming the stopped one.
    const auto* stoppedState = modDXMusic::SegmentState.get();
    QTest::mouseClick(form_->MusicCheck, Qt::LeftButton); // on
    EXPECT_EQ(form_->MusicCheck->text(), "Turn On");
    EXPECT_TRUE(modDXMusic::MusicOn);
    EXPECT_TRUE(musicPlaying());
    EXPECT_EQ(LoadedPiece(), 0);
    EXPECT_NE(modDXMusic::SegmentState.get(), stoppedState) << "started again";
    EXPECT_EQ(modDXMusic::Perf->GetMasterVolume(), 70 * 42 - 3000);
}

// LoadedPiece -1 means no piece was ever loaded. Ticking still sets MusicOn, but there is nothing
// to play.
TEST_F(Music, TickingTheMusicBoxWhenNoPieceWasEverLoadedPlaysNothing) {
    startUpWithoutMusic();
    open();
    QTest::mouseClick(form_->MusicCheck, Qt::LeftButton);
    EXPECT_TRUE(modDXMusic::MusicOn);
    EXPECT_EQ(form_->MusicCheck->text(), "Turn On");
    EXPECT_FALSE(musicPlaying());
    EXPECT_EQ(LoadedPiece(), -1);
}

TEST_F(Music, TypedTextInTheListLoadsNothing) {
    startUpWithMusic();
    open();
    // keyClicks appends to the text already shown, hence the endsWith check. The typed name
    // selects no entry, so the index stays -1.
    QTest::keyClicks(form_->Combo1->lineEdit(), QStringLiteral("Samba"));
    EXPECT_EQ(form_->Combo1->currentIndex(), -1);
    EXPECT_TRUE(form_->Combo1->currentText().endsWith("Samba"));
    EXPECT_EQ(LoadedPiece(), 1);

    // OK with music on starts afresh and sets the volume, but loads nothing.
    const auto* perf = modDXMusic::Perf.get();
    // A new performance object shows that OK restarts the engine, although the loaded piece stays
    // 1 and PilihMusik is not written.
    pressOk();
    EXPECT_NE(modDXMusic::Perf.get(), perf);
    EXPECT_EQ(LoadedPiece(), 1);
    EXPECT_EQ(main_.pilih, 1);
    EXPECT_TRUE(main_.pilihWrites.empty());
    EXPECT_TRUE(musicPlaying());
    EXPECT_EQ(modDXMusic::Perf->GetMasterVolume(), 70 * 42 - 3000);
}

// When nothing changed, OK leaves the engine exactly as it was and does not restart the piece.
TEST_F(Music, OkWithThePlayingPieceStillChosenLetsItPlayOn) {
    startUpWithMusic();
    open();
    const auto before = MusicSnapshot::take();
    pressOk();
    EXPECT_EQ(MusicSnapshot::take(), before);
}

// A stopped piece is playing again after OK, and it is still piece 1.
TEST_F(Music, OkAfterThePieceWasStoppedStartsItAgain) {
    startUpWithMusic();
    open();
    modDXMusic::StopMusic(); // as if the piece had come to its end
    pressOk();
    EXPECT_TRUE(musicPlaying());
    EXPECT_EQ(LoadedPiece(), 1);
}

TEST_F(Music, TheSliderSetsTheVolumeAtOnceAndShowsTheBareNumber) {
    startUpWithMusic();
    open();
    // Each value goes straight to Volume and to the master volume: 0 gives -3000, 100 gives 1200
    // and 7 gives 294 - 3000 = -2706.
    const std::vector<std::pair<int, QString>> steps = {{0, "0"}, {100, "100"}, {7, "7"}};
    for (const auto& [value, caption] : steps) {
        form_->Slider1->setValue(value);
        EXPECT_EQ(form_->vollbl->text(), caption);
        EXPECT_EQ(modDXMusic::Volume, value);
        EXPECT_EQ(modDXMusic::Perf->GetMasterVolume(), value * 42 - 3000);
    }
    // The keys move it by the small and the large step.
    form_->Slider1->setFocus();
    // Starting from 7, Right adds the single step to reach 8, then PageUp adds the large step of
    // 10 to reach 18.
    QTest::keyClick(form_->Slider1, Qt::Key_Right);
    EXPECT_EQ(form_->vollbl->text(), "8");
    QTest::keyClick(form_->Slider1, Qt::Key_PageUp);
    EXPECT_EQ(modDXMusic::Volume, 18);
    EXPECT_EQ(form_->vollbl->width(), form_->vollbl->sizeHint().width())
        << "the label sizes itself to its text";
}

// The slider acts on the engine even with the music box off: 10 gives 420 - 3000 = -2580, and
// nothing starts playing.
TEST_F(Music, TheSliderFollowsEvenWithMusicOff) {
    startUpWithMusic();
    open();
    form_->MusicCheck->setChecked(false);
    form_->Slider1->setValue(10);
    EXPECT_EQ(modDXMusic::Perf->GetMasterVolume(), 10 * 42 - 3000);
    EXPECT_FALSE(musicPlaying());
}

} // namespace
