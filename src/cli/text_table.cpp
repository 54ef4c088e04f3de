#include "cli/text_table.h"

#include <algorithm>

#include "core/text.h"

namespace keldo::cli {

std::string printable(std::string_view text) {
    return escape_control_characters(text);
}

void TextTable::print(std::ostream& out) const {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(rows_.size());
    for (const auto& cells : rows_) {
        auto& row = rows.emplace_back();
        for (const auto& cell : cells) row.push_back(printable(cell));
    }
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        if (row.size() > widths.size()) {
            widths.resize(row.size(), 0);
        }
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], row[i].size());
        }
    }
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size()) {
                line.append(widths[i] - row[i].size() + 2, ' ');
            }
        }
        out << line << '\n';
    }
}

void print_indented(std::ostream& out, const std::string& text, const std::string& indent) {
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find('\n', start);
        std::string_view line(text);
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
