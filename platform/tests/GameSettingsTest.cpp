// The access phrases as the game's settings file gives them.

#include "platform/GameSettings.h"

#include "platform/tests/ConfigHome.h"
#include "platform/tests/QStringPrinter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// One settings file as written to disk and the two phrases expected back from it; `name` labels
// the instance in failures and in the generated test name.
struct PhraseFile {
    const char* name;
    QByteArray text;   // the whole file
    const char* clear; // ClearBoardPhrase as read
    const char* hot;   // HotstuffPhrase as read
};

// Prints only the case name, so a failure does not dump the file's bytes with their control
// characters.
void PrintTo(const PhraseFile& c, std::ostream* os) {
    *os << c.name;
}

class GameSettingsFile : public ::testing::TestWithParam<PhraseFile> {
  protected:
    // Each case gets a fresh temporary directory, handed to home_ before write() asks for the
    // settings path, so no case sees another's file.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        home_.pointAt(dir_.path());
    }
    // Creates the parent directories first, since the settings path may lie below directories the
    // fresh home lacks; Truncate and the size check make the file hold exactly `text`.
    void write(const QByteArray& text) {
        const QString path = zobrak::GameSettingsPath();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(text), text.size());
    }

    // Declared before home_, so the directory exists before home_ is pointed at it and is removed
    // only after home_ is gone.
    QTemporaryDir dir_;
    ScopedConfigHome home_;
};

// Both phrases are read after one write; a phrase the file does not give, or gives empty, comes
// back as its default.
TEST_P(GameSettingsFile, GivesThePhrasesAsWritten) {
    write(GetParam().text);
    EXPECT_EQ(zobrak::ClearBoardPhrase(), QString::fromUtf8(GetParam().clear));
    EXPECT_EQ(zobrak::HotstuffPhrase(), QString::fromUtf8(GetParam().hot));
}

// The table expects any line ending, a last line without one, and a byte order mark to be
// accepted; lines starting with # or ; (even indented) are skipped; only keys under [Access]
// count; blanks around names and headers are dropped; a repeated key takes its later value; ; # ,
// and = inside a value are kept; quotes keep inner blanks; and section and key names match case
// exactly.
INSTANTIATE_TEST_SUITE_P(
    Table, GameSettingsFile,
    ::testing::Values(
        PhraseFile{"LF", "[Access]\nClearBoardPhrase=satu\nHotstuffPhrase=dua\n", "satu", "dua"},
        PhraseFile{"CRLF", "[Access]\r\nClearBoardPhrase=satu\r\nHotstuffPhrase=dua\r\n", "satu",
                   "dua"},
        PhraseFile{"CR", "[Access]\rClearBoardPhrase=satu\rHotstuffPhrase=dua\r", "satu", "dua"},
        PhraseFile{"NoLineEndAtTheEnd", "[Access]\nHotstuffPhrase=dua", "lorbek sunavi", "dua"},
        PhraseFile{"ByteOrderMark", "\xEF\xBB\xBF[Access]\nClearBoardPhrase=satu\n", "satu",
                   "tomber vaskil"},
        PhraseFile{"CommentsAndBlankLines",
                   "# mine\n\n  ; ClearBoardPhrase=no\n[Access]\n\t# HotstuffPhrase=no\n"
                   "ClearBoardPhrase=satu\n",
                   "satu", "tomber vaskil"},
        PhraseFile{"OtherSectionsDoNotCount",
                   "ClearBoardPhrase=none\n[Other]\nClearBoardPhrase=no\n[Access]\n"
                   "HotstuffPhrase=dua\n[More]\nClearBoardPhrase=no\n",
                   "lorbek sunavi", "dua"},
        PhraseFile{"BlanksAroundNamesAndHeader",
                   "  [ Access ]  \n  ClearBoardPhrase  =  satu dua  \n", "satu dua",
                   "tomber vaskil"},
        PhraseFile{"TheLaterLineWins",
                   "[Access]\nClearBoardPhrase=satu\n[Access]\nClearBoardPhrase=dua\n", "dua",
                   "tomber vaskil"},
        PhraseFile{"SignsArePartOfThePhrase", "[Access]\nClearBoardPhrase=a;b #c, d=e\n",
                   "a;b #c, d=e", "tomber vaskil"},
        PhraseFile{"QuotesKeepBlanks", "[Access]\nHotstuffPhrase=\"  dua \"\n", "lorbek sunavi",
                   "  dua "},
        PhraseFile{"EmptyKeepsTheDefault", "[Access]\nClearBoardPhrase=\nHotstuffPhrase=\"\"\n",
                   "lorbek sunavi", "tomber vaskil"},
        PhraseFile{"NamesAreCaseSensitive",
                   "[access]\nClearBoardPhrase=satu\n[Access]\n"
                   "hotstuffphrase=dua\n",
                   "lorbek sunavi", "tomber vaskil"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
