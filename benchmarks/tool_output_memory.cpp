// Peak resident memory of a process that runs one tool through the process runner, for a tool
// that writes BYTES to each of its two streams. Run it once with a small output (the
// yardstick) and once with a flood; each figure comes from a process of its own.
//
//     keldo_tool_output_memory BYTES     prints "<bytes per stream> <peak resident kB> <kept>"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/process_runner.h"

namespace {

long peak_resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const std::string bytes = argc > 1 ? argv[1] : "1000";
    const fs::path folder = fs::temp_directory_path() / ("keldo-tool-memory-" + bytes);
    fs::create_directories(folder);
    const auto tool = keldo::platform::tool_path(keldo::platform::Tool::Netsh, folder);
    fs::copy_file(KELDO_FAKE_TOOL, tool, fs::copy_options::overwrite_existing);

    const auto runner = keldo::platform::make_system_process_runner(folder);
    const auto result =
        runner->run(keldo::platform::Tool::Netsh, {"--big", bytes}, std::chrono::seconds(120));
    std::printf("%s %ld %zu\n", bytes.c_str(), peak_resident_kb(),
                result.out.size() + result.err.size());
    fs::remove_all(folder);
    return result.started ? 0 : 1;
}
