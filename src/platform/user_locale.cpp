/*
 * Answers questions about the user's default locale through a backend that can be replaced, and
 * cuts the language out of locale names.
 */
#include "platform/user_locale.h"

namespace keldo::platform {

Replaceable<UserLocaleBackend>& user_locale_slot() {
    // Built on first use, so static initialisers elsewhere can call this.
    static Replaceable<UserLocaleBackend> slot(make_system_user_locale_backend);
    return slot;
}

std::optional<std::string> user_default_locale_name() {
    return user_locale_slot().current()->default_locale_name();
}

std::string locale_language(const std::string& locale_name) {
    std::string language;
    for (const char c : locale_name) {
        if (c == '-' || c == '_' || c == '.' || c == '@') break;
        language.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return language;
}

}  // namespace keldo::platform
