#include "topten/modHiScores.h"

#include "platform/Dialogs.h"
#include "platform/SettingsStore.h"
#include "topten/TopTenRow.h"

#include <QStringList>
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

} // namespace

void LoadTopTenBoard() {
    guarded(QStringLiteral("LoadTopTenBoard"), [] {
        // One read of the file for all ten rows. A row that does not read keeps what it held
        // and costs no other row: the next save then writes every good row back.
        const platform::SectionResult r = platform::readSection(Application, Section);
        if (!r)
            throw Failure{r.error};
        QStringList bad;
        for (int k = 0; k < 10; ++k) {
            const auto it = r.values.find(QString::number(k));
            if (it != r.values.end() && !it->ok) {
                bad.append(it->error);
                continue;
            }
            const QString value = it == r.values.end() ? DefaultValue : it->text;
            if (const QString why = readRow(value, k, TopTen[k]); !why.isEmpty())
                bad.append(why);
        }
        if (!bad.isEmpty())
            throw Failure{bad.join(QLatin1Char('\n'))};
    });
}

void SaveTopTen() {
    guarded(QStringLiteral("SaveTopTen"), [] {
        // One replacement of the file for all ten keys, so that a save cut short (a crash, a
        // full disk) leaves the whole previous board rather than a mixture of two boards.
        QList<std::pair<QString, QString>> values;
        for (int k = 0; k < 10; ++k)
            values.append({QString::number(k), rowValue(TopTen[k])});
        const platform::StoreResult r = platform::writeSettings(Application, Section, values);
        if (!r)
            throw Failure{r.error};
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
        TopTen[0].Score = LastTime;
        QString answer;
        do {
            answer = platform::dialogs().inputBox(
                nullptr, QStringLiteral("What's your nick name ?? (max 6 character)"),
                QStringLiteral("Selamat yaa, kong !!"), QStringLiteral("Pocong"));
        } while (answer.isEmpty() || charCount(answer) > NameLength);
        TopTen[0].Name = fitName(answer);
        SortTopTen();
        NewEntry = -1;
    });
}

void SortTopTen() {
    guarded(QStringLiteral("SortTopTen"), [] {
        for (int i = 0; i < 9; ++i) {
            auto best = TopTen[i].Score;
            int at = i;
            for (int j = i + 1; j < 10; ++j) {
                if (TopTen[j].Score > best) {
                    best = TopTen[j].Score;
                    at = j;
                }
            }
            if (at != i)
                std::swap(TopTen[i], TopTen[at]);
        }
    });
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
