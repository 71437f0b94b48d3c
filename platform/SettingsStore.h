#pragma once
// The per-user settings store: values addressed by application, section and key, kept in
// the INI file $XDG_CONFIG_HOME/<application>/<application>.ini (~/.config when the variable
// is unset) -- the file that QSettings' user scope uses. The location is looked up at every
// call, so a changed XDG_CONFIG_HOME takes effect at once.
//
// Every operation opens the file afresh and every write reaches the disk before it returns;
// the file is replaced atomically, so a reader never sees half a write.

#include <QList>
#include <QString>
#include <utility>

namespace platform {

struct StoreResult {
    bool ok = true;
    QString value; // the text read (reads only)
    QString error; // what went wrong, naming the file, when !ok

    explicit operator bool() const { return ok; }
};

// The store's file for `application`.
QString settingsFile(const QString& application);

// The text stored under section/key, or `defaultValue` when the key does not exist. Fails when
// the file cannot be read, is not an INI file, or holds something other than text there.
StoreResult readSetting(const QString& application, const QString& section, const QString& key,
                        const QString& defaultValue);

// Stores one value.
StoreResult writeSetting(const QString& application, const QString& section, const QString& key,
                         const QString& value);

// Stores several values of one section in a single replacement of the file: afterwards the
// file holds either all of them or, on failure, none.
StoreResult writeSettings(const QString& application, const QString& section,
                          const QList<std::pair<QString, QString>>& values);

// Deletes a section with all its keys. Fails when the section does not exist.
StoreResult deleteSection(const QString& application, const QString& section);

} // namespace platform
