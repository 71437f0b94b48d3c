#pragma once
// A stand-in for the dialogs in tests: it records every call and answers from a queue that the
// test fills beforehand. A call with no answer queued for it (or with an answer of another
// kind next in the queue) is reported as a test failure and then thrown as
// ScriptedDialogs::Unscripted, which is no std::exception, so that code under test which
// catches its own failures cannot swallow it and loop on.
//
//     platform::ScriptedDialogs dialogs;          // installs itself until destroyed
//     dialogs.answerInput(QStringLiteral("Budi"));
//     modHiScores::AddTopTen();
//     ASSERT_EQ(dialogs.calls().size(), 1u);
//     EXPECT_EQ(dialogs.calls()[0].title, QStringLiteral("Selamat yaa, kong !!"));

#include "platform/Dialogs.h"

#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class DialogKind { MessageBox, InputBox, OpenFile };

// One call of the dialogs, with every argument it was given. Fields that the call's kind does
// not have stay at their defaults.
struct DialogCall {
    DialogKind kind = DialogKind::MessageBox;
    QWidget* owner = nullptr;
    QString text;  // message text, or the input box's prompt
    QString title; // caption of the box or dialog
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    Button defaultButton = Button::Ok;
    QString defaultAnswer; // input box
    QString filter;        // open-file dialog
    QString fileName;      // open-file dialog
};

inline const char* toString(DialogKind k) {
    switch (k) {
    case DialogKind::MessageBox:
        return "messageBox";
    case DialogKind::InputBox:
        return "inputBox";
    case DialogKind::OpenFile:
        return "openFile";
    }
    return "?";
}

inline std::string describe(const DialogCall& c) {
    std::string s = toString(c.kind);
    s += "(text/prompt \"" + c.text.toStdString() + "\", title \"" + c.title.toStdString() + "\"";
    if (c.kind == DialogKind::InputBox)
        s += ", default answer \"" + c.defaultAnswer.toStdString() + "\"";
    if (c.kind == DialogKind::OpenFile)
        s += ", filter \"" + c.filter.toStdString() + "\", file name \"" +
             c.fileName.toStdString() + "\"";
    return s + ")";
}

class ScriptedDialogs final : public Dialogs {
  public:
    // Thrown after the failure has been reported, when a call finds no answer for it.
    struct Unscripted {
        std::string message;
    };

    // `during` runs while the dialog "is up", before it answers (for example to let timers
    // tick or to look at the window behind it).
    using During = std::function<void(const DialogCall&)>;

    ScriptedDialogs() { setDialogs(this); }
    ~ScriptedDialogs() override {
        if (&dialogs() == this)
            setDialogs(nullptr);
    }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Queue the answer of the next message box.
    void answerMessage(Button b, During during = {}) {
        queue_.push_back({DialogKind::MessageBox, b, {}, std::move(during)});
    }
    // Queue the text typed into the next input box and confirmed with OK.
    void answerInput(const QString& text, During during = {}) {
        queue_.push_back({DialogKind::InputBox, Button::Ok, text, std::move(during)});
    }
    // Queue Cancel on the next input box (it gives an empty text).
    void cancelInput(During during = {}) { answerInput(QString(), std::move(during)); }
    // Queue the path chosen in the next open-file dialog; an empty path is Cancel.
    void answerOpenFile(const QString& path, During during = {}) {
        queue_.push_back({DialogKind::OpenFile, Button::Ok, path, std::move(during)});
    }

    const std::vector<DialogCall>& calls() const { return calls_; }
    // Calls of one kind, in order.
    std::vector<DialogCall> calls(DialogKind kind) const {
        std::vector<DialogCall> out;
        for (const DialogCall& c : calls_)
            if (c.kind == kind)
                out.push_back(c);
        return out;
    }
    size_t unusedAnswers() const { return queue_.size(); }
    void clear() {
        calls_.clear();
        queue_.clear();
    }

    Button messageBox(QWidget* owner, const QString& text, const QString& title, Icon icon,
                      Buttons buttons, Button defaultButton) override {
        DialogCall c;
        c.kind = DialogKind::MessageBox;
        c.owner = owner;
        c.text = text;
        c.title = title;
        c.icon = icon;
        c.buttons = buttons;
        c.defaultButton = defaultButton;
        return take(std::move(c)).button;
    }

    QString inputBox(QWidget* owner, const QString& prompt, const QString& title,
                     const QString& defaultAnswer) override {
        DialogCall c;
        c.kind = DialogKind::InputBox;
        c.owner = owner;
        c.text = prompt;
        c.title = title;
        c.defaultAnswer = defaultAnswer;
        return take(std::move(c)).text;
    }

    QString openFile(QWidget* owner, const QString& filter, const QString& title,
                     const QString& fileName) override {
        DialogCall c;
        c.kind = DialogKind::OpenFile;
        c.owner = owner;
        c.title = title;
        c.filter = filter;
        c.fileName = fileName;
        return take(std::move(c)).text;
    }

  private:
    struct Answer {
        DialogKind kind;
        Button button;
        QString text;
        During during;
    };

    Answer take(DialogCall c) {
        calls_.push_back(c);
        if (queue_.empty() || queue_.front().kind != c.kind) {
            std::string msg = "ScriptedDialogs: no answer scripted for call " +
                              std::to_string(calls_.size()) + ", " + describe(c);
            if (!queue_.empty())
                msg += std::string("; the next scripted answer is for ") +
                       toString(queue_.front().kind);
            ADD_FAILURE() << msg;
            throw Unscripted{msg};
        }
        Answer a = std::move(queue_.front());
        queue_.pop_front();
        if (a.during)
            a.during(c);
        if (c.kind == DialogKind::MessageBox) {
            const bool fits =
                c.buttons == Buttons::Ok ? a.button == Button::Ok : a.button != Button::Ok;
            EXPECT_TRUE(fits) << "ScriptedDialogs: scripted button does not exist on "
                              << describe(c);
        }
        return a;
    }

    std::vector<DialogCall> calls_;
    std::deque<Answer> queue_;
};

} // namespace platform
