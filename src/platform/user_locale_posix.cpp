#include <clocale>

#include "platform/user_locale.h"

namespace keldo::platform {

namespace {

// The stand-in for the Windows user locale: the locale the process took from its environment
// (the interface toolkit sets it up from LANG and LC_* at start).
class ProcessLocale : public UserLocaleBackend {
public:
    std::optional<std::string> default_locale_name() override {
        const char* name = std::setlocale(LC_MESSAGES, nullptr);
        if (name == nullptr || *name == '\0') return std::nullopt;
        return std::string(name);
    }
};

}  // namespace

std::shared_ptr<UserLocaleBackend> make_system_user_locale_backend() {
    return std::make_shared<ProcessLocale>();
}

}  // namespace keldo::platform
