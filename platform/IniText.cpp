#include "platform/IniText.h"

#include "platform/IniLines.h"

#include <QStringDecoder>
#include <QStringList>
#include <optional>
#include <string_view>

namespace platform::ini {

namespace {

using lines::hexDigit;
using lines::isBlank;

QByteArrayView bytesOf(std::string_view s) {
    return QByteArrayView(s.data(), static_cast<qsizetype>(s.size()));
}

std::string_view viewOf(QByteArrayView s) {
    return std::string_view(s.data(), static_cast<std::size_t>(s.size()));
}

// Text that is known to be UTF-8; a byte-order mark in it is a character like any other.
QString fromUtf8(QByteArrayView s) {
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8(s);
}

// The first byte of a UTF-8 sequence: how many bytes follow it and the bits it carries; false
// for a byte that begins no sequence (or an overlong two-byte one).
bool leadByte(unsigned char c, int& more, char32_t& bits) {
    if (c >= 0xC2 && c <= 0xDF) {
        more = 1;
        bits = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        more = 2;
        bits = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        more = 3;
        bits = c & 0x07;
    } else {
        return false;
    }
    return true;
}

// The length of the character at `i` when it is strict UTF-8 and not NUL, else 0.
qsizetype characterAt(QByteArrayView s, qsizetype i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80)
        return c == 0 ? 0 : 1;
    int more = 0;
    char32_t cp = 0;
    if (!leadByte(c, more, cp) || i + more >= s.size())
        return 0;
    for (int k = 1; k <= more; ++k) {
        const auto t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (t & 0x3F);
    }
    const bool overlong = (more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return more + 1;
}

// Strict UTF-8 with no NUL: what a line must be to count as text.
bool isText(QByteArrayView s) {
    for (qsizetype i = 0; i < s.size();) {
        const qsizetype length = characterAt(s, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// "%XX" or "%UXXXX" at `i` of a name: the character it stands for; `i` moves past it.
std::optional<QChar> percentEscape(QByteArrayView key, qsizetype& i) {
    const bool wide = i + 1 < key.size() && key[i + 1] == 'U';
    const qsizetype first = i + (wide ? 2 : 1);
    const int digits = wide ? 4 : 2;
    if (first + digits > key.size())
        return std::nullopt;
    char16_t v = 0;
    for (int k = 0; k < digits; ++k) {
        const int d = hexDigit(key[first + k]);
        if (d < 0)
            return std::nullopt;
        v = static_cast<char16_t>((v << 4) | d);
    }
    i = first + digits;
    return QChar(v);
}

// Section and key names: "%XX" and "%UXXXX" stand for a character, "\" for "/".
QString unescapeKey(QByteArrayView key) {
    QString out;
    qsizetype i = 0;
    while (i < key.size()) {
        if (key[i] == '\\') {
            out += QLatin1Char('/');
            ++i;
            continue;
        }
        if (key[i] == '%') {
            if (const std::optional<QChar> c = percentEscape(key, i)) {
                out += *c;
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

// A value's text as QSettings reads it: quotes, backslash escapes, and unquoted commas that
// make a list. `s` is text already.
struct Unescaped {
    QString text;
    QStringList list;
    bool isList = false;
};

// What a backslash and one letter stand for; 0 for a letter that is no such escape.
char simpleEscape(char e) {
    static const char codes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                    {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                    {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    for (const auto& code : codes)
        if (e == code[0])
            return code[1];
    return 0;
}

int octalDigit(char c) {
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

// Reads one stored value from its start to its end, piece by piece.
class ValueReader {
  public:
    explicit ValueReader(QByteArrayView s) : s_(s) {}

    Unescaped read() {
        skipBlanks();
        bool whole = true;
        while (whole && !atEnd())
            whole = piece();
        // Blanks at the end of an unquoted value do not count; a value cut short keeps them.
        if (whole && !quoted_)
            chopBlanks();
        if (r_.isList)
            r_.list.append(cur_);
        else
            r_.text = cur_;
        return r_;
    }

  private:
    bool atEnd() const { return i_ >= s_.size(); }

    void skipBlanks() {
        while (!atEnd() && isBlank(s_[i_]))
            ++i_;
    }

    // Drops the blanks at the end of the current text, back to where an escape or a quote
    // ended.
    void chopBlanks() {
        while (cur_.size() > chopLimit_ &&
               (cur_.back() == QLatin1Char(' ') || cur_.back() == QLatin1Char('\t')))
            cur_.chop(1);
    }

    // One escape, quote, comma or run of plain text; false when the value ends inside an
    // escape.
    bool piece() {
        const char c = s_[i_];
        if (c == '\\')
            return escape();
        if (c == '"')
            quote();
        else if (c == ',' && !inQuotes_)
            nextListItem();
        else
            plainText();
        return true;
    }

    bool escape() {
        if (++i_ >= s_.size())
            return false;
        const char e = s_[i_++];
        if (const char coded = simpleEscape(e)) {
            cur_ += QLatin1Char(coded);
        } else if (e == 'x' || octalDigit(e) >= 0) {
            if (!numberEscape(e))
                return false;
        } else if (e == '\n' || e == '\r') {
            // A backslash before a line end joins the lines.
            if (!atEnd() && (s_[i_] == '\n' || s_[i_] == '\r') && s_[i_] != e)
                ++i_;
        }
        chopLimit_ = cur_.size();
        return true;
    }

    // "\x" with hexadecimal digits or "\" with octal ones, as one 16-bit character; false when
    // the value ends with it.
    bool numberEscape(char e) {
        const bool hex = e == 'x';
        if (hex && atEnd())
            return false;
        if (hex && hexDigit(s_[i_]) < 0)
            return true; // stands for nothing
        const int shift = hex ? 4 : 3;
        char16_t v = hex ? 0 : static_cast<char16_t>(e - '0');
        while (!atEnd()) {
            const int d = hex ? hexDigit(s_[i_]) : octalDigit(s_[i_]);
            if (d < 0)
                break;
            v = static_cast<char16_t>((v << shift) | d);
            ++i_;
        }
        cur_ += QChar(v);
        return !atEnd();
    }

    void quote() {
        ++i_;
        quoted_ = true;
        inQuotes_ = !inQuotes_;
        if (!inQuotes_) {
            skipBlanks();
            chopLimit_ = cur_.size();
        }
    }

    void nextListItem() {
        if (!quoted_)
            chopBlanks();
        r_.isList = true;
        r_.list.append(cur_);
        cur_.clear();
        quoted_ = false;
        ++i_;
        skipBlanks();
        chopLimit_ = 0;
    }

    void plainText() {
        qsizetype j = i_ + 1;
        while (j < s_.size() && s_[j] != '\\' && s_[j] != '"' && s_[j] != ',')
            ++j;
        cur_ += fromUtf8(s_.sliced(i_, j - i_));
        i_ = j;
    }

    QByteArrayView s_;
    qsizetype i_ = 0;
    Unescaped r_;
    QString cur_;
    bool inQuotes_ = false;
    bool quoted_ = false;     // the current list item has a quote in it
    qsizetype chopLimit_ = 0; // blanks before this point of cur_ stay
};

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

void addSection(Document& doc, const lines::Line& line) {
    Section s;
    const QByteArrayView text = bytesOf(line.text);
    s.header = text.toByteArray();
    s.usable = isText(text);
    if (s.usable)
        s.name = unescapeKey(bytesOf(line.name));
    s.usable ? ++doc.goodLines : ++doc.badLines;
    doc.sections.append(std::move(s));
}

// A key line; one without a key that reads is a line that does not read.
void addEntry(Document& doc, const lines::Line& line, const QString& only) {
    const QByteArrayView key = bytesOf(line.name);
    if (line.kind != lines::Line::Kind::Entry || key.isEmpty() || !isText(key)) {
        ++doc.badLines;
        return;
    }
    isText(bytesOf(line.text)) ? ++doc.goodLines : ++doc.badLines;
    if (!only.isEmpty() && !sameSection(doc.sections.last(), only))
        return;
    Entry e;
    e.key = unescapeKey(key);
    e.line = bytesOf(line.body).toByteArray();
    e.value = bytesOf(line.value).toByteArray();
    e.readable = isText(e.line); // a comment after it is not written back
    doc.sections.last().entries.append(std::move(e));
}

} // namespace

Document parse(QByteArrayView bytes, const QString& only) {
    Document doc;
    doc.sections.append(Section{});
    // The key ends at the first '=' outside quotes; an unquoted ';' starts a comment. Blanks at
    // the end belong to the line: a quoted value keeps them, as in QSettings.
    lines::Reader reader(lines::withoutByteOrderMark(viewOf(bytes)),
                         {.quotes = true, .commentAfterValue = true});
    for (lines::Line line; reader.next(line);) {
        if (line.kind == lines::Line::Kind::Section)
            addSection(doc, line);
        else if (line.kind != lines::Line::Kind::Nothing)
            addEntry(doc, line, only);
    }
    return doc;
}

Value decodeValue(QByteArrayView raw) {
    if (raw.contains('\0'))
        return unreadable("holds a NUL byte");
    if (!isText(raw))
        return unreadable("is not UTF-8 text");
    const Unescaped u = ValueReader(raw).read();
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
        if (escapeNextIfHex && hexDigit(c) >= 0) {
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
