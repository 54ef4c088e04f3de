#pragma once

// What 'profile show' and 'apply --profile' share: reading the file, and splitting its ids
// into the ones the catalog knows and the ones it does not (as the window does).

#include <filesystem>
#include <string>
#include <vector>

#include "cli/command_context.h"
#include "core/profile.h"

namespace keldo::cli {

// Throws UsageError with the reason when the file is no usable profile: nothing is applied.
Profile load_profile_or_throw(const std::filesystem::path& file);

inline ProfileIds split_profile_ids(CommandContext& ctx, const Profile& profile) {
    return split_profile_ids(ctx.engine(), profile);
}

}  // namespace keldo::cli
