/*
 * A tweak that changes nothing: each operation notes itself in the log and then answers, or
 * throws, as its behaviour says. The log is held by shared pointer, so a test can read it after
 * the tweak is gone and several tweaks can write to one log.
 */
#include "support/fake_tweak.h"

namespace keldo::testing {

FakeTweak::FakeTweak(TweakMeta meta, FakeTweakBehaviour behaviour,
                     std::shared_ptr<FakeTweakLog> log)
    : BaseTweak(std::move(meta)), log(std::move(log)), behaviour_(std::move(behaviour)) {}

TweakStatus FakeTweak::get_current_state() const {
    {
        // Counted before the possible throw, so failed checks show up too. The inner scope ends
        // the lock before the exception leaves.
        std::lock_guard lock(log->mutex);
        ++log->state_reads;
    }
    if (behaviour_.throw_on_state) throw std::runtime_error("state check broke");
    return behaviour_.state;
}

Json FakeTweak::get_current_values() const {
    std::lock_guard lock(log->mutex);
    ++log->value_reads;
    return behaviour_.values;
}

TweakResult FakeTweak::apply() const {
    {
        std::lock_guard lock(log->mutex);
        ++log->applies;
    }
    if (behaviour_.throw_on_apply) throw std::runtime_error("apply broke");
    TweakResult result;
    // A failed apply is an ordinary result with success false; only throw_on_apply raises. The
    // original values are filled in either way.
    result.success = behaviour_.apply_succeeds;
    result.message = behaviour_.apply_succeeds ? "'" + meta.name + "' applied successfully."
                                               : "Failed to write: somewhere";
    result.original_values = behaviour_.values;
    return result;
}

TweakResult FakeTweak::restore(const Json& original_values) const {
    {
        std::lock_guard lock(log->mutex);
        // Keeps the values themselves, not just a count, so a test can check what was handed back
        // and in which order.
        log->restores.push_back(original_values);
    }
    if (behaviour_.throw_on_restore) throw std::runtime_error("restore broke");
    TweakResult result;
    result.success = true;
    result.message = "'" + meta.name + "' restored.";
    return result;
}

// The texts derive from the id: "x" is named "Tweak x", and a successful apply then reports
// "'Tweak x' applied successfully."
TweakMeta fake_meta(const std::string& id, const std::string& category, bool requires_admin) {
    TweakMeta meta;
    meta.id = id;
    meta.name = "Tweak " + id;
    meta.description = "Description of " + id;
    meta.category = category;
    meta.requires_admin = requires_admin;
    return meta;
}

}  // namespace keldo::testing
