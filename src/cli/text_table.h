#pragma once

// Lines of left-aligned columns for the tool's plain-text output, and the rule for all of it:
// text from outside (a backup's fields, a file name, a tool's output, a registry value) is
// shown with its control characters escaped, so it can neither forge a line nor send a
// terminal a command. JSON output is safe by its own escapes.

#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace keldo::cli {

class TextTable {
public:
    void add_row(std::initializer_list<std::string_view> cells) {
        cells_.insert(cells_.end(), cells.begin(), cells.end());
        row_ends_.push_back(cells_.size());
    }
    // For tables of many rows: takes the cells' texts over instead of copying them.
    template <typename... Cells>
    void take_row(Cells&&... cells) {
        (cells_.emplace_back(std::forward<Cells>(cells)), ...);
        row_ends_.push_back(cells_.size());
    }
    void reserve(std::size_t rows, std::size_t cells_per_row) {
        cells_.reserve(rows * cells_per_row);
        row_ends_.reserve(rows);
    }
    bool empty() const { return row_ends_.empty(); }

    // Every column but the last is padded to its widest cell plus two spaces; cells are
    // shown escaped. Widths count bytes, which is right for the ids, categories and words
    // the tool puts in front.
    void print(std::ostream& out) const;

private:
    // A table may have many thousand rows: the cells of all rows one after another, and where
    // each row ends.
    std::vector<std::string> cells_;
    std::vector<std::size_t> row_ends_;
};

// Each line of `text` (ended by a line feed, or a carriage return and a line feed) on a line of
// its own, after `indent`, escaped.
void print_indented(std::ostream& out, const std::string& text, const std::string& indent);

// One line's worth of text, escaped.
std::string printable(std::string_view text);

// "[current/total] message" and its line feed, escaped, for one write to the error stream: it
// is unbuffered, so each piece streamed on its own would be a write of its own.
std::string progress_line(int current, int total, std::string_view message);

}  // namespace keldo::cli
