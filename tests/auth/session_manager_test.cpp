/*
 * Checks how the signed-in user is kept in config/session.json and what comes back from it. A
 * SessionManager reads the file when it is built and from then on answers from memory, so the
 * tests write a file or call save first and build a second instance to play a restart. Tokens are
 * stored protected and then base64 encoded, and loading also has to cope with plain tokens, blobs
 * that cannot be opened and edited or damaged files. The tests share one path in the program
 * folder, which the fixture empties around each of them.
 */
#include "auth/session_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/base64.h"
#include "platform/data_protection.h"
#include "platform/program_folder.h"
#include "support/log_capture.h"

namespace keldo {
namespace {

using keldo::testing::LogCapture;

// Binary mode keeps line ends as they are, which the byte comparisons need. A file that cannot be
// opened gives an empty string.
std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Undoes what save does to a token. Either step that fails returns a text in parentheses, so the
// comparison in the test shows which one it was.
std::string unprotect(const std::string& stored) {
    const auto blob = base64_decode(stored);
    if (!blob) return "(not base64)";
    const auto plain = platform::unprotect_data(*blob);
    if (!plain) return "(does not unprotect)";
    return std::string(plain->begin(), plain->end());
}

// Clears before a test as well as after it, so files left by a run that was broken off do not
// matter.
class Session : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    // Removes the whole folder, which also covers the test that puts a folder where the file
    // should be. The error_code overload makes a missing folder no error.
    static void clear() {
        std::error_code ec;
        std::filesystem::remove_all(platform::program_folder() / "config", ec);
    }
    static std::filesystem::path file() {
        return platform::program_folder() / "config" / "session.json";
    }
    static void write(const std::string& content) {
        std::filesystem::create_directories(file().parent_path());
        // The stream is a temporary and closes at the end of the statement, so the content is on
        // disk before a SessionManager reads it.
        std::ofstream(file(), std::ios::binary) << content;
    }
    static void write_user(const Json& user) { write(Json{{"user", user}}.dump()); }
    // Parses the file anew at each call, so it shows the latest save. A missing or damaged file
    // makes the parse throw and the test fail.
    static Json stored_user() { return Json::parse(read_all(file()))["user"]; }
};

TEST_F(Session, WritesTheExactFileWithEscapesAndTheTokenProtected) {
    DiscordUser user;
    user.id = "80351110224678912";
    user.username = "j\xc3\xb6rg";                      // jörg
    user.global_name = "J\xc3\xb6rg \xf0\x9f\x8e\xae";  // Jörg and a game controller
    user.avatar = "a_1f2e";
    user.access_token = "t0ken";
    SessionManager session;
    session.save(user);

    const std::string bytes = read_all(file());
    // The protected token is read back and put into the expected text, so the rest can be compared
    // byte for byte; the token itself is checked by unprotecting it.
    const std::string token = stored_user()["access_token"];
    EXPECT_EQ(bytes,
              "{\n"
              "  \"user\": {\n"
              "    \"id\": \"80351110224678912\",\n"
              "    \"username\": \"j\\u00f6rg\",\n"
              "    \"discriminator\": \"0\",\n"
              "    \"global_name\": \"J\\u00f6rg \\ud83c\\udfae\",\n"
              "    \"avatar\": \"a_1f2e\",\n"
              "    \"access_token\": \"" +
                  token +
                  "\",\n"
                  "    \"provider\": \"discord\"\n"
                  "  }\n"
                  "}");
    EXPECT_NE(token, "t0ken");
    EXPECT_EQ(unprotect(token), "t0ken");

    // A restart finds the same user, token and all.
    SessionManager restarted;
    ASSERT_TRUE(restarted.is_logged_in());
    EXPECT_EQ(restarted.user()->provider(), Provider::Discord);
    EXPECT_EQ(restarted.user()->global_name, user.global_name);
    EXPECT_EQ(restarted.user()->access_token, "t0ken");
}

// The file may be edited by anyone who can write the program's folder: what it holds is cut
// to the size of real names, and what cannot be cut without naming something else is dropped.
TEST_F(Session, AStoredUsersFieldsAreBoundedAtLoadAndSoAreTheLogLines) {
    // Two million bytes of name are cut to 512, which is 256 whole characters here, so the cut
    // does not split one.
    std::string long_name;
    for (int i = 0; i < 1'000'000; ++i) long_name += "\xc3\xb6";  // ö, two bytes each
    // Avatar hashes in these rows are 32 hex digits, with or without a_ in front.
    const std::string hash(32, 'f');
    struct Row {
        const char* name;
        Json user;
        Json expected;  // the fields as loaded
    };
    // Names are cut, but ids, discriminators and avatars are dropped, since a shortened one would
    // point to something else. A Discord id of 21 digits and a hash of 31 characters both go, and
    // a missing username becomes "User". The start of the picture address is 24 characters: with
    // 2024 more it has 2048 and stays, with 2030 more it has 2054 and goes. The Google id "a b" is
    // dropped without costing that user the picture.
    const std::vector<Row> rows = {
        {"long names",
         {{"id", "80351110224678912"},
          {"username", long_name},
          {"global_name", long_name},
          {"discriminator", "0042"},
          {"avatar", "a_" + hash}},
         {{"id", "80351110224678912"},
          {"username", long_name.substr(0, 512)},
          {"global_name", long_name.substr(0, 512)},
          {"discriminator", "0042"},
          {"avatar", "a_" + hash}}},
        {"discord fields without their form",
         {{"id", "8035/../x"},
          {"username", "u"},
          {"discriminator", "12345"},
          {"avatar", hash + "/../../x"}},
         {{"id", ""}, {"username", "u"}, {"discriminator", "0"}, {"avatar", nullptr}}},
        {"a discord id too long for a snowflake",
         {{"id", std::string(21, '1')}, {"avatar", "a_" + hash.substr(1)}},
         {{"id", ""}, {"username", "User"}, {"discriminator", "0"}, {"avatar", nullptr}}},
        {"google picture address over the bound",
         {{"provider", "google"},
          {"id", "1101694844"},
          {"avatar", "https://lh3.example.com/" + std::string(2030, 'p')}},
         {{"id", "1101694844"}, {"username", "User"}, {"discriminator", "0"}, {"avatar", nullptr}}},
        {"google picture address at the bound",
         {{"provider", "google"},
          {"id", "a b"},
          {"avatar", "https://lh3.example.com/" + std::string(2024, 'p')}},
         {{"id", ""},
          {"username", "User"},
          {"discriminator", "0"},
          {"avatar", "https://lh3.example.com/" + std::string(2024, 'p')}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        write_user(row.user);
        LogCapture log;
        SessionManager session;
        ASSERT_TRUE(session.is_logged_in());
        const Json loaded = session.user()->to_dict();
        // Only the listed fields are compared, so a row can leave out those it is not about.
        for (const auto& [key, value] : row.expected.items()) {
            EXPECT_EQ(loaded[key], value) << key;
        }
        // The name is part of the log line, so the bound on the name has to bound the line too.
        for (const auto& line : log.lines()) EXPECT_LT(line.size(), 1200u);
        EXPECT_TRUE(log.contains("INFO", "Session",
                                 "Session restored for " + session.user()->display_name()));
    }
}

struct ProviderRow {
    const char* name;
    Json provider;  // null: no provider key
    Provider kind;
};

// Takes the clean folder from Session and adds the row as its parameter, so every provider starts
// without a file.
class SessionProviders : public Session, public ::testing::WithParamInterface<ProviderRow> {};

TEST_P(SessionProviders, LoadBuildsTheRecordByItsProvider) {
    // The same fields are stored for every provider, so the differences checked below come from
    // the provider entry alone.
    Json user = {{"id", "7"},
                 {"username", "ada"},
                 {"discriminator", "0"},
                 {"global_name", "Ada"},
                 {"avatar", "https://pic.example.com/a"},
                 {"access_token", "plain-token"}};
    // A null row leaves the key out altogether. That file, like one with an unknown provider, is
    // read as a Discord user.
    if (!GetParam().provider.is_null()) user["provider"] = GetParam().provider;
    write_user(user);
    LogCapture log;
    SessionManager session;
    ASSERT_TRUE(session.is_logged_in());
    const User& loaded = *session.user();
    EXPECT_EQ(loaded.provider(), GetParam().kind);
    EXPECT_EQ(loaded.display_name(), "Ada");
    EXPECT_TRUE(log.contains("INFO", "Session", "Session restored for Ada"));
    switch (GetParam().kind) {
        case Provider::Local:
            // A local user has no picture and no token, so both are ignored even though the file
            // holds them.
            EXPECT_EQ(loaded.avatar_url("https://cdn.example.com"), std::nullopt);
            EXPECT_EQ(loaded.access_token, "");
            EXPECT_EQ(loaded.email, "");
            break;
        case Provider::Google:
            // A Google avatar is already a full address, so the CDN base passed in plays no part.
            EXPECT_EQ(loaded.avatar_url("https://cdn.example.com"), "https://pic.example.com/a");
            EXPECT_EQ(loaded.access_token, "plain-token");
            break;
        case Provider::Discord:
            // An address is no Discord avatar hash: dropped, so the default avatar is shown.
            EXPECT_EQ(loaded.avatar, std::nullopt);
            EXPECT_EQ(loaded.avatar_url("https://cdn.example.com"),
                      "https://cdn.example.com/embed/avatars/0.png");
            EXPECT_EQ(loaded.access_token, "plain-token");
            break;
    }
}

// The last argument names the cases after their rows. GoogleTest wants such names unique and made
// of letters, digits and underscores, so a new row must keep to that.
INSTANTIATE_TEST_SUITE_P(
    Table, SessionProviders,
    ::testing::Values(ProviderRow{"Google", "google", Provider::Google},
                      ProviderRow{"Local", "local", Provider::Local},
                      ProviderRow{"Discord", "discord", Provider::Discord},
                      ProviderRow{"NoProvider", nullptr, Provider::Discord},
                      ProviderRow{"OtherProvider", "myspace", Provider::Discord}),
    [](const ::testing::TestParamInfo<ProviderRow>& info) { return std::string(info.param.name); });

TEST_F(Session, ADamagedFileMeansNoUserAWarningAndTheFileLeftAlone) {
    // The rows are a text that breaks off, a root that is no object, and user entries that are a
    // string and a list. The last one is valid JSON but 20000 levels deep, where code that
    // recursed for each level could run out of stack.
    for (const std::string& content :
         {std::string("{\"user\": {\"id\": "), std::string("[1, 2]"),
          std::string("{\"user\": \"ada\"}"), std::string("{\"user\": [1]}"),
          // Nested far deeper than any session: refused before anything walks it.
          "{\"user\": " + std::string(20000, '[') + std::string(20000, ']') + "}"}) {
        // Only the beginning is shown, because the last row has over 40000 characters.
        SCOPED_TRACE(content.substr(0, 40));
        write(content);
        LogCapture log;
        SessionManager session;
        EXPECT_FALSE(session.is_logged_in());
        const auto lines = log.lines();
        // Only the beginning of the message is matched, since the reason after the colon differs
        // from row to row.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find(" | WARNING  | Session | Could not load session: ") !=
                   std::string::npos;
        }));
        // The file must not be overwritten or removed on a failed load, so its content can still
        // be looked at or repaired.
        EXPECT_EQ(read_all(file()), content);
    }
}

