#pragma once

// The built-in tweak catalog: pure data, compiled in. Every function builds fresh objects.

#include "core/tweak_engine.h"
#include "tweaks/registry_tweak.h"

namespace keldo {

TweakList get_system_tweaks();
TweakList get_performance_tweaks();
TweakList get_gaming_tweaks();
TweakList get_input_tweaks();
TweakList get_privacy_tweaks();
TweakList get_windows_ui_tweaks();
TweakList get_power_tweaks();
TweakList get_storage_tweaks();
TweakList get_network_tweaks();
TweakList get_bulk_tweaks();

// The system settings that the state checks of more than one catalog entry test, each entry
// with a check of its own writing. Entries naming the same one always report one state.
namespace checked_settings {
inline constexpr const char* kMemoryCompression = "memory-compression";
inline constexpr const char* kHighPerformanceScheme = "high-performance-scheme";
inline constexpr const char* kHibernation = "hibernation";
inline constexpr const char* kScheduledDefrag = "scheduled-defrag";
}  // namespace checked_settings

// The nine hand-written lists above, concatenated in their order.
TweakList get_core_tweaks();

// The whole catalog in its fixed order, each id once (the first definition wins).
TweakList get_all_tweaks();

// The extended catalog's shorthand for a registry entry.
std::unique_ptr<RegistryTweak> _reg(std::string tid, std::string name, std::string desc,
                                    std::string cat, std::string changes, std::string why,
                                    std::string benefit, std::string down, bool admin,
                                    bool restart, std::vector<RegistryValue> values,
                                    std::vector<RegistryValue> defaults = {},
                                    bool recommended = true);

}  // namespace keldo
