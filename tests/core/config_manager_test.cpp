#include "core/config_manager.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <variant>

#include <gtest/gtest.h>

#include "core/base64.h"
#include "platform/data_protection.h"
#include "platform/json_document.h"
#include "platform/program_folder.h"
#include "support/hostile_files.h"
#include "support/log_capture.h"

namespace keldo {
namespace {

using keldo::testing::LogCapture;

// Binary mode keeps line endings as they are on disk, so comparisons see the exact bytes. A file
// that cannot be opened gives an empty string, not an error.
std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives the names in iteration order, which lets a test check the order of keys apart from their
// values.
std::vector<std::string> keys_of(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

// The folder is emptied before a test as well as after it, so leftovers of an aborted run do not
// turn a first start into a load.
class ConfigStore : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        // The error_code overload keeps a failed removal from throwing out of SetUp or TearDown. A
        // folder that does not exist is no error, merely nothing removed.
        std::error_code ec;
        std::filesystem::remove_all(config_folder(), ec);
    }
    static std::filesystem::path config_folder() { return platform::program_folder() / "config"; }
    static std::filesystem::path settings_file() { return config_folder() / "settings.json"; }
    // Call this before constructing a ConfigManager: copy_file without options throws when the
    // target exists, and a manager's first start creates that file. The folder is created here
    // because SetUp has just removed it.
    static void install_fixture(const char* name) {
        std::filesystem::create_directories(config_folder());
        std::filesystem::copy_file(std::filesystem::path(KELDO_TEST_DATA_DIR) / name,
                                   settings_file());
    }
    // Parses the file afresh on every call, so two calls around a change see two states. It goes
    // past ConfigManager on purpose: secrets come back in their stored form, not opened.
    static Json stored() {
        return platform::parse_json_document(read_all(settings_file()), {64u << 20, 64}).value();
    }
};

TEST_F(ConfigStore, FirstStartWritesExactlyTheDefaultsInOrder) {
    // Construction alone writes the file; no set or save is called in this test.
    ConfigManager config;
    ASSERT_TRUE(std::filesystem::exists(settings_file()));
    const Json file = stored();
    EXPECT_EQ(file, config_defaults());
    EXPECT_EQ(keys_of(file), keys_of(config_defaults()));
    // The size is pinned here and again in ManyStoredKeysAreAllWrittenBackInTheirOrder, as are the
    // first and last keys below. Adding a setting to the table means changing both counts.
    EXPECT_EQ(file.size(), 33u);
    EXPECT_EQ(file["discord_client_secret"], "");
    EXPECT_EQ(file["google_client_secret"], "");
    EXPECT_TRUE(file["window_x"].is_null());
    EXPECT_EQ(keys_of(file).front(), "theme");
    EXPECT_EQ(keys_of(file).back(), "use_theme_accent");
    // The file form: two-space indentation.
    EXPECT_EQ(read_all(settings_file()).substr(0, 20), "{\n  \"theme\": \"dark\",");
    EXPECT_EQ(config.data(), config_defaults());
}

TEST_F(ConfigStore, APartialFileKeepsDefaultsAndItsExtraKeyAfterTheTable) {
    install_fixture("partial_settings.json");
    LogCapture log;
    ConfigManager config;
    EXPECT_TRUE(log.contains("INFO", "Config", "Settings loaded from " + settings_file().string()));
    EXPECT_EQ(config.get("theme"), "nord");
    EXPECT_EQ(config.get("accent_color"), "#3B82F6");
    EXPECT_EQ(config.get("window_width"), 1280);
    EXPECT_EQ(config.get("favourite_page"), "network");

    // Changing one key writes the whole merged table, so the file grows from its partial form to
    // every default key, followed by the extra one it came with.
    config.set("language", "de");
    auto expected_keys = keys_of(config_defaults());
    expected_keys.push_back("favourite_page");
    const Json file = stored();
    EXPECT_EQ(keys_of(file), expected_keys);
    EXPECT_EQ(file["theme"], "nord");
    EXPECT_EQ(file["language"], "de");
}

TEST_F(ConfigStore, GetPrefersAStoredNullAndUsesTheCallersDefaultOnlyOutsideTheTable) {
    install_fixture("null_window_x_settings.json");
    ConfigManager config;
    // A null in the file counts as a value: the caller's 100 is not used, although nothing else is
    // stored for the key.
    EXPECT_TRUE(config.get("window_x", 100).is_null());
    EXPECT_EQ(config.get("window_y", 100), 40);
    // The caller's 1 loses to 1280 because window_width is a declared key. A caller's default
    // matters for names the table does not know, and without one such a name reads as null.
    EXPECT_EQ(config.get("window_width", 1), 1280);
    EXPECT_TRUE(config.get("not_a_setting").is_null());
    EXPECT_EQ(config.get("not_a_setting", "fallback"), "fallback");
}

struct BrokenCase {
    const char* name;
    const char* fixture;
};

class BrokenSettings : public ConfigStore, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenSettings, FallBackToDefaultsUntilTheFirstSetReplacesTheFile) {
    install_fixture(GetParam().fixture);
    // Kept to show that loading a bad file leaves its bytes alone, so a user can still repair it
    // by hand until a setting is changed.
    const std::string before = read_all(settings_file());
    LogCapture log;
    ConfigManager config;
    bool logged = false;
    // Matched by the fixed start of the line, since the text after it depends on what went wrong.
    for (const auto& line : log.lines()) {
        logged = logged ||
                 line.find("| ERROR    | Config | Failed to load settings: ") != std::string::npos;
    }
    EXPECT_TRUE(logged);
    EXPECT_EQ(config.data(), config_defaults());
    EXPECT_EQ(read_all(settings_file()), before);

