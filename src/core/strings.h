#pragma once

// The interface strings in English and German and the process-wide current language.

#include <functional>
#include <string>
#include <string_view>

namespace keldo {

void set_language(std::string_view code);
// Called on the interface thread after every set_language with the language now current
// ("en" or "de"): the window's translators follow the key table through it. Empty: none.
void set_language_listener(std::function<void(const std::string&)> listener);
std::string get_language();
std::string t(std::string_view key);

}  // namespace keldo
