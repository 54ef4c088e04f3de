#pragma once

// A user locale with a set answer (nothing: the locale cannot be read), for the screens that
// speak the system's language.

#include <memory>
#include <optional>
#include <string>

#include "platform/user_locale.h"

namespace keldo::test {

class FakeLocale : public platform::UserLocaleBackend {
public:
    explicit FakeLocale(std::optional<std::string> name) : name_(std::move(name)) {}
    std::optional<std::string> default_locale_name() override { return name_; }

private:
    std::optional<std::string> name_;
};

// Installs the locale `name` for the guard's life.
class ScopedLocaleName : public platform::ScopedUserLocale {
public:
    explicit ScopedLocaleName(std::optional<std::string> name)
        : platform::ScopedUserLocale(std::make_shared<FakeLocale>(std::move(name))) {}
};

}  // namespace keldo::test
