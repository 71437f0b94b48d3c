#pragma once
// The settings file as text: a tolerant reader and a writer of the INI format that QSettings
// reads and writes. A line that does not read costs only itself: the other sections and keys
// stay readable, and the writer carries over only what did read. Needs Qt Core only.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>
#include <utility>

namespace platform::ini {

// One `key=value` line.
struct Entry {
    QString key;
    QByteArray line;      // the line as written, without its line end
    QByteArray value;     // the raw bytes after the '=', up to a comment
    bool readable = true; // the whole line is text: only such lines are written back
};

// A section header with the entries under it. The lines before the first header form a section
// with an empty name and no header.
struct Section {
    QString name;
    QByteArray header;  // empty for the lines before the first header
    bool usable = true; // false when the header itself does not read: its entries are dropped
    QList<Entry> entries;
};

struct Document {
    QList<Section> sections;
    int goodLines = 0; // headers and key lines that read as text
    int badLines = 0;  // lines that do not

    // Empty, or at least one line reads: a file of nothing but junk is no INI file.
    bool isIni() const { return goodLines > 0 || badLines == 0; }
};

// The whole file; with `only` set, the entries of the other sections are counted but not kept
// (a read of one section need not hold a copy of a large file).
Document parse(QByteArrayView bytes, const QString& only = QString());

// What a stored value reads as.
struct Value {
    enum class Kind { Text, Missing, Unreadable } kind = Kind::Text;
    QString text; // Text
    QString why;  // Unreadable: why, in a few words
};

Value decodeValue(QByteArrayView raw);

// The value as QSettings would write a text.
QByteArray encodeValue(const QString& text);

// The values of `section` (a later key overrides an earlier one, as QSettings reads them).
QMap<QString, Value> sectionValues(const Document& doc, const QString& section);

// Sets keys of `section`, replacing what they held, and adds the section when it is missing.
void setValues(Document& doc, const QString& section,
               const QList<std::pair<QString, QString>>& values);

// Removes every section of that name; false when none held a key.
bool removeSection(Document& doc, const QString& section);

// The file's text: the lines that read, sections apart by a blank line.
QByteArray render(const Document& doc);

} // namespace platform::ini
