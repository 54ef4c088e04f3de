#pragma once

// The providers' base addresses. Each is a setting read with its default where it is used;
// the defaults are not in the settings table, so a settings file names them only when the
// user wants other addresses. Addresses are used only over https://; plain http:// is
// accepted for a loopback host alone (a local test server).

#include <optional>
#include <string>

#include "core/settings_keys.h"

namespace keldo {

class ConfigManager;

struct DiscordEndpoints {
    static constexpr TextSetting web_url_key{"discord_web_url", "https://discord.com"};
    static constexpr TextSetting cdn_url_key{"discord_cdn_url", "https://cdn.discordapp.com"};

    // Authorization, token and current user, and the developer portal named in messages.
    std::string web_url{web_url_key.fallback};
    // Avatar pictures (User::avatar_url).
    std::string cdn_url{cdn_url_key.fallback};

    static DiscordEndpoints from_settings(const ConfigManager& config);
};

struct GoogleEndpoints {
    static constexpr TextSetting accounts_url_key{"google_accounts_url",
                                                  "https://accounts.google.com"};
    static constexpr TextSetting token_url_key{"google_oauth2_url",
                                               "https://oauth2.googleapis.com"};
    static constexpr TextSetting api_url_key{"google_api_url", "https://www.googleapis.com"};

    std::string accounts_url{accounts_url_key.fallback};  // authorization (opened in the browser)
    std::string token_url{token_url_key.fallback};        // token
    std::string api_url{api_url_key.fallback};            // user information

    static GoogleEndpoints from_settings(const ConfigManager& config);
};

// Nothing when `base_url` may be used as a base address; otherwise the reason, for the user.
std::optional<std::string> endpoint_problem(const std::string& base_url);

// The base address joined with a path that begins with "/" (one slash between them).
std::string endpoint(const std::string& base_url, const char* path);

}  // namespace keldo
