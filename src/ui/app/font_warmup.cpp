#include "ui/app/font_warmup.h"

#if defined(KELDO_HAVE_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

#include <system_error>

namespace keldo {

FontConfigurationWarmup::FontConfigurationWarmup() {
#if defined(KELDO_HAVE_FONTCONFIG)
    try {
        // Safe beside the interface thread: the library initialises its configuration once,
        // and a second caller waits for or shares the first one's result.
        thread_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to spare: the configuration is read when the fonts are loaded, as always.
    }
#endif
}

FontConfigurationWarmup::~FontConfigurationWarmup() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace keldo
