#pragma once
// Lets GoogleTest print QString values readably in failures (found by argument lookup).

#include <QString>
#include <ostream>

static inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
