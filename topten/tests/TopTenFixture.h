#pragma once
// Every top-ten test runs against a real settings file in a fresh XDG_CONFIG_HOME, with the
// scripted dialogs in place and the module's state as at start-up.

#include "platform/ScriptedDialogs.h"
#include "platform/SettingsStore.h"
#include "platform/tests/ConfigHome.h"
#include "platform/tests/OneSetting.h"
#include "platform/tests/QStringPrinter.h"
#include "topten/modHiScores.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace modHiScores {
inline bool operator==(const TopTenEntry& a, const TopTenEntry& b) {
    return a.Score == b.Score && a.Name == b.Name;
}
inline void PrintTo(const TopTenEntry& e, std::ostream* os) {
    *os << "(\"" << e.Name.toStdString() << "\", " << e.Score << ")";
}
} // namespace modHiScores

using Board = std::array<modHiScores::TopTenEntry, 10>;

class TopTenStore : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        configHome_.pointAt(home_.path());
        modHiScores::State = {};
    }

    static QString file() { return platform::settingsFile(QStringLiteral("Zobrak_prj")); }
    static void store(int key, const QString& value) {
        ASSERT_TRUE(platform::writeSetting(QStringLiteral("Zobrak_prj"), QStringLiteral("HiScores"),
                                           QString::number(key), value));
    }
    // The stored text of a key, or "<missing>".
    static QString stored(int key) {
        return platform::readSetting(QStringLiteral("Zobrak_prj"), QStringLiteral("HiScores"),
                                     QString::number(key), QStringLiteral("<missing>"))
            .value;
    }
    // The stored text of every key, in key order.
    static QStringList storedRows() {
        QStringList rows;
        for (int k = 0; k < 10; ++k)
            rows.append(stored(k));
        return rows;
    }
    // A win in `seconds` by `name`, as the win sequence runs it: the check with its nick name,
    // and the save after a new entry. No failure box may come.
    void win(int16_t seconds, const QString& name) {
        modHiScores::LastTime = seconds;
        dialogs_.answerInput(name);
        modHiScores::CheckTopTen();
        if (modHiScores::NewEntry != 0)
            modHiScores::SaveTopTen();
        modHiScores::NewEntry = 0;
        for (const platform::DialogCall& c : dialogs_.calls(platform::DialogKind::MessageBox))
            ADD_FAILURE() << c.title.toStdString() << ": " << c.text.toStdString();
    }
    // Expects exactly one failure box of `operation`, as the top-ten operations show it.
    void expectFailureBox(const char* operation) {
        ASSERT_EQ(dialogs_.calls().size(), 1u);
        const platform::DialogCall& c = dialogs_.calls()[0];
        EXPECT_EQ(c.kind, platform::DialogKind::MessageBox);
        EXPECT_EQ(c.title, QString::fromLatin1(operation));
        EXPECT_FALSE(c.text.isEmpty());
        EXPECT_EQ(c.icon, platform::Icon::None);
        EXPECT_EQ(c.buttons, platform::Buttons::Ok);
    }

    // Loads over `before` a store that fails the load; the text of its one box.
    QString failedLoadOver(const Board& before) {
        modHiScores::TopTen = before;
        dialogs_.answerMessage(platform::Button::Ok);
        modHiScores::LoadTopTenBoard();
        expectFailureBox("LoadTopTenBoard");
        return dialogs_.calls().empty() ? QString() : dialogs_.calls()[0].text;
    }

    QTemporaryDir home_;
    ScopedConfigHome configHome_;
    platform::ScriptedDialogs dialogs_;
};
