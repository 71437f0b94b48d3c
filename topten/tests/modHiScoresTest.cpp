/*
 * Tests the modHiScores top-ten board: ten rows, each a six-character name and a time in seconds,
 * held in TopTen and stored as one INI value per row, the name followed by the digits. The
 * fixture's helpers (dialogs_, store, stored, storedRows, win, failedLoadOver, expectFailureBox)
 * let each test seed the file or the board, run LoadTopTenBoard, SaveTopTen, CheckTopTen,
 * AddTopTen, SortTopTen or ClearTopTen, and then check the rows, the stored values and the dialogs
 * that were asked for. The rules under test are these: a bad row costs only that row, a save
 * writes exactly ten keys, and a new time replaces only the slowest row.
 */
#include "topten/tests/TopTenFixture.h"

#include <QDir>
#include <algorithm>
#include <limits>
#include <vector>

using namespace modHiScores;

namespace {

// These are the exact prompt and title that every nick-name box must carry, and NickNameBox
// compares each recorded input call against them.
const QString Prompt = QStringLiteral("What's your nick name ?? (max 6 character)");
const QString Title = QStringLiteral("Selamat yaa, kong !!");

// Builds ten rows unlike the defaults and unlike each other: names "Old k " of six characters, and
// times 700+k that rise with k. A test can then tell which rows a load kept. This board is not in
// stored order, since row 9 is the slowest.
Board distinctBoard() {
    Board b;
    for (int k = 0; k < 10; ++k)
        b[k] = {700 + k, QStringLiteral("Old %1 ").arg(k)};
    return b;
}

// Names row k "rowk" padded to six characters, for example "row1  ", so that rows moved by a sort
// can be traced back to where they started.
Board boardOf(std::initializer_list<TopTenEntry::ScoreType> scores) {
    Board b;
    int k = 0;
    for (auto s : scores) {
        b[k] = {s, QStringLiteral("row%1  ").arg(k).left(6)};
        ++k;
    }
    return b;
}

TEST(TopTenEntry, BeforeAnyLoadEveryRowIsTheDefaultEntry) {
    const TopTenEntry e;
    EXPECT_EQ(e.Name, QStringLiteral("Wulani"));
    EXPECT_EQ(e.Score, 3600);
}

// Memory is seeded with distinctBoard first, which shows that with no key stored the load resets
// every row to the default instead of keeping what memory held. It also shows that the load asks
// nothing and creates no file.
TEST_F(TopTenStore, AnEmptyStoreLoadsTenDefaultRows) {
    TopTen = distinctBoard();
    LoadTopTenBoard();
    EXPECT_TRUE(dialogs_.calls().empty());
    for (const TopTenEntry& e : TopTen)
        EXPECT_EQ(e, (TopTenEntry{3600, QStringLiteral("Wulani")}));
    EXPECT_FALSE(QFile::exists(file()));
}

struct GoodValue {
    const char* stored;
    const char* name;
    TopTenEntry::ScoreType score;
};

// Each stored value is split after its sixth character. Those six characters are the name exactly,
// blanks included, and the rest must be an unsigned decimal that fits the score type. For example,
// "Wulani007" gives "Wulani" and 7, and the largest 64-bit value still loads.
TEST_F(TopTenStore, LoadSplitsEachValueIntoNameAndSeconds) {
    const GoodValue cases[] = {
        {"Budi  12", "Budi  ", 12},
        {"Wulani0", "Wulani", 0},
        {"Wulani007", "Wulani", 7},
        {"      3600", "      ", 3600},
        {"a,b=c;1", "a,b=c;", 1},
        {"\"q\"#&'5", "\"q\"#&'", 5},
        {"Zoë😀ab99", "Zoë😀ab", 99}, // the emoji is one character of the six
        {"日本語です!42", "日本語です!", 42},
        {"Wulani9223372036854775807", "Wulani", std::numeric_limits<int64_t>::max()},
        {"Budi   5", "Budi  ", 5}, // a blank and a plus sign, as a hand may write them
        {"Budi  +5 ", "Budi  ", 5},
    };
    for (int k = 0; k < 10; ++k)
        store(k, QString::fromUtf8(cases[k % std::size(cases)].stored));
    LoadTopTenBoard();
    EXPECT_TRUE(dialogs_.calls().empty());
    for (int k = 0; k < 10; ++k) {
        const GoodValue& c = cases[k % std::size(cases)];
        EXPECT_EQ(TopTen[k], (TopTenEntry{c.score, QString::fromUtf8(c.name)})) << c.stored;
    }
}

// A bad value at row 3 costs only that row: it keeps what it held, every other row loads, and
// the one box names the row and why.
struct BadValue {
    const char* what;
    const char* stored;
    friend void PrintTo(const BadValue& v, std::ostream* os) { *os << v.what; }
};

class BadStoredValue : public TopTenStore, public ::testing::WithParamInterface<BadValue> {};

TEST_P(BadStoredValue, CostsOnlyItsRow) {
    const BadValue& c = GetParam();
    // Every row first gets a good value, "New k 10k", whose name is "New k ", so that a
    // disturbance to any row beside the bad one would show.
    for (int k = 0; k < 10; ++k)
        store(k, QStringLiteral("New %1 %2").arg(k).arg(100 + k));
    store(3, QString::fromUtf8(c.stored));
    const Board before = distinctBoard();
    // failedLoadOver loads with before in memory, and the text it returns must name the bad row as
    // "entry 3".
    const QString text = failedLoadOver(before);
    EXPECT_TRUE(text.contains(QStringLiteral("entry 3"))) << text.toStdString();
    for (int k = 0; k < 10; ++k) {
        if (k == 3)
            EXPECT_EQ(TopTen[k], before[k]);
        else
            EXPECT_EQ(TopTen[k],
                      (TopTenEntry{100 + k, QStringLiteral("New %1").arg(k).append(' ')}));
    }
}

// Each bad value breaks one rule of the split. "Budi 1" is six characters and all name, so it has
// no time. Other cases have no digits, a sign or two, a blank between digits, a fraction or
// exponent, digits other than ASCII 0-9, or one past the 64-bit maximum. Six emoji fill the name
// and leave no time.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadStoredValue,
    ::testing::Values(BadValue{"Empty", ""}, BadValue{"Short", "Budi"},
                      BadValue{"SixCharacters", "Budi 1"}, BadValue{"OnlyBlanks", "Budi    "},
                      BadValue{"LettersAfterTheName", "Budi  12a"}, BadValue{"TwoX", "Delta 2x"},
                      BadValue{"OnlyLetters", "Wulanisatu"}, BadValue{"Sign", "Budi  -5"},
                      BadValue{"PlusAlone", "Budi  +"}, BadValue{"TwoPlus", "Budi  ++5"},
                      BadValue{"BlankInside", "Budi  1 2"}, BadValue{"Fraction", "Budi  1.5"},
                      BadValue{"Exponent", "Budi  1e3"}, BadValue{"OtherDigits", "Budi  ١٢"},
                      BadValue{"JustTooLarge", "Budi  9223372036854775808"},
                      BadValue{"Huge", "Budi  99999999999999999999999999999"},
                      BadValue{"EmojiNameNoTime", "😀😀😀😀😀😀"}),
    [](const auto& info) { return std::string(info.param.what); });

