/*
 * Reads tweak states into a map keyed by tweak id, and picks which tweaks to read again after a
 * change. Tweaks with an empty check key are quick and read in sequence; those with equal keys
 * form a group whose first member is read for all. read_state turns exceptions into readings, so
 * one failing tweak does not stop the others.
 */
#include "tweaks/state_reader.h"

#include <exception>
#include <future>
#include <map>
#include <set>
#include <system_error>

namespace keldo {

StateReading read_state(const BaseTweak& tweak) {
    try {
        return {tweak.get_current_state(), {}};
    } catch (const std::exception& e) {
        return {std::nullopt, e.what()};
    } catch (...) {
        return {std::nullopt, "unknown error"};
    }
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

TweakStates read_states_in_parallel(const std::vector<const BaseTweak*>& tweaks) {
    std::vector<const BaseTweak*> quick;
    // check key -> the tweaks that share it, in their given order
    std::map<std::string, std::vector<const BaseTweak*>> slow;
    for (const BaseTweak* tweak : tweaks) {
        if (tweak == nullptr) {
            continue;
        }
        std::string key = tweak->state_check_key();
        if (key.empty()) {
            quick.push_back(tweak);
        } else {
            slow[std::move(key)].push_back(tweak);
        }
    }

    std::vector<std::pair<const std::vector<const BaseTweak*>*, std::future<StateReading>>> runs;
    // Keys "a", "a" and "b" give two runs, not three. The runs keep pointers to the groups inside
    // `slow`, so that map must stay unchanged until the last loop ends.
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
    // Done on the calling thread after the slow runs are launched, so that both overlap.
    TweakStates states = read_states_one_by_one(quick);
    for (auto& [group, future] : runs) {
        // Waits for the run; a deferred one executes here, on the calling thread.
        const StateReading reading = future.get();
        for (const BaseTweak* tweak : *group) {
            states[tweak->meta.id] = reading;
        }
    }
    return states;
}

std::vector<const BaseTweak*> tweaks_to_read_after(const std::vector<const BaseTweak*>& all,
                                                   const std::vector<std::string>& changed_ids) {
    std::set<std::string> changed(changed_ids.begin(), changed_ids.end());
    // Collected in a pass of its own, because a tweak early in the list may share its check with a
    // changed one further down. Unlike the readers above, both passes need non-null pointers.
    std::set<std::string> touched_checks;
    for (const BaseTweak* tweak : all) {
        if (changed.count(tweak->meta.id) != 0) {
            const std::string key = tweak->state_check_key();
            if (!key.empty()) touched_checks.insert(key);
        }
    }
    std::vector<const BaseTweak*> to_read;
    for (const BaseTweak* tweak : all) {
        const std::string key = tweak->state_check_key();
        if (tweak->kind() == TweakKind::Registry || changed.count(tweak->meta.id) != 0 ||
            (!key.empty() && touched_checks.count(key) != 0)) {
            to_read.push_back(tweak);
        }
    }
    return to_read;
}

}  // namespace keldo
