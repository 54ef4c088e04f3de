/*
 * Switches the logger's standard output off with a single call.
 */
#include "cli/console_logging.h"

#include "core/logging.h"

namespace keldo::cli {

void keep_log_records_off_console() {
    set_standard_output_logging(false);
}

}  // namespace keldo::cli
