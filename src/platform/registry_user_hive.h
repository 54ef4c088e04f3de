#pragma once

// Where the per-user values (HKEY_CURRENT_USER) of the program's operations live. Normally
// that is the process's own HKEY_CURRENT_USER. When another account approved the elevation,
// the person at the keyboard is a different user, whose hive is loaded under
// HKEY_USERS\<SID> while they are signed in: their values are reached there.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"
#include "platform/replaceable.h"

namespace keldo::platform {

class UserHive {
public:
    // The process's own HKEY_CURRENT_USER, whose user is not named.
    UserHive() = default;
    // The process's own HKEY_CURRENT_USER, which belongs to the user with this SID.
    static UserHive current_user(std::string sid);
    // HKEY_USERS\<sid>; nullopt when `sid` is not well formed.
    static std::optional<UserHive> of_user(std::string sid);

    // Are the values reached somewhere else than the process's own HKEY_CURRENT_USER?
    bool redirected() const { return redirected_; }
    // The user whose values these are; may be empty for the process's own hive.
    const std::string& sid() const { return sid_; }

    // The root and the path below it of `path`, a key path below HKEY_CURRENT_USER.
    RootKey root() const { return redirected_ ? RootKey::Users : RootKey::CurrentUser; }
    std::string key_path(std::string_view path) const;

    // Empty when the hive is there to read and write; otherwise why it is not ("the profile
    // of S-1-5-21-… is not loaded: that user is not signed in").
    std::string unavailable_reason() const;

private:
    std::string sid_;
    bool redirected_ = false;
};

// The hive the per-user values go to; the process's own HKEY_CURRENT_USER unless another is
// installed (the program and the command-line tool choose it at start).
Replaceable<UserHive>& user_hive_slot();
std::shared_ptr<UserHive> user_hive();
using ScopedUserHive = ScopedBackend<UserHive, &user_hive_slot>;

}  // namespace keldo::platform
