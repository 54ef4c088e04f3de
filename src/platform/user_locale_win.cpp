/*
 * Reads the user's default locale name from Windows and hands it out as UTF-8 through the
 * UserLocaleBackend interface.
 */
#include <windows.h>

#include "platform/text_encoding.h"
#include "platform/user_locale.h"

namespace keldo::platform {

namespace {

class WindowsUserLocale : public UserLocaleBackend {
public:
    std::optional<std::string> default_locale_name() override {
        wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
        const int length = GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
        if (length <= 1) return std::nullopt;  // the length counts the closing zero
        // For "de-DE" length is 6, and the view takes the five characters before the zero.
        return narrow(std::wstring_view(name, static_cast<std::size_t>(length - 1)));
    }
};

}  // namespace

std::shared_ptr<UserLocaleBackend> make_system_user_locale_backend() {
    return std::make_shared<WindowsUserLocale>();
}

}  // namespace keldo::platform
