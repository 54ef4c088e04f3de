#include "cli/console_logging.h"

#include <spdlog/sinks/basic_file_sink.h>

#include "core/logging.h"

namespace keldo::cli {

void keep_log_records_off_console() {
    // The loggers share their outputs, so silencing them on one logger silences every logger,
    // including those created later.
    for (const auto& sink : get_logger()->sinks()) {
        if (dynamic_cast<spdlog::sinks::basic_file_sink_mt*>(sink.get()) == nullptr) {
            sink->set_level(spdlog::level::off);
        }
    }
}

}  // namespace keldo::cli
