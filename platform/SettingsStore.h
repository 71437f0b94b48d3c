#pragma once
// The per-user settings store: values addressed by application, section and key, kept in
// the INI file $XDG_CONFIG_HOME/<application>/<application>.ini (~/.config when the variable
// is unset) -- the file that QSettings' user scope uses, in the format QSettings reads. The
// location is looked up at every call, so a changed XDG_CONFIG_HOME takes effect at once.
//
// A read takes one read of the file and never waits. A line of the file that does not read
// costs only itself. Every write replaces the file whole (a new file, written, flushed to the
// disk and renamed over the old one), so a reader or a crash sees the old file or the new one;
// writers take turns through a lock (<file>.flock) that the system frees when its holder dies,
// and give up after a short wait, during which the GUI thread's events other than input go on.
// A file that is not an INI file at all is kept beside (<file>.damaged, or a numbered name when
// that is taken) before a write replaces it. When the file is a symbolic link, the file it
// names is the one replaced, and the lock, the temporary and a kept damaged file lie beside
// that one: the link stays.

#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <utility>

namespace platform {

struct StoreResult {
    bool ok = true;
    bool missing = false; // a failed deletion: there was nothing to delete
    QString value;        // the text read (reads only)
    QString error;        // what went wrong, naming the file, when !ok

    explicit operator bool() const { return ok; }
};

// One key as read: its text, or why it cannot be read.
struct StoredValue {
    bool ok = true;
    QString text;
    QString error;
};

struct SectionResult {
    bool ok = true;
    QString error;                     // when the file as a whole cannot be read
    QMap<QString, StoredValue> values; // the keys the section holds

    explicit operator bool() const { return ok; }
};

// The store's file for `application`.
QString settingsFile(const QString& application);

// Every key of a section, in one read of the file. Fails when the file cannot be read, is not a
// regular file, or is not an INI file; a key that does not read fails on its own.
SectionResult readSection(const QString& application, const QString& section);

// Stores several values of one section in a single replacement of the file: afterwards the
// file holds either all of them or, on failure, none. The other sections and keys that read
// stay as they were.
StoreResult writeSettings(const QString& application, const QString& section,
                          const QList<std::pair<QString, QString>>& values);

// What a change of a section makes of the section as it is stored: the values to set. It is
// handed the keys as readSection gives them, or a failure when the file is not an INI file at
// all (that file is kept beside before the values are written).
using SectionChange = std::function<QList<std::pair<QString, QString>>(const SectionResult& now)>;

// Reads the section again under the writers' lock, so that no other writer comes between the
// read and the write, and stores what `change` makes of it in a single replacement of the
// file, as writeSettings does.
StoreResult updateSection(const QString& application, const QString& section,
                          const SectionChange& change);

// Deletes a section with all its keys. Fails when the section does not exist (with `missing`
// set).
StoreResult deleteSection(const QString& application, const QString& section);

} // namespace platform
