#pragma once

// Every setting the program keeps, with its type and its default, declared once. The defaults
// table of the settings file is built from these declarations in this order (the order of the
// file), and every reader and writer names a key here instead of spelling its text.

#include <array>
#include <string_view>
#include <variant>

namespace keldo {

struct BoolSetting {
    std::string_view name;
    bool fallback;
};

// A whole number; a stored fraction is cut towards zero.
struct IntSetting {
    std::string_view name;
    int fallback;
};

struct NumberSetting {
    std::string_view name;
    double fallback;
};

struct TextSetting {
    std::string_view name;
    std::string_view fallback;
};

// A whole number that is null (no value) until something is stored.
struct OptionalIntSetting {
    std::string_view name;
};

using AnySetting =
    std::variant<BoolSetting, IntSetting, NumberSetting, TextSetting, OptionalIntSetting>;

namespace settings {

inline constexpr TextSetting theme{"theme", "dark"};
inline constexpr TextSetting accent_color{"accent_color", "#3B82F6"};
inline constexpr BoolSetting animations_enabled{"animations_enabled", true};
inline constexpr NumberSetting animation_intensity{"animation_intensity", 1.35};
inline constexpr BoolSetting rounded_corners{"rounded_corners", true};
inline constexpr BoolSetting glow_effects{"glow_effects", true};
inline constexpr BoolSetting background_effects{"background_effects", true};
inline constexpr BoolSetting confirm_before_apply{"confirm_before_apply", true};
inline constexpr BoolSetting auto_backup{"auto_backup", true};
inline constexpr BoolSetting auto_restore_point{"auto_restore_point", true};
inline constexpr BoolSetting show_detailed_output{"show_detailed_output", true};
inline constexpr BoolSetting check_admin_on_start{"check_admin_on_start", true};
inline constexpr BoolSetting start_minimized{"start_minimized", false};
inline constexpr BoolSetting remember_window_size{"remember_window_size", true};
inline constexpr IntSetting window_width{"window_width", 1280};
inline constexpr IntSetting window_height{"window_height", 800};
inline constexpr OptionalIntSetting window_x{"window_x"};
inline constexpr OptionalIntSetting window_y{"window_y"};
inline constexpr BoolSetting sidebar_collapsed{"sidebar_collapsed", false};
inline constexpr TextSetting discord_client_id{"discord_client_id", ""};
inline constexpr TextSetting discord_client_secret{"discord_client_secret", ""};
inline constexpr TextSetting google_client_id{"google_client_id", ""};
inline constexpr TextSetting google_client_secret{"google_client_secret", ""};
inline constexpr BoolSetting show_login{"show_login", true};
inline constexpr TextSetting language{"language", "en"};
inline constexpr BoolSetting show_welcome{"show_welcome", true};
inline constexpr BoolSetting tutorial_done{"tutorial_done", false};
inline constexpr BoolSetting show_loading_message{"show_loading_message", true};
inline constexpr IntSetting notification_duration_sec{"notification_duration_sec", 4};
inline constexpr BoolSetting smooth_scroll{"smooth_scroll", true};
inline constexpr BoolSetting hover_effects{"hover_effects", true};
inline constexpr BoolSetting page_animations{"page_animations", true};
inline constexpr BoolSetting use_theme_accent{"use_theme_accent", true};

// The keys of the settings file, in the file's order.
inline constexpr std::array<AnySetting, 33> all{
    theme,
    accent_color,
    animations_enabled,
    animation_intensity,
    rounded_corners,
    glow_effects,
    background_effects,
    confirm_before_apply,
    auto_backup,
    auto_restore_point,
    show_detailed_output,
    check_admin_on_start,
    start_minimized,
    remember_window_size,
    window_width,
    window_height,
    window_x,
    window_y,
    sidebar_collapsed,
    discord_client_id,
    discord_client_secret,
    google_client_id,
    google_client_secret,
    show_login,
    language,
    show_welcome,
    tutorial_done,
    show_loading_message,
    notification_duration_sec,
    smooth_scroll,
    hover_effects,
    page_animations,
    use_theme_accent,
};

// Read with their default but not in the table, so a new settings file does not list them.
// How many of its newest value backups each tweak keeps when old ones are cleared, besides
// its oldest (the values from before the program first changed anything).
inline constexpr IntSetting backups_kept_per_tweak{"backups_kept_per_tweak", 5};

// Kept protected on disk: never written in the clear.
inline constexpr std::array<TextSetting, 2> secrets{discord_client_secret, google_client_secret};

// The providers' base addresses, read with their defaults by the sign-in flows; a settings file
// names them only when the user wants other addresses.
inline constexpr TextSetting discord_web_url{"discord_web_url", "https://discord.com"};
inline constexpr TextSetting discord_cdn_url{"discord_cdn_url", "https://cdn.discordapp.com"};
inline constexpr TextSetting google_accounts_url{"google_accounts_url",
                                                 "https://accounts.google.com"};
inline constexpr TextSetting google_oauth2_url{"google_oauth2_url",
                                               "https://oauth2.googleapis.com"};
inline constexpr TextSetting google_api_url{"google_api_url", "https://www.googleapis.com"};

// A client secret and the setting of the address its token requests go to. The secret is kept
// bound to the address it was stored for, so that an address changed in the file afterwards
// never receives it.
struct SecretAddress {
    TextSetting secret;
    TextSetting address;
};
inline constexpr std::array<SecretAddress, 2> secret_addresses{
    SecretAddress{discord_client_secret, discord_web_url},
    SecretAddress{google_client_secret, google_oauth2_url}};

}  // namespace settings

}  // namespace keldo
