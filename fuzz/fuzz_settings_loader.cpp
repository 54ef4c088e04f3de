// config/settings.json: loading, every getter and a save of what was loaded.

#include "core/config_manager.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& folder = keldo::fuzz::program_folder();
    keldo::fuzz::write_input(folder / "config" / "settings.json", data, size);
    // Constructed only after the input is on disk.
    keldo::ConfigManager config;
    // The keys come from the defaults, not the input, so a key found only in the input is never
    // asked for by name here.
    for (const auto& [key, value] : keldo::config_defaults().items()) {
        (void)config.get(key, value);
    }
    (void)config.data().dump();
    config.save();
    (void)keldo::read_stored_setting(keldo::settings::backups_kept_per_tweak);
    return 0;
}
