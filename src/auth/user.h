#pragma once

// The signed-in user. Every sign-in path (Discord, Google, the local guest) produces the same
// record with the same fields; the kinds differ only in how the avatar address is derived and
// in the provider name they write. The record is a plain value: copy it freely between threads
// (it holds no reference to anything), and slice a kind to `User` without losing anything.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace keldo {

enum class Provider { Discord, Google, Local };

// "discord", "google" or "local".
const char* provider_name(Provider provider);

class User {
public:
    std::string id;                          // "local" for the local guest
    std::string username;                    //
    std::string discriminator = "0";         // Discord's, "0" when there is none
    std::optional<std::string> global_name;  // the provider's display name, if any
    std::optional<std::string> avatar;       // Discord: the hash; Google: the picture address
    std::string access_token;                // empty for the local guest
    std::string email;                       // local guest only, in memory only (never saved)

    Provider provider() const { return provider_; }

    // `global_name` when it is not empty, otherwise `username`.
    std::string display_name() const;

    // The avatar picture's address, or nothing. Discord's addresses lie on the content-delivery
    // base address given (the setting read by DiscordEndpoints::from_settings); the other kinds
    // ignore it.
    std::optional<std::string> avatar_url(std::string_view discord_cdn_url) const;

    // The mapping written to the session file: id, username, discriminator, global_name,
    // avatar, access_token, provider, in this order (absent values as null; no e-mail).
    Json to_dict() const;

protected:
    explicit User(Provider provider) : provider_(provider) {}

private:
    Provider provider_;
};

class DiscordUser : public User {
public:
    DiscordUser() : User(Provider::Discord) {}
    // Missing values: id "", username "User", discriminator "0", the rest absent or empty.
    static DiscordUser from_dict(const Json& mapping);
};

class GoogleUser : public User {
public:
    GoogleUser() : User(Provider::Google) {}
    static GoogleUser from_dict(const Json& mapping);
};

// The bounds of a stored record's text fields (see bounded_stored_user).
inline constexpr std::size_t kMaxStoredNameCharacters = 256;
inline constexpr std::size_t kMaxStoredAvatarUrlBytes = 2048;

// A record read from a file the user (or anyone who can write the program's folder) may have
// edited, held to what a provider gives: the user name, the display name and the e-mail cut at
// kMaxStoredNameCharacters characters; an id, a discriminator or a Discord avatar hash that
// does not have its form, and a picture address over kMaxStoredAvatarUrlBytes, dropped (a cut
// id or address would name something else). A dropped discriminator becomes "0".
void bound_stored_user(User& user);

// The guest who typed a name (or an e-mail address) on the login page.
class LocalUser : public User {
public:
    // `typed_name` already trimmed. The part before the first "@" becomes the user name and
    // display name; a name with an "@" is also kept whole as `email`.
    explicit LocalUser(const std::string& typed_name);
    // A stored guest: id, username, discriminator and global_name from the mapping; no avatar,
    // no token, no e-mail.
    static LocalUser from_dict(const Json& mapping);

private:
    LocalUser() : User(Provider::Local) {}
};

}  // namespace keldo
