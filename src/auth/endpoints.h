#pragma once

// The providers' base addresses. Each is a setting read with its default where it is used;
// the defaults are not in the settings table, so a settings file names them only when the
// user wants other addresses. Addresses are used only over https://; plain http:// is
// accepted for a loopback host alone, for a local test server. A client secret is sent only to
// the token address it was stored for (`secret_url`).

#include <optional>
#include <string>

#include "core/settings_keys.h"

namespace keldo {

class ConfigManager;

struct DiscordEndpoints {
    static constexpr TextSetting web_url_key = settings::discord_web_url;
    static constexpr TextSetting cdn_url_key = settings::discord_cdn_url;

    // Authorization, token and current user, and the developer portal named in messages.
    std::string web_url{web_url_key.fallback};
    // Avatar pictures (User::avatar_url).
    std::string cdn_url{cdn_url_key.fallback};
    // The web address the client secret was stored for (ConfigManager::secret_address); a
    // secret is never sent while `web_url` is another.
    std::string secret_url{web_url_key.fallback};

    // `web_url` when it is not Discord's own address (to be named before the browser opens
    // it), otherwise nothing.
    std::optional<std::string> other_address() const;

    static DiscordEndpoints from_settings(const ConfigManager& config);
};

struct GoogleEndpoints {
    static constexpr TextSetting accounts_url_key = settings::google_accounts_url;
    static constexpr TextSetting token_url_key = settings::google_oauth2_url;
    static constexpr TextSetting api_url_key = settings::google_api_url;

    std::string accounts_url{accounts_url_key.fallback};  // authorization (opened in the browser)
    std::string token_url{token_url_key.fallback};        // token
    std::string api_url{api_url_key.fallback};            // user information
    // The token address the client secret was stored for; as DiscordEndpoints::secret_url.
    std::string secret_url{token_url_key.fallback};

    // `accounts_url` when it is not Google's own address, otherwise nothing.
    std::optional<std::string> other_address() const;

    static GoogleEndpoints from_settings(const ConfigManager& config);
};

// Nothing when `base_url` may be used as a base address; otherwise the reason, for the user.
std::optional<std::string> endpoint_problem(const std::string& base_url);

// The base address joined with a path that begins with "/" (one slash between them).
std::string endpoint(const std::string& base_url, const char* path);

}  // namespace keldo
