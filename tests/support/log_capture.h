#pragma once

// Reads what the log file received since the guard was made, so a test can check the records
// its code under test wrote.

#include <cstdint>
#include <string>
#include <vector>

namespace keldo::testing {

class LogCapture {
public:
    LogCapture();
    // The whole lines appended to the log file since construction.
    std::vector<std::string> lines() const;
    // True when one new line ends with " | <logger> | <message>" at that level.
    bool contains(const std::string& level, const std::string& logger,
                  const std::string& message) const;

private:
    std::uintmax_t start_ = 0;
};

}  // namespace keldo::testing
