// The two access phrases: clearing the stored top ten and unlocking the Hotstuff option,
// with the phrases from their defaults and from the game's settings file.

#include "platform/SettingsStore.h"
#include "platform/tests/OneSetting.h"
#include "windows/tests/form3_support.h"

#include <QFileInfo>

using namespace form3test;
using platform::DialogKind;

namespace {

// The application and section under which the top ten is stored. In these tests, a value under
// entry "0" stands for a stored top ten.
const QString App = QStringLiteral("Zobrak_prj");
const QString HiScores = QStringLiteral("HiScores");

class Phrases : public Form3Test {
  protected:
    void storeATopTen() {
        ASSERT_TRUE(
            platform::writeSetting(App, HiScores, QStringLiteral("0"), QStringLiteral("Budi  42")));
    }
    // Reads entry 0 with a sentinel default, so true means some value is still stored. A failed
    // read fails the test but still returns an answer.
    bool topTenStored() {
        const auto r =
            platform::readSetting(App, HiScores, QStringLiteral("0"), QStringLiteral("<none>"));
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.value != QStringLiteral("<none>");
    }
    // Presses "&Do it !!" with the mouse, answering the input box with `answer`, and OK on
    // the message box that follows when `message`.
    void doIt(const QString& answer, bool message = false) {
        // Answers are queued before the click because the click's handler asks its questions
        // during the click. The message answer is queued only when a refusal or failure message is
        // expected.
        dialogs_.answerInput(answer);
        if (message)
            dialogs_.answerMessage(platform::Button::Ok);
        QTest::mouseClick(form_->Command1, Qt::LeftButton);
    }
    // Ticks the Hotstuff box with the mouse; `answer` (when given) goes into the input box.
    void tickHotstuff(std::optional<QString> answer) {
        // An empty answer queues nothing, for ticks that are expected to ask no question.
        if (answer)
            dialogs_.answerInput(*answer);
        QTest::mouseClick(form_->HotstuffCheck, Qt::LeftButton);
    }
};

struct Answer {
    const char* name;
    QString typed; // Cancel gives the empty text, like OK on an empty field
    // Whether the typed text should pass as the phrase.
    bool accepted;
};

void PrintTo(const Answer& a, std::ostream* os) {
    *os << a.name;
}

class ClearBoard : public Phrases, public ::testing::WithParamInterface<Answer> {};

// Exactly one input box is asked whatever the answer, and the options window owns it. Then either
// the top ten is gone with no message, or one critical OK message appears and the top ten stays.
// No queued answer may be left unused.
TEST_P(ClearBoard, ClearsOnlyForThePhraseInAnyLetterCase) {
    const Answer& a = GetParam();
    storeATopTen();
    open();
    doIt(a.typed, /*message=*/!a.accepted);

    const auto inputs = dialogs_.calls(DialogKind::InputBox);
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].text, "Please insert the Key Number !!");
    EXPECT_EQ(inputs[0].title, "Warning, somebody will angry if you clear the board..");
    EXPECT_TRUE(inputs[0].defaultAnswer.isEmpty());
    EXPECT_EQ(inputs[0].owner, form_.data());

    const auto messages = dialogs_.calls(DialogKind::MessageBox);
    if (a.accepted) {
        EXPECT_TRUE(messages.empty()) << "clearing says nothing when it works";
        EXPECT_FALSE(topTenStored());
    } else {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "Don't insert your girlfriend phone number !");
        EXPECT_EQ(messages[0].title, "Wrong number, idiot !!");
        EXPECT_EQ(messages[0].icon, platform::Icon::Critical);
        EXPECT_EQ(messages[0].buttons, platform::Buttons::Ok);
        EXPECT_TRUE(topTenStored());
    }
    EXPECT_TRUE(form_->isVisible()) << "the window stays open";
    EXPECT_EQ(dialogs_.unusedAnswers(), 0u);
}

