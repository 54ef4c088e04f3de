#pragma once

// The user's default locale name ("de-DE" on Windows, "de_DE.UTF-8" from the process locale
// elsewhere). The welcome screen and the administrator prompt speak the user's language by it,
// whatever language the program's own settings choose.

#include <memory>
#include <optional>
#include <string>

#include "platform/replaceable.h"

namespace keldo::platform {

class UserLocaleBackend {
public:
    virtual ~UserLocaleBackend() = default;
    // GetUserDefaultLocaleName on Windows; the process's message locale elsewhere. Nothing
    // when it cannot be read.
    virtual std::optional<std::string> default_locale_name() = 0;
};

std::shared_ptr<UserLocaleBackend> make_system_user_locale_backend();

Replaceable<UserLocaleBackend>& user_locale_slot();
std::optional<std::string> user_default_locale_name();

using ScopedUserLocale = ScopedBackend<UserLocaleBackend, &user_locale_slot>;

// The lower-cased language part of a locale name: "de" for "de-DE", "de_AT.UTF-8" or "DE".
std::string locale_language(const std::string& locale_name);

}  // namespace keldo::platform
