/*
 * Translates between JSON values and typed registry data, and reads, writes and deletes registry
 * values for the tweaks. A read passes from query_value through to_json; a write passes through
 * to_reg_data, which checks the value against the requested type before set_value is called. The
 * two conversions must accept each other's forms, so a change to one needs the matching change in
 * the other. A failed system call comes back as a default value or false, while a value that does
 * not fit its type throws RegistryValueError. A separate pair of functions turns type codes into
 * names and back.
 */
#include "tweaks/registry_helpers.h"

#include <cmath>
#include <limits>
#include <variant>

#include "core/logging.h"

namespace keldo {

namespace {

// The value as it appears in an error text; text that is not UTF-8 must not turn the
// conversion error into another one.
std::string shown(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

using platform::RegData;

std::string hex_text(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        // The high half goes first, so 0x1f becomes "1f"; to_reg_data reads the pairs in the same
        // order.
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0x0f]);
    }
    return text;
}

// Returns -1 for a character that is no hexadecimal digit, which the caller must test before
// combining two digits. Upper case is accepted although hex_text writes lower case.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Registry data in the form the tweaks and the backups use: numbers for the number types,
// text for the string types, a list of texts for REG_MULTI_SZ and hexadecimal text for the
// rest (binary data has no JSON form of its own).
Json to_json(const RegData& data) {
    switch (data.type) {
        // Both number types give a plain JSON number, and both text types below a plain text, so
        // the exact type is lost here. read_registry_typed passes it on separately.
        case platform::kRegDword:
        case platform::kRegQword: return data.number;
        case platform::kRegSz:
        case platform::kRegExpandSz: return data.text;
        case platform::kRegMultiSz: return data.strings;
        default: return hex_text(data.bytes);
    }
}

std::uint64_t whole_number(const Json& value, std::uint64_t max, const char* type_name) {
    // The unsigned test must come first: is_number_integer() is also true for unsigned numbers,
    // and reading one above the signed 64-bit maximum as int64_t would make it negative.
    if (value.is_number_unsigned()) {
        auto n = value.get<std::uint64_t>();
        if (n <= max) return n;
    } else if (value.is_number_integer()) {
        auto n = value.get<std::int64_t>();
        if (n >= 0 && static_cast<std::uint64_t>(n) <= max) return static_cast<std::uint64_t>(n);
    } else if (value.is_number_float()) {
        double d = value.get<double>();
        // A whole number that travelled through a floating-point form is still that number.
        if (std::isfinite(d) && d >= 0 && std::floor(d) == d && d <= static_cast<double>(max)) {
            return static_cast<std::uint64_t>(d);
        }
    }
    throw RegistryValueError(std::string("value ") + shown(value) + " does not fit " + type_name);
}

RegData to_reg_data(const Json& value, std::uint32_t reg_type) {
    switch (reg_type) {
        case platform::kRegDword:
            return RegData::dword(static_cast<std::uint32_t>(
                whole_number(value, std::numeric_limits<std::uint32_t>::max(), "REG_DWORD")));
        case platform::kRegQword:
            return RegData::qword(
                whole_number(value, std::numeric_limits<std::uint64_t>::max(), "REG_QWORD"));
        case platform::kRegSz:
        case platform::kRegExpandSz:
            if (!value.is_string()) {
                throw RegistryValueError("value " + shown(value) + " is not a text");
            }
            return reg_type == platform::kRegSz ? RegData::sz(value.get<std::string>())
                                                : RegData::expand_sz(value.get<std::string>());
        case platform::kRegMultiSz: {
            RegData data;
            data.type = platform::kRegMultiSz;
            if (!value.is_array()) {
                throw RegistryValueError("value " + shown(value) + " is not a list of texts");
            }
            // One item that is not a text rejects the whole list, so a partly converted list never
            // reaches the registry. An empty array is valid and gives a value without strings.
            for (const auto& item : value) {
                if (!item.is_string()) {
                    throw RegistryValueError("value " + shown(value) + " is not a list of texts");
                }
                data.strings.push_back(item.get<std::string>());
            }
            return data;
        }
        default: {
            // Two digits make one byte, so an odd length cannot be right, and the loop below
            // relies on this when it reads text[i + 1]. An empty text passes and gives no bytes.
            // The is_string() test must stay in front, because get_ref throws its own error on
            // another JSON type.
            if (!value.is_string() || value.get_ref<const std::string&>().size() % 2 != 0) {
                throw RegistryValueError("value " + shown(value) +
                                         " is not hexadecimal data for type " +
                                         std::to_string(reg_type));
            }
            const auto& text = value.get_ref<const std::string&>();
            RegData data;
            data.type = reg_type;
            for (std::size_t i = 0; i < text.size(); i += 2) {
                int hi = hex_digit(text[i]);
                int lo = hex_digit(text[i + 1]);
                if (hi < 0 || lo < 0) {
                    throw RegistryValueError("value " + shown(value) + " is not hexadecimal data");
                }
                // For "1f" hi is 1 and lo is 15, which gives 31.
                data.bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
            }
            return data;
        }
    }
}

}  // namespace

