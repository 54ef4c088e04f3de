/*
 * Carries out a tweak through PowerShell scripts that apply it, undo it and report its state. All
 * of them run through _run_ps, which reduces a run to a success flag and one text, and the check's
 * text is searched for applied_indicator. apply() records the check's output, runs its script and
 * then asks the check again; restore() ignores that record and relies on its own script. The
 * members are const strings and no result is kept, so each state query with a check script starts
 * a new run.
 */
#include "tweaks/powershell_tweak.h"

#include <algorithm>
#include <chrono>

#include "core/text.h"
#include "platform/process_runner.h"

namespace keldo {

PowerShellTweak::PowerShellTweak(TweakMeta meta, std::string apply_script,
                                 std::string restore_script, std::string state_check_script,
                                 std::string applied_indicator, std::string checked_setting)
    : BaseTweak(std::move(meta)),
      apply_script(std::move(apply_script)),
      restore_script(std::move(restore_script)),
      state_check_script(std::move(state_check_script)),
      applied_indicator(std::move(applied_indicator)),
      checked_setting(std::move(checked_setting)) {}

std::string PowerShellTweak::state_check_key() const {
    if (state_check_script.empty()) {
        return {};  // no check to run: the state is known at once
    }
    // A named setting wins over the script text, so two tweaks with differently written checks get
    // one key. The prefixes keep a setting name from colliding with a script key.
    if (!checked_setting.empty()) {
        return "setting:" + checked_setting;
    }
    // The indicator belongs to the key because the same output can mean applied for one tweak and
    // default for another.
    return "ps:" + applied_indicator + "\n" + state_check_script;
}

std::pair<bool, std::string> PowerShellTweak::_run_ps(const std::string& script) const {
    auto result = platform::process_runner()->run(
        platform::Tool::PowerShell,
        {"-NoProfile", "-ExecutionPolicy", "Bypass", "-Command", script}, std::chrono::seconds(60));
    // A run that did not start or finish has no exit code to judge, so the runner's failure text
    // stands in for the output and ends up in the callers' messages.
    if (!result.started || result.timed_out) return {false, result.failure};
    std::string text = trimmed(result.out);
    // Error output is used only when standard output is blank after trimming, so a script that
    // writes to both reports just its standard output.
    if (text.empty()) text = trimmed(result.err);
    return {result.exit_code == 0, text};
}

bool PowerShellTweak::acts_per_user() const {
    // The marks must be lower case, because they are sought in a lowered copy of the script:
    // "HKCU:\Software" is found through "hkcu:". It is a plain substring search, so a mark inside
    // a script's comment counts too.
    static constexpr const char* kPerUserMarks[] = {
        "hkcu:",        "hkey_current_user", "registry::hkcu", "currentuser", "$env:userprofile",
        "$env:appdata", "$env:localappdata", "$home"};
    for (const std::string* script : {&apply_script, &restore_script}) {
        const std::string lower = ascii_lowered(*script);
        for (const char* mark : kPerUserMarks) {
            if (lower.find(mark) != std::string::npos) return true;
        }
    }
    return false;
}

Json PowerShellTweak::get_current_values() const {
    Json values = Json::object();
    if (state_check_script.empty()) return values;
    auto [ok, text] = _run_ps(state_check_script);
    // The error text of a failed check is replaced by "unknown", so it cannot pass for a recorded
    // state.
    values["state"] = ok ? text : std::string("unknown");
    return values;
}

TweakStatus PowerShellTweak::get_current_state() const {
    if (state_check_script.empty()) return TweakStatus::UNKNOWN;
    auto [ok, text] = _run_ps(state_check_script);
    // A failed check counts as DEFAULT here, whereas checked_state() answers UNKNOWN. The
    // indicator may stand anywhere in the output, so a check's other answers must not contain it:
    // "NOT_APPLIED" would match "APPLIED".
    return ok && text.find(applied_indicator) != std::string::npos ? TweakStatus::APPLIED
                                                                   : TweakStatus::DEFAULT;
}

TweakStatus PowerShellTweak::checked_state() const {
    if (state_check_script.empty()) return TweakStatus::UNKNOWN;
    auto [ok, text] = _run_ps(state_check_script);
    if (!ok) return TweakStatus::UNKNOWN;
    return text.find(applied_indicator) != std::string::npos ? TweakStatus::APPLIED
                                                             : TweakStatus::DEFAULT;
}

TweakResult PowerShellTweak::apply() const {
    TweakResult result;
    // This has to come before the script runs; afterwards the record would show the new state.
    result.original_values = get_current_values();

    auto [ok, text] = _run_ps(apply_script);
    if (!ok) {
        result.success = false;
        result.message = "Apply failed: " + text;
        return result;
    }
    // A script may print its success word and still have changed nothing (exit code 0 alone
    // proves little), so where the tweak can tell its state, the state must confirm it.
    if (!state_check_script.empty()) {
        auto [check_ok, check_text] = _run_ps(state_check_script);
        // A check that fails is treated like one that denies the change: apply() reports success
        // only on positive proof.
        if (!check_ok || check_text.find(applied_indicator) == std::string::npos) {
            result.success = false;
            result.message = "Apply failed: state check reports " +
                             (check_text.empty() ? std::string("nothing") : check_text);
            result.details = text;
            return result;
        }
    }
    result.success = true;
    result.message = "'" + meta.name + "' applied.";
    result.details = text;
    result.requires_restart = meta.restart_required;
    return result;
}

TweakResult PowerShellTweak::restore(const Json& /*original_values*/) const {
    TweakResult result;
    if (restore_script.empty()) {
        result.success = false;
        result.message = "No restore script defined for this tweak.";
        return result;
    }
    auto [ok, text] = _run_ps(restore_script);
    if (!ok) {
        result.success = false;
        result.message = "Restore failed: " + text;
        return result;
    }
    if (!state_check_script.empty()) {
        auto [check_ok, check_text] = _run_ps(state_check_script);
        // Only a check that ran well and still finds the indicator refutes the restore. A failed
        // check leaves the script's own success standing, unlike in apply().
        if (check_ok && check_text.find(applied_indicator) != std::string::npos) {
            result.success = false;
            result.message = "Restore failed: state check reports " + check_text;
            result.details = text;
            return result;
        }
    }
    result.success = true;
    result.message = "'" + meta.name + "' restored.";
    result.details = text;
    return result;
}

}  // namespace keldo
