/*
 * Checks that language codes reduce to German or English, that text lookup follows the current
 * language and returns an unknown key itself, and that a listener hears the reduced language. The
 * language is shared state, so each test restores it through a guard.
 */
#include "core/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keldo {
namespace {

class LanguageGuard {
public:
    LanguageGuard() : saved_(get_language()) {}
    ~LanguageGuard() { set_language(saved_); }

private:
    std::string saved_;
};

struct LanguageCase {
    const char* name;
    const char* code;
    const char* language;
};

class SetLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(SetLanguage, SelectsGermanOnlyForCodesBeginningWithDe) {
    LanguageGuard guard;
    // Starting from German makes "fr", "", "d" and "xde" prove a real switch to English; otherwise
    // a call that did nothing could pass.
    set_language("de");
    set_language(GetParam().code);
    EXPECT_EQ(get_language(), GetParam().language);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, SetLanguage,
    ::testing::Values(LanguageCase{"German", "de", "de"}, LanguageCase{"Upper", "DE", "de"},
                      LanguageCase{"Region", "de-AT", "de"},
                      LanguageCase{"Underscore", "de_CH", "de"},
                      LanguageCase{"MixedCase", "dE", "de"}, LanguageCase{"English", "en", "en"},
                      LanguageCase{"Empty", "", "en"}, LanguageCase{"French", "fr", "en"},
                      LanguageCase{"OneLetter", "d", "en"}, LanguageCase{"DeInside", "xde", "en"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Strings, LooksUpTheCurrentLanguageWithFallbacks) {
    LanguageGuard guard;
    set_language("en");
    EXPECT_EQ(get_language(), "en");
    EXPECT_EQ(t("cpu"), "Processor");
    EXPECT_EQ(t("no_such_key"), "no_such_key");
    set_language("de");
    EXPECT_EQ(t("cpu"), "Prozessor");
    // The literal is split because a hex escape takes in following hex digits: the "be" of
    // "bersicht" would join \xbc.
    EXPECT_EQ(t("dashboard_sub"),
              "System\xc3\xbc"
              "bersicht und Optimierungsstatus");
    EXPECT_EQ(t("admin_yes"), "Administrator");
    EXPECT_EQ(t("admin_no"), "Standardbenutzer");
    EXPECT_EQ(t("no_such_key"), "no_such_key");
    EXPECT_EQ(t(""), "");
}

TEST(Strings, TheListenerHearsEveryChangeAsTheLanguageItChose) {
    LanguageGuard guard;
    std::vector<std::string> heard;
    set_language_listener([&heard](const std::string& language) { heard.push_back(language); });
    set_language("de-AT");
    set_language("fr");
    set_language("de");
    // The listener holds a reference to heard, which is destroyed before guard. Left installed, it
    // would be called by the guard's set_language with the vector already gone.
    set_language_listener({});
    set_language("en");  // no one listens any more
    EXPECT_EQ(heard, (std::vector<std::string>{"de", "en", "de"}));
}

}  // namespace
}  // namespace keldo
