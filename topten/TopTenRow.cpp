/*
 * Converts a top-ten row to and from its stored text. Lengths are counted in Unicode characters,
 * not UTF-16 units, so a surrogate pair is never cut in two. unitsOf is the primitive that
 * charCount and fitName build on. rowValue writes the fixed-width name followed by the seconds.
 * readRow checks the seconds digit by digit and changes the entry only once the whole value has
 * read.
 */
#include "topten/TopTenRow.h"

#include <limits>

namespace modHiScores {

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

QString fitName(const QString& s) {
    const qsizetype units = unitsOf(s, NameLength);
    QString name = s.left(units);
    // charCount(name) is at most NameLength, so the padding count is never negative: "Joe" becomes
    // "Joe   " and a six-character name gets no blanks.
    return name + QString(NameLength - charCount(name), QLatin1Char(' '));
}

QString rowValue(const TopTenEntry& e) {
    // No separator: "Joe   " and 59 give "Joe   59", and the name's fixed width is what tells a
    // reader where the seconds begin.
    return fitName(e.Name) + QString::number(e.Score);
}

QString readRow(const QString& value, int row, TopTenEntry& into) {
    using Score = TopTenEntry::ScoreType;
    // A value of six characters or fewer leaves text empty, which fails below as a row with no
    // time.
    const qsizetype nameEnd = unitsOf(value, NameLength);
    const QString text = value.mid(nameEnd);
    const QString where = QStringLiteral("Top-ten entry %1 (\"%2\")").arg(row).arg(value);
    // Plain digits as the game writes them; blanks around them and a plus sign, as a hand may
    // write them, read as well.
    const QStringView digits = QStringView(text).trimmed();
    // A lone "+" gives non-empty digits but an empty unsigned_, so it fails as "not a time" rather
    // than "no time".
    const QStringView unsigned_ = digits.startsWith(QLatin1Char('+')) ? digits.sliced(1) : digits;
    if (digits.isEmpty())
        return where + QStringLiteral(" has no time after its name.");
    if (unsigned_.isEmpty())
        return where + QStringLiteral(": \"%1\" is not a time in seconds.").arg(text);
    Score score = 0;
    for (QChar c : unsigned_) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return where + QStringLiteral(": \"%1\" is not a time in seconds.").arg(text);
        const int digit = c.unicode() - '0';
        // The check uses score*10+digit <= max, rearranged to score <= (max-digit)/10 so nothing
        // overflows. With score 922337203685477580, digit 7 passes (the bound is
        // 922337203685477580) and digit 8 fails (the bound is 922337203685477579).
        if (score > (std::numeric_limits<Score>::max() - digit) / 10)
            return where + QStringLiteral(": the time \"%1\" is too large.").arg(text);
        score = score * 10 + digit;
    }
    // `into` is written only here, after every check has passed, so a failed read leaves it as it
    // was.
    into.Name = fitName(value.left(nameEnd));
    into.Score = score;
    return QString();
}

} // namespace modHiScores
