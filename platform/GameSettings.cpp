#include "platform/GameSettings.h"

#include "platform/RegularFile.h"

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <cstddef>
#include <optional>

namespace zobrak {

namespace {

// A settings file holds two short phrases; anything bigger is no settings file of ours.
constexpr std::size_t LargestFile = 64 * 1024;

// The whole file in one read, or nothing when it cannot be read: missing, not a regular file
// (a pipe may never answer and a device may never end) or bigger than any settings file.
std::optional<QByteArray> ReadSettingsFile() {
    const platform::RegularFileRead r =
        platform::ReadRegularFile(QFile::encodeName(GameSettingsPath()).constData(), LargestFile);
    if (!r.ok())
        return std::nullopt;
    return QByteArray::fromStdString(r.bytes);
}

// The value of `key` in the [Access] section, exactly as written: the whole text after the
// first "=" to the end of the line, blanks at its ends removed unless it is in double quotes.
// ";", "#", "," and "=" inside it are part of the phrase; only a line that begins with ";" or
// "#" is a comment.
QString AccessValue(const QByteArray& file, QLatin1String key) {
    QString text = QString::fromUtf8(file);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QString section, value;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString bare = line.trimmed();
        if (bare.isEmpty() || bare.startsWith(QLatin1Char(';')) ||
            bare.startsWith(QLatin1Char('#')))
            continue;
        if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']'))) {
            section = bare.mid(1, bare.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || section != QLatin1String("Access") || line.left(eq).trimmed() != key)
            continue;
        value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
            value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
    }
    return value;
}

QString readAccess(const char* key, const QString& fallback) {
    const std::optional<QByteArray> file = ReadSettingsFile();
    const QString phrase = file ? AccessValue(*file, QLatin1String(key)) : QString();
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
