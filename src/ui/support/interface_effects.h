#pragma once

// The settings that govern motion and decoration, for the widgets that have no settings store
// of their own (cards, buttons, banners, scroll areas, the start-up screens). One per process;
// the main window and start-up keep it in step with the settings, and widgets that already
// exist follow its change signal, so a switch takes effect without a restart.

#include <QObject>
#include <QStringList>

namespace keldo {

class ConfigManager;
class ThemeManager;

struct EffectSwitches {
    bool animations = true;  // every animation at all
    bool page_animations = true;
    bool hover_effects = true;
    bool glow_effects = true;
    bool smooth_scroll = true;
    bool background_effects = true;

    bool operator==(const EffectSwitches&) const = default;
};

// The switches as the settings hold them.
EffectSwitches effect_switches(const ConfigManager& config);

class InterfaceEffects : public QObject {
    Q_OBJECT

public:
    const EffectSwitches& switches() const { return switches_; }
    // Emits `changed` when anything differs.
    void set(const EffectSwitches& switches);

    // The page fade of the main window.
    bool page_fade() const { return switches_.animations && switches_.page_animations; }
    // The fades of notifications and of the login and welcome screens.
    bool fades() const { return switches_.animations; }
    // The buttons' hover animation.
    bool hover_animation() const { return switches_.animations && switches_.hover_effects; }
    // Any change of look under the pointer (cards, buttons, the bottom bar's icons).
    bool hover_highlight() const { return switches_.hover_effects; }
    // The cards' drop shadows.
    bool glow() const { return switches_.glow_effects; }
    // Wheel steps in scroll areas glide instead of jumping.
    bool smooth_scroll() const { return switches_.animations && switches_.smooth_scroll; }
    // The painted light of the login and welcome screens; plain black without.
    bool painted_backgrounds() const { return switches_.background_effects; }

signals:
    void changed();

private:
    EffectSwitches switches_;
};

// The one instance of the process.
InterfaceEffects& interface_effects();

// Brings the theme's sheet options (rounded corners, hover rules) and the process-wide effects
// in line with the settings. True when the sheet options changed: the sheet must be applied
// again.
bool follow_interface_settings(const ConfigManager& config, ThemeManager& theme);

// Whether a change notice names a setting that follow_interface_settings reads.
bool names_interface_setting(const QStringList& keys);

}  // namespace keldo
