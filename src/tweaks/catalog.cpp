/*
 * Assembles the built-in list of tweaks from separate list functions. The hand-written lists are
 * joined first, and the extended list is then added with repeated ids dropped. The calls keep no
 * shared state: tweaks are moved from each freshly built list into the result, which then owns
 * them.
 */
#include "tweaks/catalog.h"

#include <string>
#include <unordered_set>
#include <utility>

namespace keldo {

// Entries built here are marked reversible and backed up without the caller having a say.
std::unique_ptr<RegistryTweak> _reg(std::string tid, std::string name, std::string desc,
                                    std::string cat, std::string changes, std::string why,
                                    std::string benefit, std::string down, bool admin, bool restart,
                                    std::vector<RegistryValue> values,
                                    std::vector<RegistryValue> defaults, bool recommended) {
    TweakMeta meta;
    meta.id = std::move(tid);
    meta.name = std::move(name);
    meta.description = std::move(desc);
    meta.category = std::move(cat);
    meta.what_it_changes = std::move(changes);
    meta.why_it_exists = std::move(why);
    meta.expected_benefit = std::move(benefit);
    meta.potential_downside = std::move(down);
    meta.requires_admin = admin;
    meta.restart_required = restart;
    meta.reversible = true;
    meta.backup_available = true;
    meta.recommended = recommended;
    return std::make_unique<RegistryTweak>(std::move(meta), std::move(values), std::move(defaults));
}

TweakList get_core_tweaks() {
    TweakList all;
    // The order of these functions is the order of the resulting catalog.
    for (const auto list : {get_system_tweaks, get_performance_tweaks, get_gaming_tweaks,
                            get_input_tweaks, get_privacy_tweaks, get_windows_ui_tweaks,
                            get_power_tweaks, get_storage_tweaks, get_network_tweaks}) {
        for (auto& tweak : list()) all.push_back(std::move(tweak));
    }
    return all;
}

TweakList get_all_tweaks() {
    TweakList (*const lists[])() = {get_core_tweaks, get_bulk_tweaks};

    // The extended list repeats a few ids of the hand-written lists; the hand-written entry
    // comes first and carries the fuller texts and defaults, so it is the one kept.
    TweakList all;
    std::unordered_set<std::string> seen;
    for (const auto list : lists) {
        for (auto& tweak : list()) {
            // insert reports false for an id seen earlier, so that tweak stays behind and is
            // destroyed with its temporary list.
            if (seen.insert(tweak->meta.id).second) all.push_back(std::move(tweak));
        }
    }
    return all;
}

}  // namespace keldo
