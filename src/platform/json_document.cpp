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

}  // namespace

std::optional<Json> parse_json_document(std::string_view text, const JsonLimits& limits,
                                        std::string* error) {
    auto fail = [&](std::string why) -> std::optional<Json> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (text.size() > limits.max_bytes) {
        return fail("larger than " + std::to_string(limits.max_bytes) + " bytes");
    }
    try {
        OrderedBuilder builder(limits.max_depth);
        if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
            if (builder.too_deep()) {
                return fail("nested deeper than " + std::to_string(limits.max_depth) + " levels");
            }
            return fail(builder.error().empty() ? "not valid JSON" : builder.error());
        }
        return builder.take();
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

namespace {

JsonFile from_content(FileContent content, const std::filesystem::path& path,
                      const JsonLimits& limits) {
    JsonFile result;
    result.error = std::move(content.error);
    switch (content.status) {
        case FileStatus::Ok: break;
        case FileStatus::Missing: result.status = JsonFileStatus::Missing; return result;
        case FileStatus::TooLarge: result.status = JsonFileStatus::Broken; return result;
        case FileStatus::Link:
        case FileStatus::Error: result.status = JsonFileStatus::Unreadable; return result;
    }
    std::string why;
    auto document = parse_json_document(content.bytes, limits, &why);
    if (!document) {
        result.status = JsonFileStatus::Broken;
        result.error = path_to_utf8(path) + ": " + why;
        return result;
    }
    result.status = JsonFileStatus::Ok;
    result.document = std::move(*document);
    return result;
}

}  // namespace

JsonFile load_json_file(const std::filesystem::path& path, const JsonLimits& limits) {
    return from_content(read_own_file(path, limits.max_bytes), path, limits);
}

std::vector<JsonFile> load_json_files(const std::filesystem::path& folder,
                                      const std::vector<std::string>& names,
                                      const JsonLimits& limits) {
    std::vector<FileContent> contents = read_own_files(folder, names, limits.max_bytes);
    std::vector<JsonFile> files;
    files.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        files.push_back(
            from_content(std::move(contents[i]), folder / path_from_utf8(names[i]), limits));
    }
    return files;
}

}  // namespace keldo::platform
