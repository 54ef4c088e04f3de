/*
 * Reads a profile file into checked ids and texts, writes one out, and sorts its ids by whether
 * the engine knows them. Loading passes through a reader limited in size and depth, then tests
 * format, version and list in that order; the first failure ends it with a reason and no profile.
 * The length and count limits apply on loading only. Ids are checked for form at first and meet
 * the catalog only in split_profile_ids.
 */
#include "core/profile.h"

#include <set>

#include "core/tweak_engine.h"
#include "platform/atomic_file.h"
#include "platform/json_document.h"

namespace keldo {

namespace {

namespace fs = std::filesystem;

// A profile of the whole catalog is a few kilobytes; anything far larger or deeper is not one.
constexpr platform::JsonLimits kProfileLimits{1u << 20, 8};
// Longer ids, names or descriptions than any the program writes are refused or cut: a profile
// comes from outside and its texts reach the screen and the log.
constexpr std::size_t kMaxIdLength = 128;
constexpr std::size_t kMaxTweaks = 10000;
// Both limits count bytes, not characters; program_version shares the one for names.
constexpr std::size_t kMaxNameLength = 256;
constexpr std::size_t kMaxDescriptionLength = 4096;

std::string shown(const fs::path& file) {
    return file.filename().string();
}

LoadedProfile refused(const fs::path& file, const std::string& why) {
    return {std::nullopt, shown(file) + ": " + why};
}

// The text of an optional field, cut at `limit` bytes on a character boundary.
std::string optional_text(const Json& doc, const char* key, std::size_t limit) {
    const auto it = doc.find(key);
    if (it == doc.end() || !it->is_string()) return {};
    std::string text = it->get<std::string>();
    if (text.size() > limit) {
        // text[cut] is the first byte dropped, so a continuation byte there means the cut would
        // split a character. With limit 256 and a two-byte character at bytes 255 and 256, cut
        // steps back to 255 and the whole character goes.
        std::size_t cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    return text;
}

bool looks_like_id(const std::string& id) {
    if (id.empty() || id.size() > kMaxIdLength) return false;
    // Bytes from 0x80 up pass; without the cast, a signed char would make them negative and refuse
    // every non-ASCII id.
    for (const char c : id) {
        // Ids are printable; a control character would reach the terminal and the log.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    }
    return true;
}

}  // namespace

LoadedProfile load_profile(const fs::path& file) {
    platform::JsonFile loaded = platform::load_json_file(file, kProfileLimits);
    switch (loaded.status) {
        case platform::JsonFileStatus::Ok: break;
        case platform::JsonFileStatus::Missing: return refused(file, "no such file");
        case platform::JsonFileStatus::Unreadable:
        case platform::JsonFileStatus::Broken: return {std::nullopt, loaded.error};
    }
    const Json& doc = loaded.document;
    const auto format = doc.is_object() ? doc.find("format") : doc.end();
    // The order matters: the iterator may be dereferenced only once it is known not to be the end,
    // and get<std::string> throws on a value that is not a string.
    if (!doc.is_object() || format == doc.end() || !format->is_string() ||
        format->get<std::string>() != kProfileFormat) {
        return refused(file, "not a profile of this program");
    }
    const auto version = doc.find("version");
    // A version written as 1.0 is a floating-point number in JSON and is refused, as are 0 and
    // negatives.
    if (version == doc.end() || !version->is_number_integer() || version->get<long long>() < 1) {
        return refused(file, "the profile has no valid version");
    }
    if (version->get<long long>() > kProfileVersion) {
        return refused(file, "the profile is of version " +
                                 std::to_string(version->get<long long>()) +
                                 ", newer than this program reads (" +
                                 std::to_string(kProfileVersion) + "); update the program");
    }
    const auto tweaks = doc.find("tweaks");
    if (tweaks == doc.end() || !tweaks->is_array()) {
        return refused(file, "the profile has no list of tweaks");
    }
    if (tweaks->size() > kMaxTweaks) {
        return refused(file, "the profile lists more tweaks than any catalog holds");
    }
    Profile profile;
    // One bad entry refuses the whole profile rather than being skipped. Repeated ids stay in the
    // list, and an empty list is accepted.
    for (const Json& entry : *tweaks) {
        if (!entry.is_string() || !looks_like_id(entry.get<std::string>())) {
            return refused(file, "the list of tweaks holds an entry that is no tweak id");
        }
        profile.tweak_ids.push_back(entry.get<std::string>());
    }
    // These fields never cause a refusal: a missing one, or one of another type, becomes empty
    // text.
    profile.name = optional_text(doc, "name", kMaxNameLength);
    profile.description = optional_text(doc, "description", kMaxDescriptionLength);
    profile.program_version = optional_text(doc, "program_version", kMaxNameLength);
    return {std::move(profile), {}};
}

Json profile_json(const Profile& profile) {
    // Each inner pair starts with a string, so the JSON library builds an object here, not an
    // array of arrays.
    Json doc = {{"format", kProfileFormat}, {"version", kProfileVersion}};
    if (!profile.name.empty()) doc["name"] = profile.name;
    if (!profile.description.empty()) doc["description"] = profile.description;
    doc["program_version"] = profile.program_version;
    doc["tweaks"] = profile.tweak_ids;
    return doc;
}

// An empty result means success, so a result that tests true is a failure.
std::optional<std::string> save_profile(const fs::path& file, const Profile& profile) {
    std::string error;
    const std::string text = dump_json_file(profile_json(profile)) + "\n";
    if (!platform::write_file_atomically(file, text, &error)) return error;
    return std::nullopt;
}

ProfileIds split_profile_ids(const TweakEngine& engine, const Profile& profile) {
    ProfileIds ids;
    std::set<std::string> seen;
    for (const std::string& id : profile.tweak_ids) {
        // Repeats are dropped before the lookup, so unknown ids are also listed once: a, x, a, x
        // with only a in the catalog gives known a and unknown x.
        if (!seen.insert(id).second) continue;
        (engine.get(id) != nullptr ? ids.known : ids.unknown).push_back(id);
    }
    return ids;
}

}  // namespace keldo
