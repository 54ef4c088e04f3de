#pragma once

// The providers' base addresses. Each is a setting read with its default where it is used;
// the defaults are not in the settings table, so a settings file names them only when the
// user wants other addresses. Addresses are used only over https://; plain http:// is
// accepted for a loopback host alone (a local test server).

#include <optional>
#include <string>

namespace keldo {

class ConfigManager;

struct DiscordEndpoints {
    static constexpr const char* kWebUrlKey = "discord_web_url";
    static constexpr const char* kCdnUrlKey = "discord_cdn_url";
    static constexpr const char* kDefaultWebUrl = "https://discord.com";
    static constexpr const char* kDefaultCdnUrl = "https://cdn.discordapp.com";

    std::string web_url = kDefaultWebUrl;  // authorization, token, current user, portal page
    std::string cdn_url = kDefaultCdnUrl;  // avatar pictures (User::avatar_url)

    static DiscordEndpoints from_settings(const ConfigManager& config);
};

struct GoogleEndpoints {
    static constexpr const char* kAccountsUrlKey = "google_accounts_url";
    static constexpr const char* kTokenUrlKey = "google_oauth2_url";
    static constexpr const char* kApiUrlKey = "google_api_url";
    static constexpr const char* kDefaultAccountsUrl = "https://accounts.google.com";
    static constexpr const char* kDefaultTokenUrl = "https://oauth2.googleapis.com";
    static constexpr const char* kDefaultApiUrl = "https://www.googleapis.com";

    std::string accounts_url = kDefaultAccountsUrl;  // authorization (opened in the browser)
    std::string token_url = kDefaultTokenUrl;        // token
    std::string api_url = kDefaultApiUrl;            // user information

    static GoogleEndpoints from_settings(const ConfigManager& config);
};

// Nothing when `base_url` may be used as a base address; otherwise the reason, for the user.
std::optional<std::string> endpoint_problem(const std::string& base_url);

// The base address joined with a path that begins with "/" (one slash between them).
std::string endpoint(const std::string& base_url, const char* path);

}  // namespace keldo