// Two bad rows still give a single box naming both rows. Each bad row keeps its old value while
// the good rows around them load.
TEST_F(TopTenStore, SeveralBadRowsShowInOneBox) {
    for (int k = 0; k < 10; ++k)
        store(k, QStringLiteral("New %1 %2").arg(k).arg(100 + k));
    store(2, QStringLiteral("Budi  x"));
    store(7, QStringLiteral("Budi"));
    const QString text = failedLoadOver(distinctBoard());
    EXPECT_TRUE(text.contains(QStringLiteral("entry 2")) &&
                text.contains(QStringLiteral("entry 7")))
        << text.toStdString();
    EXPECT_EQ(TopTen[2], distinctBoard()[2]);
    EXPECT_EQ(TopTen[7], distinctBoard()[7]);
    EXPECT_EQ(TopTen[9], (TopTenEntry{109, QStringLiteral("New 9 ")}));
}

// A hand-edited row used to stop the load, and the next win's save then wrote the start-up
// defaults over every row after it.
TEST_F(TopTenStore, ABoardWithABadRowSurvivesAWinWithEveryGoodRow) {
    // The times 900-80k fall with k (900, 820, ... 180), so the stored rows are already in board
    // order and all are faster than the default hour.
    const char* names[] = {"Alpha ", "Bravo ", "Charly", "Delta ", "Echo  ",
                           "Fox   ", "Golf  ", "Hotel ", "India ", "Julie "};
    for (int k = 0; k < 10; ++k)
        store(k, QString::fromLatin1(names[k]) + QString::number(900 - 80 * k));
    store(3, QStringLiteral("Delta 2x"));
    dialogs_.answerMessage(platform::Button::Ok);
    LoadTopTenBoard(); // at start-up: the rows hold the defaults
    expectFailureBox("LoadTopTenBoard");

    dialogs_.clear();
    win(5, QStringLiteral("Budi"));
    const QStringList rows = storedRows();
    // Row 3 held the default, the slowest row of all: it gave way to the new time, and every
    // good row stays.
    for (int k = 0; k < 10; ++k) {
        if (k != 3) {
            EXPECT_TRUE(
                rows.contains(QString::fromLatin1(names[k]) + QString::number(900 - 80 * k)))
                << names[k] << " is gone: " << rows.join(QLatin1Char('|')).toStdString();
        }
    }
    EXPECT_TRUE(rows.contains(QStringLiteral("Budi  5")));
    // The only default row was replaced by the win, so no "Wulani3600" may be written back.
    EXPECT_FALSE(rows.contains(QStringLiteral("Wulani3600")));
}