    // The first change writes the defaults plus that one value. Nothing of the broken file is
    // carried over.
    config.set("theme", "midnight");
    Json expected = config_defaults();
    expected["theme"] = "midnight";
    EXPECT_EQ(stored(), expected);
}

// The two rows differ in where loading stops: text that is not valid JSON, and valid JSON whose
// top level is no object. The row's name becomes part of the test's name, where the framework
// accepts letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, BrokenSettings,
                         ::testing::Values(BrokenCase{"SyntaxError", "broken_settings.json"},
                                           BrokenCase{"NotAnObject", "array_settings.json"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The file is made at run time by plant, as these inputs are too large or too deep to keep as
// fixtures. loads tells whether the manager is expected to take the file or refuse it.
struct HostileSettings {
    const char* name;
    std::function<void(const std::filesystem::path&)> plant;
    bool loads;
};

class HostileSettingsFiles : public ConfigStore,
                             public ::testing::WithParamInterface<HostileSettings> {};

// A refused file takes the fallback of a broken one: the defaults, the file left as it is
// until the first change replaces it.
TEST_P(HostileSettingsFiles, LoadOrFallBackToTheDefaults) {
    const auto& row = GetParam();
    row.plant(settings_file());
    // Comparing sizes shows that the file was not rewritten, without reading an oversized one into
    // memory.
    const auto size = std::filesystem::file_size(settings_file());
    LogCapture log;
    ConfigManager config;
    bool failed = false;
    for (const auto& line : log.lines()) {
        failed = failed ||
                 line.find("| ERROR    | Config | Failed to load settings: ") != std::string::npos;
    }
    // Checks both directions: a refused file must log the error, and an accepted one must not.
    EXPECT_EQ(failed, !row.loads);
    EXPECT_EQ(std::filesystem::file_size(settings_file()), size);
    if (row.loads) {
        EXPECT_EQ(config.get("theme"), "nord");
        EXPECT_FALSE(config.get("extra").is_null());
    } else {
        EXPECT_EQ(config.data(), config_defaults());
        config.set("theme", "midnight");
        EXPECT_EQ(stored()["theme"], "midnight");
    }
}

// extra is pasted in as raw JSON text, so it must already be a valid value; a string would need
// its own quotes. The object built around it adds one level of nesting to whatever is passed.
std::string settings_with_extra(const std::string& extra) {
    return R"({"theme": "nord", "extra": )" + extra + "}";
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileSettingsFiles,
    ::testing::Values(
        HostileSettings{"NestedAtTheLimit",
                        [](const auto& p) {
                            // With the enclosing object, 63 arrays make 64 levels, the deepest
                            // that loads. The next row's 64 arrays make 65 and are refused, so the
                            // pair pins the limit from both sides.
                            keldo::testing::write_file(
                                p, settings_with_extra(keldo::testing::nested_arrays(63)));
                        },
                        true},
        HostileSettings{"NestedBeyondTheLimit",
                        [](const auto& p) {
                            keldo::testing::write_file(
                                p, settings_with_extra(keldo::testing::nested_arrays(64)));
                        },
                        false},
        HostileSettings{"NestedTwentyThousand",
                        [](const auto& p) {
                            // Far past the limit, where a parser that recursed for each level
                            // could exhaust the stack before it reported anything.
                            keldo::testing::write_file(
                                p, settings_with_extra(keldo::testing::nested_arrays(20000)));
                        },
                        false},
        HostileSettings{"ManyKeys",
                        [](const auto& p) {
                            std::string text = keldo::testing::object_with_keys(100000);
                            // Position 1 is just after the opening brace. The inserted text ends
                            // in a comma, so it joins the generated keys and the whole is still
                            // one object.
                            text.insert(1, R"("theme": "nord", "extra": 1, )");
                            keldo::testing::write_file(p, text);
                        },
                        true},
        HostileSettings{"Oversized",
                        [](const auto& p) {
                            // One byte over the limit is the smallest size that must be refused.
                            keldo::testing::write_sparse_file(
                                p, platform::kSmallJsonFileLimits.max_bytes + 1);
                        },
                        false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigStore, ManyStoredKeysAreAllWrittenBackInTheirOrder) {
    std::string text = keldo::testing::object_with_keys(20000);
    // language is a declared key, so it lands in the table's part and adds nothing to the count:
    // 33 table keys plus 20000 generated ones.
    text.insert(1, R"("language": "de", )");
    keldo::testing::write_file(settings_file(), text);
    ConfigManager config;
    EXPECT_EQ(config.get("language"), "de");
    EXPECT_EQ(config.get("k19999"), 19999);
    // k0 is changed to show that an extra key keeps its place. Indexes 0 to 32 are the table, so
    // k0 must still be at 33, not moved to the end.
    config.set("k0", "changed");
    const auto keys = keys_of(stored());
    ASSERT_EQ(keys.size(), 33u + 20000u);
    EXPECT_EQ(keys[33], "k0");
    EXPECT_EQ(keys.back(), "k19999");
    EXPECT_EQ(stored()["k0"], "changed");
    // A stored number is returned as it is. The text "de" under language does not fit an
    // IntSetting, so the -1 given with the key comes back.
    EXPECT_EQ(read_stored_setting(IntSetting{"k19999", -1}), 19999);
    EXPECT_EQ(read_stored_setting(IntSetting{"language", -1}), -1);  // not a number
    EXPECT_EQ(read_stored_setting(settings::backups_kept_per_tweak), 5);
}

TEST_F(ConfigStore, ALegacyPlainSecretIsUsedAndProtectedAtTheNextSave) {
    install_fixture("legacy_plain_secret_settings.json");
    ConfigManager config;
    EXPECT_EQ(config.get("discord_client_secret"), "plain-old-secret");
    // Reading the plain secret works straight after loading; it is this save that puts the
    // protected form in its place.
    ASSERT_TRUE(config.save());

    const std::string text = read_all(settings_file());
    EXPECT_EQ(text.find("plain-old-secret"), std::string::npos);
    // The stored form is base64 text around a protected blob, and the blob holds the address as
    // well as the secret. The checks search the opened text for both, so they do not fix how the
    // two are laid out.
    const auto blob = base64_decode(stored()["discord_client_secret"].get<std::string>());
    ASSERT_TRUE(blob.has_value());
    const auto plain = platform::unprotect_data(*blob);
    ASSERT_TRUE(plain.has_value());
    const std::string opened(plain->begin(), plain->end());
    EXPECT_NE(opened.find("plain-old-secret"), std::string::npos);
    EXPECT_NE(opened.find("https://discord.com"), std::string::npos);
    EXPECT_EQ(stored()["google_client_secret"], "");

    ConfigManager reloaded;
    EXPECT_EQ(reloaded.get("discord_client_secret"), "plain-old-secret");
    EXPECT_EQ(reloaded.secret_address(settings::discord_client_secret), "https://discord.com");
}

// A secret is sent only where it was stored for: the address it was protected with comes back
// with it, whatever the file says beside it later.
TEST_F(ConfigStore, ASecretKeepsTheAddressItWasStoredFor) {
    // Edits the file behind the store's back, as a hand edit would. It is used between the scopes
    // below, when no manager is alive that could write its own copy over the change. The temporary
    // stream closes at the end of its statement, so the next manager reads the complete text.
    const auto plant = [this](const TextSetting& key, const std::string& address) {
        Json file = stored();
        file[std::string(key.name)] = address;
        std::ofstream(settings_file(), std::ios::trunc) << file.dump();
    };
    {
        ConfigManager config;
        // The address is set before the secrets because a secret is bound to the address in force
        // when it is stored. The other provider's address is left at its default, so its secret is
        // bound to that.
        config.set(settings::google_oauth2_url, std::string("https://oauth.example.org"));
        config.set({{settings::discord_client_secret, std::string("d-secret")},
                    {settings::google_client_secret, std::string("g-secret")}});
        EXPECT_EQ(config.secret_address(settings::discord_client_secret), "https://discord.com");
        EXPECT_EQ(config.secret_address(settings::google_client_secret),
                  "https://oauth.example.org");
    }
    plant(settings::discord_web_url, "https://planted.example.net");
    plant(settings::google_oauth2_url, "http://127.0.0.1:9");
    {
        ConfigManager config;
        // The plain setting follows the edited file while the secret's own address does not, so
        // the two may differ. Code that sends a secret has to ask secret_address, not the url
        // setting.
        EXPECT_EQ(config.get(settings::discord_web_url), "https://planted.example.net");
        EXPECT_EQ(config.get(settings::discord_client_secret), "d-secret");
        EXPECT_EQ(config.secret_address(settings::discord_client_secret), "https://discord.com");
        EXPECT_EQ(config.secret_address(settings::google_client_secret),
                  "https://oauth.example.org");
        // Saving again (any change) does not move the secrets to the planted addresses.
        config.set(settings::theme, std::string("light"));
    }
    {
        ConfigManager config;
        EXPECT_EQ(config.secret_address(settings::discord_client_secret), "https://discord.com");
        // Entered again, a secret is stored for the address in force.
        config.set(settings::discord_client_secret, std::string("d-secret"));
        // The same text was set again, yet the address moved: entering a secret counts as storing
        // it anew even when its value is unchanged.
        EXPECT_EQ(config.secret_address(settings::discord_client_secret),
                  "https://planted.example.net");
        // Clearing the secret clears the address that belonged to it.
        config.set(settings::discord_client_secret, std::string());
        EXPECT_EQ(config.secret_address(settings::discord_client_secret), "");
    }
}

TEST_F(ConfigStore, ASecretProtectedWithoutAnAddressCountsAsStoredForTheProvidersOwn) {
    const std::string secret = "older-secret";
    // The blob is built directly from the bare secret, without an address inside, which is what
    // separates it from the ones ConfigManager writes.
    const auto blob = platform::protect_data(platform::Bytes(secret.begin(), secret.end()));
    ASSERT_TRUE(blob.has_value());
    // No manager has run yet, so the folder does not exist. An output stream does not create
    // folders; it would fail quietly and leave no file to load.
    std::filesystem::create_directories(config_folder());
    std::ofstream(settings_file()) << Json{
        {"discord_client_secret", base64_encode(*blob)},
        {"discord_web_url", "https://planted.example.net"},
        {"google_client_secret", "typed-in-plain"},
        {"google_oauth2_url",
         "https://oauth.example.org"}}.dump();
    ConfigManager config;
    EXPECT_EQ(config.get(settings::discord_client_secret), "older-secret");
    // The address beside the blob is not taken as its own. Otherwise editing one plain line of the
    // file would redirect a secret that was protected earlier.
    EXPECT_EQ(config.secret_address(settings::discord_client_secret), "https://discord.com");
    // Typed into the file in plain text: for the address typed beside it.
    EXPECT_EQ(config.get(settings::google_client_secret), "typed-in-plain");
    EXPECT_EQ(config.secret_address(settings::google_client_secret), "https://oauth.example.org");
}

TEST_F(ConfigStore, ASecretProtectedElsewhereIsKeptAsStored) {
    // A blob of this system's form that this user cannot open: from another account.
    auto blob = platform::protect_data({'x', 'y', 'z'});
    ASSERT_TRUE(blob.has_value());
    // Flipping one bit of the last byte keeps the length and the leading bytes, so the text still
    // decodes from base64 and the failure comes from opening the blob.
    blob->back() ^= 0x01;
    const std::string foreign = base64_encode(*blob);
    std::filesystem::create_directories(config_folder());
    std::ofstream(settings_file()) << Json{{"google_client_secret", foreign}}.dump();

    ConfigManager config;
    EXPECT_EQ(config.get("google_client_secret"), "");
    // Saving an unrelated key must not replace the unreadable blob with the blank value the
    // manager shows for it, or the secret would be lost to the account that can open it.
    config.set("theme", "light");
    EXPECT_EQ(stored()["google_client_secret"], foreign);
    // Writing the shown (empty) value back through update keeps it too.
    config.update(Json{{"google_client_secret", ""}, {"language", "de"}});
    EXPECT_EQ(stored()["google_client_secret"], foreign);
    // A new secret entered here replaces it.
    config.set("google_client_secret", "new-secret");
    EXPECT_NE(stored()["google_client_secret"], foreign);
    EXPECT_EQ(ConfigManager().get("google_client_secret"), "new-secret");
}

TEST_F(ConfigStore, NonAsciiIsWrittenAsEscapes) {
    ConfigManager config;
    // The literal is split because a hex escape takes in every hex digit that follows: joined up,
    // the final e would become part of \x9f. The UTF-8 pairs c3 bc and c3 9f are the code points
    // 00fc and 00df expected in the file.
    config.set("theme",
               "Gr\xc3\xbc\xc3\x9f"
               "e");
    const std::string text = read_all(settings_file());
    EXPECT_NE(text.find("\"Gr\\u00fc\\u00dfe\""), std::string::npos);
    EXPECT_EQ(ConfigManager().get("theme"),
              "Gr\xc3\xbc\xc3\x9f"
              "e");
}

TEST_F(ConfigStore, UpdateMergesAndResetDropsKeysOutsideTheTable) {
    install_fixture("partial_settings.json");
    ConfigManager config;
    // update touches the keys it is given and accepts one outside the table, which stays until
    // reset.
    config.update(Json{{"window_width", 1600}, {"another_extra", true}});
    EXPECT_EQ(stored()["window_width"], 1600);
    EXPECT_EQ(stored()["another_extra"], true);

    LogCapture log;
    config.reset();
    EXPECT_TRUE(log.contains("INFO", "Config", "Settings reset to defaults."));
    EXPECT_EQ(stored(), config_defaults());
    EXPECT_EQ(keys_of(stored()), keys_of(config_defaults()));
    // The extra key is gone from memory too, so a later save cannot bring it back.
    EXPECT_TRUE(config.get("favourite_page").is_null());
}

TEST_F(ConfigStore, AFailedSaveKeepsTheValueInMemoryAndTriesAgain) {
    ConfigManager config;
    // Replace the settings file by a folder, so it cannot be written.
    std::filesystem::remove(settings_file());
    // The child folder makes settings.json a folder that is not empty, so it can be neither opened
    // for writing nor replaced by renaming a file over it.
    std::filesystem::create_directories(settings_file() / "blocker");
    LogCapture log;
    // A failed write does not throw out of set. It is logged, the new value stays in force, and
    // save reports the failure through its result.
    config.set("theme", "light");
    bool logged = false;
    for (const auto& line : log.lines()) {
        logged = logged ||
                 line.find("| ERROR    | Config | Failed to save settings: ") != std::string::npos;
    }
    EXPECT_TRUE(logged);
    EXPECT_EQ(config.get("theme"), "light");
    EXPECT_FALSE(config.save());

    // With the obstacle removed, a plain save writes the value kept from the failed attempt; it
    // does not have to be set again.
    std::filesystem::remove_all(settings_file());
    EXPECT_TRUE(config.save());
    EXPECT_EQ(stored()["theme"], "light");
}

// One stored value is put under five keys of different types, and the remaining fields are what
// each typed read must give. Where the value does not fit, the expected result is the key's
// default: true, 1280, 1.35, "dark" or no value.
struct TypedRow {
    const char* name;
    Json stored;
    bool flag;         // auto_backup
    int width;         // window_width
    double intensity;  // animation_intensity
    std::string theme;
    std::optional<int> x;  // window_x
};

class TypedSettings : public ConfigStore, public ::testing::WithParamInterface<TypedRow> {};

// A hand-edited file holds any type under any key: each read gets its key's type or default.
TEST_P(TypedSettings, ReadTheStoredValueOnlyWhenItHasTheKeysType) {
    const TypedRow& row = GetParam();
    ConfigManager config;
    // update takes the values without checking their types; the check happens in the typed get.
    config.update(Json{{"auto_backup", row.stored},
                       {"window_width", row.stored},
                       {"animation_intensity", row.stored},
                       {"theme", row.stored},
                       {"window_x", row.stored}});
    EXPECT_EQ(config.get(settings::auto_backup), row.flag);
    EXPECT_EQ(config.get(settings::window_width), row.width);
    EXPECT_DOUBLE_EQ(config.get(settings::animation_intensity), row.intensity);
    EXPECT_EQ(config.get(settings::theme), row.theme);
    EXPECT_EQ(config.get(settings::window_x), row.x);
}

// Numbers convert between the numeric types: -3.9 read as an int is cut toward zero to -3, not
// rounded to -4, and 1700 reads as 1700.0. 1e300 is held at the largest int, since converting it
// directly would be undefined behaviour. A bool is no number, so false leaves the width at 1280,
// and a number is no bool, so 1700 leaves the flag true.
INSTANTIATE_TEST_SUITE_P(
    Stored, TypedSettings,
    ::testing::Values(TypedRow{"false", false, false, 1280, 1.35, "dark", std::nullopt},
                      TypedRow{"whole", 1700, true, 1700, 1700.0, "dark", 1700},
                      TypedRow{"fraction_cut", -3.9, true, -3, -3.9, "dark", -3},
                      TypedRow{"huge", 1e300, true, std::numeric_limits<int>::max(), 1e300, "dark",
                               std::numeric_limits<int>::max()},
                      TypedRow{"text", "ocean", true, 1280, 1.35, "ocean", std::nullopt},
                      TypedRow{"null", nullptr, true, 1280, 1.35, "dark", std::nullopt},
                      TypedRow{"object", Json{{"a", 1}}, true, 1280, 1.35, "dark", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigStore, TheDefaultsTableIsTheDeclaredKeysInOrder) {
    std::vector<std::string> declared;
    // The list holds variants because the keys have different value types, and visit reaches the
    // name they share. A key declared but left out of the defaults, or placed in another order,
    // fails the comparison.
    for (const AnySetting& key : settings::all) {
        declared.push_back(std::string(std::visit([](const auto& k) { return k.name; }, key)));
    }
    EXPECT_EQ(keys_of(config_defaults()), declared);
    EXPECT_EQ(config_defaults()["animation_intensity"], 1.35);
    EXPECT_TRUE(config_defaults()["window_x"].is_null());
}

TEST_F(ConfigStore, ListenersHearWhichKeysChangedAfterTheyAreStored) {
    ConfigManager config;
    std::vector<std::vector<std::string>> heard;
    // The listener runs before set returns, which is why the counts below can be checked at once.
    // Inside it the file already holds the new value, so a listener may read the file itself.
    const int id = config.add_listener([&](const std::vector<std::string>& keys) {
        EXPECT_EQ(stored()["theme"], config.get("theme")) << "told after the write";
        heard.push_back(keys);
    });

    // Two keys in one call give one notification naming both, not two.
    config.set({{settings::theme, std::string("ocean")}, {settings::window_width, 1600}});
    config.set(settings::theme, std::string("ocean"));  // no change: nothing to tell
    config.set(settings::window_x, std::optional<int>(40));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], (std::vector<std::string>{"theme", "window_width"}));
    EXPECT_EQ(heard[1], std::vector<std::string>{"window_x"});
    EXPECT_EQ(stored()["window_x"], 40);

    config.reset();
    ASSERT_EQ(heard.size(), 3u);
    // Reset names the three keys that were away from their defaults, not the whole table.
    EXPECT_EQ(heard[2], (std::vector<std::string>{"theme", "window_width", "window_x"}));

    config.remove_listener(id);
    // A real change, so the count staying at 3 shows the removal and not the rule about unchanged
    // values.
    config.set(settings::theme, std::string("light"));
    EXPECT_EQ(heard.size(), 3u);
}

}  // namespace
}  // namespace keldo
