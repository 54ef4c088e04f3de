/*
 * Decides under which root and path a user's values are reached. A redirected hive puts the SID in
 * front of each key path below the users root; otherwise paths pass through unchanged.
 */
#include "platform/registry_user_hive.h"

#include "platform/session_users.h"

namespace keldo::platform {

UserHive UserHive::current_user(std::string sid) {
    UserHive hive;
    hive.sid_ = std::move(sid);
    return hive;
}

std::optional<UserHive> UserHive::of_user(std::string sid) {
    // The SID becomes the first part of a key path, so a malformed one is refused before a hive
    // exists.
    if (!is_well_formed_sid(sid)) return std::nullopt;
    UserHive hive;
    hive.sid_ = std::move(sid);
    hive.redirected_ = true;
    return hive;
}

// For S-1-5-21-1-2-3-1001, "Software\X" becomes "S-1-5-21-1-2-3-1001\Software\X"; an empty path
// gives the SID alone, without a trailing backslash.
std::string UserHive::key_path(std::string_view path) const {
    if (!redirected_) return std::string(path);
    if (path.empty()) return sid_;
    return sid_ + "\\" + std::string(path);
}

std::string UserHive::unavailable_reason() const {
    if (!redirected_) return {};
    // Asks the registry on every call, since the user may sign in or out in between.
    switch (registry()->open_key(RootKey::Users, sid_)) {
        case RegStatus::Ok: return {};
        case RegStatus::NotFound:
            return "the profile of " + sid_ + " is not loaded: that user is not signed in";
        case RegStatus::AccessDenied:
            return "the profile of " + sid_ + " cannot be opened: access is denied";
        case RegStatus::Error: break;
    }
    return "the profile of " + sid_ + " cannot be opened";
}

Replaceable<UserHive>& user_hive_slot() {
    static Replaceable<UserHive> slot([] { return std::make_shared<UserHive>(); });
    return slot;
}

std::shared_ptr<UserHive> user_hive() {
    return user_hive_slot().current();
}

}  // namespace keldo::platform
