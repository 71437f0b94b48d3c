// The Hotstuff phrase beyond the main answers: letter case and blanks in the answer, and the
// phrase taken from the settings file afresh at every question.

#include "windows/tests/form3_support.h"

using namespace form3test;
using platform::DialogKind;

namespace {

class MoreHotstuff : public Form3Test {
  protected:
    void tick(const QString& answer) {
        dialogs_.answerInput(answer);
        QTest::mouseClick(form_->HotstuffCheck, Qt::LeftButton);
    }
};

TEST_F(MoreHotstuff, AnyLetterCaseCountsButBlanksDoNot) {
    open();
    const QString refused[] = {QStringLiteral(" tomber vaskil"), QStringLiteral("tomber  vaskil"),
                               QStringLiteral("tomber\tvaskil"), QStringLiteral("tombervaskil")};
    for (const QString& answer : refused) {
        tick(answer);
        EXPECT_FALSE(form_->HotstuffCheck->isChecked()) << answer.toStdString();
        EXPECT_EQ(form_->HotstuffCheck->text(), "No please");
        EXPECT_EQ(main_.hot, 0) << answer.toStdString();
    }
    tick(QStringLiteral("ToMbEr VaSkIl"));
    EXPECT_EQ(main_.hot, -1);
    EXPECT_EQ(form_->HotstuffCheck->text(), "Yeahh");
    EXPECT_EQ(dialogs_.calls(DialogKind::InputBox).size(), std::size(refused) + 1);
    EXPECT_TRUE(dialogs_.calls(DialogKind::MessageBox).empty());
}

TEST_F(MoreHotstuff, ThePhraseIsReadAtEveryQuestion) {
    open();
    writeAccess(QStringLiteral("HotstuffPhrase"), "kunci baru"); // while the window is open
    tick(QStringLiteral("tomber vaskil"));
    EXPECT_EQ(main_.hot, 0) << "the default gave way to the file's phrase";
    tick(QStringLiteral("Kunci Baru"));
    EXPECT_EQ(main_.hot, -1);
    EXPECT_EQ(dialogs_.unusedAnswers(), 0u);
}

} // namespace
