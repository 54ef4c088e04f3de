#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace keldo {

// The text without white space at either end (tool output ends in line breaks).
inline std::string trimmed(std::string_view text) {
    auto is_space = [](unsigned char c) { return std::isspace(c) != 0; };
    auto begin = std::find_if_not(text.begin(), text.end(), is_space);
    auto end =
        std::find_if_not(text.rbegin(), std::string_view::reverse_iterator(begin), is_space).base();
    return std::string(begin, end);
}

// The text with its ASCII letters in lower case: registry paths and value names, PowerShell
// marks, compared the way Windows compares them (case-insensitively, and ASCII in practice).
inline std::string ascii_lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Text from outside (a file name, a backup's field, a tool's output) as it may be shown on one
// line of a log or a terminal: every control character escaped, so it can neither begin a new
// line nor reach a terminal as a command. Line feed, carriage return and tab become \n, \r and
// \t; the other C0 controls and DEL become \xNN; the C1 controls (U+0080 to U+009F) become
// \u00NN; the bidirectional formatting characters (U+202A to U+202E, U+2066 to U+2069), which
// would reorder what a reader sees, become \uNNNN; a byte that is not part of valid UTF-8
// becomes \xNN. Everything else, backslashes included, stays as it is.
std::string escape_control_characters(std::string_view text);

// The longest start of `text` of at most `max_bytes` bytes that does not end inside a UTF-8
// sequence.
std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes);

// The start of `text` of at most `max_characters` Unicode characters (text that is not valid
// UTF-8 counts one character per byte where it is not).
std::string utf8_cut(std::string_view text, std::size_t max_characters);

}  // namespace keldo
