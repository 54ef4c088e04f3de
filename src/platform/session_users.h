#pragma once

// Whose session the program runs in. Two accounts matter: the one the process runs as (its
// token's user) and the one that owns the interactive desktop of the process's session. They
// differ when the person at the keyboard has a standard account and another account's
// password approved the elevation: the elevated copy then runs as that other account, and
// its HKEY_CURRENT_USER is not the profile of the person who asked for the change.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/replaceable.h"

namespace keldo::platform {

struct UserAccount {
    std::string sid;   // "S-1-5-21-…"
    std::string name;  // the account's name without its domain ("ana"); the SID when unknown

    friend bool operator==(const UserAccount&, const UserAccount&) = default;
};

struct SessionUsers {
    UserAccount process;                     // the account the process runs as
    std::optional<UserAccount> interactive;  // the owner of the session's desktop
    // Why there is no interactive user (session 0, no shell, a remote shell …).
    std::string no_interactive_reason;

    // Is another account than the desktop's owner running the program?
    bool differ() const { return interactive && interactive->sid != process.sid; }
};

class SessionUsersBackend {
public:
    virtual ~SessionUsersBackend() = default;
    virtual SessionUsers session_users() = 0;
    // The name of the account with this SID (without its domain); empty when unknown.
    virtual std::string account_name(const std::string& sid) = 0;
};

// Windows: the session's user through the Terminal Services API, or the owner of the
// session's shell; the process token's user. Elsewhere there is one account, the process's
// own, which also owns the session.
std::shared_ptr<SessionUsersBackend> make_system_session_users_backend();

Replaceable<SessionUsersBackend>& session_users_slot();
std::shared_ptr<SessionUsersBackend> session_users_backend();
using ScopedSessionUsersBackend = ScopedBackend<SessionUsersBackend, &session_users_slot>;

// "S-1-" then the identifier authority and one to fifteen sub-authorities, all decimal
// numbers without leading zeros (or the authority in 0x-hexadecimal), as Windows writes them.
bool is_well_formed_sid(std::string_view text);

}  // namespace keldo::platform
