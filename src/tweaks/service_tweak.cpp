/*
 * Configures a Windows service through the sc tool: `sc qc` reads the start type and `sc config`
 * writes it. Each call passes through _run_sc, which reduces a process run to a success flag and a
 * text. The object holds just its constant settings, so each query asks sc again. The state check
 * looks at the start type alone, while apply() also asks for the service to be stopped or started.
 */
#include "tweaks/service_tweak.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "core/text.h"
#include "platform/process_runner.h"

namespace keldo {

namespace {

// Folds ASCII letters only, so the result does not depend on the locale; sc prints its start types
// in capitals and the searches below use small letters.
std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The start type in the form `sc config ... start= <type>` expects.
std::string sc_start_type(const std::string& desired) {
    if (desired == "auto") return "auto";
    if (desired == "manual") return "demand";
    // Every value other than "auto" and "manual" ends here, so a misspelt type disables the
    // service.
    return "disabled";
}

}  // namespace

ServiceTweak::ServiceTweak(TweakMeta meta, std::string service_name, std::string desired_start_type,
                           std::string desired_state)
    : BaseTweak(std::move(meta)),
      service_name(std::move(service_name)),
      desired_start_type(std::move(desired_start_type)),
      desired_state(std::move(desired_state)) {}

std::string ServiceTweak::state_check_key() const {
    // The start type is part of the key because the answer depends on it: for one service,
    // "disabled" and "manual" can't both be APPLIED. desired_state is left out since the check
    // never looks at it.
    return "sc:" + service_name + "\n" + desired_start_type;
}

std::pair<bool, std::string> ServiceTweak::_run_sc(const std::vector<std::string>& args) const {
    auto result =
        platform::process_runner()->run(platform::Tool::Sc, args, std::chrono::seconds(30));
    // The exit code counts only for a run that started and ended within 30 seconds; otherwise the
    // runner's failure text is handed on.
    if (!result.started || result.timed_out) return {false, result.failure};
    return {result.exit_code == 0, trimmed(result.out + result.err)};
}

Json ServiceTweak::get_current_values() const {
    auto [ok, text] = _run_sc({"qc", service_name});
    Json values = Json::object();
    values["service"] = service_name;
    values["query"] = ok ? text : std::string("unknown");
    return values;
}

std::string ServiceTweak::current_start_type() const {
    auto [ok, text] = _run_sc({"qc", service_name});
    if (!ok) return "unknown";
    const std::string query = lower(text);
    if (query.find("auto_start") != std::string::npos) return "auto";
    if (query.find("demand_start") != std::string::npos) return "manual";
    if (query.find("disabled") != std::string::npos) return "disabled";
    return "unknown";
}

TweakStatus ServiceTweak::get_current_state() const {
    auto [ok, text] = _run_sc({"qc", service_name});
    if (!ok) return TweakStatus::UNKNOWN;
    std::string query = lower(text);
    // `sc qc` prints the start type as AUTO_START, DEMAND_START or DISABLED.
    if (desired_start_type == "disabled" && query.find("disabled") != std::string::npos) {
        return TweakStatus::APPLIED;
    }
    if (desired_start_type == "auto" && query.find("auto_start") != std::string::npos) {
        return TweakStatus::APPLIED;
    }
    if (desired_start_type == "manual" && query.find("demand_start") != std::string::npos) {
        return TweakStatus::APPLIED;
    }
    return TweakStatus::DEFAULT;
}

TweakResult ServiceTweak::apply() const {
    TweakResult result;
    // Must come before `sc config`, or the new start type would be recorded as the original.
    result.original_values = get_current_values();

    // `sc` wants "start=" and the type as two separate arguments.
    auto [ok, text] =
        _run_sc({"config", service_name, "start=", sc_start_type(desired_start_type)});
    // Stopping or starting is best effort: a service may already be in that state.
    if (desired_state == "stopped") {
        _run_sc({"stop", service_name});
    } else {
        _run_sc({"start", service_name});
    }

    // Only the outcome of `sc config` is judged here; the result of stop or start is dropped.
    if (ok) {
        result.success = true;
        result.message = "Service '" + service_name + "' configured successfully.";
        result.requires_restart = meta.restart_required;
    } else {
        result.success = false;
        result.message = "Failed to configure service: " + text;
    }
    return result;
}

TweakResult ServiceTweak::restore(const Json& /*original_values*/) const {
    TweakResult result;
    auto [ok, text] = _run_sc({"config", service_name, "start=", "demand"});
    if (ok) {
        result.success = true;
        result.message = "Service '" + service_name + "' set back to Manual.";
    } else {
        result.success = false;
        result.message = "Could not restore service: " + text;
    }
    return result;
}

}  // namespace keldo
