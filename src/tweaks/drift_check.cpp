/*
 * Finds out whether tweaks that were applied earlier are still in effect, and turns the outcome
 * into reports and JSON. check_drift looks up each entry in the engine, compares registry tweaks
 * value by value on the calling thread, and hands the other kinds to asynchronous checks. Those
 * checks return a bare status, which is written back by index once the loop is over, so the
 * reports keep the order of the entries. Registry reports also carry the values that differ; the
 * other kinds have a status and no values.
 */
#include "tweaks/drift_check.h"

#include <exception>
#include <future>
#include <set>

#include "tweaks/powershell_tweak.h"
#include "tweaks/registry_helpers.h"
#include "tweaks/registry_tweak.h"

namespace keldo {

std::string_view to_string(DriftStatus status) {
    switch (status) {
        case DriftStatus::Holds: return "holds";
        case DriftStatus::Reverted: return "reverted";
        case DriftStatus::Partial: return "partial";
        case DriftStatus::Unknown: return "unknown";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "unknown";
}

namespace {

// Every value of values_to_set, not only the first that decides the card's state.
void check_values(const RegistryTweak& tweak, DriftReport& report) {
    // A key that is listed twice is compared once, by its first entry, so that changed.size() and
    // compared count the same things.
    std::set<std::string> seen;
    std::size_t compared = 0;
    for (const auto& entry : tweak.placed_values()) {
        std::string key = entry.value_key();
        if (!seen.insert(key).second) continue;
        ++compared;
        Json now = read_registry(entry.hive, entry.path, entry.name);
        if (!same_registry_value(now, entry.value)) {
            report.changed.push_back({std::move(key), entry.value, std::move(now)});
        }
    }
    // This has to come first: with nothing compared, changed is empty too and the tweak would pass
    // as Holds.
    if (compared == 0) {
        report.status = DriftStatus::Unknown;
    } else if (report.changed.empty()) {
        report.status = DriftStatus::Holds;
    } else {
        // With three values compared, three differences give Reverted, and one or two give
        // Partial.
        report.status =
            report.changed.size() == compared ? DriftStatus::Reverted : DriftStatus::Partial;
    }
}

DriftStatus from_state(TweakStatus state) {
    switch (state) {
        case TweakStatus::APPLIED: return DriftStatus::Holds;
        case TweakStatus::DEFAULT: return DriftStatus::Reverted;
        case TweakStatus::PARTIAL: return DriftStatus::Partial;
        default: return DriftStatus::Unknown;
    }
}

// The state of a tweak that is not a registry tweak; a check that cannot run says so.
DriftStatus checked(const BaseTweak& tweak) {
    // Exceptions become a status here, so one failing check cannot end the whole run through
    // status.get().
    try {
        if (const auto* ps = tweak_as<PowerShellTweak>(tweak))
            return from_state(ps->checked_state());
        return from_state(tweak.get_current_state());
    } catch (const std::exception&) {
        return DriftStatus::Unknown;
    }
}

}  // namespace

std::vector<DriftReport> check_drift(const TweakEngine& engine,
                                     const std::vector<AppliedEntry>& entries) {
    std::vector<DriftReport> reports;
    // The slow checks (a tool run each) run side by side.
    std::vector<std::pair<std::size_t, std::future<DriftStatus>>> slow;
    for (const auto& entry : entries) {
        const BaseTweak* tweak = engine.get(entry.id);
        if (!tweak) continue;
        DriftReport report;
        report.id = tweak->meta.id;
        report.name = tweak->meta.name;
        if (const auto* reg = tweak_as<RegistryTweak>(*tweak)) {
            try {
                check_values(*reg, report);
            } catch (const std::exception&) {
                // A read can throw after some differences were collected. They are dropped, so an
                // Unknown report never shows half a comparison.
                report.changed.clear();
                report.status = DriftStatus::Unknown;
            }
        } else {
            try {
                // reports.size() is the index this report is about to get, since it is pushed at
                // the end of the loop body. An index stays right when the vector reallocates; a
                // reference would not. The engine must keep the tweak alive until the future is
                // done.
                slow.emplace_back(reports.size(), std::async(std::launch::async,
                                                             [tweak] { return checked(*tweak); }));
            } catch (const std::exception&) {
                report.status = checked(*tweak);  // no thread to be had: here, then
            }
        }
        reports.push_back(std::move(report));
    }
    for (auto& [at, status] : slow) reports[at].status = status.get();
    return reports;
}

Json drift_to_json(const std::vector<DriftReport>& reports) {
    Json list = Json::array();
    for (const auto& report : reports) {
        // Stays empty for Holds and Unknown, and also for a Reverted or Partial tweak that is not
        // a registry tweak.
        Json values = Json::array();
        for (const auto& value : report.changed) {
            values.push_back({{"key", value.key}, {"set", value.set}, {"now", value.now}});
        }
        list.push_back({{"id", report.id},
                        {"name", report.name},
                        {"status", std::string(to_string(report.status))},
                        {"values", std::move(values)}});
    }
    return list;
}

}  // namespace keldo
