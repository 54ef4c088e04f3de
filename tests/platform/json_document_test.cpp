#include "platform/json_document.h"

#include <gtest/gtest.h>

#include "platform/program_folder.h"
#include "support/hostile_files.h"

namespace keldo::platform {
namespace {

using keldo::testing::nested_arrays;
using keldo::testing::object_with_keys;

constexpr JsonLimits kTestLimits{1u << 20, 16};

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
        EXPECT_NE(error.find(row.reason), std::string::npos) << error;
    }
}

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
    text.insert(text.size() - 1, ", \"k7\": \"again\"");
    const auto document = parse_json_document(text, {64u << 20, 4}, nullptr);
    ASSERT_TRUE(document);
    ASSERT_EQ(document->size(), 100000u);
    auto it = document->begin();
    EXPECT_EQ(it.key(), "k0");
    std::advance(it, 7);
    EXPECT_EQ(it.key(), "k7");
    EXPECT_EQ(it.value(), "again");  // the last value, at the first place
    EXPECT_EQ((*document)["k99999"], 99999);

    const auto small = parse_json_document(
        R"({"b": 1, "a": {"y": [1, {"z": null}], "x": 2}, "b": 3})", kTestLimits, nullptr);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->dump(), R"({"b":3,"a":{"y":[1,{"z":null}],"x":2}})");
}

TEST(JsonDocument, FilesAreToldApartByWhyTheyCannotBeUsed) {
    const auto folder = program_folder() / "json-document";
    keldo::testing::write_file(folder / "good.json", R"({"a": 1})");
    keldo::testing::write_file(folder / "broken.json", "{");
    keldo::testing::write_sparse_file(folder / "huge.json", (1u << 20) + 1);
    std::filesystem::create_directories(folder / "folder.json");

    const JsonFile good = load_json_file(folder / "good.json", kTestLimits);
    EXPECT_EQ(good.status, JsonFileStatus::Ok);
    EXPECT_EQ(good.document["a"], 1);
    EXPECT_EQ(load_json_file(folder / "absent.json", kTestLimits).status, JsonFileStatus::Missing);
    EXPECT_EQ(load_json_file(folder / "no-folder" / "a.json", kTestLimits).status,
              JsonFileStatus::Missing);
    const JsonFile broken = load_json_file(folder / "broken.json", kTestLimits);
    EXPECT_EQ(broken.status, JsonFileStatus::Broken);
    EXPECT_NE(broken.error.find("broken.json"), std::string::npos) << broken.error;
    EXPECT_EQ(load_json_file(folder / "huge.json", kTestLimits).status, JsonFileStatus::Broken);
    EXPECT_EQ(load_json_file(folder / "folder.json", kTestLimits).status,
              JsonFileStatus::Unreadable);
}

}  // namespace
}  // namespace keldo::platform
