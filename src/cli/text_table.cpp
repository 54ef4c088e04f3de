#include "cli/text_table.h"

#include <algorithm>

namespace keldo::cli {

void TextTable::print(std::ostream& out) const {
    std::vector<std::size_t> widths;
    for (const auto& row : rows_) {
        if (row.size() > widths.size()) {
            widths.resize(row.size(), 0);
        }
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], row[i].size());
        }
    }
    for (const auto& row : rows_) {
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
        out << indent << text.substr(start, end == std::string::npos ? end : end - start) << '\n';
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

}  // namespace keldo::cli
