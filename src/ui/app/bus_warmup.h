#pragma once

// Where the desktop has a session bus (Linux), the accessibility bridge connects to it when the
// first widget asks whether a screen reader listens, which the loading page's first label does.
// Connecting takes a few milliseconds (far more where no bus runs and its start is attempted),
// all of them before the first page can show. Started on a thread of its own once the
// application exists, the connection is made while the start-up loads the settings, the fonts
// and the theme; the bridge then finds it made. Elsewhere (Windows) there is nothing to do.

#include <thread>

namespace keldo {

class SessionBusWarmup {
public:
    // Starts connecting; call once the application object exists.
    SessionBusWarmup();
    // Waits for the attempt to end.
    ~SessionBusWarmup();

    SessionBusWarmup(const SessionBusWarmup&) = delete;
    SessionBusWarmup& operator=(const SessionBusWarmup&) = delete;

private:
    std::thread thread_;
};

}  // namespace keldo
