#pragma once

// A program folder of its own in the temporary folder, with a registry stand-in file in it and
// the log file quiet, for the benchmarks that run the command-line tool's commands: the
// figures are then the work itself, never another run's files or a slow log.

#include <filesystem>
#include <random>
#include <string>

#include <optional>

#include <spdlog/sinks/sink.h>
#include <spdlog/spdlog.h>

#include "core/logging.h"
#include "platform/program_folder.h"
#include "platform/registry.h"

namespace keldo::bench {

class ScratchProgram {
public:
    explicit ScratchProgram(const std::string& name)
        : root_(std::filesystem::temp_directory_path() /
                (name + "-" + std::to_string(std::random_device()()))) {
        std::filesystem::create_directories(root_);
        platform::set_program_folder(root_);
        get_logger()->sinks().back()->set_level(spdlog::level::off);
        std::string error;
        registry_.emplace(platform::make_file_registry((root_ / "registry.json").string(), &error));
    }
    ~ScratchProgram() {
        registry_.reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    ScratchProgram(const ScratchProgram&) = delete;
    ScratchProgram& operator=(const ScratchProgram&) = delete;

private:
    std::filesystem::path root_;
    std::optional<platform::ScopedRegistryBackend> registry_;
};

}  // namespace keldo::bench
