/*
 * Cuts INI-like text into classified lines. Reader::next splits the text at CR LF, LF or CR and
 * passes each piece to readLine. readLine drops leading blanks and recognises comments, sections
 * and entries; for an entry, splitEntry finds where the key ends and where a trailing comment
 * begins. Every Line field is a view into the caller's text, which must outlive them.
 */
#include "platform/IniLines.h"

namespace platform::lines {

namespace {

// Where the key of an entry ends and where a comment after its value begins.
struct Split {
    std::size_t equals = std::string_view::npos;
    std::size_t end;
};

Split splitEntry(std::string_view text, EntryRules rules) {
    // With no '=' found, equals stays npos; with no comment, the line's own length is its end.
    Split split{std::string_view::npos, text.size()};
    bool inQuotes = false;
    for (std::size_t j = 0; j < text.size(); ++j) {
        const char c = text[j];
        // A backslash skips the next character, so with quotes on, "a\=b=c" splits at the second
        // '='.
        if (rules.quotes && c == '\\') {
            ++j;
        } else if (rules.quotes && c == '"') {
            inQuotes = !inQuotes;
        } else if (inQuotes) {
            continue;
        } else if (c == '=' && split.equals == std::string_view::npos) {
            split.equals = j;
            // With no comments after the value, nothing past the first '=' matters, so the scan
            // stops.
            if (!rules.commentAfterValue)
                break;
        } else if (c == ';' && rules.commentAfterValue) {
            split.end = j;
            break;
        }
    }
    return split;
}

} // namespace

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

int hexDigit(char32_t c) {
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A' + 10);
    return -1;
}

std::string_view withoutByteOrderMark(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    return text;
}

Line readLine(std::string_view line, EntryRules rules) {
    while (!line.empty() && isBlank(line.front()))
        line.remove_prefix(1);
    Line l;
    l.text = line;
    if (line.empty() || line.front() == ';' || line.front() == '#')
        return l;
    if (line.front() == '[') {
        l.kind = Line::Kind::Section;
        const std::size_t close = line.find(']');
        // With no ']', close is npos and the name runs to the line's end: "[ab" gives "ab".
        l.name =
            trimBlanks(line.substr(1, (close == std::string_view::npos ? line.size() : close) - 1));
        return l;
    }
    const Split split = splitEntry(line, rules);
    if (split.equals == std::string_view::npos) {
        l.kind = Line::Kind::Other;
        return l;
    }
    l.kind = Line::Kind::Entry;
    l.body = line.substr(0, split.end);
    l.name = trimBlanks(line.substr(0, split.equals));
    // The value comes from body, so it never includes a trailing comment.
    l.value = l.body.substr(split.equals + 1);
    return l;
}

bool Reader::next(Line& line) {
    const std::size_t n = text_.size();
    if (pos_ >= n)
        return false;
    std::size_t end = pos_;
    while (end < n && text_[end] != '\n' && text_[end] != '\r')
        ++end;
    line = readLine(text_.substr(pos_, end - pos_), rules_);
    // "a\r\nb" moves pos_ from 0 to 3. A final line end leaves pos_ at n, so no empty last line is
    // reported.
    pos_ = end + (end + 1 < n && text_[end] == '\r' && text_[end + 1] == '\n' ? 2 : 1);
    return true;
}

} // namespace platform::lines
