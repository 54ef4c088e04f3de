#include "platform/user_locale.h"

#include <gtest/gtest.h>

namespace keldo::platform {
namespace {

TEST(UserLocale, TheLanguageIsTheLowerCasedFirstPart) {
    EXPECT_EQ(locale_language("de-DE"), "de");
    EXPECT_EQ(locale_language("DE_at.UTF-8"), "de");
    EXPECT_EQ(locale_language("sr-Latn-RS"), "sr");
    EXPECT_EQ(locale_language("fr@euro"), "fr");
    EXPECT_EQ(locale_language("C"), "c");
    EXPECT_EQ(locale_language(""), "");
}

// Windows (and Wine) answer with a name such as "en-US"; the stand-in gives the process
// locale ("C" when the process never set one up).
TEST(UserLocale, TheSystemGivesAName) {
    const auto name = make_system_user_locale_backend()->default_locale_name();
    ASSERT_TRUE(name.has_value());
    EXPECT_FALSE(name->empty());
    EXPECT_FALSE(locale_language(*name).empty()) << *name;
}

}  // namespace
}  // namespace keldo::platform
