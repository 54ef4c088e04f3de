/*
 * Builds folders in which one fake executable stands in for the requested tools, and offers
 * helpers to encode bytes for it and to tell Windows from Wine. The copies need the fake
 * executable to lie beside the running test.
 */
#include "support/fake_tools.h"

#include <atomic>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/program_folder.h"

namespace keldo::testing {

std::filesystem::path fake_tool_executable() {
#ifdef _WIN32
    const char* name = "keldo_fake_tool.exe";
#else
    const char* name = "keldo_fake_tool";
#endif
    return platform::executable_path().parent_path() / name;
}

FakeToolFolder::FakeToolFolder(std::initializer_list<platform::Tool> tools) {
    // Shared by all guards in the process, so folders that exist at the same time get different
    // names, also across threads.
    static std::atomic<int> counter{0};
    path_ = platform::program_folder() / ("fake-tools-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
    for (auto tool : tools) {
        // tool_path() picks the file name, so the copy lies where that function points for this
        // folder. Overwriting copes with a file left by an earlier run.
        std::filesystem::copy_file(fake_tool_executable(), platform::tool_path(tool, path_),
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

FakeToolFolder::~FakeToolFolder() {
    // With an error code, a file that cannot be removed leaves the folder behind instead of
    // throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string hex(const std::string& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    // Unsigned, because a negative char would index outside `digits`. Byte 0xe9 gives 14 and 9, so
    // "e9".
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

bool on_real_windows() {
#ifdef _WIN32
    // Wine's ntdll exports its version; Windows' does not.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // When ntdll cannot be looked up the answer is true, which keeps tests that could change the
    // machine from running.
    return ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr;
#else
    return false;
#endif
}

}  // namespace keldo::testing
