/*
 * Checks the user records of the three sign-in kinds: their avatar addresses, the guest made from
 * a typed name, and the conversion to and from JSON. The Discord avatar rules run as a table of
 * rows built by discord(), one test per row, while the other rules have plain tests. Addresses and
 * JSON are compared as exact text, so escaping and key order count as well.
 */
#include "auth/user.h"

#include <gtest/gtest.h>

namespace keldo {
namespace {

constexpr const char* kCdn = "https://cdn.example.com";

// The fixed name "nelly" is also part of the JSON text expected further down. An avatar of
// std::nullopt and an empty one are separate inputs, although both lead to a default picture.
DiscordUser discord(const std::string& id, std::optional<std::string> avatar,
                    const std::string& discriminator = "0") {
    DiscordUser user;
    user.id = id;
    user.username = "nelly";
    user.avatar = std::move(avatar);
    user.discriminator = discriminator;
    return user;
}

// The name becomes the suffix of the test's name, so it must be unique in the table and made of
// letters and digits.
struct AvatarRow {
    const char* name;
    DiscordUser user;
    std::string url;
};

class DiscordAvatar : public ::testing::TestWithParam<AvatarRow> {};

TEST_P(DiscordAvatar, LiesOnTheContentAddress) {
    EXPECT_EQ(GetParam().user.avatar_url(kCdn), GetParam().url);
}

// A hash starting with "a_" gives a .gif, another hash a .png; "b_a_1f2e" shows that the position
// counts. Without a hash, an id that fits 64 unsigned bits picks picture (id >> 22) % 6: the
// largest gives (2^42 - 1) % 6 = 3. An id that is no such number leaves the choice to the
// discriminator modulo 5, so "7" gives 2 and "9" gives 4. If that is not numeric either, the
// picture is 0.
INSTANTIATE_TEST_SUITE_P(
    Table, DiscordAvatar,
    ::testing::Values(
        AvatarRow{"AnimatedHash", discord("80351110224678912", "a_1f2e"),
                  "https://cdn.example.com/avatars/80351110224678912/a_1f2e.gif?size=256"},
        AvatarRow{"StillHash", discord("80351110224678912", "b_a_1f2e"),
                  "https://cdn.example.com/avatars/80351110224678912/b_a_1f2e.png?size=256"},
        AvatarRow{"JustA", discord("1", "a"), "https://cdn.example.com/avatars/1/a.png?size=256"},
        // (80351110224678912 >> 22) % 6 == 19157429 % 6 == 5
        AvatarRow{"DefaultFromTheId", discord("80351110224678912", std::nullopt),
                  "https://cdn.example.com/embed/avatars/5.png"},
        AvatarRow{"EmptyHashCountsAsNone", discord("80351110224678912", ""),
                  "https://cdn.example.com/embed/avatars/5.png"},
        // The largest id: its shift needs all 64 bits unsigned.
        AvatarRow{"DefaultFromTheLargestId", discord("18446744073709551615", std::nullopt),
                  "https://cdn.example.com/embed/avatars/3.png"},
        AvatarRow{"DefaultFromTheDiscriminator", discord("not-a-number", std::nullopt, "7"),
                  "https://cdn.example.com/embed/avatars/2.png"},
        AvatarRow{"EmptyDiscriminatorIsZero", discord("", std::nullopt, ""),
                  "https://cdn.example.com/embed/avatars/0.png"},
        AvatarRow{"NothingNumeric", discord("x", std::nullopt, "y"),
                  "https://cdn.example.com/embed/avatars/0.png"},
        AvatarRow{"TooLargeForAnIdFallsBack", discord("18446744073709551616", std::nullopt, "9"),
                  "https://cdn.example.com/embed/avatars/4.png"},
        // An edited session file cannot steer the address elsewhere.
        AvatarRow{"PathSegmentsAreEscaped", discord("../../x", "a_b?c=d#e"),
                  "https://cdn.example.com/avatars/..%2F..%2Fx/a_b%3Fc%3Dd%23e.gif?size=256"}),
    [](const ::testing::TestParamInfo<AvatarRow>& info) { return std::string(info.param.name); });

TEST(UserRecords, GoogleAndLocalAvatarsAndTheBaseAddressSlash) {
    GoogleUser google;
    google.avatar = "https://lh3.example.com/pic";
    // Google's avatar is already a full address, so the base address plays no part, and without
    // one there is no default picture.
    EXPECT_EQ(google.avatar_url(kCdn), "https://lh3.example.com/pic");
    google.avatar.reset();
    EXPECT_EQ(google.avatar_url(kCdn), std::nullopt);

    LocalUser local("guest");
    local.avatar = "a_123";  // never used for the guest
    EXPECT_EQ(local.avatar_url(kCdn), std::nullopt);
    EXPECT_EQ(local.to_dict()["avatar"], nullptr);

    // A base address ending in a slash must not produce a double slash before "avatars".
    EXPECT_EQ(discord("1", "h").avatar_url("https://cdn.example.com/"),
              "https://cdn.example.com/avatars/1/h.png?size=256");
}

TEST(UserRecords, ATypedNameMakesTheLocalGuest) {
    struct Row {
        std::string typed, username, email;
    };
    // The username is the text before the first "@", so "a@b@c" gives "a". The email is the whole
    // typed text, but only if it contains an "@"; "@example.com" therefore has an email and an
    // empty name.
    for (const Row& row :
         {Row{"ada@example.com", "ada", "ada@example.com"}, Row{"Ada Lovelace", "Ada Lovelace", ""},
          Row{"@example.com", "", "@example.com"}, Row{"a@b@c", "a", "a@b@c"}}) {
        SCOPED_TRACE(row.typed);
        const LocalUser user(row.typed);
        EXPECT_EQ(user.provider(), Provider::Local);
        EXPECT_EQ(user.id, "local");
        EXPECT_EQ(user.username, row.username);
        EXPECT_EQ(user.global_name, row.username);
        EXPECT_EQ(user.display_name(), row.username);
        EXPECT_EQ(user.email, row.email);
        EXPECT_EQ(user.discriminator, "0");
        EXPECT_TRUE(user.access_token.empty());
    }
}

TEST(UserRecords, ToDictWritesTheSevenKeysInOrderWithTheKindsProvider) {
    DiscordUser user = discord("42", std::nullopt);
    user.access_token = "tok";
    const Json dict = user.to_dict();
    // Comparing the dumped text rather than the parsed object is what checks the order of the
    // keys. Unset optional fields are written as null, not left out.
    EXPECT_EQ(dict.dump(), R"({"id":"42","username":"nelly","discriminator":"0",)"
                           R"("global_name":null,"avatar":null,"access_token":"tok",)"
                           R"("provider":"discord"})");

    // The guest's email is not among the keys, so it does not survive a round trip through the
    // dictionary.
    LocalUser local("ada@example.com");
    EXPECT_EQ(local.to_dict().dump(),
              R"({"id":"local","username":"ada","discriminator":"0","global_name":"ada",)"
              R"("avatar":null,"access_token":"","provider":"local"})");
}

TEST(UserRecords, FromDictFillsDefaultsAndTextForms) {
    const DiscordUser empty = DiscordUser::from_dict(Json::object());
    EXPECT_EQ(empty.id, "");
    EXPECT_EQ(empty.username, "User");
    EXPECT_EQ(empty.discriminator, "0");
    EXPECT_FALSE(empty.global_name.has_value());
    EXPECT_FALSE(empty.avatar.has_value());
    EXPECT_EQ(empty.access_token, "");
    EXPECT_EQ(empty.display_name(), "User");

    // Numbers stand where text is expected: 123 must come back as "123" and 7 as "7". The empty
    // global_name stays an empty string instead of turning into an unset one.
    const Json stored = {{"id", 123},         {"username", "ada"}, {"discriminator", 7},
                         {"global_name", ""}, {"avatar", nullptr}, {"provider", "discord"}};
    const GoogleUser google = GoogleUser::from_dict(stored);
    EXPECT_EQ(google.provider(), Provider::Google);  // the kind decides, not the mapping
    EXPECT_EQ(google.id, "123");
    EXPECT_EQ(google.discriminator, "7");
    EXPECT_EQ(google.global_name, "");
    EXPECT_EQ(google.display_name(), "ada");  // an empty display name falls back
    EXPECT_EQ(google.to_dict()["provider"], "google");
}

}  // namespace
}  // namespace keldo
