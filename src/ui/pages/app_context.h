#pragma once

// What the pages are built from. The services are made once at start and live until the
// process ends; the window hands the same context to every page factory, so no page reaches
// for a global.

#include <QString>

#include <functional>
#include <memory>

#include "tweaks/catalog_engine.h"
#include "tweaks/state_reader.h"

namespace keldo {

struct ActingUser;
class ConfigManager;
class SessionManager;
class SettingsNotifier;
class ThemeManager;
class TweakEngine;

// The long-lived services, shared by reference.
struct AppServices {
    ConfigManager& config;
    ThemeManager& theme;
    // The signed-in user's store; absent where no sign-in is kept.
    SessionManager* session = nullptr;
    // Whose per-user settings the tweaks change, chosen at start; absent: the account the
    // program runs as, with nothing to say about it.
    const ActingUser* acting = nullptr;
};

// Shows a notification in the window: message and level ("success", "warning", "error",
// "info").
using Notifier = std::function<void(const QString& message, const QString& level)>;

struct AppContext {
    ConfigManager& config;
    // The settings' change notice as a Qt signal.
    SettingsNotifier& settings;
    ThemeManager& theme;
    SessionManager* session = nullptr;
    // The one engine of the process, with the whole catalog registered.
    std::shared_ptr<TweakEngine> engine;
    // Where the tweak cards take their states from, and the states read beforehand.
    StateSource state_source = StateSource::ReadByCards;
    const TweakStates* states = nullptr;
    Notifier notify;
    const ActingUser* acting = nullptr;
};

}  // namespace keldo
