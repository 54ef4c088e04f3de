#include "core/config_manager.h"

#include <fstream>
#include <sstream>

#include "core/base64.h"
#include "core/logging.h"
#include "platform/atomic_file.h"
#include "platform/data_protection.h"
#include "platform/program_folder.h"
#include "platform/text_encoding.h"

namespace keldo {

namespace {

constexpr const char* kSecretKeys[] = {"discord_client_secret", "google_client_secret"};

bool is_secret(const std::string& key) {
    for (const char* secret : kSecretKeys) {
        if (key == secret) return true;
    }
    return false;
}

std::shared_ptr<spdlog::logger> log() {
    return get_logger("Config");
}

// The protected form of a stored secret: base64 of a blob of this system's data protection.
std::optional<platform::Bytes> stored_blob(const std::string& text) {
    auto bytes = base64_decode(text);
    if (!bytes || !platform::looks_protected(*bytes)) return std::nullopt;
    return bytes;
}

}  // namespace

const Json& config_defaults() {
    static const Json defaults = [] {
        Json d = Json::object();
        d["theme"] = "dark";
        d["accent_color"] = "#3B82F6";
        d["animations_enabled"] = true;
        d["animation_intensity"] = 1.35;
        d["rounded_corners"] = true;
        d["glow_effects"] = true;
        d["background_effects"] = true;
        d["confirm_before_apply"] = true;
        d["auto_backup"] = true;
        d["auto_restore_point"] = true;
        d["show_detailed_output"] = true;
        d["check_admin_on_start"] = true;
        d["start_minimized"] = false;
        d["remember_window_size"] = true;
        d["window_width"] = 1280;
        d["window_height"] = 800;
        d["window_x"] = nullptr;
        d["window_y"] = nullptr;
        d["sidebar_collapsed"] = false;
        d["discord_client_id"] = "";
        d["discord_client_secret"] = "";
        d["google_client_id"] = "";
        d["google_client_secret"] = "";
        d["show_login"] = true;
        d["language"] = "en";
        d["show_welcome"] = true;
        d["tutorial_done"] = false;
        d["show_loading_message"] = true;
        d["notification_duration_sec"] = 4;
        d["smooth_scroll"] = true;
        d["hover_effects"] = true;
        d["page_animations"] = true;
        d["use_theme_accent"] = true;
        return d;
    }();
    return defaults;
}

ConfigManager::ConfigManager() : values_(config_defaults()) {
    load();
}

std::filesystem::path ConfigManager::path() const {
    return platform::program_folder() / "config" / "settings.json";
}

void ConfigManager::load() {
    const auto file = path();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        save();
        return;
    }
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw std::runtime_error("cannot open " + platform::path_to_utf8(file));
        std::stringstream buffer;
        buffer << in.rdbuf();
        if (in.bad()) throw std::runtime_error("cannot read " + platform::path_to_utf8(file));
        const Json stored = Json::parse(buffer.str());
        if (!stored.is_object())
            throw std::runtime_error("the settings file does not hold an object");

        for (const auto& [key, value] : stored.items()) values_[key] = value;

        for (const char* key : kSecretKeys) {
            foreign_blobs_.erase(key);
            auto& value = values_[key];
            if (!value.is_string() || value.get<std::string>().empty()) continue;
            const std::string text = value.get<std::string>();
            auto blob = stored_blob(text);
            if (!blob) continue;  // plain text from an earlier version; protected at next save
            if (auto plain = platform::unprotect_data(*blob)) {
                value = platform::decode_utf8_lossy(
                    std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()));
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
    }
}

bool ConfigManager::save() {
    const auto file = path();
    try {
        Json out = values_;
        for (const char* key : kSecretKeys) {
            auto& value = out[key];
            if (!value.is_string()) continue;
            const std::string plain = value.get<std::string>();
            if (plain.empty()) {
                if (auto it = foreign_blobs_.find(key); it != foreign_blobs_.end()) value = *it;
                continue;
            }
            auto blob = platform::protect_data(platform::Bytes(plain.begin(), plain.end()));
            if (!blob) {
                // Never write a secret in the clear; it stays in memory for this run.
                log()->warn("Could not protect {}; it is not saved.", key);
                value = "";
                continue;
            }
            value = base64_encode(*blob);
        }
        std::string error;
        if (!platform::write_file_atomically(file, dump_json_file(out), &error)) {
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

Json ConfigManager::get(const std::string& key, const Json& def) const {
    if (auto it = values_.find(key); it != values_.end()) return *it;
    if (!def.is_null()) return def;
    const Json& defaults = config_defaults();
    if (auto it = defaults.find(key); it != defaults.end()) return *it;
    return nullptr;
}

void ConfigManager::set(const std::string& key, Json value) {
    if (is_secret(key) && values_.value(key, Json()) != value) foreign_blobs_.erase(key);
    values_[key] = std::move(value);
    save();
}

void ConfigManager::update(const Json& values) {
    if (values.is_object()) {
        for (const auto& [key, value] : values.items()) {
            if (is_secret(key) && values_.value(key, Json()) != value) foreign_blobs_.erase(key);
            values_[key] = value;
        }
    }
    save();
}

void ConfigManager::reset() {
    values_ = config_defaults();
    foreign_blobs_ = Json::object();
    save();
    log()->info("Settings reset to defaults.");
}

Json ConfigManager::data() const {
    return values_;
}

}  // namespace keldo
