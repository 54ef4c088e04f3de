/*
 * Reads the states of many tweaks while running each distinct check once.
 * read_states_in_parallel() groups the tweaks by shared_check_key(), reads one tweak of each group
 * through std::async and gives its reading to the whole group; tweaks with an empty key are read
 * on the calling thread. A check that throws becomes a reading with an error text and no state, so
 * the others still complete. Null entries are skipped, and results are stored by tweak id.
 */
#include "ui/state_loader.h"

#include <exception>
#include <future>
#include <map>
#include <system_error>

#include "tweaks/powershell_tweak.h"
#include "tweaks/service_tweak.h"

namespace keldo {

namespace {

// Catalog entries whose PowerShell checks are written differently but test the same setting:
// each pair always reports one state, so one run serves both.
const std::map<std::string, std::string, std::less<>>& same_check_pairs() {
    // The second text is only a group name: ids with the same one share a run. Pairing checks that
    // can differ would show one tweak the other's state.
    static const std::map<std::string, std::string, std::less<>> pairs = {
        {"perf_disable_mem_compression", "memory-compression"},
        {"perf_mem_compress_off", "memory-compression"},
        {"power_high_performance", "high-performance-scheme"},
        {"cpu_high_perf_plan", "high-performance-scheme"},
        {"power_disable_hibernate", "hibernation"},
        {"hw_disable_hibernate", "hibernation"},
        {"storage_disable_defrag_ssd", "scheduled-defrag"},
        {"stor_disable_defrag_task", "scheduled-defrag"},
    };
    return pairs;
}

}  // namespace

// Catches everything, because an exception kept in a future would be thrown again by get() and end
// the whole load.
StateReading read_state(const BaseTweak& tweak) {
    try {
        return {tweak.get_current_state(), {}};
    } catch (const std::exception& e) {
        return {std::nullopt, e.what()};
    } catch (...) {
        return {std::nullopt, "unknown error"};
    }
}

std::string shared_check_key(const BaseTweak& tweak) {
    if (const auto* ps = dynamic_cast<const PowerShellTweak*>(&tweak)) {
        if (ps->state_check_script.empty()) {
            return {};  // no check to run: the state is known at once
        }
        const auto& pairs = same_check_pairs();
        // Both memory compression ids yield "pair:memory-compression". An entry with another
        // indicator falls through to the full key, as its output is judged differently.
        if (auto it = pairs.find(tweak.meta.id);
            it != pairs.end() && ps->applied_indicator == "APPLIED") {
            return "pair:" + it->second;
        }
        // The indicator is part of the key since the same script output can mean applied for one
        // tweak and not for another.
        return "ps:" + ps->applied_indicator + "\n" + ps->state_check_script;
    }
    if (const auto* service = dynamic_cast<const ServiceTweak*>(&tweak)) {
        // One service wanted with two different start types gives two keys, and so two runs.
        return "sc:" + service->service_name + "\n" + service->desired_start_type;
    }
    return {};
}

TweakStates read_states_one_by_one(const std::vector<const BaseTweak*>& tweaks) {
    TweakStates states;
    for (const BaseTweak* tweak : tweaks) {
        if (tweak != nullptr) {
            states[tweak->meta.id] = read_state(*tweak);
        }
    }
    return states;
}

// Two tweaks with one pair key, two with the same service key and one without a key make two
// asynchronous runs and five results. The tweaks must stay alive until this returns.
TweakStates read_states_in_parallel(const std::vector<const BaseTweak*>& tweaks) {
    std::vector<const BaseTweak*> quick;
    // check key -> the tweaks that share it, in their given order
    std::map<std::string, std::vector<const BaseTweak*>> slow;
    for (const BaseTweak* tweak : tweaks) {
        if (tweak == nullptr) {
            continue;
        }
        std::string key = shared_check_key(*tweak);
        if (key.empty()) {
            quick.push_back(tweak);
        } else {
            slow[std::move(key)].push_back(tweak);
        }
    }

    // Points at the groups inside `slow`; map elements do not move, and `slow` is not changed from
    // here on.
    std::vector<std::pair<const std::vector<const BaseTweak*>*, std::future<StateReading>>> runs;
    for (const auto& [key, group] : slow) {
        const BaseTweak* first = group.front();
        std::future<StateReading> future;
        try {
            future = std::async(std::launch::async, [first] { return read_state(*first); });
        } catch (const std::system_error&) {
            // No thread to be had: read this one here instead of failing the whole load.
            future = std::async(std::launch::deferred, [first] { return read_state(*first); });
        }
        runs.emplace_back(&group, std::move(future));
    }
    // Done while the asynchronous runs are under way, so the quick reads add little waiting.
    TweakStates states = read_states_one_by_one(quick);
    for (auto& [group, future] : runs) {
        // Waits for a threaded run; a deferred one only starts here, on the calling thread.
        const StateReading reading = future.get();
        for (const BaseTweak* tweak : *group) {
            states[tweak->meta.id] = reading;
        }
    }
    return states;
}

}  // namespace keldo
