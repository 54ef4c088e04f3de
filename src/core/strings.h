#pragma once

// The interface strings in English and German and the process-wide current language.

#include <string>
#include <string_view>

namespace keldo {

void set_language(std::string_view code);
std::string get_language();
std::string t(std::string_view key);

}  // namespace keldo
