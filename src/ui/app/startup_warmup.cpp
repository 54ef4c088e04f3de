#include "ui/app/startup_warmup.h"

#if defined(KELDO_HAVE_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif
#if defined(KELDO_HAVE_QTDBUS)
#include <QDBusConnection>
#endif

#include <system_error>

namespace keldo {

StartupWarmup::StartupWarmup(const std::function<void()>& step) {
    if (!step) return;
    try {
        thread_ = std::thread(step);
    } catch (const std::system_error&) {
        // No thread to spare: the step is done when its result is first needed.
    }
}

StartupWarmup::~StartupWarmup() {
    if (thread_.joinable()) thread_.join();
}

std::function<void()> font_configuration_step() {
#if defined(KELDO_HAVE_FONTCONFIG)
    // Safe beside the interface thread: the library initialises its configuration once, and a
    // second caller waits for or shares the first one's result.
    return [] { FcInit(); };
#else
    return {};
#endif
}

std::function<void()> session_bus_step() {
#if defined(KELDO_HAVE_QTDBUS)
    // Any thread may ask: the connection belongs to Qt's own bus thread, and a second caller
    // waits for the first one's attempt and shares its result.
    return [] { (void)QDBusConnection::sessionBus(); };
#else
    return {};
#endif
}

}  // namespace keldo
