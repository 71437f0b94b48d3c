/*
 * Tests ScriptedDialogs, which, while it exists, is what dialogs() returns. Answers are queued
 * with answerMessage, answerInput, cancelInput and answerOpenFile and handed out in queue order,
 * one per dialogs() call, and each call is recorded as a DialogCall that calls() returns. A call
 * with no answer queued, or whose next answer is of another kind, raises a nonfatal gtest failure
 * and throws ScriptedDialogs::Unscripted.
 */
#include "platform/ScriptedDialogs.h"

#include "platform/tests/QStringPrinter.h"

#include <QWidget>
#include <gtest/gtest-spi.h>

using namespace platform;

namespace {

TEST(ScriptedDialogs, InstallsItselfRecordsEveryCallAndAnswersInOrder) {
    // Saved so the end of the test can check that destroying d gives dialogs() back its former
    // target.
    Dialogs* before = &dialogs();
    {
        ScriptedDialogs d;
        ASSERT_EQ(&dialogs(), &d);
        QWidget owner;
        // Each dialogs() call below takes the next of these four answers, so their order must
        // match the order of the calls.
        d.answerMessage(Button::No);
        d.answerInput(QStringLiteral("Budi"));
        // Answers the second inputBox with an empty QString, which is what the check on the third
        // call expects.
        d.cancelInput();
        d.answerOpenFile(QStringLiteral("/tmp/a.map"));

        EXPECT_EQ(dialogs().messageBox(&owner, QStringLiteral("t"), QStringLiteral("c"),
                                       Icon::Critical, Buttons::YesNo, Button::Yes),
                  Button::No);
        EXPECT_EQ(dialogs().inputBox(nullptr, QStringLiteral("p"), QStringLiteral("c2"),
                                     QStringLiteral("Pocong")),
                  QStringLiteral("Budi"));
        EXPECT_EQ(dialogs().inputBox(nullptr, QStringLiteral("p"), QStringLiteral("c2"),
                                     QStringLiteral("Pocong")),
                  QString());
        EXPECT_EQ(dialogs().openFile(&owner, QStringLiteral("Map file (*.map) |*.map|"),
                                     QStringLiteral("o"), QStringLiteral("x.map")),
                  QStringLiteral("/tmp/a.map"));

        // Every call is recorded, the cancelled input included; calls(kind) keeps only that kind,
        // which gives two inputBox calls.
        ASSERT_EQ(d.calls().size(), 4u);
        const DialogCall& m = d.calls()[0];
        EXPECT_EQ(m.kind, DialogKind::MessageBox);
        EXPECT_EQ(m.owner, &owner);
        EXPECT_EQ(m.text, QStringLiteral("t"));
        EXPECT_EQ(m.title, QStringLiteral("c"));
        EXPECT_EQ(m.icon, Icon::Critical);
        EXPECT_EQ(m.buttons, Buttons::YesNo);
        EXPECT_EQ(m.defaultButton, Button::Yes);
        const DialogCall& i = d.calls()[1];
        EXPECT_EQ(i.kind, DialogKind::InputBox);
        EXPECT_EQ(i.text, QStringLiteral("p"));
        EXPECT_EQ(i.defaultAnswer, QStringLiteral("Pocong"));
        const DialogCall& o = d.calls()[3];
        EXPECT_EQ(o.kind, DialogKind::OpenFile);
        EXPECT_EQ(o.filter, QStringLiteral("Map file (*.map) |*.map|"));
        EXPECT_EQ(o.fileName, QStringLiteral("x.map"));
        EXPECT_EQ(d.calls(DialogKind::InputBox).size(), 2u);
        EXPECT_EQ(d.unusedAnswers(), 0u);
    }
    EXPECT_EQ(&dialogs(), before);
}

TEST(ScriptedDialogs, RunsTheDuringActionBeforeAnswering) {
    ScriptedDialogs d;
    QString seen;
    d.answerMessage(Button::Ok, [&](const DialogCall& c) { seen = c.text; });
    dialogs().messageBox(nullptr, QStringLiteral("up"), QString(), Icon::None, Buttons::Ok,
                         Button::Ok);
    EXPECT_EQ(seen, QStringLiteral("up"));
}

TEST(ScriptedDialogs, ACallWithoutItsAnswerFailsTheTestAndStopsTheCaller) {
    ScriptedDialogs d;
    // Unscripted is caught here because the unanswered call throws after it reports, so the caller
    // never goes on with an answer nobody chose; with nothing thrown, the result is an empty
    // string.
    auto ask = [] {
        try {
            dialogs().inputBox(nullptr, QStringLiteral("Nick?"), QString(), QString());
        } catch (const ScriptedDialogs::Unscripted& e) {
            return e.message;
        }
        return std::string();
    };
    std::string message;
    // EXPECT_NONFATAL_FAILURE requires exactly one nonfatal failure whose message contains this
    // text; the thrown message must also carry the prompt.
    EXPECT_NONFATAL_FAILURE(message = ask(), "no answer scripted for call 1, inputBox");
    EXPECT_NE(message.find("Nick?"), std::string::npos);

    // The only answer queued is for messageBox, so the inputBox call fails; the answer is not
    // consumed, which leaves one unused.
    d.answerMessage(Button::Ok);
    EXPECT_NONFATAL_FAILURE(ask(), "the next scripted answer is for messageBox");
    EXPECT_EQ(d.unusedAnswers(), 1u);
}

TEST(ScriptedDialogs, AButtonTheBoxDoesNotHaveIsAFailure) {
    ScriptedDialogs d;
    // The box offers only Ok, so a scripted Yes cannot be pressed on it.
    d.answerMessage(Button::Yes);
    EXPECT_NONFATAL_FAILURE(
        dialogs().messageBox(nullptr, QString(), QString(), Icon::None, Buttons::Ok, Button::Ok),
        "scripted button does not exist");
}

} // namespace