// A missing, null or empty user is an ordinary signed-out state, unlike the damaged files above,
// so nothing at all may be logged.
TEST_F(Session, AnEmptyUserEntryMeansNoUserQuietly) {
    for (const std::string content : {"{}", "{\"user\": null}", "{\"user\": {}}"}) {
        SCOPED_TRACE(content);
        write(content);
        LogCapture log;
        SessionManager session;
        EXPECT_FALSE(session.is_logged_in());
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST_F(Session, APlainTokenFromEarlierIsUsedAndStoredProtectedAtTheNextSave) {
    // Not base64 at all, and base64 that is no protected blob.
    for (const std::string& plain : {std::string("mfa.legacy-token"), base64_encode({1, 2, 3})}) {
        SCOPED_TRACE(plain);
        write_user({{"id", "1"}, {"username", "ada"}, {"access_token", plain}});
        SessionManager session;
        ASSERT_TRUE(session.is_logged_in());
        EXPECT_EQ(session.user()->access_token, plain);
        // The record passed in is the one the session itself holds, so save must cope with being
        // given its own user.
        session.save(*session.user());
        EXPECT_NE(stored_user()["access_token"], plain);
        EXPECT_EQ(unprotect(stored_user()["access_token"]), plain);
    }
}

TEST_F(Session, AForeignProtectedTokenIsKeptByteForByte) {
    auto blob = platform::protect_data({'t', 'o', 'k'});
    ASSERT_TRUE(blob.has_value());
    // Changing only the last byte leaves something that still looks like a protected blob but
    // cannot be opened.
    blob->back() ^= 0x5A;  // protected, but not for this account
    const std::string foreign = base64_encode(*blob);
    write_user({{"id", "1"}, {"username", "ada"}, {"access_token", foreign}});

    SessionManager session;
    ASSERT_TRUE(session.is_logged_in());
    EXPECT_EQ(session.user()->access_token, "");  // never the blob taken as a token
    // The user in memory has an empty token, yet the stored blob must survive this save. Writing
    // the empty token instead would lose it for the account that can open it.
    session.save(*session.user());
    EXPECT_EQ(stored_user()["access_token"], foreign);

    // Another account signing in replaces it.
    DiscordUser other;
    // The blob is kept for the user it was loaded with, and a different id ends that. Going back
    // to id 1 afterwards must not bring it back, so it has to be forgotten and not just left out
    // of one save.
    other.id = "2";
    session.save(other);
    EXPECT_EQ(stored_user()["access_token"], "");
    other.id = "1";
    session.save(other);
    EXPECT_EQ(stored_user()["access_token"], "");
}

TEST_F(Session, AFailedSaveKeepsTheUserForThisRun) {
    // The folder makes opening the path for writing fail.
    std::filesystem::create_directories(file());  // a folder where the file should be
    LogCapture log;
    SessionManager session;
    session.save(LocalUser("ada"));
    // The user is taken over even though the file could not be written: the failure is logged as
    // an error and save does not throw.
    ASSERT_TRUE(session.is_logged_in());
    EXPECT_EQ(session.user()->display_name(), "ada");
    const auto lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find(" | ERROR    | Session | Could not save session: ") != std::string::npos;
    }));
}

