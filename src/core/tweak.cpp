/*
 * Turns the status and kind enumerations into fixed lower-case names; the views point at string
 * literals and so stay valid for the whole run.
 */
#include "core/tweak.h"

namespace keldo {

std::string_view to_string(TweakStatus status) {
    switch (status) {
        case TweakStatus::UNKNOWN:
            return "unknown";
        case TweakStatus::APPLIED:
            return "applied";
        case TweakStatus::DEFAULT:
            return "default";
        case TweakStatus::PARTIAL:
            return "partial";
        case TweakStatus::ERROR:
            return "error";
    }
    // Reached only by a value outside the enumeration. Without a default case, compilers can warn
    // when a new enumerator is not handled.
    return "unknown";
}

std::string_view to_string(TweakKind kind) {
    switch (kind) {
        case TweakKind::Registry: return "registry";
        case TweakKind::Service: return "service";
        case TweakKind::PowerShell: return "powershell";
        case TweakKind::Other: return "other";
    }
    return "other";
}

}  // namespace keldo
