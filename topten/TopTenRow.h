#pragma once
// A top-ten row as stored: the 6-character name followed at once by the seconds. Needs Qt Core
// only.

#include "topten/modHiScores.h"

#include <QString>

namespace modHiScores {

constexpr qsizetype NameLength = 6;

// Where the first `chars` Unicode characters of `s` end, in UTF-16 units: a character outside
// the Basic Multilingual Plane takes two units and is never split.
qsizetype unitsOf(const QString& s, qsizetype chars);

// The number of Unicode characters in `s`.
qsizetype charCount(const QString& s);

// A name as the board keeps it: its first 6 characters, filled up with blanks.
QString fitName(const QString& s);

// The stored value of a row.
QString rowValue(const TopTenEntry& e);

// Reads the stored value of row `row` into `into`. Empty when it read; else why not, and `into`
// is left as it was.
QString readRow(const QString& value, int row, TopTenEntry& into);

} // namespace modHiScores
