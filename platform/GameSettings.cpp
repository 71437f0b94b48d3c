#include "platform/GameSettings.h"

#include "platform/IniLines.h"
#include "platform/RegularFile.h"

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>
#include <cstddef>
#include <optional>
#include <string_view>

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

QString textOf(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A phrase as written after its "=": blanks at its ends removed, unless it is in double quotes.
QString Phrase(std::string_view written) {
    QString value = textOf(written).trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value;
}

// The value of `key` in the [Access] section: the whole text after the first "=" to the end of
// the line, as Phrase reads it. ";", "#", "," and "=" inside it are part of the phrase; only a
// line that begins with ";" or "#" is a comment. A later line of the key wins.
QString AccessValue(const QByteArray& file, QLatin1String key) {
    platform::lines::Reader reader(
        platform::lines::withoutByteOrderMark(std::string_view(file.data(), file.size())));
    bool inAccess = false;
    QString value;
    for (platform::lines::Line line; reader.next(line);) {
        if (line.kind == platform::lines::Line::Kind::Section)
            inAccess = textOf(line.name).trimmed() == QLatin1String("Access");
        else if (line.kind == platform::lines::Line::Kind::Entry && inAccess &&
                 textOf(line.name).trimmed() == key)
            value = Phrase(line.value);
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
