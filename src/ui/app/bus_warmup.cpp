#include "ui/app/bus_warmup.h"

#if defined(KELDO_HAVE_QTDBUS)
#include <QDBusConnection>
#endif

#include <system_error>

namespace keldo {

SessionBusWarmup::SessionBusWarmup() {
#if defined(KELDO_HAVE_QTDBUS)
    try {
        // Any thread may ask: the connection belongs to Qt's own bus thread, and a second
        // caller waits for the first one's attempt and shares its result.
        thread_ = std::thread([] { (void)QDBusConnection::sessionBus(); });
    } catch (const std::system_error&) {
        // No thread to spare: the bridge connects when it is first asked, as always.
    }
#endif
}

SessionBusWarmup::~SessionBusWarmup() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace keldo
