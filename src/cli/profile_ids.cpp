/*
 * Loads a profile for the commands, turning a failed load into a UsageError with its reason.
 */
#include "cli/profile_ids.h"

#include "cli/usage_error.h"

namespace keldo::cli {

Profile load_profile_or_throw(const std::filesystem::path& file) {
    LoadedProfile loaded = load_profile(file);
    if (!loaded.profile) throw UsageError(loaded.error);
    return std::move(*loaded.profile);
}

}  // namespace keldo::cli
