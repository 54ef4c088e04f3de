/*
 * Remembers the log file's size at construction and later reads only what lies beyond that offset.
 * The file is reopened on each call, so one capture can be queried again as more records arrive.
 */
#include "support/log_capture.h"

#include <filesystem>
#include <fstream>

#include "core/logging.h"

namespace keldo::testing {

LogCapture::LogCapture() {
    get_logger();  // the file exists from the first logger on
    std::error_code ec;
    start_ = std::filesystem::file_size(get_log_path(), ec);
    // A size that cannot be read counts as zero, so the whole file is then new.
    if (ec) start_ = 0;
}

std::vector<std::string> LogCapture::lines() const {
    std::ifstream in(get_log_path(), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(start_));
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

bool LogCapture::contains(const std::string& level, const std::string& logger,
                          const std::string& message) const {
    std::string padded = level;
    // Pads the level to eight characters, so "INFO" gains four spaces before the bars are added.
    if (padded.size() < 8) padded.append(8 - padded.size(), ' ');
    const std::string tail = " | " + padded + " | " + logger + " | " + message;
    for (const auto& line : lines()) {
        if (line.size() >= tail.size() &&
            line.compare(line.size() - tail.size(), tail.size(), tail) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace keldo::testing
