#pragma once

// Reading the program's JSON files (settings, session, value backups, the registry stand-in).
// They lie in folders the user can write, so each is outside input: a file is read without
// following links, refused as broken when it is larger or more deeply nested than anything
// the program writes (before anything walks it recursively), and parsed in time linear in its
// size, with the keys of every object in the order of the file.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace keldo::platform {

struct JsonLimits {
    std::size_t max_bytes = 0;
    // Arrays and objects inside each other; the top-level value is depth 1.
    std::size_t max_depth = 0;
};

// The small files: settings, session and value backups. The program writes a few kilobytes,
// two or three levels deep.
inline constexpr JsonLimits kSmallJsonFileLimits{4u << 20, 64};

// Parses one JSON document. A duplicated key keeps its first position and its last value.
// On failure returns nothing and, when `error` is given, the reason.
std::optional<nlohmann::ordered_json> parse_json_document(std::string_view text,
                                                          const JsonLimits& limits,
                                                          std::string* error = nullptr);

enum class JsonFileStatus {
    Ok,
    Missing,     // no such file
    Unreadable,  // it exists but cannot be read (no access, a link, not a regular file)
    Broken,      // read, but too large, too deeply nested or not valid JSON
};

struct JsonFile {
    JsonFileStatus status = JsonFileStatus::Unreadable;
    nlohmann::ordered_json document;  // the content when status is Ok
    std::string error;                // readable reason, naming the file, otherwise
};

JsonFile load_json_file(const std::filesystem::path& path, const JsonLimits& limits);

// load_json_file of many files in one folder (the folder opened once), in the order of `names`.
std::vector<JsonFile> load_json_files(const std::filesystem::path& folder,
                                      std::span<const std::string> names, const JsonLimits& limits);

// For showing a few fields of many files: the document is checked as parse_json_document
// checks it, but not built. `texts` holds, for each of `keys`, the value of that key of the
// top-level object when it is a text (the last one, for a repeated key), else empty; `object`
// tells whether the document is an object at all. Nothing when the text is refused.
struct JsonObjectTexts {
    bool object = false;
    std::vector<std::string> texts;
};
std::optional<JsonObjectTexts> parse_json_object_texts(std::string_view text,
                                                       const JsonLimits& limits,
                                                       const std::vector<std::string_view>& keys,
                                                       std::string* error = nullptr);

struct JsonTextsFile {
    JsonFileStatus status = JsonFileStatus::Unreadable;
    JsonObjectTexts content;  // when status is Ok
    std::string error;        // as in JsonFile
};

// parse_json_object_texts of many files in one folder, read as load_json_files reads them.
std::vector<JsonTextsFile> load_json_object_texts(const std::filesystem::path& folder,
                                                  std::span<const std::string> names,
                                                  const JsonLimits& limits,
                                                  const std::vector<std::string_view>& keys);

}  // namespace keldo::platform
