#pragma once

// Remembers the signed-in user across program starts in config/session.json. The access token
// is stored protected for the current user (the settings' data protection); everything else is
// plain JSON. No operation fails outward: problems are logged ("Session") and absorbed.
// Used on the interface thread only.

#include <filesystem>
#include <optional>
#include <string>

#include "auth/user.h"

namespace keldo {

class SessionManager {
public:
    SessionManager();  // no user, then load()

    // Reads the session file, if there is one, into `user`. A damaged file means no user (the
    // file itself is left alone).
    void load();
    // Makes `user` the current user, then writes the file (replacing it atomically). A failed
    // write keeps the user for this run only.
    void save(const User& user);
    // Forgets the user and deletes the file.
    void clear();

    bool is_logged_in() const { return user_.has_value(); }
    const std::optional<User>& user() const { return user_; }

    std::filesystem::path path() const;

private:
    std::optional<User> user_;
    // A stored token that this account cannot unprotect (another account's or computer's):
    // unusable here, so the restored user has no token, but it is not ours to destroy. It is
    // written back unchanged while the same account is saved again without a new token.
    struct ForeignToken {
        Provider provider;
        std::string id;
        std::string stored_text;
    };
    std::optional<ForeignToken> foreign_token_;
};

}  // namespace keldo
