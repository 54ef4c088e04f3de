/*
 * Reads the interface switches from the configuration and hands them on by two routes: a shared
 * InterfaceEffects object that signals a change, and the ThemeManager flags that shape the style
 * sheet. follow_interface_settings drives both.
 */
#include "ui/support/interface_effects.h"

#include "core/config_manager.h"
#include "ui/style/theme_manager.h"
#include "ui/support/settings_notifier.h"

namespace keldo {

EffectSwitches effect_switches(const ConfigManager& config) {
    EffectSwitches s;
    s.animations = config.get(settings::animations_enabled);
    s.page_animations = config.get(settings::page_animations);
    s.hover_effects = config.get(settings::hover_effects);
    s.glow_effects = config.get(settings::glow_effects);
    s.smooth_scroll = config.get(settings::smooth_scroll);
    s.background_effects = config.get(settings::background_effects);
    return s;
}

void InterfaceEffects::set(const EffectSwitches& switches) {
    // Equal switches emit nothing; otherwise the new values are stored before the signal, so a
    // slot that looks them up finds the new state.
    if (switches == switches_) return;
    switches_ = switches;
    emit changed();
}

InterfaceEffects& interface_effects() {
    static InterfaceEffects effects;
    return effects;
}

bool follow_interface_settings(const ConfigManager& config, ThemeManager& theme) {
    interface_effects().set(effect_switches(config));
    const bool rounded = config.get(settings::rounded_corners);
    const bool hover = config.get(settings::hover_effects);
    // Compared before the setters below overwrite the old values; afterwards the result would
    // always be false. The hover setting counts here as well as among the switches.
    const bool sheet_changed = rounded != theme.rounded_corners() || hover != theme.hover_effects();
    theme.set_rounded_corners(rounded);
    theme.set_hover_effects(hover);
    return sheet_changed;
}

bool names_interface_setting(const QStringList& keys) {
    return names_key(keys, settings::animations_enabled) ||
           names_key(keys, settings::page_animations) || names_key(keys, settings::hover_effects) ||
           names_key(keys, settings::glow_effects) || names_key(keys, settings::smooth_scroll) ||
           names_key(keys, settings::background_effects) ||
           names_key(keys, settings::rounded_corners);
}

}  // namespace keldo
