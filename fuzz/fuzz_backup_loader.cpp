// A value backup: loading it, the fields the tool shows, and restoring a registry tweak from
// it (which splits every value key and writes what it names).

#include "core/backup_manager.h"
#include "fuzz_support.h"
#include "platform/registry.h"
#include "tweaks/registry_tweak.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& folder = keldo::fuzz::program_folder();
    static keldo::BackupManager backups(folder / "backups");
    const auto path = folder / "backups" / "fuzzed_20250101_000000.json";
    keldo::fuzz::write_input(path, data, size);

    const auto content = backups.load_backup(path);
    if (content) (void)content->dump(2, ' ', true, keldo::Json::error_handler_t::replace);
    const auto values = backups.restore_from_backup(path);
    if (values) {
        keldo::platform::ScopedRegistryBackend registry(keldo::platform::make_memory_registry());
        keldo::TweakMeta meta;
        meta.id = "fuzzed";
        meta.name = "Fuzzed";
        const keldo::RegistryTweak tweak(
            meta, {{"HKCU", "Software\\Fuzzed", "Value", 1, keldo::kRegDword}});
        try {
            (void)tweak.restore(*values);
        } catch (const std::exception&) {
            // A value that does not fit its type is raised to the engine, which reports it.
        }
    }
    (void)backups.list_backups("fuzzed");
    return 0;
}
