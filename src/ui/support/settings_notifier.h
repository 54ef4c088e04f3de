#pragma once

// The settings store's change notice as a Qt signal, for widgets that follow a setting.

#include <QObject>
#include <QStringList>

namespace keldo {

class ConfigManager;

// Whether `key` is among the names a change notice carries.
template <typename Key>
bool names_key(const QStringList& names, const Key& key) {
    return names.contains(QLatin1String(key.name.data(), static_cast<qsizetype>(key.name.size())));
}

class SettingsNotifier : public QObject {
    Q_OBJECT

public:
    // `config` must outlive the notifier.
    explicit SettingsNotifier(ConfigManager& config, QObject* parent = nullptr);
    ~SettingsNotifier() override;

    ConfigManager& config() const { return config_; }

signals:
    // After the change is stored: the names of the keys whose values changed.
    void changed(const QStringList& keys);

private:
    ConfigManager& config_;
    int listener_ = 0;
};

}  // namespace keldo
