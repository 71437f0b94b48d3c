#include "SettingsStore.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringList>
#include <QVariant>

namespace platform {

namespace {

StoreResult failure(QString description) {
    StoreResult r;
    r.ok = false;
    r.error = std::move(description);
    return r;
}

QString keyPath(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}

// A QSettings object on the current file. QSettings' own user-scope constructor caches the
// folder for the life of the process; naming the file keeps the store where the environment
// says it is now.
QSettings open(const QString& application) {
    return QSettings(settingsFile(application), QSettings::IniFormat);
}

// QSettings reads almost any bytes as INI without a word; a file that is not text at all is
// damaged all the same.
bool looksLikeText(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return true; // missing or unreadable: QSettings has its say
    const QByteArray bytes = f.readAll();
    if (bytes.contains('\0'))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8(bytes));
    return !utf8.hasError();
}

StoreResult readFailure(const QSettings& s, const QString& file) {
    if (!looksLikeText(file))
        return failure(
            QStringLiteral("The settings file %1 is damaged: it is not an INI file.").arg(file));
    switch (s.status()) {
    case QSettings::NoError:
        return StoreResult{};
    case QSettings::AccessError:
        return failure(QStringLiteral("Cannot read the settings file %1.").arg(file));
    case QSettings::FormatError:
        return failure(
            QStringLiteral("The settings file %1 is damaged: it is not an INI file.").arg(file));
    }
    return failure(QStringLiteral("Cannot read the settings file %1.").arg(file));
}

// Writes whatever `s` holds and reports whether it reached the disk. A damaged file that we
// have just replaced shows as FormatError: the write itself succeeded then.
StoreResult syncOrFail(QSettings& s, const QString& what, const QString& file) {
    s.sync();
    if (s.status() == QSettings::AccessError)
        return failure(QStringLiteral("Cannot store %1 in the settings file %2: the file or its "
                                      "folder cannot be written.")
                           .arg(what, file));
    return StoreResult{};
}

} // namespace

QString settingsFile(const QString& application) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + application + QLatin1Char('/') + application + QStringLiteral(".ini");
}

StoreResult readSetting(const QString& application, const QString& section, const QString& key,
                        const QString& defaultValue) {
    const QString file = settingsFile(application);
    QSettings s = open(application);
    const QVariant v = s.value(keyPath(section, key)); // parses the file
    if (StoreResult bad = readFailure(s, file); !bad)
        return bad;
    StoreResult r;
    if (!v.isValid()) {
        r.value = defaultValue;
        return r;
    }
    switch (v.typeId()) {
    case QMetaType::QString:
        r.value = v.toString();
        return r;
    case QMetaType::QStringList:
        // An unquoted value with commas, as a hand-edited file may hold.
        r.value = v.toStringList().join(QLatin1Char(','));
        return r;
    case QMetaType::QByteArray: {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        r.value = utf8(v.toByteArray());
        if (!utf8.hasError())
            return r;
        break;
    }
    default:
        break;
    }
    return failure(QStringLiteral("The value of \"%1\" in the settings file %2 is not text.")
                       .arg(keyPath(section, key), file));
}

StoreResult writeSetting(const QString& application, const QString& section, const QString& key,
                         const QString& value) {
    return writeSettings(application, section, {{key, value}});
}

StoreResult writeSettings(const QString& application, const QString& section,
                          const QList<std::pair<QString, QString>>& values) {
    const QString file = settingsFile(application);
    QSettings s = open(application);
    for (const auto& [key, value] : values)
        s.setValue(keyPath(section, key), value);
    const QString what = values.size() == 1
                             ? QStringLiteral("\"%1\"").arg(keyPath(section, values[0].first))
                             : QStringLiteral("the section \"%1\"").arg(section);
    return syncOrFail(s, what, file);
}

StoreResult deleteSection(const QString& application, const QString& section) {
    const QString file = settingsFile(application);
    QSettings s = open(application);
    // QSettings removes a missing group without a word: look first.
    const bool exists = s.childGroups().contains(section);
    if (s.status() == QSettings::AccessError)
        return readFailure(s, file);
    if (!exists)
        return failure(
            QStringLiteral("The settings file %1 holds no section \"%2\".").arg(file, section));
    s.remove(section);
    return syncOrFail(s, QStringLiteral("the removal of the section \"%1\"").arg(section), file);
}

} // namespace platform
