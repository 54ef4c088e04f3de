#pragma once

// Reading the system's font configuration is the slowest single step before the first page
// can show text (several milliseconds of parsing configuration files and caches on Linux).
// Started on a thread of its own before the application connects to the display, it runs
// while that connection is made; by the time the fonts are loaded it is done.

#include <thread>

namespace keldo {

class FontConfigurationWarmup {
public:
    // Starts the reading where the system has such a configuration; does nothing elsewhere.
    FontConfigurationWarmup();
    // Waits for the reading to end.
    ~FontConfigurationWarmup();

    FontConfigurationWarmup(const FontConfigurationWarmup&) = delete;
    FontConfigurationWarmup& operator=(const FontConfigurationWarmup&) = delete;

private:
    std::thread thread_;
};

}  // namespace keldo
