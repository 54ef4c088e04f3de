#include "platform/json_document.h"

#include <exception>
#include <unordered_map>
#include <vector>

#include "platform/own_files.h"
#include "platform/text_encoding.h"

namespace keldo::platform {

namespace {

using Json = nlohmann::ordered_json;

// Builds the ordered document from the parser's events. The library's own builder finds each
// key of an ordered object by a linear search, which makes an object of n keys cost n² and a
// file of 80,000 keys take many seconds; here every object with more than a few keys gets a
// hash index of its keys while it is built. The nesting depth is checked as each container
// opens, so a document that is too deep stops the parse before it is built any further.
class OrderedBuilder {
public:
    explicit OrderedBuilder(std::size_t max_depth) : max_depth_(max_depth) {}

    bool null() { return place(Json(nullptr)); }
    bool boolean(bool value) { return place(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return place(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return place(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) {
        return place(Json(value));
    }
    bool string(Json::string_t& value) { return place(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return place(Json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(Json::string_t& name) {
        Frame& frame = frames_.back();
        auto& entries = static_cast<Container&>(*frame.value->get_ptr<Json::object_t*>());
        if (!frame.index && entries.size() >= kIndexFrom) {
            frame.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
            frame.index->reserve(entries.size() * 2);
            for (std::size_t i = 0; i < entries.size(); ++i)
                frame.index->emplace(entries[i].first, i);
        }
        std::size_t position = entries.size();
        if (frame.index) {
            auto [it, added] = frame.index->emplace(name, entries.size());
            position = it->second;
        } else {
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (entries[i].first == name) {
                    position = i;
                    break;
                }
            }
        }
        if (position == entries.size()) entries.emplace_back(std::move(name), nullptr);
        slot_ = &entries[position].second;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        error_ = e.what();
        return false;
    }

    Json take() { return std::move(root_); }
    bool too_deep() const { return too_deep_; }
    const std::string& error() const { return error_; }

private:
    using Container = Json::object_t::Container;
    static constexpr std::size_t kIndexFrom = 8;

    struct Frame {
        Json* value;
        std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
    };

    Json* put(Json&& value) {
        if (frames_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json* top = frames_.back().value;
        if (top->is_array()) {
            auto& items = *top->get_ptr<Json::array_t*>();
            items.push_back(std::move(value));
            return &items.back();
        }
        *slot_ = std::move(value);
        return slot_;
    }

    bool place(Json&& value) {
        put(std::move(value));
        return true;
    }

    bool open(Json&& container) {
        if (frames_.size() >= max_depth_) {
            too_deep_ = true;
            return false;
        }
        // The pointer stays valid: nothing is added to the parent until this one is closed.
        frames_.push_back({put(std::move(container)), nullptr});
        return true;
    }

    bool close() {
        frames_.pop_back();
        return true;
    }

    std::size_t max_depth_;
    Json root_;
    std::vector<Frame> frames_;
    Json* slot_ = nullptr;  // where the value after the last key goes
    bool too_deep_ = false;
    std::string error_;
};

// Follows the parser's events without building anything: checks the nesting depth as the
// builder does and keeps the text values of the wanted keys of the top-level object.
class ObjectTexts {
public:
    ObjectTexts(std::size_t max_depth, const std::vector<std::string_view>& keys)
        : max_depth_(max_depth), keys_(keys) {
        result_.texts.resize(keys.size());
    }

    bool null() { return scalar(); }
    bool boolean(bool) { return scalar(); }
    bool number_integer(Json::number_integer_t) { return scalar(); }
    bool number_unsigned(Json::number_unsigned_t) { return scalar(); }
    bool number_float(Json::number_float_t, const Json::string_t&) { return scalar(); }
    bool string(Json::string_t& value) {
        if (slot_ != kNone) result_.texts[slot_] = std::move(value);
        slot_ = kNone;
        return true;
    }
    bool binary(Json::binary_t&) { return scalar(); }

    bool start_object(std::size_t) {
        if (depth_ == 0) result_.object = true;
        return open();
    }
    bool start_array(std::size_t) { return open(); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(Json::string_t& name) {
        if (depth_ != 1) return true;
        slot_ = kNone;
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (keys_[i] == name) slot_ = i;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        error_ = e.what();
        return false;
    }

    JsonObjectTexts take() { return std::move(result_); }
    bool too_deep() const { return too_deep_; }
    const std::string& error() const { return error_; }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // A wanted key whose (last) value is not a text has no text.
    bool scalar() {
        if (slot_ != kNone) result_.texts[slot_].clear();
        slot_ = kNone;
        return true;
    }
    bool open() {
        if (depth_ >= max_depth_) {
            too_deep_ = true;
            return false;
        }
        scalar();
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        return true;
    }

    std::size_t max_depth_;
    const std::vector<std::string_view>& keys_;
    JsonObjectTexts result_;
    std::size_t depth_ = 0;
    std::size_t slot_ = kNone;  // the wanted key whose value comes next
    bool too_deep_ = false;
    std::string error_;
};

// Runs the parser over `text` with `handler`, with the limits and messages of a document.
template <typename Handler>
bool parse_with(std::string_view text, const JsonLimits& limits, Handler& handler,
                std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (text.size() > limits.max_bytes) {
        return fail("larger than " + std::to_string(limits.max_bytes) + " bytes");
    }
    try {
        if (!Json::sax_parse(text.begin(), text.end(), &handler)) {
            if (handler.too_deep()) {
                return fail("nested deeper than " + std::to_string(limits.max_depth) + " levels");
            }
            return fail(handler.error().empty() ? "not valid JSON" : handler.error());
        }
        return true;
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

}  // namespace

std::optional<JsonObjectTexts> parse_json_object_texts(std::string_view text,
                                                       const JsonLimits& limits,
                                                       const std::vector<std::string_view>& keys,
                                                       std::string* error) {
    ObjectTexts handler(limits.max_depth, keys);
    if (!parse_with(text, limits, handler, error)) return std::nullopt;
    return handler.take();
}

std::optional<Json> parse_json_document(std::string_view text, const JsonLimits& limits,
                                        std::string* error) {
    OrderedBuilder builder(limits.max_depth);
    if (!parse_with(text, limits, builder, error)) return std::nullopt;
    return builder.take();
}

namespace {

// A file as read, then parsed by `parse` (bytes, error) -> optional value, which goes to the
// file's member `Value`. `path` gives the file's path, only asked for when a message names it.
template <auto Value, typename File, typename Path, typename Parse>
File from_content(const FileContent& content, const Path& path, const Parse& parse) {
    File result;
    result.error = content.error;
    switch (content.status) {
        case FileStatus::Ok: break;
        case FileStatus::Missing: result.status = JsonFileStatus::Missing; return result;
        case FileStatus::TooLarge: result.status = JsonFileStatus::Broken; return result;
        case FileStatus::Link:
        case FileStatus::Error: result.status = JsonFileStatus::Unreadable; return result;
    }
    std::string why;
    auto value = parse(content.bytes, &why);
    if (!value) {
        result.status = JsonFileStatus::Broken;
        result.error = path_to_utf8(path()) + ": " + why;
        return result;
    }
    result.status = JsonFileStatus::Ok;
    result.*Value = std::move(*value);
    return result;
}

JsonFile document_file(const FileContent& content, const auto& path, const JsonLimits& limits) {
    return from_content<&JsonFile::document, JsonFile>(
        content, path, [&](std::string_view bytes, std::string* why) {
            return parse_json_document(bytes, limits, why);
        });
}

}  // namespace

JsonFile load_json_file(const std::filesystem::path& path, const JsonLimits& limits) {
    return document_file(
        read_own_file(path, limits.max_bytes), [&] { return path; }, limits);
}

std::vector<JsonFile> load_json_files(const std::filesystem::path& folder,
                                      std::span<const std::string> names,
                                      const JsonLimits& limits) {
    std::vector<JsonFile> files(names.size());
    visit_own_files(folder, names, limits.max_bytes,
                    [&](std::size_t i, const FileContent& content) {
                        files[i] = document_file(
                            content, [&] { return folder / path_from_utf8(names[i]); }, limits);
                    });
    return files;
}

std::vector<JsonTextsFile> load_json_object_texts(const std::filesystem::path& folder,
                                                  std::span<const std::string> names,
                                                  const JsonLimits& limits,
                                                  const std::vector<std::string_view>& keys) {
    std::vector<JsonTextsFile> files(names.size());
    visit_own_files(folder, names, limits.max_bytes,
                    [&](std::size_t i, const FileContent& content) {
                        files[i] = from_content<&JsonTextsFile::content, JsonTextsFile>(
                            content, [&] { return folder / path_from_utf8(names[i]); },
                            [&](std::string_view bytes, std::string* why) {
                                return parse_json_object_texts(bytes, limits, keys, why);
                            });
                    });
    return files;
}

}  // namespace keldo::platform
