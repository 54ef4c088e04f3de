/*
 * Turns the sign-in providers' address settings into base addresses, decides whether such an
 * address may be used, and joins it with a path. Both from_settings functions read through
 * address_text, so a blank setting and a blank stored secret address end up as the same default
 * and can be compared later. endpoint() drops trailing slashes, which also makes it the form in
 * which addresses are compared.
 */
#include "auth/endpoints.h"

#include <QUrl>

#include "core/config_manager.h"

namespace keldo {

namespace {

// A blank value counts as none.
std::string address_text(const std::string& value, const TextSetting& key) {
    const std::string text = QString::fromStdString(value).trimmed().toStdString();
    return text.empty() ? std::string(key.fallback) : text;
}

std::string setting_text(const ConfigManager& config, const TextSetting& key) {
    return address_text(config.get(key), key);
}

// The address the stored secret belongs to, read as the address setting itself is read.
std::string secret_text(const ConfigManager& config, const TextSetting& secret,
                        const TextSetting& key) {
    return address_text(config.secret_address(secret), key);
}

// Compares through endpoint() with an empty path, so an address that differs from the default only
// by trailing slashes still counts as the default. Otherwise the comparison is exact, letter case
// included.
std::optional<std::string> unless_default(const std::string& address, const TextSetting& key) {
    if (endpoint(address, "") == endpoint(std::string(key.fallback), "")) return std::nullopt;
    return address;
}

bool is_loopback_host(const QString& host) {
    // QUrl::host() gives an IPv6 host without its brackets, hence the bare form here.
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") ||
           host == QLatin1String("::1");
}

}  // namespace

DiscordEndpoints DiscordEndpoints::from_settings(const ConfigManager& config) {
    DiscordEndpoints endpoints;
    endpoints.web_url = setting_text(config, web_url_key);
    endpoints.cdn_url = setting_text(config, cdn_url_key);
    endpoints.secret_url = secret_text(config, settings::discord_client_secret, web_url_key);
    return endpoints;
}

std::optional<std::string> DiscordEndpoints::other_address() const {
    return unless_default(web_url, web_url_key);
}

std::optional<std::string> GoogleEndpoints::other_address() const {
    return unless_default(accounts_url, accounts_url_key);
}

GoogleEndpoints GoogleEndpoints::from_settings(const ConfigManager& config) {
    GoogleEndpoints endpoints;
    endpoints.accounts_url = setting_text(config, accounts_url_key);
    endpoints.token_url = setting_text(config, token_url_key);
    endpoints.api_url = setting_text(config, api_url_key);
    // The secret is posted to the token address, so its fallback must be that of token_url_key and
    // not of accounts_url_key.
    endpoints.secret_url = secret_text(config, settings::google_client_secret, token_url_key);
    return endpoints;
}

std::optional<std::string> endpoint_problem(const std::string& base_url) {
    // Strict mode makes a malformed address invalid; the default mode would try to repair it and
    // so check something other than the configured text.
    const QUrl url(QString::fromStdString(base_url), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool secure = scheme == QLatin1String("https");
    const bool local_test = scheme == QLatin1String("http") && is_loopback_host(url.host());
    if (!url.isValid() || url.host().isEmpty() || (!secure && !local_test)) {
        return "The sign-in address \"" + base_url +
               "\" cannot be used: only https:// addresses are allowed.";
    }
    if (url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty()) {
        return "The sign-in address \"" + base_url +
               "\" cannot be used: a base address has no user name, query or fragment.";
    }
    return std::nullopt;
}

std::string endpoint(const std::string& base_url, const char* path) {
    // With the path "/token", a base ending in "//" still gives a single slash at the joint.
    std::string base = base_url;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + path;
}

}  // namespace keldo
