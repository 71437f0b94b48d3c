#pragma once
// The lines of the INI-like text files the game reads: the settings store's file, the access
// phrases' file and the registry stand-in's file. Their lines read alike: a line ends at CR LF,
// LF or CR; blanks at its start do not count; a blank line and one that begins with ';' or '#'
// say nothing; "[name]" begins a section; "key=value" is an entry. Each file reads its values
// its own way. Plain C++, no Qt.

#include <cstddef>
#include <string_view>

namespace platform::lines {

// A space or a tab.
bool isBlank(char c);
// `s` without the blanks at its ends.
std::string_view trimBlanks(std::string_view s);
// The value of a hexadecimal digit, -1 for any other character.
int hexDigit(char32_t c);
// `text` without a UTF-8 byte-order mark at its start.
std::string_view withoutByteOrderMark(std::string_view text);

// How an entry's line is split.
struct EntryRules {
    // A '"' opens and closes quotes and a '\' takes the next character as it is: an '=' or a
    // ';' in quotes or after a '\' is text.
    bool quotes = false;
    // An unquoted ';' begins a comment that runs to the end of the line (else it is text).
    bool commentAfterValue = false;
};

struct Line {
    enum class Kind {
        Nothing, // blank, or a comment
        Section, // "[name]"
        Entry,   // "key=value"
        Other,   // none of these: no '=' (before a comment)
    };
    Kind kind = Kind::Nothing;
    std::string_view text;  // the line without its line end and without the blanks at its start
    std::string_view body;  // Entry: `text` up to a comment after the value
    std::string_view name;  // Section: the text in the brackets, up to the first ']' (or the end
                            // of the line), blanks trimmed; Entry: the key, blanks trimmed
    std::string_view value; // Entry: everything after the '=' to the end of `body`, as written
};

// Reads `text` line by line.
class Reader {
  public:
    explicit Reader(std::string_view text, EntryRules rules = {}) : text_(text), rules_(rules) {}

    // The next line; false after the last one.
    bool next(Line& line);

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    EntryRules rules_;
};

// One line without its line end.
Line readLine(std::string_view line, EntryRules rules = {});

} // namespace platform::lines
