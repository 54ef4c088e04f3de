/*
 * Turns a stored JSON mapping into a user record and back, holds the record's fields to their
 * bounds, and derives the display name and the avatar address. The three from_dict functions share
 * fill_from, which copies fields without judging them; holding them to a valid form is the
 * separate step bound_stored_user, which the caller has to run itself. The provider set by the
 * constructor steers the rest: it selects the id and avatar checks, the way the avatar address is
 * built and what to_dict writes.
 */
#include "auth/user.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "core/text.h"

namespace keldo {

namespace {

// The text form of a stored value: text as it is, anything else (a number, for example) as
// its JSON text. Missing and null values give nothing.
std::optional<std::string> text_of(const Json& mapping, const char* key) {
    const auto it = mapping.find(key);
    if (it == mapping.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    // A number such as 42 becomes "42", so an id or discriminator stored without quotes reads the
    // same as one stored as text.
    return it->dump();
}

// The fallback replaces missing and null values only. A stored empty string stays empty, so a
// username of "" does not become "User".
std::string text_or(const Json& mapping, const char* key, const char* fallback) {
    return text_of(mapping, key).value_or(fallback);
}

// Gives a value only when the whole text is a number that fits Number: "12a", an empty text and an
// out-of-range number all give nothing. std::from_chars accepts no leading plus sign, which is why
// one is removed first.
template <typename Number>
std::optional<Number> parse_whole(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// An address path segment. Discord's ids are digits and its hashes hexadecimal, but the record
// may come from an edited session file: nothing in it may add path segments or a query.
std::string path_segment(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The byte has to be unsigned: as a negative char, a byte above 0x7F would make the shift
    // below index outside kHex.
    for (const unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            // Each other byte becomes a percent sign and two hexadecimal digits. A slash is 0x2F,
            // so its halves 2 and 15 give "%2F".
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::string_view without_trailing_slashes(std::string_view base) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    return base;
}

// Discord's default avatars: the id's timestamp bits pick one of six; an id that is no number
// falls back to the old discriminator rule (one of five).
int default_avatar_index(const User& user) {
    if (const auto id = parse_whole<std::uint64_t>(user.id)) {
        // For the id 29360128 the shift leaves 7, and 7 % 6 picks picture 1.
        return static_cast<int>((*id >> 22) % 6);
    }
    const std::string discriminator = user.discriminator.empty() ? "0" : user.discriminator;
    if (const auto number = parse_whole<std::int64_t>(discriminator)) {
        // The remainder keeps the sign of the number in C++: -7 % 5 is -2, and adding 5 gives 3,
        // so the index stays within 0 to 4.
        const auto index = *number % 5;
        return static_cast<int>(index < 0 ? index + 5 : index);
    }
    return 0;
}

// Overwrites the fields found in a stored mapping. A mapping that is no object leaves the user as
// it was, which is why the callers set the username beforehand. The stored "provider" is not read:
// the kind is fixed by the type the caller constructed.
void fill_from(User& user, const Json& mapping) {
    if (!mapping.is_object()) return;
    user.id = text_or(mapping, "id", "");
    user.username = text_or(mapping, "username", "User");
    user.discriminator = text_or(mapping, "discriminator", "0");
    user.global_name = text_of(mapping, "global_name");
    user.avatar = text_of(mapping, "avatar");
    user.access_token = text_or(mapping, "access_token", "");
}

// True for an empty text, so callers test for emptiness or an exact length themselves.
bool all_of(std::string_view text, bool (*allowed)(char)) {
    return std::all_of(text.begin(), text.end(), allowed);
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_hex_digit(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Visible ASCII: Google's account ids are at most 255 of these.
bool is_visible_ascii(char c) {
    return c > 0x20 && c < 0x7F;
}

bool has_id_form(const User& user) {
    const std::string& id = user.id;
    switch (user.provider()) {
        case Provider::Discord:  // a snowflake: a 64-bit number in decimal
            // 20 digits is the length of the largest unsigned 64-bit number, 18446744073709551615.
            // Only the length is limited here; the range is tested by parse_whole when
            // default_avatar_index reads the id.
            return !id.empty() && id.size() <= 20 && all_of(id, is_digit);
        case Provider::Google:
        case Provider::Local:
            return !id.empty() && id.size() <= 255 && all_of(id, is_visible_ascii);
    }
    return false;
}

// Discord's avatar hash: 32 hexadecimal digits, "a_" before them for an animated one.
bool has_hash_form(std::string_view hash) {
    // The prefix is removed before counting, so an animated hash is 34 characters long in all.
    if (hash.starts_with("a_")) hash.remove_prefix(2);
    return hash.size() == 32 && all_of(hash, is_hex_digit);
}

}  // namespace

void bound_stored_user(User& user) {
    user.username = utf8_cut(user.username, kMaxStoredNameCharacters);
    if (user.global_name) user.global_name = utf8_cut(*user.global_name, kMaxStoredNameCharacters);
    user.email = utf8_cut(user.email, kMaxStoredNameCharacters);
    // The form depends on the provider, so the same text may be kept for a Google user and cleared
    // for a Discord one.
    if (!has_id_form(user)) user.id.clear();
    if (user.discriminator.empty() || user.discriminator.size() > 4 ||
        !all_of(user.discriminator, is_digit)) {
        user.discriminator = "0";
    }
    // An empty avatar is left alone because avatar_url treats it like an absent one.
    if (user.avatar && !user.avatar->empty()) {
        const bool fits = user.provider() == Provider::Discord
                              ? has_hash_form(*user.avatar)
                              : user.avatar->size() <= kMaxStoredAvatarUrlBytes;
        if (!fits) user.avatar.reset();
    }
}

const char* provider_name(Provider provider) {
    switch (provider) {
        case Provider::Discord: return "discord";
        case Provider::Google: return "google";
        case Provider::Local: return "local";
    }
    return "discord";
}

std::string User::display_name() const {
    if (global_name && !global_name->empty()) return *global_name;
    return username;
}

std::optional<std::string> User::avatar_url(std::string_view discord_cdn_url) const {
    switch (provider_) {
        case Provider::Local: return std::nullopt;
        case Provider::Google:
            if (!avatar || avatar->empty()) return std::nullopt;
            return *avatar;
        case Provider::Discord: break;
    }
    // Trailing slashes go first because each path below starts with its own; otherwise a base
    // ending in "/" would give a double slash.
    const std::string base(without_trailing_slashes(discord_cdn_url));
    if (avatar && !avatar->empty()) {
        // The "a_" prefix decides the extension: such a hash is requested as a GIF, the others as
        // PNG.
        const bool animated = avatar->starts_with("a_");
        return base + "/avatars/" + path_segment(id) + "/" + path_segment(*avatar) +
               (animated ? ".gif" : ".png") + "?size=256";
    }
    return base + "/embed/avatars/" + std::to_string(default_avatar_index(*this)) + ".png";
}

Json User::to_dict() const {
    Json out = Json::object();
    out["id"] = id;
    out["username"] = username;
    out["discriminator"] = discriminator;
    out["global_name"] = global_name ? Json(*global_name) : Json(nullptr);
    out["avatar"] = (provider_ != Provider::Local && avatar) ? Json(*avatar) : Json(nullptr);
    // The key is written for the guest too, with an empty text, so the mapping has the same keys
    // for each provider. For the other two kinds the output holds the real token and has to be
    // handled as a secret.
    out["access_token"] = provider_ == Provider::Local ? std::string() : access_token;
    out["provider"] = provider_name(provider_);
    return out;
}

DiscordUser DiscordUser::from_dict(const Json& mapping) {
    DiscordUser user;
    // Matters only when the mapping is no object; otherwise fill_from sets the username itself.
    user.username = "User";
    fill_from(user, mapping);
    return user;
}

GoogleUser GoogleUser::from_dict(const Json& mapping) {
    GoogleUser user;
    user.username = "User";
    fill_from(user, mapping);
    return user;
}

LocalUser::LocalUser(const std::string& typed_name) : User(Provider::Local) {
    const auto at = typed_name.find('@');
    id = "local";
    // For "ana@home" the position is 3, which gives "ana". Without an "@" the position is npos,
    // and substr then takes the whole name.
    username = typed_name.substr(0, at);
    global_name = username;
    discriminator = "0";
    if (at != std::string::npos) email = typed_name;
}

LocalUser LocalUser::from_dict(const Json& mapping) {
    LocalUser user;
    user.username = "User";
    fill_from(user, mapping);
    // Has to follow fill_from, which would otherwise leave an avatar and a token from the mapping
    // in the guest's record.
    user.avatar.reset();
    user.access_token.clear();
    user.email.clear();
    return user;
}

}  // namespace keldo
