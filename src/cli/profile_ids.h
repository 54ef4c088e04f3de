#pragma once

// What 'profile show' and 'apply --profile' share: reading the file, and splitting its ids
// into the ones the catalog knows and the ones it does not.

#include <filesystem>
#include <string>
#include <vector>

#include "cli/command_context.h"
#include "core/profile.h"

namespace keldo::cli {

// Throws UsageError with the reason when the file is no usable profile: nothing is applied.
Profile load_profile_or_throw(const std::filesystem::path& file);

struct ProfileIds {
    std::vector<std::string> known;    // each once, in the profile's order
    std::vector<std::string> unknown;  // each once
};
ProfileIds split_profile_ids(CommandContext& ctx, const Profile& profile);

}  // namespace keldo::cli
