#pragma once

// What every fuzz target shares: a program folder of its own, logging kept quiet (a record per
// input would fill the disk), and writing the input to the file a loader reads.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace keldo::fuzz {

// Once per process: a fresh program folder under the temporary folder, loggers silenced.
const std::filesystem::path& program_folder();

void write_input(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size);

}  // namespace keldo::fuzz
