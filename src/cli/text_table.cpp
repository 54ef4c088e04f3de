/*
 * Turns cells and free text into output lines, escaping control characters on the way. A table is
 * one flat run of cells plus the end of each row, and printing walks it twice: first to escape and
 * measure, then to pad and write. Widths come from the escaped text, since that is what gets
 * written.
 */
#include "cli/text_table.h"

#include <algorithm>
#include <deque>

#include "core/text.h"

namespace keldo::cli {

std::string printable(std::string_view text) {
    return escape_control_characters(text);
}

std::string progress_line(int current, int total, std::string_view message) {
    return '[' + std::to_string(current) + '/' + std::to_string(total) + "] " + printable(message) +
           '\n';
}

namespace {

// Printable ASCII is shown as it is; anything else goes through printable().
bool shows_as_is(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte < 0x7f;
    });
}

}  // namespace

void TextTable::print(std::ostream& out) const {
    // The cells are looked at in place (only those that need escapes are copied) and the
    // lines go out in large writes.
    std::deque<std::string> escaped;
    // These start as views of the original cells. Escaped copies live in a deque because its
    // emplace_back leaves earlier elements where they are; a growing vector would move them and
    // leave views dangling.
    std::vector<std::string_view> shown(cells_.begin(), cells_.end());
    std::vector<std::size_t> widths;
    std::size_t first = 0;
    // With the rows {"a", "bb"} and {"ccc"}, row_ends_ is 2, 3 and widths becomes 3, 2; "a" is
    // then padded with 3 - 1 + 2 = 4 spaces.
    for (const std::size_t end : row_ends_) {
        if (end - first > widths.size()) {
            widths.resize(end - first, 0);
        }
        for (std::size_t at = first; at < end; ++at) {
            if (!shows_as_is(shown[at])) shown[at] = escaped.emplace_back(printable(shown[at]));
            widths[at - first] = std::max(widths[at - first], shown[at].size());
        }
        first = end;
    }
    constexpr std::size_t kWriteFrom = 64 * 1024;
    std::string text;
    first = 0;
    for (const std::size_t end : row_ends_) {
        for (std::size_t at = first; at < end; ++at) {
            text += shown[at];
            if (at + 1 < end) {
                text.append(widths[at - first] - shown[at].size() + 2, ' ');
            }
        }
        text += '\n';
        if (text.size() >= kWriteFrom) {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            text.clear();
        }
        first = end;
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void print_indented(std::ostream& out, const std::string& text, const std::string& indent) {
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find('\n', start);
        std::string_view line(text);
        // On the last line end is npos and substr takes the rest. A carriage return is dropped
        // only right before a line feed; elsewhere it goes to printable().
        line = line.substr(start, end == std::string::npos ? end : end - start);
        if (end != std::string::npos && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        out << indent << printable(line) << '\n';
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

}  // namespace keldo::cli
