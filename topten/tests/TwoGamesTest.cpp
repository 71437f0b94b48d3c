// Two games on one account share one settings file, each with the board it loaded at its
// start. Neither may erase what the other stored.

#include "topten/tests/TopTenFixture.h"

using namespace modHiScores;

namespace {

class TwoGames : public TopTenStore {
  protected:
    // Each game's own module state; the one that acts is swapped in.
    ModuleState a, b;

    void start(ModuleState& game) {
        State = {};
        LoadTopTenBoard();
        game = State;
    }
    void win(ModuleState& game, int16_t seconds, const char* name) {
        State = game;
        TopTenStore::win(seconds, QString::fromLatin1(name));
        game = State;
    }
    void clear(ModuleState& game) {
        State = game;
        ClearTopTen();
        game = State;
    }
};

TEST_F(TwoGames, BothKeepTheirRecords) {
    start(a);
    start(b);
    win(a, 100, "Ayu");
    win(b, 200, "Bim");
    win(a, 50, "Ayu2");

    const QStringList rows = storedRows();
    EXPECT_EQ(rows[9], QStringLiteral("Ayu2  50")) << rows.join('|').toStdString();
    EXPECT_EQ(rows[8], QStringLiteral("Ayu   100")) << rows.join('|').toStdString();
    EXPECT_EQ(rows[7], QStringLiteral("Bim   200")) << rows.join('|').toStdString();
    EXPECT_EQ(rows.count(QStringLiteral("Wulani3600")), 7) << rows.join('|').toStdString();

    // Each game's board is what it wrote: its window shows the other game's record too.
    State = {};
    LoadTopTenBoard();
    EXPECT_EQ(a.TopTen, State.TopTen);
    EXPECT_EQ(b.TopTen[9], (TopTenEntry{100, QStringLiteral("Ayu   ")}));
    EXPECT_EQ(b.TopTen[8], (TopTenEntry{200, QStringLiteral("Bim   ")}));
}

TEST_F(TwoGames, AClearInOneIsNotUndoneByTheOthersSave) {
    for (int k = 0; k < 10; ++k)
        store(k, QStringLiteral("Old %1 %2").arg(k).arg(1000 - k));
    start(a);
    start(b);
    clear(a);
    win(b, 300, "Bim");

    const QStringList rows = storedRows();
    EXPECT_EQ(rows[9], QStringLiteral("Bim   300")) << rows.join('|').toStdString();
    EXPECT_EQ(rows.count(QStringLiteral("Wulani3600")), 9) << rows.join('|').toStdString();
    EXPECT_EQ(b.TopTen[9], (TopTenEntry{300, QStringLiteral("Bim   ")}));
    EXPECT_EQ(b.TopTen[0], TopTenEntry{});
}

// B's time beat the board B loaded, but not the one stored when it saves: the stored rows are
// all faster, and none of them gives way.
TEST_F(TwoGames, ATimeThatNoLongerEntersDropsNoStoredRow) {
    start(b);
    for (int k = 0; k < 10; ++k)
        store(k, QStringLiteral("Fast%1 %2").arg(k).arg(109 - k));
    const QStringList before = storedRows();
    win(b, 500, "Bim");
    EXPECT_EQ(dialogs_.calls(platform::DialogKind::InputBox).size(), 1u);
    EXPECT_EQ(storedRows(), before);
    EXPECT_EQ(b.TopTen[0], (TopTenEntry{109, QStringLiteral("Fast0 ")}));
}

} // namespace