TEST_F(Session, ClearForgetsTheUserAndTheFileAndNeedsNoFile) {
    {
        SessionManager session;
        // Clearing with nothing stored must neither fail nor create the file.
        session.clear();
        EXPECT_FALSE(session.is_logged_in());
        EXPECT_FALSE(std::filesystem::exists(file()));
    }
    SessionManager session;
    session.save(LocalUser("ada@example.com"));
    ASSERT_TRUE(std::filesystem::exists(file()));
    // Another instance (the settings page's) clears; this one keeps its user until restart.
    SessionManager other;
    other.clear();
    EXPECT_FALSE(other.is_logged_in());
    EXPECT_FALSE(std::filesystem::exists(file()));
    // Instances share the file but not their memory, so a clear through one does not sign the
    // other out. The new instance on the next line reads the disk and finds no user.
    EXPECT_TRUE(session.is_logged_in());
    EXPECT_FALSE(SessionManager().is_logged_in());
}

TEST_F(Session, ALocalGuestComesBackWithoutItsEmail) {
    SessionManager session;
    session.save(LocalUser("ada@example.com"));
    // The address is kept in memory for this run only, while the part before the at sign becomes
    // the name that is stored.
    EXPECT_EQ(session.user()->email, "ada@example.com");
    // Comparing the dumped text fixes the order of the fields too, and shows that there is no
    // email entry.
    EXPECT_EQ(stored_user().dump(),
              R"({"id":"local","username":"ada","discriminator":"0","global_name":"ada",)"
              R"("avatar":null,"access_token":"","provider":"local"})");
    SessionManager restarted;
    ASSERT_TRUE(restarted.is_logged_in());
    EXPECT_EQ(restarted.user()->provider(), Provider::Local);
    EXPECT_EQ(restarted.user()->email, "");
    EXPECT_EQ(restarted.user()->display_name(), "ada");
}

}  // namespace
}  // namespace keldo