// A Latin-1 name (not UTF-8) and a NUL used to make the whole file "damaged".
TEST_F(TopTenStore, ABadByteCostsOnlyItsRow) {
    // The file is written as raw bytes rather than through the store, so rows can hold bytes that
    // a save would never produce.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file()).path()));
    QByteArray bytes("[HiScores]\n");
    for (int k = 0; k < 10; ++k) {
        // Row 1 holds a byte that is not valid UTF-8, and row 6 an embedded NUL. QByteArray(1,
        // '\0') plus concatenation keeps the NUL, which a C string literal would end at.
        if (k == 1)
            bytes += QByteArray("1=Ren\xe9"
                                "e 12\n");
        else if (k == 6)
            bytes += QByteArray("6=Ab") + QByteArray(1, '\0') + QByteArray("cd 7\n");
        else
            bytes += QStringLiteral("%1=New %1 %2\n").arg(k).arg(100 + k).toUtf8();
    }
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    const QString text = failedLoadOver(distinctBoard());
    // For bytes that fail to decode, the box names rows by their group and key path instead of
    // "entry k".
    EXPECT_TRUE(text.contains(QStringLiteral("HiScores/1")) &&
                text.contains(QStringLiteral("HiScores/6")))
        << text.toStdString();
    for (int k = 0; k < 10; ++k) {
        if (k == 1 || k == 6)
            EXPECT_EQ(TopTen[k], distinctBoard()[k]);
        else
            EXPECT_EQ(TopTen[k], (TopTenEntry{100 + k, QStringLiteral("New %1 ").arg(k)}));
    }

    // The save writes the good rows back, and the two rows as they are in memory.
    dialogs_.clear();
    // The save writes the in-memory rows 1 and 6 (the distinctBoard values) over the bad bytes, so
    // those keys read again.
    SaveTopTen();
    EXPECT_TRUE(dialogs_.calls().empty());
    EXPECT_EQ(stored(1), QStringLiteral("Old 1 701"));
    EXPECT_EQ(stored(6), QStringLiteral("Old 6 706"));
    EXPECT_EQ(stored(9), QStringLiteral("New 9 109"));
}

