#pragma once

// The registry stand-in with a replaceable writer: tests make its saves fail. Internal to the
// platform layer and its tests; the program uses make_file_registry.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace keldo::platform {

// Writes the whole file; false with a reason when it did not reach the disk.
using RegistryFileWriter = std::function<bool(const std::filesystem::path& path,
                                              std::string_view content, std::string* error)>;

std::shared_ptr<RegistryBackend> make_file_registry(const std::string& json_path,
                                                    std::string* error, RegistryFileWriter writer);

}  // namespace keldo::platform