platform::RootKey hive_from_short_form(const std::string& hive) {
    std::string upper = hive;
    for (char& c : upper) {
        // Only the letters a to z are changed, by hand, so the result does not depend on the
        // locale.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (upper == "HKLM") return platform::RootKey::LocalMachine;
    if (upper == "HKCR") return platform::RootKey::ClassesRoot;
    if (upper == "HKU") return platform::RootKey::Users;
    // Long names and unknown forms land here too: the catalog only ever uses short forms.
    return platform::RootKey::CurrentUser;
}

Json read_registry(const std::string& hive, const std::string& path, const std::string& name,
                   const Json& def) {
    auto answer = platform::registry()->query_value(hive_from_short_form(hive), path, name);
    // Any answer other than RegData is dropped without a log entry, so a caller that must notice a
    // failed read has to pass a `def` it can tell from real data.
    if (const auto* data = std::get_if<RegData>(&answer)) return to_json(*data);
    return def;
}

RegistryReading read_registry_typed(const std::string& hive, const std::string& path,
                                    const std::string& name) {
    auto answer = platform::registry()->query_value(hive_from_short_form(hive), path, name);
    if (const auto* data = std::get_if<RegData>(&answer)) return {to_json(*data), data->type};
    // The empty reading has a null value, which is what present() tests. That works because
    // to_json never yields null: even an empty text or list is a value of its own.
    return {};
}

namespace {

constexpr std::string_view kOtherTypePrefix = "REG_TYPE_";

}  // namespace

std::string registry_type_name(std::uint32_t type) {
    const std::string_view name = platform::reg_type_name(type);
    return name.empty() ? std::string(kOtherTypePrefix) + std::to_string(type) : std::string(name);
}

// Looks through the known names first and then parses the numbered form, accepting just the
// spelling registry_type_name would write.
std::optional<std::uint32_t> registry_type_from_name(std::string_view name) {
    for (const auto& known : platform::REG_TYPE_NAMES) {
        if (name == known.name) return known.type;
    }
    if (!name.starts_with(kOtherTypePrefix)) return std::nullopt;
    const std::string_view digits = name.substr(kOtherTypePrefix.size());
    // Ten digits are enough for the largest code, 4294967295, and keep the sum below from
    // overflowing 64 bits. Leading zeros are refused so that a code has one spelling:
    // "REG_TYPE_007" gives nothing.
    if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0')) {
        return std::nullopt;
    }
    std::uint64_t code = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        code = code * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Ten digits can still exceed 32 bits. Without this test the cast would wrap, turning
    // 4294967296 into 0.
    if (code > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    // A code with a name is only ever written by its name.
    if (registry_type_name(static_cast<std::uint32_t>(code)) != name) return std::nullopt;
    return static_cast<std::uint32_t>(code);
}

bool write_registry(const std::string& hive, const std::string& path, const std::string& name,
                    const Json& value, std::uint32_t reg_type) {
    // The conversion comes before the registry call, so a value that does not fit leaves the
    // registry untouched.
    RegData data = to_reg_data(value, reg_type);  // throws RegistryValueError
    auto error = platform::registry()->set_value(hive_from_short_form(hive), path, name, data);
    if (error.status == platform::RegStatus::Ok) return true;
    // A refused write is logged with its full place, since the caller learns only false. The
    // numeric code fills in when the system gives no message.
    get_logger("Tweaks.Base")
        ->error("Registry write failed {}\\{}\\{}: {}", hive, path, name,
                error.message.empty() ? std::string("error ") + std::to_string(error.code)
                                      : error.message);
    return false;
}

bool delete_registry_value(const std::string& hive, const std::string& path,
                           const std::string& name) {
    // Unlike write_registry, a failure is not logged here; the returned false is its only trace.
    auto error = platform::registry()->delete_value(hive_from_short_form(hive), path, name);
    return error.status == platform::RegStatus::Ok;
}

}  // namespace keldo
