#include "topten/modHiScores.h"

#include "platform/Dialogs.h"
#include "platform/SettingsStore.h"
#include "topten/TopTenRow.h"

#include <QStringList>
#include <array>
#include <utility>

namespace modHiScores {

namespace {

const QString Application = QStringLiteral("Zobrak_prj");
const QString Section = QStringLiteral("HiScores");
const QString DefaultValue = QStringLiteral("Wulani3600");

// The failure of one step; the operation's guard shows it and ends the operation.
struct Failure {
    QString description;
};

template <class Body> void guarded(const QString& operation, Body body) {
    try {
        body();
    } catch (const Failure& f) {
        platform::dialogs().messageBox(nullptr, f.description, operation, platform::Icon::None,
                                       platform::Buttons::Ok, platform::Button::Ok);
    }
}

using Board = std::array<TopTenEntry, 10>;

// Reads the stored rows into `board`. A key that is missing reads as the default row; a row that
// does not read keeps what `board` held and is named in `bad`.
void readBoard(const platform::SectionResult& stored, Board& board, QStringList& bad) {
    for (int k = 0; k < 10; ++k) {
        const auto it = stored.values.find(QString::number(k));
        if (it != stored.values.end() && !it->ok) {
            bad.append(it->error);
            continue;
        }
        const QString value = it == stored.values.end() ? DefaultValue : it->text;
        if (const QString why = readRow(value, k, board[k]); !why.isEmpty())
            bad.append(why);
    }
}

// Largest score first; among equal scores the one with the lowest index goes first.
void sortBoard(Board& board) {
    for (int i = 0; i < 9; ++i) {
        auto best = board[i].Score;
        int at = i;
        for (int j = i + 1; j < 10; ++j) {
            if (board[j].Score > best) {
                best = board[j].Score;
                at = j;
            }
        }
        if (at != i)
            std::swap(board[i], board[at]);
    }
}

// The new row in place of the slowest one, wherever that stood (a board loaded from a file
// keeps the file's order), then in order: it comes before, and so is listed after, the rows of
// an equal time.
void replaceSlowest(Board& board, const TopTenEntry& row) {
    sortBoard(board);
    board[0] = row;
    sortBoard(board);
}

} // namespace

void LoadTopTenBoard() {
    guarded(QStringLiteral("LoadTopTenBoard"), [] {
        // One read of the file for all ten rows. A row that does not read keeps what it held
        // and costs no other row: the next save then writes every good row back.
        const platform::SectionResult r = platform::readSection(Application, Section);
        if (!r)
            throw Failure{r.error};
        QStringList bad;
        readBoard(r, TopTen, bad);
        if (!bad.isEmpty())
            throw Failure{bad.join(QLatin1Char('\n'))};
    });
}

void SaveTopTen() {
    guarded(QStringLiteral("SaveTopTen"), [] {
        // A new entry goes into the board as it is stored at this moment, read again under the
        // writers' lock: another game on this account may have stored its own records or
        // cleared the board since this one loaded it. A row there that does not read counts as
        // a default row. With no new entry, or when the file holds no board that reads at all,
        // the rows in memory are stored. One replacement of the file for all ten keys, so that
        // a save cut short (a crash, a full disk) leaves the whole previous board.
        Board written = TopTen;
        const platform::StoreResult r =
            platform::updateSection(Application, Section, [&](const platform::SectionResult& now) {
                if (NewEntry != 0 && now) {
                    Board stored;
                    QStringList bad;
                    readBoard(now, stored, bad);
                    sortBoard(stored);
                    if (State.Entered.Score < stored[0].Score)
                        replaceSlowest(stored, State.Entered);
                    written = stored;
                }
                QList<std::pair<QString, QString>> values;
                for (int k = 0; k < 10; ++k)
                    values.append({QString::number(k), rowValue(written[k])});
                return values;
            });
        if (!r)
            throw Failure{r.error};
        TopTen = written;
    });
}

void CheckTopTen() {
    guarded(QStringLiteral("CheckTopTen"), [] {
        for (int i = 9; i >= 0; --i) {
            if (LastTime < TopTen[i].Score) {
                AddTopTen();
                return;
            }
        }
    });
}

void AddTopTen() {
    guarded(QStringLiteral("AddTopTen"), [] {
        QString answer;
        do {
            answer = platform::dialogs().inputBox(
                nullptr, QStringLiteral("What's your nick name ?? (max 6 character)"),
                QStringLiteral("Selamat yaa, kong !!"), QStringLiteral("Pocong"));
        } while (answer.isEmpty() || charCount(answer) > NameLength);
        State.Entered = {LastTime, fitName(answer)};
        replaceSlowest(TopTen, State.Entered);
        NewEntry = -1;
    });
}

void SortTopTen() {
    guarded(QStringLiteral("SortTopTen"), [] { sortBoard(TopTen); });
}

void ClearTopTen() {
    guarded(QStringLiteral("ClearTopTen"), [] {
        const platform::StoreResult r = platform::deleteSection(Application, Section);
        // With no board stored, the next load gives the default rows: so does the board in
        // memory now, or the next win would store the cleared rows again.
        if (r || r.missing)
            TopTen = {};
        if (r.missing)
            throw Failure{QStringLiteral("There is no stored top ten to clear.")};
        if (!r)
            throw Failure{r.error};
    });
}

} // namespace modHiScores
