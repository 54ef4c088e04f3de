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

}  // namespace keldo