TEST_F(TopTenStore, AStoreThatIsNoINIFileIsReportedAndKeptBesideByTheNextSave) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file()).path()));
    // The explicit length keeps the bytes after the embedded zero, which QByteArray's length-free
    // constructor would stop at. All the bytes need to do is not form an INI file.
    const QByteArray junk("\x7f"
                          "ELF\x02\x01\x01\x00\x00\x00 binary \xff\xfe",
                          20);
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(junk);
    f.close();
    TopTen = distinctBoard();
    dialogs_.answerMessage(platform::Button::Ok);
    LoadTopTenBoard();
    expectFailureBox("LoadTopTenBoard");
    // A store that does not parse is left untouched at load. The box gives the .damaged path that
    // the next save moves it to, and memory keeps its rows.
    const QString kept = file() + QStringLiteral(".damaged");
    EXPECT_TRUE(dialogs_.calls()[0].text.contains(kept)) << dialogs_.calls()[0].text.toStdString();
    EXPECT_EQ(TopTen, distinctBoard());

    // The next save keeps the damaged file where the box said and replaces it with the board.
    dialogs_.clear();
    SaveTopTen();
    EXPECT_TRUE(dialogs_.calls().empty());
    QFile k(kept);
    ASSERT_TRUE(k.open(QIODevice::ReadOnly));
    EXPECT_EQ(k.readAll(), junk);
    QFile now(file());
    ASSERT_TRUE(now.open(QIODevice::ReadOnly));
    const QByteArray text = now.readAll();
    // Eleven line breaks are the group header plus the ten keys, so nothing of the junk is carried
    // into the new file.
    EXPECT_TRUE(text.startsWith("[HiScores]\n0=Old 0 700\n")) << text.constData();
    EXPECT_EQ(text.count('\n'), 11) << "nothing but the board";
    // Emptying memory and loading again shows that the new file reads back without a box and
    // restores every row.
    TopTen = Board{};
    LoadTopTenBoard();
    EXPECT_TRUE(dialogs_.calls().empty());
    EXPECT_EQ(TopTen, distinctBoard());
}

// With no board in the file that reads at all, a win stores the rows the game holds.
TEST_F(TopTenStore, AWinOverAFileThatIsNoINIFileStoresTheRowsInMemory) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file()).path()));
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length of 4 keeps the bytes that follow the zero byte.
    f.write(QByteArray("\xff\xfe\x00\x01", 4));
    f.close();
    TopTen = distinctBoard();
    // The unreadable file is moved aside to .damaged. The stored rows are distinctBoard's: 709,
    // the slowest, gives way to 5, and the descending sort puts 700 just above the new row.
    win(5, QStringLiteral("Budi"));
    EXPECT_TRUE(QFileInfo::exists(file() + QStringLiteral(".damaged")));
    const QStringList rows = storedRows();
    EXPECT_EQ(rows[9], QStringLiteral("Budi  5")) << rows.join('|').toStdString();
    EXPECT_EQ(rows[8], QStringLiteral("Old 0 700")) << rows.join('|').toStdString();
    EXPECT_FALSE(rows.contains(QStringLiteral("Old 9 709"))) << "the slowest row gives way";
}

TEST_F(TopTenStore, AValueThatIsNotTextCostsOnlyItsRow) {
    for (int k = 0; k < 10; ++k)
        store(k, QStringLiteral("New %1 %2").arg(k).arg(100 + k));
    // As a hand-edited file might hold it.
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::Append));
    // Append opens a second [HiScores] group after the one store wrote. Its key 5 uses the form
    // QSettings reads back as a QRect rather than a string, so row 5 fails while rows 4 and 6
    // load.
    f.write("[HiScores]\n5=@Rect(1 2 3 4)\n");
    f.close();
    TopTen = distinctBoard();
    dialogs_.answerMessage(platform::Button::Ok);
    LoadTopTenBoard();
    expectFailureBox("LoadTopTenBoard");
    EXPECT_EQ(TopTen[4], (TopTenEntry{104, QStringLiteral("New 4 ")}));
    EXPECT_EQ(TopTen[5], distinctBoard()[5]);
    EXPECT_EQ(TopTen[6], (TopTenEntry{106, QStringLiteral("New 6 ")}));
}

