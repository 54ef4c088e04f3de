#pragma once

// Lines of left-aligned columns for the tool's plain-text output, and the rule for all of it:
// text from outside (a backup's fields, a file name, a tool's output, a registry value) is
// shown with its control characters escaped, so it can neither forge a line nor send a
// terminal a command. JSON output is safe by its own escapes.

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace keldo::cli {

class TextTable {
public:
    void add_row(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
    bool empty() const { return rows_.empty(); }

    // Every column but the last is padded to its widest cell plus two spaces; cells are
    // shown escaped. Widths count bytes, which is right for the ids, categories and words
    // the tool puts in front.
    void print(std::ostream& out) const;

private:
    std::vector<std::vector<std::string>> rows_;
};

// Each line of `text` (ended by a line feed, or a carriage return and a line feed) on a line of
// its own, after `indent`, escaped.
void print_indented(std::ostream& out, const std::string& text, const std::string& indent);

// One line's worth of text, escaped.
std::string printable(std::string_view text);

}  // namespace keldo::cli
