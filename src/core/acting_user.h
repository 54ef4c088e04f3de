#pragma once

// The user the program acts for: whose per-user settings (HKEY_CURRENT_USER) the tweaks read,
// write, back up and restore. Normally the one who runs the program. When another account
// approved the elevation, the person at the keyboard is someone else, and by default the
// program acts for them.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/registry_user_hive.h"
#include "platform/session_users.h"

namespace keldo {

struct ActingUser {
    platform::UserAccount account;  // whose per-user settings are changed
    platform::UserAccount process;  // the account the program runs as
    platform::UserHive hive;        // where their per-user values are reached
    // Said once per run when the program runs as another account than the desktop's owner,
    // or when no desktop owner was found; empty in the common case.
    std::string notice;
    // The desktop's owner when another account runs the program; that account cannot read
    // what is protected for the owner (the sign-in).
    std::optional<platform::UserAccount> other_desktop_owner;
};

// `choice` is "interactive" (the owner of the session's desktop), "self" (the account the
// program runs as) or a SID. When no interactive user can be found the program acts for
// itself and says so, unless "interactive" was asked for explicitly (`explicit_choice`):
// then that is the error. Errors: a SID that is not well formed, a hive that is not loaded.
std::variant<ActingUser, std::string> choose_acting_user(std::string_view choice,
                                                         bool explicit_choice);

// The window's choice, which never fails: the desktop's owner, or the account the program
// runs as when there is none or their hive cannot be reached (the notice then says why).
ActingUser choose_window_acting_user();

// Why the sign-in cannot be used in a copy run by another account than the desktop's owner;
// empty when it can.
std::string sign_in_refusal(const ActingUser& acting);

// "Elevated by Admin — per-user tweaks are applied to ana"
std::string elevation_notice(const std::string& approved_by, const std::string& applied_to);

}  // namespace keldo