TEST_F(TopTenStore, SaveWritesAllTenKeysAsNameThenDigits) {
    TopTen = boardOf({3600, 3000, 900, 900, 61, 60, 59, 10, 1, 0});
    // A name shorter than six is padded with blanks before the digits, so "ab" is stored as "ab
    // 3600", and an all-blank name keeps its blanks.
    TopTen[0].Name = QStringLiteral("ab"); // not yet six: stored as six all the same
    TopTen[1].Name = QStringLiteral("      ");
    SaveTopTen();
    EXPECT_TRUE(dialogs_.calls().empty());
    EXPECT_EQ(stored(0), QStringLiteral("ab    3600"));
    EXPECT_EQ(stored(1), QStringLiteral("      3000"));
    for (int k = 2; k < 10; ++k)
        EXPECT_EQ(stored(k), TopTen[k].Name + QString::number(TopTen[k].Score));
    EXPECT_EQ(stored(9), QStringLiteral("row9  0"));
    // Only keys 0 to 9 are written, and stored returns "<missing>" for an absent key.
    EXPECT_EQ(stored(10), QStringLiteral("<missing>"));
}

TEST_F(TopTenStore, NamesOfEveryKindComeBackExactly) {
    // Each name is six characters mixing separators, quotes, escapes, non-Latin letters, emoji, a
    // tab and format markers. A save followed by a load must return the whole board unchanged.
    const char* names[] = {"a b c ", "x,y,z,",      "k=v;#!",  "\"q\"'&'", "Zoë Ü ",
                           "😀😀😀😀😀😀", "日本語です!", "[Hi]\\/", "      ",   "%1%2\t!"};
    Board b;
    for (int k = 0; k < 10; ++k)
        b[k] = {1000 * k + 7, QString::fromUtf8(names[k])};
    TopTen = b;
    SaveTopTen();
    TopTen = Board{};
    LoadTopTenBoard();
    EXPECT_TRUE(dialogs_.calls().empty());
    EXPECT_EQ(TopTen, b);
}

// Each character that means something in the file, alone in a name, so that none hides behind
// another one's quoting. Each is won in turn, faster than the one before; every save reads the
// earlier ones back from the file and writes them again.
TEST_F(TopTenStore, ANameWithTheFilesOwnCharactersComesBackFromEveryWin) {
    struct Case {
        const char* what;
        const char* typed;
        const char* name; // as the board keeps it
    };
    const Case cases[] = {
        {"semicolon", "ab;cd", "ab;cd "},
        {"hash", "#ab", "#ab   "},
        {"equals", "a=b", "a=b   "},
        {"quote", "a\"b", "a\"b   "},
        {"backslash", "a\\b", "a\\b   "},
        {"leading blanks", "  ab", "  ab  "},
        {"trailing blanks", "ab  ", "ab    "},
        {"all at once", " ;#=\"\\", " ;#=\"\\"},
        {"comma", "a,b", "a,b   "},
        {"only blanks", "      ", "      "},
    };
    // Times count down from 999, so each win is the fastest yet and lands at index 9. Ten wins
    // push every default row off the board.
    int16_t seconds = 1000;
    std::vector<TopTenEntry> won;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // --seconds lowers the time first, and that same value is then recorded with the padded
        // name the board should hold.
        win(--seconds, QString::fromUtf8(c.typed));
        won.push_back({seconds, QString::fromUtf8(c.name)});

        State = {}; // the next start of the game
        // The load reads what the previous save wrote, so a name mangled by the file format would
        // fail here rather than survive in memory.
        LoadTopTenBoard();
        // Only message boxes count here, because the win's own nick-name input box is expected.
        ASSERT_TRUE(dialogs_.calls(platform::DialogKind::MessageBox).empty())
            << dialogs_.calls().back().text.toStdString();
        EXPECT_EQ(TopTen[9], won.back());
        for (const TopTenEntry& e : won)
            EXPECT_NE(std::find(TopTen.begin(), TopTen.end(), e), TopTen.end())
                << "lost: \"" << e.Name.toStdString() << "\"";
    }
}

