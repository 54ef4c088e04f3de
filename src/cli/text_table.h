#pragma once

// Lines of left-aligned columns for the tool's plain-text output.

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace keldo::cli {

class TextTable {
public:
    void add_row(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
    bool empty() const { return rows_.empty(); }

    // Every column but the last is padded to its widest cell plus two spaces. Widths count
    // bytes, which is right for the ids, categories and words the tool puts in front.
    void print(std::ostream& out) const;

private:
    std::vector<std::vector<std::string>> rows_;
};

// Each line of `text` on a line of its own, after `indent`.
void print_indented(std::ostream& out, const std::string& text, const std::string& indent);

}  // namespace keldo::cli