// Letter case is ignored, but blanks are compared exactly. A leading, trailing or doubled blank is
// refused, and so are the Hotstuff phrase and Cancel's empty text.
INSTANTIATE_TEST_SUITE_P(Answers, ClearBoard,
                         ::testing::Values(Answer{"Right", "lorbek sunavi", true},
                                           Answer{"Capitals", "LORBEK SUNAVI", true},
                                           Answer{"MixedCase", "Lorbek SuNavi", true},
                                           Answer{"Wrong", "lorbek sunav", false},
                                           Answer{"EmptyOrCancel", "", false},
                                           Answer{"BlankBefore", " lorbek sunavi", false},
                                           Answer{"BlankAfter", "lorbek sunavi ", false},
                                           Answer{"TwoBlanksBetween", "lorbek  sunavi", false},
                                           Answer{"TheOtherPhrase", "tomber vaskil", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second right answer tries to clear a top ten that is already cleared. That failure comes as
// a message titled ClearTopTen, and the window stays open.
TEST_F(Phrases, ClearingTwiceShowsTheTopTensOwnFailure) {
    storeATopTen();
    open();
    doIt(QStringLiteral("lorbek sunavi"));
    EXPECT_FALSE(topTenStored());
    doIt(QStringLiteral("lorbek sunavi"), /*message=*/true);
    const auto messages = dialogs_.calls(DialogKind::MessageBox);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "ClearTopTen");
    EXPECT_TRUE(form_->isVisible());
}

class Hotstuff : public Phrases, public ::testing::WithParamInterface<Answer> {};

// The Hotstuff question never ends in a message. A right answer sets Hot to -1 at once; a wrong
// one unticks the box and leaves Hot at 0 with no write.
TEST_P(Hotstuff, TickingAsksThePhrase) {
    const Answer& a = GetParam();
    open();
    // Cleared after opening, so only the handlers fired by this tick are compared.
    trace_.clear();
    tickHotstuff(a.typed);

    const auto inputs = dialogs_.calls(DialogKind::InputBox);
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].text, "Who's my girlfriend !!");
    EXPECT_EQ(inputs[0].title, "This is not free");
    EXPECT_TRUE(inputs[0].defaultAnswer.isEmpty());
    EXPECT_TRUE(dialogs_.calls(DialogKind::MessageBox).empty()) << "never a message";

    if (a.accepted) {
        EXPECT_EQ(main_.hot, -1) << "Hot is set at once, before OK";
        EXPECT_TRUE(form_->HotstuffCheck->isChecked());
        EXPECT_EQ(form_->HotstuffCheck->text(), "Yeahh");
        EXPECT_EQ(trace_, QStringList({"HotstuffCheck_Click"}));
    } else {
        EXPECT_EQ(main_.hot, 0);
        EXPECT_TRUE(main_.hotWrites.empty());
        EXPECT_FALSE(form_->HotstuffCheck->isChecked());
        EXPECT_EQ(form_->HotstuffCheck->text(), "No please");
        // The untick runs the handler again from within itself.
        EXPECT_EQ(trace_, QStringList({"HotstuffCheck_Click", "HotstuffCheck_Click"}));
    }
}