TEST_F(TopTenStore, AnUnwritableStoreFailsTheSaveAndKeepsTheBoard) {
    // Root may write anywhere, but not below a regular file.
    const QString blocker = home_.filePath(QStringLiteral("blocker"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The store now lies below a regular file, so its directory cannot be created. The box must
    // name the store path, and the board in memory stays as it was.
    configHome_.pointAt(blocker + QStringLiteral("/config"));

    TopTen = distinctBoard();
    dialogs_.answerMessage(platform::Button::Ok);
    SaveTopTen();
    expectFailureBox("SaveTopTen");
    EXPECT_TRUE(dialogs_.calls()[0].text.contains(file()))
        << dialogs_.calls()[0].text.toStdString();
    EXPECT_EQ(TopTen, distinctBoard());
    EXPECT_EQ(stored(0), QStringLiteral("<missing>"));
}

// One entry check, made of the starting board, the last game's time in seconds, and whether that
// time should enter.
struct CheckCase {
    const char* what;
    Board board;
    int16_t lastTime;
    bool enters;
    friend void PrintTo(const CheckCase& v, std::ostream* os) { *os << v.what; }
};

class CheckAgainstBoard : public TopTenStore, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckAgainstBoard, EntersOnlyATimeBelowTheSlowest) {
    const CheckCase& c = GetParam();
    TopTen = c.board;
    // A time enters only when it is strictly below the slowest row. On the default board of 3600,
    // both 3599 and 0 enter, while 3600 and 32767 do not. With 500 as the slowest, 499 enters and
    // 500 does not.
    LastTime = c.lastTime;
    // Only an entering time opens the name box, so an answer is queued only in that case.
    if (c.enters)
        dialogs_.answerInput(QStringLiteral("Budi"));
    CheckTopTen();
    if (!c.enters) {
        EXPECT_TRUE(dialogs_.calls().empty());
        EXPECT_EQ(TopTen, c.board);
        // NewEntry stays 0 after a check that enters nothing and becomes -1 after one that adds a
        // row.
        EXPECT_EQ(NewEntry, 0);
        return;
    }
    EXPECT_EQ(NewEntry, -1);
    // The slowest row gave way and the new one stands in order, before (listed after) the
    // rows of an equal time.
    Board expected = c.board;
    // The expected board mimics the replacement: index 0, the slowest row of these sorted boards,
    // takes the new time and padded name, and a stable descending sort keeps equal times in array
    // order.
    expected[0] = {c.lastTime, QStringLiteral("Budi  ")};
    std::stable_sort(expected.begin(), expected.end(),
                     [](const TopTenEntry& x, const TopTenEntry& y) { return x.Score > y.Score; });
    EXPECT_EQ(TopTen, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckAgainstBoard,
    ::testing::Values(
        CheckCase{"DefaultsAndAnHour", Board{}, 3600, false},
        CheckCase{"DefaultsAndASecondLess", Board{}, 3599, true},
        CheckCase{"DefaultsAndNoTime", Board{}, 0, true},
        CheckCase{"EqualToTheSlowest", boardOf({500, 400, 300, 200, 100, 90, 80, 70, 60, 50}), 500,
                  false},
        CheckCase{"OneSecondBelowTheSlowest",
                  boardOf({500, 400, 300, 200, 100, 90, 80, 70, 60, 50}), 499, true},
        CheckCase{"FasterThanAll", boardOf({500, 400, 300, 200, 100, 90, 80, 70, 60, 50}), 1, true},
        CheckCase{"LargestLastTime", Board{}, std::numeric_limits<int16_t>::max(), false}),
    [](const auto& info) { return std::string(info.param.what); });

// 300 replaces 500 at index 0, and the stable sort keeps it ahead of the three older 300s. The
// board becomes 400, then Baru at 300, then rows 2 to 4 at 300.
TEST_F(TopTenStore, ATimeEqualToOthersIsListedAfterThem) {
    TopTen = boardOf({500, 400, 300, 300, 300, 90, 80, 70, 60, 50});
    LastTime = 300;
    dialogs_.answerInput(QStringLiteral("Baru"));
    CheckTopTen();
    // The window lists index 9 first: the new row comes after the three older 300s.
    EXPECT_EQ(TopTen[0], (TopTenEntry{400, QStringLiteral("row1  ")}));
    EXPECT_EQ(TopTen[1], (TopTenEntry{300, QStringLiteral("Baru  ")}));
    for (int k = 2; k <= 4; ++k)
        EXPECT_EQ(TopTen[k].Score, 300);
    EXPECT_EQ(TopTen[5], (TopTenEntry{90, QStringLiteral("row5  ")}));
}

struct NickCase {
    const char* what;
    // Answers are used in order, one per input box shown.
    std::vector<const char*> answers; // nullptr is Cancel
    const char* name;
    friend void PrintTo(const NickCase& v, std::ostream* os) { *os << v.what; }
};

class NickNameBox : public TopTenStore, public ::testing::WithParamInterface<NickCase> {};

// An answer that is empty or longer than six characters, or a cancel, brings the box back. The
// number of boxes therefore equals the number of answers, with none left over. The accepted name
// is padded to six, so "x" becomes "x     ".
TEST_P(NickNameBox, AsksAgainUntilOneToSixCharacters) {
    const NickCase& c = GetParam();
    for (const char* a : c.answers) {
        if (a)
            dialogs_.answerInput(QString::fromUtf8(a));
        else
            dialogs_.cancelInput();
    }
    LastTime = 42;
    AddTopTen();
    ASSERT_EQ(dialogs_.calls().size(), c.answers.size());
    EXPECT_EQ(dialogs_.unusedAnswers(), 0u);
    for (const platform::DialogCall& call : dialogs_.calls()) {
        EXPECT_EQ(call.kind, platform::DialogKind::InputBox);
        EXPECT_EQ(call.text, Prompt);
        EXPECT_EQ(call.title, Title);
        EXPECT_EQ(call.defaultAnswer, QStringLiteral("Pocong"));
    }
    EXPECT_EQ(NewEntry, -1);
    // Sorted into the defaults, the fastest row is the new one.
    EXPECT_EQ(TopTen[9], (TopTenEntry{42, QString::fromUtf8(c.name)}));
    SaveTopTen();
    EXPECT_EQ(stored(9), QString::fromUtf8(c.name) + QStringLiteral("42"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NickNameBox,
    ::testing::Values(
        NickCase{"DefaultAnswer", {"Pocong"}, "Pocong"}, NickCase{"OneCharacter", {"x"}, "x     "},
        NickCase{"SixBlanks", {"      "}, "      "}, NickCase{"OneBlank", {" "}, "      "},
        NickCase{
            "EmptyTooLongCancelThenGood", {"", "Pocong7", nullptr, "ABCDEFGHIJ", "Budi"}, "Budi  "},
        NickCase{"SixEmoji", {"😀😀😀😀😀😀"}, "😀😀😀😀😀😀"},
        NickCase{"SevenEmojiAreTooMany", {"😀😀😀😀😀😀😀", "Zoë"}, "Zoë   "},
        NickCase{"SixAccented", {"ÄÖÜäöü"}, "ÄÖÜäöü"}),
    [](const auto& info) { return std::string(info.param.what); });

// A board stored out of order (by hand, or with a default row among the others) loads as it
// stands; a win still replaces its slowest row, never a faster one that stands first.
TEST_F(TopTenStore, AStoreOutOfOrderLoadsAsItStandsAndItsSlowestRowGivesWay) {
    const int scores[] = {5, 900, 30, 2000, 1, 700, 44, 3000, 8, 100};
    for (int k = 0; k < 10; ++k)
        store(k, QStringLiteral("r%1    %2").arg(k).left(6) + QString::number(scores[k]));
    // The load keeps the stored order, and nothing is sorted until a win.
    LoadTopTenBoard();
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(TopTen[k].Score, scores[k]);

    // Trace: 3000, the largest, gives way to 2. The sort then gives 2000, 900, 700, 100, 44, 30,
    // 8, 5, 2, 1, which puts the new row at index 8 above the 1-second row.
    LastTime = 2;
    dialogs_.answerInput(QStringLiteral("Cepat"));
    CheckTopTen();
    EXPECT_EQ(NewEntry, -1);
    EXPECT_EQ(TopTen[0], (TopTenEntry{2000, QStringLiteral("r3    ")}));
    EXPECT_EQ(TopTen[7], (TopTenEntry{5, QStringLiteral("r0    ")}));
    EXPECT_EQ(TopTen[8], (TopTenEntry{2, QStringLiteral("Cepat ")}));
    EXPECT_EQ(TopTen[9], (TopTenEntry{1, QStringLiteral("r4    ")}));
    for (const TopTenEntry& e : TopTen)
        EXPECT_NE(e.Score, 3000);
}

// Rows a hand wrote: a fast one first, then a slow one, the rest missing (the default hour).
TEST_F(TopTenStore, AWinNeverDropsAFasterRowOfTheFile) {
    // Rows 2 to 9 are absent and load as the default 3600, which is slower than both written rows.
    store(0, QStringLiteral("Aaaaaa100"));
    store(1, QStringLiteral("Bbbbbb3000"));
    LoadTopTenBoard();
    win(50, QStringLiteral("Cepat"));
    const QStringList rows = storedRows();
    EXPECT_TRUE(rows.contains(QStringLiteral("Aaaaaa100"))) << rows.join('|').toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("Bbbbbb3000"))) << rows.join('|').toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("Cepat 50"))) << rows.join('|').toStdString();
    // Of the eight default rows, one gives way to 50 seconds, leaving seven. Bbbbbb3000 beats the
    // hour, so it stays.
    EXPECT_EQ(rows.count(QStringLiteral("Wulani3600")), 7) << rows.join('|').toStdString();
    // Stored in order, the fastest last.
    EXPECT_EQ(rows[9], QStringLiteral("Cepat 50"));
    EXPECT_EQ(rows[8], QStringLiteral("Aaaaaa100"));
}

