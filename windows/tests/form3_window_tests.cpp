// The options window as a window: its design, how the Option button shows it, the keys.

#include "platform/tests/ScreenTruth.h"
#include "windows/tests/form3_support.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <functional>

using namespace form3test;
using zobrak::Form3;

namespace {

// Opened without FillOptions, so every check below reads the window as it is constructed, before
// any setting of the program is copied into it.
TEST_F(Form3Test, FreshWindowIsItsDesign) {
    Form3* f = open(/*fill=*/false);

    EXPECT_EQ(f->size(), QSize(300, 251));
    EXPECT_TRUE(f->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(f->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(f->isModal());
    // Transient for the main window: no task-bar entry of its own.
    ASSERT_NE(f->windowHandle(), nullptr);
    EXPECT_EQ(f->windowHandle()->transientParent(), owner_->windowHandle());

    // Geometries are in the window's own coordinates and are fixed by the design; for the two
    // labels only the top-left corner is checked.
    EXPECT_EQ(f->SoundCheck->geometry(), QRect(176, 72, 81, 17));
    EXPECT_EQ(f->MusicCheck->geometry(), QRect(176, 96, 81, 17));
    EXPECT_EQ(f->Slider1->geometry(), QRect(176, 128, 121, 17));
    EXPECT_EQ(f->Combo1->geometry(), QRect(176, 152, 89, 21));
    EXPECT_EQ(f->Command1->geometry(), QRect(176, 176, 73, 25));
    EXPECT_EQ(f->HotstuffCheck->geometry(), QRect(176, 208, 81, 17));
    EXPECT_EQ(f->Command2->geometry(), QRect(264, 216, 33, 33));
    EXPECT_EQ(f->vollbl->pos(), QPoint(144, 128));
    EXPECT_EQ(f->Label1->pos(), QPoint(8, 232));

    EXPECT_TRUE(f->SoundCheck->isChecked());
    EXPECT_EQ(f->SoundCheck->text(), "Turn On");
    EXPECT_TRUE(f->MusicCheck->isChecked());
    EXPECT_EQ(f->MusicCheck->text(), "Turn On");
    EXPECT_FALSE(f->HotstuffCheck->isChecked());
    EXPECT_EQ(f->HotstuffCheck->text(), "No please");
    // The design's text is "60" with no leading space, unlike the " 70" and " 45" that filling
    // writes in the test further down, so a design value and a filled one can be told apart.
    EXPECT_EQ(f->vollbl->text(), "60");
    EXPECT_EQ(f->Label1->text(), "(Human  Only)");
    EXPECT_EQ(f->Command1->text(), "&Do it !!");
    EXPECT_TRUE(f->Command2->text().isEmpty());
    EXPECT_FALSE(f->Command2->icon().isNull());

    EXPECT_EQ(f->Slider1->orientation(), Qt::Horizontal);
    EXPECT_EQ(f->Slider1->minimum(), 0);
    EXPECT_EQ(f->Slider1->maximum(), 100);
    EXPECT_EQ(f->Slider1->value(), 60);
    EXPECT_EQ(f->Slider1->singleStep(), 1);
    EXPECT_EQ(f->Slider1->pageStep(), 10);
    EXPECT_EQ(f->Slider1->tickInterval(), 10);
    EXPECT_NE(f->Slider1->tickPosition(), QSlider::NoTicks);

    EXPECT_TRUE(f->Combo1->isEditable());
    QStringList entries;
    for (int i = 0; i < f->Combo1->count(); ++i)
        entries << f->Combo1->itemText(i);
    EXPECT_EQ(entries, QStringList({"Jazz", "Tapping", "Jazz 2", "Samba", "Classic", "X-files"}));
    // No entry is chosen yet, so the editable list's text field still holds the design's own
    // caption; choosing an entry would replace it.
    EXPECT_EQ(f->Combo1->currentIndex(), -1);
    EXPECT_EQ(f->Combo1->currentText(), "Combo1");

    EXPECT_TRUE(trace_.isEmpty()) << "the design itself runs no handler";
}

// Filled as the Option button fills it, then made active so that the first focus can be read. Each
// Tab then moves one control along, from the bottom row up to the sound box, then to OK, and
// finally back round to Do it.
TEST_F(Form3Test, TabOrderStartsAtDoItAndVisitsTheRowsUpwards) {
    Form3* f = open();
    QApplication::setActiveWindow(f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    EXPECT_EQ(QApplication::focusWidget(), f->Command1);

    const std::vector<QWidget*> order = {f->HotstuffCheck, f->Combo1,   f->Slider1, f->MusicCheck,
                                         f->SoundCheck,    f->Command2, f->Command1};
    for (QWidget* next : order) {
        // The key goes to the QWindow, not to a widget, so it takes the window system's path and
        // reaches whichever control holds the focus.
        QTest::keyClick(f->windowHandle(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        // The editable list takes the focus in its text field.
        if (focus && focus->parentWidget() == f->Combo1)
            focus = f->Combo1;
        EXPECT_EQ(focus, next);
    }
}

// Runs `inside` once the window that ShowOptions opened is up, then ShowOptions itself.
void whileShown(QWidget* owner, zobrak::MainWindowLink& link,
                const std::function<void(Form3*)>& inside) {
    // ShowOptions does not return until the window closes, so the check is queued beforehand: the
    // zero-delay timer fires inside ShowOptions' event loop, once the window exists as a child of
    // the owner. If the timer never fires, ran stays false and the check after the call fails.
    bool ran = false;
    QTimer::singleShot(0, owner, [&] {
        Form3* f = owner->findChild<Form3*>();
        ran = true;
        // An ASSERT inside the lambda leaves only the lambda, not the test, so inside is skipped.
        ASSERT_NE(f, nullptr);
        inside(f);
    });
    zobrak::ShowOptions(owner, link);
    EXPECT_TRUE(ran);
}

// startUpWithMusic leaves volume 70 and PilihMusik 1, so the filled window should show " 70" and
// "Tapping", the list's entry at index 1.
TEST_F(Form3Test, OptionShowsAFreshModalWindowCentredOnTheMainWindow) {
    startUpWithMusic();
    QPointer<Form3> shown;
    whileShown(owner_.get(), main_, [&](Form3* f) {
        // A QPointer reads null once the window deletes itself on closing, which the check after
        // the first showing relies on.
        shown = f;
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), f);
        // Over the middle of the main window's whole window, its frame included.
        const QPoint off = screentruth::FrameOnceShown(f).center() -
                           screentruth::FrameOnScreen(owner_.get()).center();
        EXPECT_LE(std::abs(off.x()), 1);
        EXPECT_LE(std::abs(off.y()), 1);
        EXPECT_EQ(f->vollbl->text(), " 70");
        EXPECT_EQ(f->Combo1->currentText(), "Tapping");
        // Change what the window shows, then close it with OK...
        f->Slider1->setValue(20);
        QTest::mouseClick(f->Command2, Qt::LeftButton);
    });
    EXPECT_TRUE(shown.isNull()) << "the window is deleted when it closes";
    EXPECT_EQ(modDXMusic::Volume, 20);

    // ...and the next press shows the settings as they are now, not the last window.
    modDXMusic::Volume = 45;
    whileShown(owner_.get(), main_, [&](Form3* f) {
        EXPECT_NE(f, shown.data());
        EXPECT_EQ(f->Slider1->value(), 45);
        EXPECT_EQ(f->vollbl->text(), " 45");
        QTest::mouseClick(f->Command2, Qt::LeftButton);
    });
}

// Neither Escape nor a close request may shut the window. An empty list of scripted-dialog calls
// also shows that neither of them reached a handler that asks a question.
TEST_F(Form3Test, EscapeAndCloseRequestsLeaveTheWindowOpen) {
    Form3* f = open();
    QApplication::setActiveWindow(f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    QTest::keyClick(f->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(f->isVisible());
    f->close();
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(form_.isNull());
    EXPECT_TRUE(dialogs_.calls().empty());
}

// The trace is cleared after opening so that only the handlers run by Return are counted. An empty
// trace means that Return on a focused check box ran no handler at all, neither the box's own nor
// a button's.
TEST_F(Form3Test, EnterOnACheckBoxPressesNothing) {
    Form3* f = open();
    QApplication::setActiveWindow(f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    f->SoundCheck->setFocus();
    trace_.clear();
    QTest::keyClick(f->windowHandle(), Qt::Key_Return);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(trace_.isEmpty()) << trace_.join(' ').toStdString();
}

// The parameter is a Qt key code held as an int.
class KeyRightAfterOpening : public Form3Test, public ::testing::WithParamInterface<int> {};

// Without music, the window opens with Do it focused, so each key sent first presses Do it. The
// scripted dialogs cancel the input box and answer Ok to a message box, and OK then closes the
// window.
TEST_P(KeyRightAfterOpening, AsksTheClearBoardQuestion) {
    startUpWithoutMusic();
    dialogs_.cancelInput();
    dialogs_.answerMessage(platform::Button::Ok);
    whileShown(owner_.get(), main_, [&](Form3* f) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        QTest::keyClick(f->windowHandle(), Qt::Key(GetParam()));
        EXPECT_TRUE(f->isVisible());
        QTest::mouseClick(f->Command2, Qt::LeftButton);
    });
    // Exactly one input box: the key pressed Do it once.
    const auto inputs = dialogs_.calls(platform::DialogKind::InputBox);
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].text, "Please insert the Key Number !!");
}

// The name generator gives each case a readable suffix (Return, Enter, Space) in place of the bare
// key code.
INSTANTIATE_TEST_SUITE_P(Keys, KeyRightAfterOpening,
                         ::testing::Values(int(Qt::Key_Return), int(Qt::Key_Enter),
                                           int(Qt::Key_Space)),
                         [](const auto& info) {
                             return info.param == int(Qt::Key_Return)  ? "Return"
                                    : info.param == int(Qt::Key_Enter) ? "Enter"
                                                                       : "Space";
                         });

// The focus is put on the slider first, so Alt+D has to work from a control other than Do it
// itself.
TEST_F(Form3Test, AltDPressesDoIt) {
    Form3* f = open();
    QApplication::setActiveWindow(f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    f->Slider1->setFocus();
    dialogs_.cancelInput();
    dialogs_.answerMessage(platform::Button::Ok);
    EXPECT_EQ(f->Command1->shortcut(), QKeySequence(Qt::ALT | Qt::Key_D));
    QTest::keyClick(f->windowHandle(), Qt::Key_D, Qt::AltModifier);
    // An access key presses the button visibly, so the click comes a moment later.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return dialogs_.calls(platform::DialogKind::InputBox).size() == 1; }, 10000));
}

} // namespace
