/*
 * Checks that protect_data and unprotect_data undo each other, and that looks_protected goes by
 * the shape of a blob, whether or not it can be opened. Outside Windows the key lives under
 * XDG_CONFIG_HOME, so the ForeignUser fixture plays a second user by pointing that variable at
 * another folder, and TearDown puts the saved value back even when a test stops half way.
 */
#include "platform/data_protection.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/program_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace keldo::platform {
namespace {

Bytes bytes_of(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

TEST(DataProtection, RoundTripsAndNeverIsTheIdentity) {
    // The third secret needs its explicit length of 10: built from the bare literal, the string
    // would end at the zero byte in its middle, and that case would go untested.
    for (const std::string& secret : {std::string("client-secret-123"), std::string("x"),
                                      std::string("caf\xc3\xa9 \x00 end", 10)}) {
        const auto blob = protect_data(bytes_of(secret));
        ASSERT_TRUE(blob.has_value());
        EXPECT_NE(*blob, bytes_of(secret));
        EXPECT_TRUE(looks_protected(*blob));
        const auto plain = unprotect_data(*blob);
        ASSERT_TRUE(plain.has_value());
        EXPECT_EQ(*plain, bytes_of(secret));
    }
}

TEST(DataProtection, PlainTextNeverUnprotects) {
    for (const std::string& text :
         {std::string(""), std::string("plain secret"), std::string(200, 'A')}) {
        EXPECT_FALSE(looks_protected(bytes_of(text))) << text;
        EXPECT_FALSE(unprotect_data(bytes_of(text)).has_value()) << text;
    }
}

// A blob this user cannot open (another account's or computer's, or damaged) still has the
// shape of one, so callers can tell it from plain text and keep it.
TEST(DataProtection, ADamagedBlobStillLooksProtectedButDoesNotOpen) {
    auto blob = protect_data(bytes_of("secret"));
    ASSERT_TRUE(blob.has_value());
    // XOR with a value other than zero is certain to change the byte, whatever it held.
    blob->back() ^= 0x5A;
    EXPECT_TRUE(looks_protected(*blob));
    EXPECT_FALSE(unprotect_data(*blob).has_value());
}

#ifndef _WIN32
class ForeignUser : public ::testing::Test {
protected:
    void SetUp() override {
        // getenv returns a pointer into the environment, which a later setenv may invalidate, so
        // the text is copied into saved_ before a test changes the variable.
        const char* current = std::getenv("XDG_CONFIG_HOME");
        saved_ = current ? current : "";
        other_ = program_folder() / "other-user-config";
        std::filesystem::create_directories(other_);
    }
    void TearDown() override { ::setenv("XDG_CONFIG_HOME", saved_.c_str(), 1); }
    std::string saved_;
    std::filesystem::path other_;
};

TEST_F(ForeignUser, AnotherUsersBlobDoesNotOpen) {
    ::setenv("XDG_CONFIG_HOME", other_.c_str(), 1);
    const auto blob = protect_data(bytes_of("theirs"));
    ASSERT_TRUE(blob.has_value());
    ::setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    EXPECT_TRUE(looks_protected(*blob));
    EXPECT_FALSE(unprotect_data(*blob).has_value());
}

TEST_F(ForeignUser, TheKeyIsPrivateToTheUserAndOutsideTheProgramFolder) {
    ::setenv("XDG_CONFIG_HOME", other_.c_str(), 1);
    ASSERT_TRUE(protect_data(bytes_of("x")).has_value());
    const auto key = other_ / "keldos-optimizer" / "data_protection.key";
    struct stat info {};
    ASSERT_EQ(::stat(key.c_str(), &info), 0);
    // The mask drops the file-type bits of st_mode and keeps the permissions: 0600 is read and
    // write for the owner and nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
}
#endif

}  // namespace
}  // namespace keldo::platform
