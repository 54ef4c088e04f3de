/*
 * Gives the fuzz targets a quiet program folder, set up on first use, and puts each input into a
 * file for the code under test to load.
 */
#include "fuzz_support.h"

#include <fstream>
#include <string>

#include <unistd.h>

#include "core/logging.h"
#include "platform/program_folder.h"

namespace keldo::fuzz {

const std::filesystem::path& program_folder() {
    static const std::filesystem::path folder = [] {
        // The process id keeps fuzzers running side by side out of each other's files.
        auto path =
            std::filesystem::temp_directory_path() / ("keldo-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        platform::set_program_folder(path);
        set_standard_output_logging(false);
        for (const char* name : {"Config", "Backup", "TweakEngine", "Tweaks.Base", "RestorePoint",
                                 "Main", kDefaultLoggerName}) {
            get_logger(name)->set_level(spdlog::level::off);
        }
        return path;
    }();
    return folder;
}

void write_input(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::filesystem::create_directories(path.parent_path());
    // Truncating matters: a short input must not keep the tail of a longer one before it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace keldo::fuzz
