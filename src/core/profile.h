#pragma once

// A profile: a list of tweaks kept as a small file, to carry a selection to another machine or
// to another user. It holds tweak ids and a few words about them, nothing else: whatever a
// profile names is looked up in the built-in catalog, so a profile can never make the program
// run or write anything the catalog does not already hold.
//
//   {"format": "keldos-optimizer-profile", "version": 1, "name": "Streaming PC",
//    "description": "…", "program_version": "1.1.0", "tweaks": ["disable_game_dvr", …]}

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace keldo {

inline constexpr std::string_view kProfileFormat = "keldos-optimizer-profile";
// The newest profile version this program reads and the one it writes.
inline constexpr int kProfileVersion = 1;

struct Profile {
    std::string name;         // optional
    std::string description;  // optional
    std::string program_version;
    std::vector<std::string> tweak_ids;  // in the order given
};

struct LoadedProfile {
    std::optional<Profile> profile;
    std::string error;  // why the file is not a usable profile, naming it
};

// Reads a profile from outside: a file too large or too deeply nested for a profile, one that
// is not a profile, one of a newer version or with an entry that is no tweak id is refused with
// its reason.
LoadedProfile load_profile(const std::filesystem::path& file);

Json profile_json(const Profile& profile);

class TweakEngine;

// A profile's ids split into the ones the catalog knows and the ones it does not, each once,
// in the profile's order: the known ones are all a profile can ever make the program apply.
struct ProfileIds {
    std::vector<std::string> known;
    std::vector<std::string> unknown;
};
ProfileIds split_profile_ids(const TweakEngine& engine, const Profile& profile);

// Writes the profile atomically; returns the reason on failure.
std::optional<std::string> save_profile(const std::filesystem::path& file, const Profile& profile);

}  // namespace keldo
