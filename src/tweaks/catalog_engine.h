#pragma once

// The engine with the whole catalog registered, and the current state of every tweak: all a
// client needs of the tweaks before it can show them. Runs on any thread, so the window's
// start-up can do it while its loading page is on screen.

#include <memory>

#include "core/tweak_engine.h"
#include "tweaks/state_reader.h"

namespace keldo {

// Where the tweak cards take their states from.
enum class StateSource {
    Given,        // `states`, read beforehand
    Later,        // being read elsewhere now; handed over once done
    ReadByCards,  // each card reads its own while it is built, one after the other
};

struct LoadedTweaks {
    // Shared, so a reader still running on another thread keeps the tweaks alive.
    std::shared_ptr<TweakEngine> engine;
    TweakStates states;
    StateSource source = StateSource::Given;
};

// A catalog that cannot be built is logged and leaves the engine with what was registered.
std::unique_ptr<TweakEngine> make_catalog_engine();

// The engine of make_catalog_engine and every state, read in parallel.
LoadedTweaks load_tweaks();

}  // namespace keldo
