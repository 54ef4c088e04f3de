#include "platform/session_users.h"

#include <cstdint>

namespace keldo::platform {

Replaceable<SessionUsersBackend>& session_users_slot() {
    static Replaceable<SessionUsersBackend> slot(make_system_session_users_backend);
    return slot;
}

std::shared_ptr<SessionUsersBackend> session_users_backend() {
    return session_users_slot().current();
}

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_hex_digit(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// One decimal number that fits `max`, without leading zeros; moves `at` past it.
bool take_number(std::string_view text, std::size_t& at, std::uint64_t max) {
    const std::size_t start = at;
    std::uint64_t value = 0;
    while (at < text.size() && is_digit(text[at])) {
        value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
        if (value > max) return false;
        ++at;
    }
    if (at == start) return false;
    return !(text[start] == '0' && at - start > 1);
}

}  // namespace

bool is_well_formed_sid(std::string_view text) {
    // A SID names the hive key under HKEY_USERS: nothing but its own characters may pass,
    // or a text like "S-1-5-21\..\x" would reach another key.
    if (text.size() < 4 || text.substr(0, 4) != "S-1-") return false;
    std::size_t at = 4;
    constexpr std::uint64_t kAuthorityMax = (std::uint64_t{1} << 48) - 1;
    if (text.substr(at, 2) == "0x" || text.substr(at, 2) == "0X") {
        at += 2;
        const std::size_t start = at;
        while (at < text.size() && is_hex_digit(text[at])) ++at;
        if (at == start || at - start > 12) return false;
    } else if (!take_number(text, at, kAuthorityMax)) {
        return false;
    }
    int sub_authorities = 0;
    while (at < text.size()) {
        if (text[at] != '-') return false;
        ++at;
        if (!take_number(text, at, 0xFFFFFFFFu)) return false;
        ++sub_authorities;
    }
    return sub_authorities >= 1 && sub_authorities <= 15;
}

}  // namespace keldo::platform
