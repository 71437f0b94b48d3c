#include "GameSettings.h"

#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

namespace zobrak {

namespace {

QString readAccess(const char* key, const QString& fallback) {
    QSettings store(GameSettingsPath(), QSettings::IniFormat);
    const QVariant v = store.value(QStringLiteral("Access/") + QLatin1String(key));
    // An unquoted value with commas comes back from the INI reader as a list; put it together
    // again the way such a phrase is usually written ("a, b"). Quoting keeps it exact.
    const QString phrase = v.typeId() == QMetaType::QStringList
                               ? v.toStringList().join(QStringLiteral(", "))
                               : v.toString();
    // An empty phrase would let an empty answer (or Cancel) through: keep the default then.
    return phrase.isEmpty() ? fallback : phrase;
}

} // namespace

QString GameSettingsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Zobrak_prj/settings.ini");
}

QString ClearBoardPhrase() {
    return readAccess("ClearBoardPhrase", QStringLiteral("lorbek sunavi"));
}

QString HotstuffPhrase() {
    return readAccess("HotstuffPhrase", QStringLiteral("tomber vaskil"));
}

} // namespace zobrak
