#pragma once

// Administrator rights: the probe and the elevation request through the shell.

#include <memory>
#include <string>

#include "platform/replaceable.h"

namespace keldo::platform {

class AdminBackend {
public:
    virtual ~AdminBackend() = default;
    // IsUserAnAdmin on Windows; effective user id 0 elsewhere.
    virtual bool is_user_an_admin() = 0;
    // ShellExecuteW(nullptr, "runas", file, parameters, nullptr, SW_SHOWNORMAL). Returns the
    // shell's answer: greater than 32 means the request was accepted. On Linux there is no
    // elevation prompt and the answer is that of a declined prompt (5, access denied).
    virtual long long shell_execute_runas(const std::string& file,
                                          const std::string& parameters) = 0;
    // Whether the system has an elevation prompt at all (Windows does; Linux does not).
    virtual bool can_request_elevation() { return true; }
};

// The system's own backend: IsUserAnAdmin and ShellExecuteW on Windows; effective user id 0
// and a declined prompt elsewhere.
std::shared_ptr<AdminBackend> make_system_admin_backend();

// The backend in use; by default the system's own. Shared: a caller holding it keeps it
// alive even if another is installed meanwhile.
Replaceable<AdminBackend>& admin_backend_slot();
std::shared_ptr<AdminBackend> admin_backend();
// Installs `backend` (nullptr: the system's own) and returns the previous one.
std::shared_ptr<AdminBackend> install_admin_backend(std::shared_ptr<AdminBackend> backend);

using ScopedAdminBackend = ScopedBackend<AdminBackend, &admin_backend_slot>;

}  // namespace keldo::platform
