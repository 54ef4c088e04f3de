/*
 * Checks which base addresses a sign-in may use and how the provider addresses are read from the
 * settings. The first test hands single strings to endpoint_problem, where nullopt means usable,
 * and then joins a base with a path through endpoint. The second builds both endpoint structs from
 * one ConfigManager, first with nothing stored and then with values set, so its steps depend on
 * their order.
 */
#include "auth/endpoints.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/config_manager.h"
#include "platform/program_folder.h"

namespace keldo {
namespace {

TEST(Endpoints, OnlyHttpsOrALoopbackHostIsUsed) {
    for (const char* good : {"https://discord.com", "https://discord.com/", "HTTPS://x.example",
                             "https://x.example:8443/base", "http://127.0.0.1:5000",
                             "http://localhost", "http://[::1]:80"}) {
        EXPECT_EQ(endpoint_problem(good), std::nullopt) << good;
    }
    // Plain http passes for loopback hosts only, and the host is compared whole:
    // localhost.example.com merely begins with the right word. Queries, fragments and user details
    // are refused because a path is later appended to the base.
    for (const char* bad :
         {"http://discord.com", "http://127.0.0.2", "http://localhost.example.com",
          "ftp://discord.com", "discord.com", "", "file:///etc/passwd", "javascript:alert(1)",
          "https://", "https://x.example/?a=b", "https://x.example/#top",
          "https://user:pw@x.example"}) {
        EXPECT_NE(endpoint_problem(bad), std::nullopt) << bad;
    }
    // The slash ending the base and the one starting the path must become a single slash.
    EXPECT_EQ(endpoint("https://discord.com/", "/api/oauth2/token"),
              "https://discord.com/api/oauth2/token");
}

TEST(Endpoints, AreSettingsWithDefaultsOutsideTheTable) {
    std::error_code ec;
    // The error_code overload keeps a missing folder from throwing. The folder goes before
    // ConfigManager is built, so the first reads below see defaults.
    std::filesystem::remove_all(platform::program_folder() / "config", ec);
    ConfigManager config;
    for (const auto* key : {&DiscordEndpoints::web_url_key, &DiscordEndpoints::cdn_url_key,
                            &GoogleEndpoints::accounts_url_key, &GoogleEndpoints::token_url_key,
                            &GoogleEndpoints::api_url_key}) {
        EXPECT_FALSE(config_defaults().contains(std::string(key->name))) << key->name;
    }
    const DiscordEndpoints discord = DiscordEndpoints::from_settings(config);
    EXPECT_EQ(discord.web_url, "https://discord.com");
    EXPECT_EQ(discord.cdn_url, "https://cdn.discordapp.com");
    const GoogleEndpoints google = GoogleEndpoints::from_settings(config);
    EXPECT_EQ(google.accounts_url, "https://accounts.google.com");
    EXPECT_EQ(google.token_url, "https://oauth2.googleapis.com");
    EXPECT_EQ(google.api_url, "https://www.googleapis.com");

    // The blanks around the address are expected to be trimmed on reading.
    config.set("discord_web_url", " https://discord.example.com ");
    config.set("discord_cdn_url", 42);  // not text: the default
    config.set("google_api_url", "");   // empty: the default
    // This setting feeds token_url, although its key says oauth2.
    config.set("google_oauth2_url", "http://127.0.0.1:9000");
    EXPECT_EQ(DiscordEndpoints::from_settings(config).web_url, "https://discord.example.com");
    EXPECT_EQ(DiscordEndpoints::from_settings(config).cdn_url, "https://cdn.discordapp.com");
    EXPECT_EQ(GoogleEndpoints::from_settings(config).api_url, "https://www.googleapis.com");
    EXPECT_EQ(GoogleEndpoints::from_settings(config).token_url, "http://127.0.0.1:9000");
    std::filesystem::remove_all(platform::program_folder() / "config", ec);
}

}  // namespace
}  // namespace keldo
