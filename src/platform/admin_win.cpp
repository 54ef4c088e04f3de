/*
 * Answers the administrator probe and the elevation request through the Windows shell, which takes
 * its strings as wide characters.
 */
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include "platform/admin.h"
#include "platform/text_encoding.h"

namespace keldo::platform {

namespace {

class Win32AdminBackend : public AdminBackend {
public:
    bool is_user_an_admin() override { return IsUserAnAdmin() != FALSE; }

    long long shell_execute_runas(const std::string& file, const std::string& parameters) override {
        const std::wstring wfile = widen(file);
        const std::wstring wparameters = widen(parameters);
        HINSTANCE answer = ShellExecuteW(nullptr, L"runas", wfile.c_str(), wparameters.c_str(),
                                         nullptr, SW_SHOWNORMAL);
        // The HINSTANCE is a status number, not a module. INT_PTR has pointer width, so nothing is
        // lost before a caller compares it with 32.
        return static_cast<long long>(reinterpret_cast<INT_PTR>(answer));
    }
};

}  // namespace

std::shared_ptr<AdminBackend> make_system_admin_backend() {
    return std::make_shared<Win32AdminBackend>();
}

}  // namespace keldo::platform
