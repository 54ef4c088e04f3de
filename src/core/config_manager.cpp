/*
 * Keeps the program's settings as one JSON object in memory, mirrored in config/settings.json.
 * Loading lays the stored keys over the defaults and turns protected secrets into plain text;
 * saving works on a copy in which they are protected again. Every change through set or update
 * goes through _store, which updates the values, records which address each secret belongs to,
 * saves, and then tells the listeners which keys differ. Two side tables go with the values:
 * foreign_blobs_ holds secrets that could not be read here, and secret_addresses_ the address each
 * readable secret was stored for. Both have to be kept in step with the values, since save and
 * secret_address rely on them.
 */
#include "core/config_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <unordered_map>

#include "core/base64.h"
#include "core/logging.h"
#include "platform/atomic_file.h"
#include "platform/data_protection.h"
#include "platform/json_document.h"
#include "platform/program_folder.h"
#include "platform/text_encoding.h"

namespace keldo {

namespace {

bool is_secret(std::string_view key) {
    for (const TextSetting& secret : settings::secrets) {
        if (key == secret.name) return true;
    }
    return false;
}

Json default_of(const AnySetting& setting) {
    return std::visit(
        [](const auto& key) -> Json {
            using Key = std::decay_t<decltype(key)>;
            // An optional number has null as its default, which whole_number later turns into "no
            // value".
            if constexpr (std::is_same_v<Key, OptionalIntSetting>) {
                return nullptr;
            } else if constexpr (std::is_same_v<Key, TextSetting>) {
                return std::string(key.fallback);
            } else {
                return key.fallback;
            }
        },
        setting);
}

std::string_view name_of(const AnySetting& setting) {
    return std::visit([](const auto& key) { return key.name; }, setting);
}

// A stored number as a whole number: finite, cut towards zero and held within int's range.
std::optional<int> whole_number(const Json& value) {
    if (value.is_number_integer()) {
        // Unsigned values are read as such, because one above the signed 64-bit range would turn
        // negative if read as signed. 3000000000 becomes 2147483647.
        if (value.is_number_unsigned()) {
            return static_cast<int>(std::min<std::uint64_t>(value.get<std::uint64_t>(),
                                                            std::numeric_limits<int>::max()));
        }
        return static_cast<int>(std::clamp<std::int64_t>(value.get<std::int64_t>(),
                                                         std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!std::isfinite(number)) return std::nullopt;
        // The clamp is done on the double, before the cast, since casting a double outside int's
        // range is undefined. -2.7 gives -2 and 1e12 gives 2147483647.
        return static_cast<int>(std::clamp(std::trunc(number),
                                           double(std::numeric_limits<int>::min()),
                                           double(std::numeric_limits<int>::max())));
    }
    return std::nullopt;
}

std::shared_ptr<spdlog::logger> log() {
    return get_logger("Config");
}

// The protected form of a stored secret: base64 of a blob of this system's data protection.
std::optional<platform::Bytes> stored_blob(const std::string& text) {
    auto bytes = base64_decode(text);
    // Valid base64 is not enough, as a typed password can be that by chance. Bytes that do not
    // look like a protected blob give nothing, and load then takes the text as plain.
    if (!bytes || !platform::looks_protected(*bytes)) return std::nullopt;
    return bytes;
}

// Null for a key that is bound to no address; _store then records none and secret_address ends
// with an empty text.
const settings::SecretAddress* binding_of(std::string_view key) {
    for (const settings::SecretAddress& binding : settings::secret_addresses) {
        if (key == binding.secret.name) return &binding;
    }
    return nullptr;
}

// What a protected secret holds: a marker that no typed secret begins with, then the address
// and the secret as JSON. Protecting the two together means that the address cannot be changed
// in the file without the secret becoming unreadable. A value without the marker was protected
// before secrets were bound to an address.
constexpr std::string_view kBoundMarker{"\0bound-secret\0", 14};

std::string bound_payload(const std::string& secret, const std::string& address) {
    // With the replace handler, bytes that are not valid UTF-8 become replacement characters; the
    // default handler would throw and make the whole save fail.
    return std::string(kBoundMarker) + Json{{"address", address}, {"secret", secret}}.dump(
                                           -1, ' ', false, Json::error_handler_t::replace);
}

struct UnboundSecret {
    std::string secret;
    std::optional<std::string> address;  // none: protected before secrets were bound
};

// There are three outcomes: without the marker the whole text is the secret and no address is
// known; with it and well-formed JSON both are given; with it and anything else there is nothing,
// which load treats like a blob it could not unprotect.
std::optional<UnboundSecret> read_payload(std::string_view plain) {
    if (!plain.starts_with(kBoundMarker)) {
        return UnboundSecret{platform::decode_utf8_lossy(plain), std::nullopt};
    }
    try {
        const Json payload = Json::parse(plain.substr(kBoundMarker.size()));
        // On a value that is not an object find returns end(), so these lookups may come before
        // the is_object test.
        const auto address = payload.find("address");
        const auto secret = payload.find("secret");
        if (!payload.is_object() || address == payload.end() || !address->is_string() ||
            secret == payload.end() || !secret->is_string()) {
            return std::nullopt;
        }
        return UnboundSecret{secret->get<std::string>(), address->get<std::string>()};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Merges the stored keys over the mapping: a stored key replaces the value in its place, a new
// one is appended. Linear in the number of keys (looking each key up in the ordered mapping
// would make a file of many keys cost their square).
void merge_over(Json& values, Json stored) {
    using Container = Json::object_t::Container;
    // Both arguments must be objects, or get_ptr gives null here; load checks the stored document
    // before it calls. The ordered object is a vector of pairs underneath, which is what allows
    // access by position.
    auto& entries = static_cast<Container&>(*values.get_ptr<Json::object_t*>());
    std::unordered_map<std::string, std::size_t> position;
    position.reserve(entries.size() + stored.size());
    for (std::size_t i = 0; i < entries.size(); ++i) position.emplace(entries[i].first, i);
    for (auto& [key, value] : static_cast<Container&>(*stored.get_ptr<Json::object_t*>())) {
        // The position offered is the one the key would take if appended. Merging {b, c} over {a,
        // b} finds b at 1 and replaces it there, while c gets 2 and goes to the end. Keys appended
        // here are in the map too, so positions stay right for the keys that follow.
        auto [it, added] = position.emplace(key, entries.size());
        if (added) {
            entries.emplace_back(key, std::move(value));
        } else {
            entries[it->second].second = std::move(value);
        }
    }
}

}  // namespace

const Json& config_defaults() {
    // Built once, at the first call, and kept for the whole run, so the returned reference stays
    // valid. The order of settings::all becomes the key order of a newly written file.
    static const Json defaults = [] {
        Json d = Json::object();
        for (const AnySetting& setting : settings::all) {
            d[std::string(name_of(setting))] = default_of(setting);
        }
        return d;
    }();
    return defaults;
}

// Reads one number straight from the file, without a ConfigManager. It writes and logs nothing: a
// missing or unreadable file, a missing key and a value that is not a number all give the
// fallback. The file is read again at each call.
int read_stored_setting(const IntSetting& key) {
    try {
        const platform::JsonFile stored =
            platform::load_json_file(platform::program_folder() / "config" / "settings.json",
                                     platform::kSmallJsonFileLimits);
        if (stored.status != platform::JsonFileStatus::Ok || !stored.document.is_object()) {
            return key.fallback;
        }
        auto it = stored.document.find(std::string(key.name));
        if (it == stored.document.end()) return key.fallback;
        return whole_number(*it).value_or(key.fallback);
    } catch (const std::exception&) {
        return key.fallback;
    }
}

// The defaults have to be in place before load, which merges over them and, when there is no file
// yet, saves them as they are.
ConfigManager::ConfigManager() : values_(config_defaults()) {
    load();
}

std::filesystem::path ConfigManager::path() const {
    return platform::program_folder() / "config" / "settings.json";
}

void ConfigManager::load() {
    const auto file = path();
    try {
        platform::JsonFile stored = platform::load_json_file(file, platform::kSmallJsonFileLimits);
        if (stored.status == platform::JsonFileStatus::Missing) {
            save();
            return;
        }
        // Any failure from here on goes to the one handler below, which puts the defaults back as
        // a whole, so a half-finished load is never left in the values. Nothing is saved there, so
        // load itself leaves the unusable file as it is.
        if (stored.status != platform::JsonFileStatus::Ok) throw std::runtime_error(stored.error);
        if (!stored.document.is_object())
            throw std::runtime_error("the settings file does not hold an object");

        merge_over(values_, std::move(stored.document));

        // Starts afresh, so that no address from an earlier load outlives the secret it belonged
        // to.
        secret_addresses_ = Json::object();
        for (const settings::SecretAddress& binding : settings::secret_addresses) {
            const std::string key(binding.secret.name);
            foreign_blobs_.erase(key);
            auto& value = values_[key];
            // An empty secret or one that is not text has nothing to unprotect and gets no
            // address.
            if (!value.is_string() || value.get<std::string>().empty()) continue;
            const std::string text = value.get<std::string>();
            auto blob = stored_blob(text);
            if (!blob) {
                // Typed into the file in plain text (or from an earlier version): whoever
                // wrote it knows it, so it goes with the address beside it. Protected at the
                // next save.
                secret_addresses_[key] = get(binding.address);
                continue;
            }
            // Failing to unprotect and failing to read the payload both end as no value, and so
            // both lead to the branch that keeps the stored text.
            const auto plain = platform::unprotect_data(*blob);
            const auto unbound =
                plain ? read_payload(std::string_view(reinterpret_cast<const char*>(plain->data()),
                                                      plain->size()))
                      : std::nullopt;
            if (unbound) {
                value = unbound->secret;
                // A blob from before binding names no address. It is given the default one, not
                // the one now in the file, because nothing ties the secret to the latter.
                secret_addresses_[key] =
                    unbound->address.value_or(std::string(binding.address.fallback));
            } else {
                // Protected by another account or computer: unusable here, but not ours to
                // destroy. Kept as stored and written back unchanged.
                foreign_blobs_[key] = text;
                value = "";
            }
        }
        log()->info("Settings loaded from {}", platform::path_to_utf8(file));
    } catch (const std::exception& e) {
        log()->error("Failed to load settings: {}", e.what());
        values_ = config_defaults();
        foreign_blobs_ = Json::object();
        secret_addresses_ = Json::object();
    }
}

// Returns true when the file was written, even if a secret had to be left empty in it. Failures
// are logged here, so callers need not do so.
bool ConfigManager::save() {
    const auto file = path();
    try {
        // The secrets are replaced in this copy only; the values in memory stay in plain text for
        // the getters.
        Json out = values_;
        for (const TextSetting& secret : settings::secrets) {
            const std::string key(secret.name);
            auto& value = out[key];
            if (!value.is_string()) continue;
            const std::string plain = value.get<std::string>();
            if (plain.empty()) {
                // The secret looks empty in memory because it could not be read here. Its stored
                // text goes back into the file, so that saving some other setting does not wipe
                // it.
                if (auto it = foreign_blobs_.find(key); it != foreign_blobs_.end()) value = *it;
                continue;
            }
            // Looked up per secret and not taken from the current address setting: the secret
            // stays bound to the address it was entered for, even if that setting has changed
            // since.
            const std::string payload = bound_payload(plain, secret_address(secret));
            auto blob = platform::protect_data(platform::Bytes(payload.begin(), payload.end()));
            if (!blob) {
                // Never write a secret in the clear; it stays in memory for this run.
                log()->warn("Could not protect {}; it is not saved.", key);
                value = "";
                continue;
            }
            value = base64_encode(*blob);
        }
        const std::string text = dump_json_file(out);
        if (text.size() > platform::kSmallJsonFileLimits.max_bytes) {
            // It could not be read back: the next start would take the defaults.
            log()->error("Failed to save settings: they would be larger than {} bytes",
                         platform::kSmallJsonFileLimits.max_bytes);
            return false;
        }
        std::string error;
        if (!platform::write_file_atomically(file, text, &error)) {
            log()->error("Failed to save settings: {}", error);
            return false;
        }
    } catch (const std::exception& e) {
        log()->error("Failed to save settings: {}", e.what());
        return false;
    }
    log()->debug("Settings saved.");
    return true;
}

// The stored value comes first, then the caller's default, then the built-in one, then null. A key
// stored as null is returned as null and does not fall through to the defaults.
Json ConfigManager::get(const std::string& key, const Json& def) const {
    if (auto it = values_.find(key); it != values_.end()) return *it;
    if (!def.is_null()) return def;
    const Json& defaults = config_defaults();
    if (auto it = defaults.find(key); it != defaults.end()) return *it;
    return nullptr;
}

bool ConfigManager::get(const BoolSetting& key) const {
    const Json value = get(std::string(key.name));
    // The typed getters treat a value of the wrong type as not set, so a mistake made by hand in
    // the file gives the fallback and no exception. The text "true" is not a boolean here.
    return value.is_boolean() ? value.get<bool>() : key.fallback;
}

int ConfigManager::get(const IntSetting& key) const {
    // Fractions are accepted and cut, so a stored 2.9 reads as 2; a boolean or a text gives the
    // fallback.
    return whole_number(get(std::string(key.name))).value_or(key.fallback);
}

double ConfigManager::get(const NumberSetting& key) const {
    const Json value = get(std::string(key.name));
    if (!value.is_number()) return key.fallback;
    const double number = value.get<double>();
    return std::isfinite(number) ? number : key.fallback;
}

std::string ConfigManager::get(const TextSetting& key) const {
    const Json value = get(std::string(key.name));
    return value.is_string() ? value.get<std::string>() : std::string(key.fallback);
}

std::optional<int> ConfigManager::get(const OptionalIntSetting& key) const {
    // There is no fallback: null, a text or a number that is not finite all mean "not set".
    return whole_number(get(std::string(key.name)));
}

void ConfigManager::set(std::initializer_list<SettingChange> changes) {
    Json values = Json::object();
    // Gathering the changes first means one save and one announcement for all of them, and lets a
    // secret and its address change together. If a name comes twice, the later one wins.
    for (const SettingChange& change : changes) values[change.name] = change.value;
    _store(values);
}

void ConfigManager::set(const std::string& key, Json value) {
    _store(Json{{key, std::move(value)}});
}

void ConfigManager::update(const Json& values) {
    // Anything but an object counts as no changes: the file is still saved, but no listener is
    // called.
    _store(values.is_object() ? values : Json::object());
}

void ConfigManager::_store(const Json& values) {
    // A full copy, taken before the first write, since _announce finds the changed keys by
    // comparing the two states.
    const Json before = values_;
    for (const auto& [key, value] : values.items()) {
        // A newly entered secret replaces the unreadable one, so its kept text is dropped. Storing
        // "" over a secret that already shows as empty is no change and keeps it, as when a form
        // writes back all its fields.
        if (is_secret(key) && values_.value(key, Json()) != value) foreign_blobs_.erase(key);
        values_[key] = value;
    }
    // A secret stored now is stored for the address in force once this change is made.
    for (const auto& [key, value] : values.items()) {
        // Only secrets that are part of this change are bound anew. Changing an address alone
        // leaves the secrets already stored with the address they had. This needs its own pass,
        // after all values are in, because the address may come after the secret in the same
        // change.
        if (const settings::SecretAddress* binding = binding_of(key)) {
            if (value.is_string() && !value.get<std::string>().empty()) {
                secret_addresses_[key] = get(binding->address);
            } else {
                secret_addresses_.erase(key);
            }
        }
    }
    // The change holds in memory and is announced whether or not the file could be written.
    save();
    _announce(before);
}

void ConfigManager::reset() {
    const Json before = values_;
    values_ = config_defaults();
    // Both tables have to be emptied before save, which would otherwise put the kept text of an
    // unreadable secret back wherever the value is empty.
    foreign_blobs_ = Json::object();
    secret_addresses_ = Json::object();
    save();
    log()->info("Settings reset to defaults.");
    _announce(before);
}

int ConfigManager::add_listener(SettingsListener listener) {
    // Numbers are not given out again after a removal, so an old id cannot remove somebody else's
    // listener.
    const int id = next_listener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void ConfigManager::remove_listener(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void ConfigManager::_announce(const Json& before) {
    std::vector<std::string> changed;
    for (const auto& [key, value] : values_.items()) {
        const auto it = before.find(key);
        if (it == before.end() || *it != value) changed.push_back(key);
    }
    // Finds keys that are gone, which the first loop cannot see. This happens on reset, when the
    // file held a key that has no default.
    for (const auto& [key, value] : before.items()) {
        if (!values_.contains(key)) changed.push_back(key);
    }
    if (changed.empty()) return;
    // A listener may add or remove listeners; the ones present now are told.
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners) {
        // A listener that throws is logged and the rest are still called. The settings are already
        // changed and saved by then.
        try {
            listener(changed);
        } catch (const std::exception& e) {
            log()->warn("A settings listener failed: {}", e.what());
        }
    }
}

Json ConfigManager::data() const {
    // A copy, so changing it does not change the settings. It holds the secrets in plain text,
    // unlike the file.
    return values_;
}

std::string ConfigManager::secret_address(const TextSetting& secret) const {
    const std::string key(secret.name);
    // Without a readable secret there is no address either; this includes one kept in
    // foreign_blobs_, which is empty in memory.
    if (get(secret).empty()) return {};
    if (const auto it = secret_addresses_.find(key); it != secret_addresses_.end()) {
        return it->get<std::string>();
    }
    // Load and set record an address for every secret they keep; the default is the safe
    // answer for one without.
    const settings::SecretAddress* binding = binding_of(key);
    return binding ? std::string(binding->address.fallback) : std::string();
}

}  // namespace keldo
