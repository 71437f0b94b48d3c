#include "platform/IniText.h"

#include <QStringDecoder>
#include <QStringList>

namespace platform::ini {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isHex(char16_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// Text that is known to be UTF-8; a byte-order mark in it is a character like any other.
QString fromUtf8(QByteArrayView s) {
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8(s);
}

QByteArrayView trimmed(QByteArrayView s) {
    while (!s.isEmpty() && (isBlank(s.front()) || s.front() == '\r'))
        s = s.sliced(1);
    while (!s.isEmpty() && (isBlank(s.back()) || s.back() == '\r'))
        s.chop(1);
    return s;
}

// Strict UTF-8 with no NUL: what a line must be to count as text.
bool isText(QByteArrayView s) {
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == 0)
            return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more;
        char32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + more >= n)
            return false;
        for (int k = 1; k <= more; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        if ((more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

// Section and key names: "%XX" and "%UXXXX" stand for a character, "\" for "/".
QString unescapeKey(QByteArrayView key) {
    QString out;
    qsizetype i = 0;
    while (i < key.size()) {
        const char c = key[i];
        if (c == '\\') {
            out += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c == '%') {
            const bool wide = i + 1 < key.size() && key[i + 1] == 'U';
            const qsizetype first = i + (wide ? 2 : 1);
            const int digits = wide ? 4 : 2;
            bool ok = first + digits <= key.size();
            char16_t v = 0;
            for (int k = 0; ok && k < digits; ++k) {
                ok = isHex(key[first + k]);
                if (ok)
                    v = static_cast<char16_t>((v << 4) | hexValue(key[first + k]));
            }
            if (ok) {
                out += QChar(v);
                i = first + digits;
                continue;
            }
        }
        qsizetype j = i + 1;
        while (j < key.size() && key[j] != '\\' && key[j] != '%')
            ++j;
        out += fromUtf8(key.sliced(i, j - i));
        i = j;
    }
    return out;
}

QByteArray escapeKey(const QString& key) {
    QByteArray out;
    for (QChar qc : key) {
        const char16_t c = qc.unicode();
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '_' || c == '-' || c == '.')
            out += static_cast<char>(c);
        else if (c == '/')
            out += '\\';
        else if (c < 256)
            out += '%' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
        else
            out += "%U" + QByteArray::number(c, 16).toUpper().rightJustified(4, '0');
    }
    return out;
}

void chopBlanks(QString& s, qsizetype limit) {
    while (s.size() > limit && (s.back() == QLatin1Char(' ') || s.back() == QLatin1Char('\t')))
        s.chop(1);
}

// A value's text as QSettings reads it: quotes, backslash escapes, and unquoted commas that
// make a list. `s` is text already.
struct Unescaped {
    QString text;
    QStringList list;
    bool isList = false;
};

Unescaped unescape(QByteArrayView s) {
    static const char codes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                    {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                    {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    Unescaped r;
    QString cur;
    bool inQuotes = false, quoted = false, cutShort = false;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto skipBlanks = [&] {
        while (i < n && isBlank(s[i]))
            ++i;
    };
    skipBlanks();
    qsizetype chopLimit = 0;
    while (i < n) {
        const char c = s[i];
        if (c == '\\') {
            if (++i >= n) {
                cutShort = true;
                break;
            }
            const char e = s[i++];
            bool coded = false;
            for (const auto& code : codes) {
                if (e == code[0]) {
                    cur += QLatin1Char(code[1]);
                    coded = true;
                    break;
                }
            }
            if (!coded && (e == 'x' || (e >= '0' && e <= '7'))) {
                const bool hex = e == 'x';
                if (hex && i >= n) {
                    cutShort = true;
                    break;
                }
                if (!hex || isHex(s[i])) {
                    char16_t v = hex ? 0 : static_cast<char16_t>(e - '0');
                    while (i < n && (hex ? isHex(s[i]) : (s[i] >= '0' && s[i] <= '7'))) {
                        v = static_cast<char16_t>(hex ? (v << 4) | hexValue(s[i])
                                                      : (v << 3) | (s[i] - '0'));
                        ++i;
                    }
                    cur += QChar(v);
                    if (i >= n) {
                        cutShort = true;
                        break;
                    }
                }
            } else if (!coded && (e == '\n' || e == '\r')) {
                if (i < n && (s[i] == '\n' || s[i] == '\r') && s[i] != e)
                    ++i;
            }
            chopLimit = cur.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks();
                chopLimit = cur.size();
            }
        } else if (c == ',' && !inQuotes) {
            if (!quoted)
                chopBlanks(cur, chopLimit);
            r.isList = true;
            r.list.append(cur);
            cur.clear();
            quoted = false;
            ++i;
            skipBlanks();
            chopLimit = 0;
        } else {
            qsizetype j = i + 1;
            while (j < n && s[j] != '\\' && s[j] != '"' && s[j] != ',')
                ++j;
            cur += fromUtf8(s.sliced(i, j - i));
            i = j;
        }
    }
    if (!cutShort && !quoted)
        chopBlanks(cur, chopLimit);
    if (r.isList)
        r.list.append(cur);
    else
        r.text = cur;
    return r;
}

Value unreadable(const char* why) {
    Value v;
    v.kind = Value::Kind::Unreadable;
    v.why = QString::fromLatin1(why);
    return v;
}

Value textValue(QString text) {
    Value v;
    v.text = std::move(text);
    return v;
}

// The "@" forms that QSettings gives to values that are not plain text.
Value fromStored(const QString& s) {
    if (!s.startsWith(QLatin1Char('@')))
        return textValue(s);
    if (s.startsWith(QLatin1String("@@")))
        return textValue(s.sliced(1));
    if (s.endsWith(QLatin1Char(')'))) {
        if (s.startsWith(QLatin1String("@ByteArray("))) {
            const QByteArray bytes = QStringView(s).sliced(11).chopped(1).toLatin1();
            if (!isText(bytes))
                return unreadable("holds bytes that are not text");
            return textValue(fromUtf8(bytes));
        }
        if (s.startsWith(QLatin1String("@String(")))
            return textValue(s.sliced(8).chopped(1));
        if (s == QLatin1String("@Invalid()")) {
            Value v;
            v.kind = Value::Kind::Missing;
            return v;
        }
        for (const char* form : {"@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("})
            if (s.startsWith(QLatin1String(form)))
                return unreadable("is not text");
    }
    return textValue(s);
}

bool sameSection(const Section& s, const QString& name) {
    return s.usable && !s.header.isEmpty() && s.name == name;
}

} // namespace

Document parse(QByteArrayView bytes, const QString& only) {
    Document doc;
    doc.sections.append(Section{});
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n) {
        qsizetype end = i;
        while (end < n && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        // Blanks at the end belong to the line: a quoted value keeps them, as in QSettings.
        QByteArrayView line = bytes.sliced(i, end - i);
        while (!line.isEmpty() && isBlank(line.front()))
            line = line.sliced(1);
        i = (end + 1 < n && bytes[end] == '\r' && bytes[end + 1] == '\n') ? end + 2 : end + 1;
        if (line.isEmpty() || line.front() == ';' || line.front() == '#')
            continue;
        const bool text = isText(line);
        if (line.front() == '[') {
            Section s;
            s.header = line.toByteArray();
            s.usable = text;
            if (text) {
                const qsizetype close = line.indexOf(']');
                s.name =
                    unescapeKey(trimmed(line.sliced(1, (close < 0 ? line.size() : close) - 1)));
            }
            text ? ++doc.goodLines : ++doc.badLines;
            doc.sections.append(std::move(s));
            continue;
        }
        // The key ends at the first '=' outside quotes; an unquoted ';' starts a comment.
        bool inQuotes = false;
        qsizetype equals = -1, cut = line.size();
        for (qsizetype j = 0; j < line.size(); ++j) {
            const char c = line[j];
            if (c == '\\')
                ++j;
            else if (c == '"')
                inQuotes = !inQuotes;
            else if (c == '=' && !inQuotes && equals < 0)
                equals = j;
            else if (c == ';' && !inQuotes) {
                cut = j;
                break;
            }
        }
        const QByteArrayView key =
            equals < 0 || equals > cut ? QByteArrayView() : trimmed(line.first(equals));
        if (key.isEmpty() || !isText(key)) {
            ++doc.badLines;
            continue;
        }
        text ? ++doc.goodLines : ++doc.badLines;
        if (!only.isEmpty() && !sameSection(doc.sections.last(), only))
            continue;
        Entry e;
        e.key = unescapeKey(key);
        e.line = line.first(cut).toByteArray();
        e.value = line.sliced(equals + 1, cut - equals - 1).toByteArray();
        e.readable = isText(e.line); // a comment after it is not written back
        doc.sections.last().entries.append(std::move(e));
    }
    return doc;
}

Value decodeValue(QByteArrayView raw) {
    if (raw.contains('\0'))
        return unreadable("holds a NUL byte");
    if (!isText(raw))
        return unreadable("is not UTF-8 text");
    const Unescaped u = unescape(raw);
    Value v;
    if (!u.isList) {
        v = fromStored(u.text);
    } else {
        QStringList parts = u.list;
        for (QString& part : parts) {
            if (part.startsWith(QLatin1String("@@")))
                part.remove(0, 1);
            else if (part.startsWith(QLatin1Char('@')))
                return unreadable("is not text");
        }
        v = textValue(parts.join(QLatin1Char(',')));
    }
    // An escape can stand for half a character; such a text could not be stored again.
    if (v.kind == Value::Kind::Text && !v.text.isValidUtf16())
        return unreadable("is not text");
    return v;
}

QByteArray encodeValue(const QString& text) {
    QString s = text;
    if (s.contains(QChar(u'\0')))
        s = QStringLiteral("@String(") + s + QLatin1Char(')');
    else if (s.startsWith(QLatin1Char('@')))
        s.prepend(QLatin1Char('@'));

    QByteArray out;
    QString plain; // written as UTF-8 in one go, so that surrogate pairs stay whole
    auto flush = [&] {
        out += plain.toUtf8();
        plain.clear();
    };
    bool needsQuotes = false, escapeNextIfHex = false;
    for (QChar qc : s) {
        const char16_t c = qc.unicode();
        if (c == ';' || c == ',' || c == '=')
            needsQuotes = true;
        if (escapeNextIfHex && isHex(c)) {
            flush();
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeNextIfHex = false;
        const char* code = nullptr;
        switch (c) {
        case '\0':
            code = "\\0";
            escapeNextIfHex = true;
            break;
        case '\a':
            code = "\\a";
            break;
        case '\b':
            code = "\\b";
            break;
        case '\f':
            code = "\\f";
            break;
        case '\n':
            code = "\\n";
            break;
        case '\r':
            code = "\\r";
            break;
        case '\t':
            code = "\\t";
            break;
        case '\v':
            code = "\\v";
            break;
        case '"':
            code = "\\\"";
            break;
        case '\\':
            code = "\\\\";
            break;
        default:
            break;
        }
        if (code) {
            flush();
            out += code;
        } else if (c <= 0x1F) {
            flush();
            out += "\\x" + QByteArray::number(c, 16);
            escapeNextIfHex = true;
        } else {
            plain += qc;
        }
    }
    flush();
    if (needsQuotes || (!out.isEmpty() && (out.front() == ' ' || out.back() == ' ')))
        out = '"' + out + '"';
    return out;
}

QMap<QString, Value> sectionValues(const Document& doc, const QString& section) {
    QMap<QString, Value> values;
    for (const Section& s : doc.sections) {
        if (!sameSection(s, section))
            continue;
        for (const Entry& e : s.entries)
            values.insert(e.key, decodeValue(e.value));
    }
    return values;
}

void setValues(Document& doc, const QString& section,
               const QList<std::pair<QString, QString>>& values) {
    qsizetype first = -1;
    for (qsizetype k = 0; k < doc.sections.size() && first < 0; ++k)
        if (sameSection(doc.sections[k], section))
            first = k;
    if (first < 0) {
        Section s;
        s.name = section;
        s.header = '[' + escapeKey(section) + ']';
        doc.sections.append(std::move(s));
        first = doc.sections.size() - 1;
    }
    for (const auto& [key, value] : values) {
        Entry e;
        e.key = key;
        e.value = encodeValue(value);
        e.line = escapeKey(key) + '=' + e.value;
        // The first line of the key takes the new value; every other one goes, so that no
        // later line overrides it.
        bool placed = false;
        for (qsizetype k = first; k < doc.sections.size(); ++k) {
            if (!sameSection(doc.sections[k], section))
                continue;
            QList<Entry>& entries = doc.sections[k].entries;
            for (qsizetype j = 0; j < entries.size();) {
                if (entries[j].key != key) {
                    ++j;
                } else if (!placed) {
                    entries[j] = e;
                    placed = true;
                    ++j;
                } else {
                    entries.removeAt(j);
                }
            }
        }
        if (!placed)
            doc.sections[first].entries.append(std::move(e));
    }
}

bool removeSection(Document& doc, const QString& section) {
    bool held = false;
    for (qsizetype k = 0; k < doc.sections.size();) {
        if (!sameSection(doc.sections[k], section)) {
            ++k;
            continue;
        }
        for (const Entry& e : doc.sections[k].entries)
            held = held || e.readable;
        doc.sections.removeAt(k);
    }
    return held;
}

QByteArray render(const Document& doc) {
    QByteArray out;
    for (const Section& s : doc.sections) {
        if (!s.usable)
            continue;
        QByteArray lines;
        for (const Entry& e : s.entries)
            if (e.readable)
                lines += e.line + '\n';
        if (lines.isEmpty())
            continue;
        if (!out.isEmpty())
            out += '\n';
        if (!s.header.isEmpty())
            out += s.header + '\n';
        out += lines;
    }
    // A reader skips one byte-order mark at the start: a line that begins with one keeps it.
    if (out.startsWith("\xEF\xBB\xBF"))
        out.prepend("\xEF\xBB\xBF");
    return out;
}

} // namespace platform::ini
