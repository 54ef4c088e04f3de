/*
 * Checks the random values that protect a sign-in and the comparison used on them. A verifier is
 * hashed into its challenge by pkce_challenge, first for the known example and then for fresh
 * pairs from both providers, which must agree with that same function.
 */
#include "auth/pkce.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "auth/discord_auth.h"
#include "auth/google_auth.h"

namespace keldo {
namespace {

TEST(Pkce, TheExampleOfTheStandardGivesItsChallenge) {
    // RFC 7636, Appendix B.
    EXPECT_EQ(pkce_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(Pkce, VerifiersAndStatesAreFreshBase64UrlOfTheirLengths) {
    // 64 bytes make 86 characters, and the 32 bytes of a SHA-256 hash make 43, both without
    // padding.
    const std::regex verifier_form("[A-Za-z0-9_-]{86}");
    const std::regex challenge_form("[A-Za-z0-9_-]{43}");
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const Pkce pkce = i % 2 ? DiscordAuth::_pkce() : GoogleAuth::_pkce();
        EXPECT_TRUE(std::regex_match(pkce.verifier, verifier_form)) << pkce.verifier;
        EXPECT_TRUE(std::regex_match(pkce.challenge, challenge_form)) << pkce.challenge;
        EXPECT_EQ(pkce.challenge, pkce_challenge(pkce.verifier));
        seen.insert(pkce.verifier);
    }
    // A set keeps equal values once, so 50 entries mean that no verifier was repeated.
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_TRUE(std::regex_match(random_base64url(16), std::regex("[A-Za-z0-9_-]{22}")));
}

TEST(Pkce, ConstantTimeComparisonIsStillAComparison) {
    EXPECT_TRUE(equal_in_constant_time("abc", "abc"));
    EXPECT_TRUE(equal_in_constant_time("", ""));
    // A difference in the last character and one in length alone must both be noticed.
    EXPECT_FALSE(equal_in_constant_time("abc", "abd"));
    EXPECT_FALSE(equal_in_constant_time("abc", "abcd"));
    EXPECT_FALSE(equal_in_constant_time("", "a"));
}

}  // namespace
}  // namespace keldo
