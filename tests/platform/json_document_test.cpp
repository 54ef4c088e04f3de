/*
 * Tests the JSON reader at three levels: text parsed into a whole document, text parsed only for a
 * few named fields, and files loaded from a folder. The table-driven tests run each text under the
 * same small limits and check both the verdict and the reason given. The cheaper routes are held
 * against the full ones: parse_json_object_texts against parse_json_document, and the two folder
 * loaders against load_json_file called for one file at a time.
 */
#include "platform/json_document.h"

#include <gtest/gtest.h>

#include "platform/program_folder.h"
#include "support/hostile_files.h"

namespace keldo::platform {
namespace {

using keldo::testing::nested_arrays;
using keldo::testing::object_with_keys;

// At most 1,048,576 bytes of text and 16 levels of nesting. The rows below are built to land
// exactly on these bounds or just past them, so a change here means changing the rows too.
constexpr JsonLimits kTestLimits{1u << 20, 16};

// Puts `depth` objects around the number 1; a depth of 2 gives {"a": {"a": 1}}. The number adds no
// level of its own, so the depth asked for is the depth the parser counts.
std::string nested_objects(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"a\": ";
    text += "1";
    text.append(static_cast<std::size_t>(depth), '}');
    return text;
}

struct DocumentRow {
    const char* name;
    std::string text;
    bool accepted;
    const char* reason;  // part of the error when refused
};

class JsonDocumentRows : public ::testing::TestWithParam<DocumentRow> {};

TEST_P(JsonDocumentRows, AcceptsWhatTheLimitsAllowAndNamesWhyItRefuses) {
    const auto& row = GetParam();
    std::string error;
    const auto document = parse_json_document(row.text, kTestLimits, &error);
    EXPECT_EQ(document.has_value(), row.accepted) << error;
    if (!row.accepted) {
        // The reason is searched for as a part of the message, so the wording around it may change
        // without breaking the rows.
        EXPECT_NE(error.find(row.reason), std::string::npos) << error;
    }
}

// The Oversized row is a string of 1,048,576 letters plus its two quotes, so it is two bytes over
// the limit while being valid JSON otherwise. The nesting rows come in pairs, 16 accepted and 17
// refused, for arrays and for objects, because a parser may count the two in different places.
INSTANTIATE_TEST_SUITE_P(
    Hostile, JsonDocumentRows,
    ::testing::Values(
        DocumentRow{"NestedAtTheLimit", nested_arrays(16), true, ""},
        DocumentRow{"NestedOneBeyond", nested_arrays(17), false, "nested deeper than 16"},
        DocumentRow{"ObjectsAtTheLimit", nested_objects(16), true, ""},
        DocumentRow{"ObjectsOneBeyond", nested_objects(17), false, "nested deeper"},
        // Deep enough to overflow the stack of anything that walks it recursively.
        DocumentRow{"NestedTwentyThousand", nested_arrays(20000), false, "nested deeper"},
        DocumentRow{"Oversized", "\"" + std::string(1u << 20, 'x') + "\"", false, "larger than"},
        DocumentRow{"Truncated", "{\"a\": [1, 2", false, "parse error"},
        DocumentRow{"TrailingGarbage", "{} x", false, "parse error"},
        DocumentRow{"InvalidUtf8", "\"\xff\"", false, "parse error"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonDocument, ManyKeysKeepTheirOrderAndADuplicateItsFirstPlace) {
    // 100,000 keys: with a linear search per key this would take minutes.
    std::string text = object_with_keys(100000);
    // Goes in just before the closing brace, so the repeated k7 is the very last key of the text,
    // far from its first appearance.
    text.insert(text.size() - 1, ", \"k7\": \"again\"");
    const auto document = parse_json_document(text, {64u << 20, 4}, nullptr);
    ASSERT_TRUE(document);
    // The text names 100,001 keys, but the repeated one replaces a value instead of adding an
    // entry.
    ASSERT_EQ(document->size(), 100000u);
    auto it = document->begin();
    EXPECT_EQ(it.key(), "k0");
    std::advance(it, 7);
    EXPECT_EQ(it.key(), "k7");
    EXPECT_EQ(it.value(), "again");  // the last value, at the first place
    EXPECT_EQ((*document)["k99999"], 99999);

    // The same rule on a small scale: b is first set to 1, then a is added, then b becomes 3 and
    // stays in front of a. The inner object keeps y before x, so keys are not sorted at any level.
    const auto small = parse_json_document(
        R"({"b": 1, "a": {"y": [1, {"z": null}], "x": 2}, "b": 3})", kTestLimits, nullptr);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->dump(), R"({"b":3,"a":{"y":[1,{"z":null}],"x":2}})");
}

struct TextsRow {
    const char* name;
    std::string text;
    bool accepted;
    bool object;
    // In the order of the keys asked for, not the order in the text: the row Both has the
    // timestamp first and still expects {"a", "t"}. A refused row leaves this and `object` unused,
    // since the test returns before it compares them.
    std::vector<std::string> texts;  // of tweak_id, timestamp
};

class JsonObjectTextsRows : public ::testing::TestWithParam<TextsRow> {};

// The cheap reading of two fields must say what the whole document says: accepted or refused
// for the same reason, and each field as the document's own value when that is a text.
TEST_P(JsonObjectTextsRows, AgreeWithTheWholeDocument) {
    const auto& row = GetParam();
    const std::vector<std::string_view> keys{"tweak_id", "timestamp"};
    std::string error;
    const auto texts = parse_json_object_texts(row.text, kTestLimits, keys, &error);
    std::string document_error;
    const auto document = parse_json_document(row.text, kTestLimits, &document_error);
    ASSERT_EQ(texts.has_value(), row.accepted) << error;
    ASSERT_EQ(document.has_value(), row.accepted);
    if (!row.accepted) {
        // Both parsers must give the very same message, so a caller can switch from one to the
        // other without its errors changing.
        EXPECT_EQ(error, document_error);
        return;
    }
    EXPECT_EQ(texts->object, row.object);
    EXPECT_EQ(document->is_object(), row.object);
    // An array or a bare string is a valid document, but it has no fields to compare.
    if (!row.object) return;
    EXPECT_EQ(texts->texts, row.texts);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto it = document->find(std::string(keys[i]));
        // A missing field and one that holds something other than a string both count as empty,
        // which is the rule the cheap reading has to follow.
        const std::string value =
            it != document->end() && it->is_string() ? it->get<std::string>() : "";
        EXPECT_EQ(texts->texts[i], value) << keys[i];
    }
}

// The object around the arrays is a level itself: with nested_arrays(15) the text is 16 deep and
// passes, with nested_arrays(16) it is 17 deep and is refused.
INSTANTIATE_TEST_SUITE_P(
    Fields, JsonObjectTextsRows,
    ::testing::Values(
        TextsRow{"Both", R"({"x": 1, "timestamp": "t", "tweak_id": "a"})", true, true, {"a", "t"}},
        TextsRow{"NotATextIsEmpty", R"({"tweak_id": ["a"], "timestamp": 5})", true, true, {"", ""}},
        TextsRow{"RepeatedKeyTakesTheLast",
                 R"({"tweak_id": "a", "tweak_id": "b"})",
                 true,
                 true,
                 {"b", ""}},
        TextsRow{"RepeatedKeyLastNotAText",
                 R"({"tweak_id": "a", "tweak_id": null})",
                 true,
                 true,
                 {"", ""}},
        TextsRow{
            "InnerKeysAreNotTheFields",
            R"({"v": {"tweak_id": "inner"}, "w": ["timestamp", "x"], "timestamp": {"tweak_id": "y"}})",
            true,
            true,
            {"", ""}},
        TextsRow{
            "EscapesDecoded", R"({"tweak_id": "caf\u00e9\n"})", true, true, {"caf\xc3\xa9\n", ""}},
        TextsRow{"AnArray", R"([{"tweak_id": "a"}])", true, false, {}},
        TextsRow{"AText", R"("tweak_id")", true, false, {}},
        TextsRow{"NestedAtTheLimit",
                 "{\"tweak_id\": \"a\", \"v\": " + nested_arrays(15) + "}",
                 true,
                 true,
                 {"a", ""}},
        TextsRow{"NestedOneBeyond",
                 "{\"tweak_id\": \"a\", \"v\": " + nested_arrays(16) + "}",
                 false,
                 false,
                 {}},
        TextsRow{"Truncated", R"({"tweak_id": "a", "timestamp": "t")", false, false, {}},
        TextsRow{"TrailingGarbage", R"({"tweak_id": "a"} x)", false, false, {}},
        TextsRow{"Oversized",
                 "{\"tweak_id\": \"" + std::string(1u << 20, 'x') + "\"}",
                 false,
                 false,
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonDocument, FilesAreToldApartByWhyTheyCannotBeUsed) {
    const auto folder = program_folder() / "json-document";
    keldo::testing::write_file(folder / "good.json", R"({"a": 1})");
    keldo::testing::write_file(folder / "broken.json", "{");
    // One byte more than the limit allows. The file is sparse, so it has this size without its
    // content being written out.
    keldo::testing::write_sparse_file(folder / "huge.json", (1u << 20) + 1);
    std::filesystem::create_directories(folder / "folder.json");

    const JsonFile good = load_json_file(folder / "good.json", kTestLimits);
    EXPECT_EQ(good.status, JsonFileStatus::Ok);
    EXPECT_EQ(good.document["a"], 1);
    EXPECT_EQ(load_json_file(folder / "absent.json", kTestLimits).status, JsonFileStatus::Missing);
    // A missing folder on the way counts the same as a missing file.
    EXPECT_EQ(load_json_file(folder / "no-folder" / "a.json", kTestLimits).status,
              JsonFileStatus::Missing);
    const JsonFile broken = load_json_file(folder / "broken.json", kTestLimits);
    EXPECT_EQ(broken.status, JsonFileStatus::Broken);
    // The message names the file, which a caller loading many of them needs to tell which one is
    // broken.
    EXPECT_NE(broken.error.find("broken.json"), std::string::npos) << broken.error;
    EXPECT_EQ(load_json_file(folder / "huge.json", kTestLimits).status, JsonFileStatus::Broken);
    EXPECT_EQ(load_json_file(folder / "folder.json", kTestLimits).status,
              JsonFileStatus::Unreadable);

    // Many files of one folder, whole or only their texts: the same verdicts and reasons.
    const std::vector<std::string> names{"good.json", "absent.json", "broken.json",
                                         "huge.json", "folder.json", "good.json"};
    const auto files = load_json_files(folder, names, kTestLimits);
    const auto texts = load_json_object_texts(folder, names, kTestLimits, {"a"});
    ASSERT_EQ(files.size(), names.size());
    ASSERT_EQ(texts.size(), names.size());
    // Results are matched by position, so every name must get its own entry, in order, even when
    // it failed. good.json is listed twice to show that a repeated name is neither merged nor
    // skipped.
    for (std::size_t i = 0; i < names.size(); ++i) {
        const JsonFile alone = load_json_file(folder / names[i], kTestLimits);
        EXPECT_EQ(files[i].status, alone.status) << names[i];
        EXPECT_EQ(files[i].error, alone.error) << names[i];
        EXPECT_EQ(texts[i].status, alone.status) << names[i];
        EXPECT_EQ(texts[i].error, alone.error) << names[i];
    }
    EXPECT_TRUE(texts[5].content.object);
    EXPECT_EQ(texts[5].content.texts, std::vector<std::string>{""});  // 1 is not a text
}

}  // namespace
}  // namespace keldo::platform
