#include "modHiScores.h"

#include "Dialogs.h"
#include "SettingsStore.h"

#include <limits>
#include <utility>

namespace modHiScores {

namespace {

const QString Application = QStringLiteral("Zobrak_prj");
const QString Section = QStringLiteral("HiScores");
const QString DefaultValue = QStringLiteral("Wulani3600");
constexpr qsizetype NameLength = 6;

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

// Where the first `chars` Unicode characters of `s` end, in UTF-16 units: a character outside
// the Basic Multilingual Plane takes two units and is never split.
qsizetype unitsOf(const QString& s, qsizetype chars) {
    qsizetype i = 0;
    for (qsizetype n = 0; n < chars && i < s.size(); ++n)
        i += (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
    return i;
}

qsizetype charCount(const QString& s) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++n)
        i += unitsOf(s.sliced(i), 1);
    return n;
}

// A name as the board keeps it: its first 6 characters, filled up with blanks.
QString fitName(const QString& s) {
    const qsizetype units = unitsOf(s, NameLength);
    QString name = s.left(units);
    return name + QString(NameLength - charCount(name), QLatin1Char(' '));
}

// A time in seconds as stored: plain decimal digits and nothing else, within the score's range.
TopTenEntry::ScoreType parseScore(const QString& text, int row, const QString& value) {
    using Score = TopTenEntry::ScoreType;
    const QString where = QStringLiteral("Top-ten entry %1 (\"%2\")").arg(row).arg(value);
    if (text.isEmpty())
        throw Failure{where + QStringLiteral(" has no time after its name.")};
    Score score = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw Failure{where + QStringLiteral(": \"%1\" is not a time in seconds.").arg(text)};
        const int digit = c.unicode() - '0';
        if (score > (std::numeric_limits<Score>::max() - digit) / 10)
            throw Failure{where + QStringLiteral(": the time \"%1\" is too large.").arg(text)};
        score = score * 10 + digit;
    }
    return score;
}

} // namespace

void LoadTopTenBoard() {
    guarded(QStringLiteral("LoadTopTenBoard"), [] {
        for (int k = 0; k < 10; ++k) {
            const platform::StoreResult r =
                platform::readSetting(Application, Section, QString::number(k), DefaultValue);
            if (!r)
                throw Failure{r.error};
            const qsizetype nameEnd = unitsOf(r.value, NameLength);
            TopTen[k].Name = fitName(r.value.left(nameEnd));
            TopTen[k].Score = parseScore(r.value.mid(nameEnd), k, r.value);
        }
    });
}

void SaveTopTen() {
    guarded(QStringLiteral("SaveTopTen"), [] {
        // One replacement of the file for all ten keys, so that a save cut short (a crash, a
        // full disk) leaves the whole previous board rather than a mixture of two boards.
        QList<std::pair<QString, QString>> values;
        for (int k = 0; k < 10; ++k)
            values.append(
                {QString::number(k), fitName(TopTen[k].Name) + QString::number(TopTen[k].Score)});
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
        if (!r)
            throw Failure{r.error};
    });
}

} // namespace modHiScores
