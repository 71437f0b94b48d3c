// The options window and what it opens, where the player sees them: the boxes and the song
// list's drop-down open over the window, however often it is opened. The places are asked of
// the X server, not of Qt; under a window manager (the suite's "_wm" run) the window is
// framed and moved by it as on a player's desktop.

#include "platform/tests/ScreenTruth.h"
#include "windows/tests/form3_support.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

using namespace form3test;
using screentruth::ClientOnScreen;
using screentruth::Describe;
using screentruth::FrameOnScreen;
using zobrak::Form3;

namespace {

constexpr int Openings = 12;

class Form3OnTheScreen : public Form3Test {
  protected:
    void SetUp() override {
        Form3Test::SetUp();
        platform::setDialogs(nullptr); // the real boxes
    }
};

// A box opened over the options window has its middle there (a pixel or two off at most for
// the frame that the window manager draws round it).
void ExpectCentredOn(const QRect& box, const QRect& window, const char* what) {
    const QPoint d = box.center() - window.center();
    EXPECT_LE(std::abs(d.x()), 3) << what << " at " << Describe(box) << ", the options window at "
                                  << Describe(window);
    EXPECT_LE(std::abs(d.y()), 3) << what << " at " << Describe(box) << ", the options window at "
                                  << Describe(window);
}

TEST_F(Form3OnTheScreen, BoxesAndTheDropDownOpenOverTheWindowAtEveryOpening) {
    startUpWithoutMusic();
    for (int opening = 1; opening <= Openings; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        QPointer<Form3> form;
        QRect window; // the options window on the screen
        QStringList seen, answers;
        screentruth::ShownWindows watch([&](QWidget* w) {
            if (auto* f = qobject_cast<Form3*>(w)) {
                form = f;
                window = FrameOnScreen(f);
                seen << "options";
                // Qt's record of the window's place, which the boxes and the drop-down start
                // from.
                const QPoint recorded = screentruth::RecordedOnScreen(f);
                EXPECT_EQ(recorded, ClientOnScreen(f).topLeft())
                    << "Qt has the options window at " << Describe(recorded) << ", it is at "
                    << Describe(ClientOnScreen(f));
                f->Combo1->showPopup();
                return;
            }
            if (!form)
                return;
            if (w->windowFlags().testFlag(Qt::Popup)) {
                seen << "drop-down";
                const QRect list = FrameOnScreen(w);
                const QRect combo(ClientOnScreen(form).topLeft() + form->Combo1->pos(),
                                  form->Combo1->size());
                EXPECT_LE(std::abs(list.left() - combo.left()), 2)
                    << "the drop-down at " << Describe(list) << ", its list at " << Describe(combo);
                EXPECT_TRUE(list.top() >= combo.top() - list.height() &&
                            list.top() <= combo.bottom() + 2)
                    << "the drop-down at " << Describe(list) << ", its list at " << Describe(combo);
                form->Combo1->hidePopup();
                // The clear-board question answered wrongly, then rightly with no top ten
                // stored (the top ten's own failure box, which names no owner), then the
                // Hotstuff question.
                answers = {QStringLiteral("not the phrase"), QStringLiteral("lorbek sunavi"),
                           QStringLiteral("not her")};
                QTest::mouseClick(form->Command1, Qt::LeftButton);
                QTest::mouseClick(form->Command1, Qt::LeftButton);
                form->HotstuffCheck->click();
                QTest::mouseClick(form->Command2, Qt::LeftButton);
                return;
            }
            if (auto* input = qobject_cast<QInputDialog*>(w)) {
                seen << input->windowTitle();
                ExpectCentredOn(FrameOnScreen(input), window, "the input box");
                input->findChild<QLineEdit*>()->setText(answers.takeFirst());
                input->accept();
                return;
            }
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                seen << box->windowTitle();
                ExpectCentredOn(FrameOnScreen(box), window, "the message box");
                box->button(QMessageBox::Ok)->click();
            }
        });
        zobrak::ShowOptions(owner_.get(), main_);
        EXPECT_EQ(seen, QStringList({"options", "drop-down",
                                     "Warning, somebody will angry if you clear the board..",
                                     "Wrong number, idiot !!",
                                     "Warning, somebody will angry if you clear the board..",
                                     "ClearTopTen", "This is not free"}));
        ASSERT_TRUE(form.isNull()) << "OK closed the window";
        if (HasFailure())
            break; // one opening tells it all
    }
}

} // namespace
