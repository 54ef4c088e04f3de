/*
 * Runs byte strings through decode_utf8_lossy and compares the result with the expected text. Each
 * row of the table at the end becomes a test of its own, named after the row, so a failure points
 * at the kind of input that broke.
 */
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

namespace keldo::platform {
namespace {

const std::string kFffd = "\xef\xbf\xbd";

struct DecodeCase {
    const char* name;
    // A plain literal converts up to its first zero byte, so a case with a NUL inside has to pass
    // its length, as NulIsKept does with 3.
    std::string bytes;
    std::string text;
};

class DecodeUtf8 : public ::testing::TestWithParam<DecodeCase> {};

// One replacement per maximal ill-formed subpart, so that a byte that interrupts a sequence is
// not swallowed with it.
TEST_P(DecodeUtf8, ReplacesEachIllFormedSubpart) {
    EXPECT_EQ(decode_utf8_lossy(GetParam().bytes), GetParam().text);
}

// E2 82 is a valid start of a sequence, so together they give one replacement and the "A" after
// them survives. C0 can never start one, so C0 AF gives two. A literal is split after a hex escape
// where the next letter would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Bytes, DecodeUtf8,
    ::testing::Values(DecodeCase{"WellFormed", "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
                                 "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
                      DecodeCase{"LoneContinuation",
                                 "a\x80"
                                 "b",
                                 "a" + kFffd + "b"},
                      DecodeCase{"InvalidByte", "\xff", kFffd},
                      DecodeCase{"Overlong", "\xc0\xaf", kFffd + kFffd},
                      DecodeCase{"Surrogate", "\xed\xa0\x80", kFffd + kFffd + kFffd},
                      DecodeCase{"AboveTheLastCodePoint", "\xf4\x90\x80\x80",
                                 kFffd + kFffd + kFffd + kFffd},
                      DecodeCase{"Interrupted",
                                 "\xe2\x82"
                                 "A",
                                 kFffd + "A"},
                      DecodeCase{"TruncatedAtTheEnd", "ok\xf0\x9f\x98", "ok" + kFffd},
                      DecodeCase{"NulIsKept", std::string("a\0b", 3), std::string("a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keldo::platform
