#pragma once

// A folder of fake Windows tools for the process runner: copies of the fake-tool executable
// under the names of the real tools.

#include <filesystem>
#include <initializer_list>
#include <string>

#include "platform/process_runner.h"

namespace keldo::testing {

// The fake-tool executable built beside the test executable.
std::filesystem::path fake_tool_executable();

// A fresh folder below the program folder, removed again at the end of the guard's life.
class FakeToolFolder {
public:
    explicit FakeToolFolder(std::initializer_list<platform::Tool> tools);
    ~FakeToolFolder();
    FakeToolFolder(const FakeToolFolder&) = delete;
    FakeToolFolder& operator=(const FakeToolFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Hex form of bytes, for the fake tool's --out and --err.
std::string hex(const std::string& bytes);

// True on Windows itself; false under Wine and on other systems. A test that would change the
// machine through the real tools (a restore point) runs only where it cannot.
bool on_real_windows();

}  // namespace keldo::testing
