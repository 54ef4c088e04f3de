#pragma once

// Start-up steps that wait on the system more than they compute, run on a thread of their own
// while the interface thread does the rest of the start-up. Each object starts its step when
// it is made and waits for the step to end when it goes.

#include <functional>
#include <thread>

namespace keldo {

class StartupWarmup {
public:
    // Runs `step` on a thread of its own; an empty step, or no thread to spare, runs nothing
    // (whoever needs the result first then does the work, as without the warm-up).
    explicit StartupWarmup(const std::function<void()>& step);
    ~StartupWarmup();

    StartupWarmup(const StartupWarmup&) = delete;
    StartupWarmup& operator=(const StartupWarmup&) = delete;

private:
    std::thread thread_;
};

// Reading the system's font configuration is the slowest single step before the first page
// can show text (several milliseconds of parsing configuration files and caches on Linux).
// Started before the application connects to the display, it runs while that connection is
// made; by the time the fonts are loaded it is done. Empty where Qt does not use fontconfig.
std::function<void()> font_configuration_step();

// Where the desktop has a session bus (Linux), the accessibility bridge connects to it when the
// first widget asks whether a screen reader listens, which the loading page's first label does.
// Connecting takes a few milliseconds (far more where no bus runs and its start is attempted),
// all of them before the first page can show. Started once the application object exists, the
// connection is made while the start-up loads the settings, the fonts and the theme; the
// bridge then finds it made. Empty elsewhere (Windows).
std::function<void()> session_bus_step();

}  // namespace keldo