// The same rules as the clearing phrase: case is ignored, a trailing blank is refused, and the
// clearing phrase does not unlock the box.
INSTANTIATE_TEST_SUITE_P(Answers, Hotstuff,
                         ::testing::Values(Answer{"Right", "tomber vaskil", true},
                                           Answer{"Capitals", "TOMBER VASKIL", true},
                                           Answer{"Wrong", "tomber", false},
                                           Answer{"EmptyOrCancel", "", false},
                                           Answer{"BlankAfter", "tomber vaskil ", false},
                                           Answer{"TheOtherPhrase", "lorbek sunavi", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Within one visit, Hot stays -1 through unticks and ticks, so only the first tick asks. OK with
// the box unticked then sets Hot to 0, and the next visit asks again.
TEST_F(Phrases, OnceUnlockedTheHotstuffBoxTicksWithoutAQuestionUntilOkTurnsItOff) {
    open();
    tickHotstuff(QStringLiteral("tomber vaskil"));
    ASSERT_EQ(main_.hot, -1);
    tickHotstuff(std::nullopt); // untick
    EXPECT_EQ(form_->HotstuffCheck->text(), "No please");
    EXPECT_EQ(main_.hot, -1) << "only OK turns it off";
    tickHotstuff(std::nullopt); // tick again: no question
    EXPECT_EQ(form_->HotstuffCheck->text(), "Yeahh");
    tickHotstuff(std::nullopt); // untick, then OK
    // One dialog in all: the unlocking input box. The later ticks ask nothing.
    EXPECT_EQ(dialogs_.calls().size(), 1u);
    pressOk();
    EXPECT_EQ(main_.hot, 0);

    // The next visit asks again.
    open();
    tickHotstuff(QStringLiteral("no idea"));
    EXPECT_EQ(dialogs_.calls(DialogKind::InputBox).size(), 2u);
    EXPECT_FALSE(form_->HotstuffCheck->isChecked());
    EXPECT_EQ(main_.hot, 0);
}

// --- the phrases from the game's settings file ---------------------------------------------

TEST_F(Phrases, TheSettingsFileIsTheGamesOwnBesideTheTopTen) {
    // The phrases live in a settings.ini of their own, under the application's folder in the
    // configuration path. That file differs from the one holding the top ten. While the file holds
    // no phrases, the defaults apply.
    EXPECT_EQ(zobrak::GameSettingsPath(), config_.path() + "/Zobrak_prj/settings.ini");
    EXPECT_NE(QFileInfo(zobrak::GameSettingsPath()).fileName(),
              QFileInfo(platform::settingsFile(App)).fileName());
    EXPECT_EQ(zobrak::ClearBoardPhrase(), "lorbek sunavi");
    EXPECT_EQ(zobrak::HotstuffPhrase(), "tomber vaskil");
}

TEST_F(Phrases, PhrasesSetInTheFileReplaceTheDefaults) {
    writeAccess(QStringLiteral("ClearBoardPhrase"), "buka pintu");
    // The escaped quotes store a quoted value. Its blank at each end and the two blanks between
    // the words are therefore kept as part of the phrase.
    writeAccess(QStringLiteral("HotstuffPhrase"), "\" dua  kata \"");
    storeATopTen();
    open();

    // The default clearing phrase no longer works once the file names another one.
    doIt(QStringLiteral("lorbek sunavi"), /*message=*/true);
    EXPECT_TRUE(topTenStored()) << "the default no longer opens it";
    doIt(QStringLiteral("Buka Pintu"));
    EXPECT_FALSE(topTenStored());

    tickHotstuff(QStringLiteral("tomber vaskil"));
    EXPECT_EQ(main_.hot, 0);
    tickHotstuff(QStringLiteral(" DUA  kata ")); // blanks kept by the quotes
    EXPECT_EQ(main_.hot, -1);
    EXPECT_EQ(dialogs_.unusedAnswers(), 0u);
}

// The file is changed after the window opened, and the new phrase still wins. The phrase is
// therefore looked up anew for each question, not when the window loads.
TEST_F(Phrases, ThePhraseIsReadAtEveryQuestion) {
    storeATopTen();
    open();
    writeAccess(QStringLiteral("ClearBoardPhrase"), "satu");
    doIt(QStringLiteral("lorbek sunavi"), true); // the window was open before the file changed
    EXPECT_TRUE(topTenStored());
    doIt(QStringLiteral("satu"));
    EXPECT_FALSE(topTenStored());
    EXPECT_EQ(dialogs_.unusedAnswers(), 0u);
}

TEST_F(Phrases, AnEmptyPhraseInTheFileKeepsTheDefault) {
    // Otherwise Cancel (the empty answer) would clear the top ten.
    writeAccess(QStringLiteral("ClearBoardPhrase"), "");
    // A quoted empty value counts as no phrase, just like a bare empty one.
    writeAccess(QStringLiteral("HotstuffPhrase"), "\"\"");
    storeATopTen();
    open();
    // Cancel's empty answer is refused, and the default phrase still clears the top ten
    // afterwards.
    doIt(QString(), /*message=*/true);
    EXPECT_TRUE(topTenStored());
    tickHotstuff(QString());
    EXPECT_EQ(main_.hot, 0);
    doIt(QStringLiteral("lorbek sunavi"));
    EXPECT_FALSE(topTenStored());
}

// Answers match in any letter case, yet a stored phrase with a capital rejects even its exact
// spelling. The answer is therefore lowered before it is compared with the phrase as stored.
TEST_F(Phrases, APhraseWithACapitalCanNeverBeMatched) {
    writeAccess(QStringLiteral("HotstuffPhrase"), "Tomber");
    open();
    tickHotstuff(QStringLiteral("Tomber"));
    EXPECT_EQ(main_.hot, 0);
}

// Without quotes, the comma does not cut the value short; the whole text is the phrase.
TEST_F(Phrases, AnUnquotedPhraseWithACommaStillCounts) {
    writeAccess(QStringLiteral("ClearBoardPhrase"), "halo, dunia");
    EXPECT_EQ(zobrak::ClearBoardPhrase(), "halo, dunia");
}

} // namespace
