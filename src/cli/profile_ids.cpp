#include "cli/profile_ids.h"

#include <set>

#include "cli/usage_error.h"

namespace keldo::cli {

Profile load_profile_or_throw(const std::filesystem::path& file) {
    LoadedProfile loaded = load_profile(file);
    if (!loaded.profile) throw UsageError(loaded.error);
    return std::move(*loaded.profile);
}

ProfileIds split_profile_ids(CommandContext& ctx, const Profile& profile) {
    ProfileIds ids;
    std::set<std::string> seen;
    for (const std::string& id : profile.tweak_ids) {
        if (!seen.insert(id).second) continue;
        (ctx.engine().get(id) != nullptr ? ids.known : ids.unknown).push_back(id);
    }
    return ids;
}

}  // namespace keldo::cli
