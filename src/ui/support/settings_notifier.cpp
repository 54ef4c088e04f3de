/*
 * Forwards the settings store's listener callback as a Qt signal, with the key names converted to
 * a QStringList.
 */
#include "ui/support/settings_notifier.h"

#include "core/config_manager.h"

namespace keldo {

SettingsNotifier::SettingsNotifier(ConfigManager& config, QObject* parent)
    : QObject(parent), config_(config) {
    listener_ = config_.add_listener([this](const std::vector<std::string>& keys) {
        QStringList names;
        names.reserve(static_cast<qsizetype>(keys.size()));
        for (const std::string& key : keys) names << QString::fromStdString(key);
        emit changed(names);
    });
}

SettingsNotifier::~SettingsNotifier() {
    // The listener captures this, so it must not outlive the notifier.
    config_.remove_listener(listener_);
}

}  // namespace keldo
