/*
 * Builds an engine from the catalog and then reads the state of the tweaks it holds, so a caller
 * gets both together.
 */
#include "tweaks/catalog_engine.h"

#include <exception>

#include "core/logging.h"
#include "tweaks/catalog.h"

namespace keldo {

std::unique_ptr<TweakEngine> make_catalog_engine() {
    auto engine = std::make_unique<TweakEngine>();
    // An exception ends here, so callers still receive an engine, though possibly a partly filled
    // one.
    try {
        engine->register_many(get_all_tweaks());
    } catch (const std::exception& e) {
        get_logger("MainWindow")->error("Failed loading some tweaks: {}", e.what());
    } catch (...) {
        get_logger("MainWindow")->error("Failed loading some tweaks: unknown error");
    }
    return engine;
}

LoadedTweaks load_tweaks() {
    LoadedTweaks loaded;
    loaded.engine = make_catalog_engine();
    loaded.source = StateSource::Given;
    loaded.states = read_states_in_parallel(loaded.engine->get_all());
    return loaded;
}

}  // namespace keldo