TEST_F(TopTenStore, SortPutsWholeRowsInOrderLargestFirst) {
    // Equal times keep their original order (row 1 before row 3, row 5 before row 6), and each
    // name moves together with its time.
    TopTen = boardOf({5, 9, 1, 9, 0, 7, 7, 3, 8, 2});
    SortTopTen();
    const std::pair<int, const char*> expected[] = {
        {9, "row1  "}, {9, "row3  "}, {8, "row8  "}, {7, "row5  "}, {7, "row6  "},
        {5, "row0  "}, {3, "row7  "}, {2, "row9  "}, {1, "row2  "}, {0, "row4  "}};
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(TopTen[k],
                  (TopTenEntry{expected[k].first, QString::fromLatin1(expected[k].second)}))
            << k;
    EXPECT_TRUE(dialogs_.calls().empty());
}

TEST_F(TopTenStore, ClearDeletesTheStoredBoardAndTheRowsInMemory) {
    TopTen = distinctBoard();
    SaveTopTen();
    // The clear removes every stored key and returns memory to the default rows, but leaves the
    // file in place, as the removal below relies on.
    ClearTopTen();
    EXPECT_TRUE(dialogs_.calls().empty());
    for (const TopTenEntry& e : TopTen)
        EXPECT_EQ(e, (TopTenEntry{3600, QStringLiteral("Wulani")}));
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(stored(k), QStringLiteral("<missing>"));
    }

    // Nothing stored: said so in the player's words, once with a file and once without one.
    for (bool withFile : {true, false}) {
        if (!withFile) {
            // This remove succeeds only because the first clear kept the file.
            ASSERT_TRUE(QFile::remove(file()));
        }
        dialogs_.clear();
        dialogs_.answerMessage(platform::Button::Ok);
        ClearTopTen();
        expectFailureBox("ClearTopTen");
        // With nothing stored, a clear fails with the same message whether or not the file exists.
        EXPECT_EQ(dialogs_.calls()[0].text, QStringLiteral("There is no stored top ten to clear."));
    }
}

// The rows in memory used to outlive the clear, and the next win stored them again.
TEST_F(TopTenStore, AWinAfterAClearStoresOnlyTheNewEntryAmongDefaults) {
    TopTen = distinctBoard();
    SaveTopTen();
    ClearTopTen();
    // One second beats the default hour, so the new row enters at index 9 and the other nine stay
    // defaults. The cleared Old rows are not written back.
    LastTime = 1;
    dialogs_.answerInput(QStringLiteral("Budi"));
    CheckTopTen();
    SaveTopTen();
    EXPECT_TRUE(dialogs_.calls(platform::DialogKind::MessageBox).empty());
    EXPECT_EQ(stored(9), QStringLiteral("Budi  1"));
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(stored(k), QStringLiteral("Wulani3600")) << k;
}

} // namespace
