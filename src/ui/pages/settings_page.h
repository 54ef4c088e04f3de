#pragma once

// The page on which the user edits every setting of the settings file that is meant for the
// user: language, theme and accent, motion and effects, the tweak options and the behaviour of
// the application. Every change is stored at once. Theme and accent changes are announced so
// the window restyles itself; clearing the logs, resetting the settings and signing out are
// offered as actions.

#include <QString>

#include <optional>
#include <utility>
#include <vector>

#include "auth/user.h"
#include "core/settings_keys.h"
#include "ui/pages/page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;

namespace keldo {

class ConfigManager;
class GlassCard;
class ModernButton;
class Retranslated;
class SessionManager;
struct AppContext;

// The object name of the check box of a boolean setting ("AutoBackupCheck" for auto_backup),
// by which tests and tools find it.
QString setting_check_name(const BoolSetting& key);

class SettingsPage : public Page {
    Q_OBJECT

public:
    SettingsPage(const AppContext& context, QWidget* parent = nullptr);
    // `session` is the program's session store, or nullptr where it keeps none.
    explicit SettingsPage(ConfigManager& config, SessionManager* session = nullptr,
                          QWidget* parent = nullptr);

    // The controls are made, and loaded from the settings, when the page is first shown: not
    // while the window opens on another page. Tests find them by object name once shown.
    bool built() const { return built_; }
    // Built before its first show, the page loads the settings again when it is shown: they
    // may have changed meanwhile.
    void build_ahead() override;

protected:
    void showEvent(QShowEvent* event) override;

signals:
    // The theme or the accent changed (both as stored).
    void theme_changed(const QString& theme_id, const QString& accent);
    // After every save, language change and reset.
    void settings_changed();
    // The signed-in user was forgotten: whoever shows the user shows the guest now.
    void signed_out();

private:
    void _save();
    void _on_theme();
    void _choose_accent();
    void _on_language();
    void _clear_logs();
    void _reset();
    void _logout();
    std::optional<Provider> _signed_in_provider() const;
    void _name_sign_out();

    void _ensure_built();
    QCheckBox* _check_box(const BoolSetting& key) const;
    void _build();
    void _load();
    void _show_accent(const QString& accent);
    // `text` is the untranslated text, marked with QT_TR_NOOP.
    QCheckBox* _add_check(GlassCard* card, const BoolSetting& key, const char* text);
    bool _checked(const BoolSetting& key) const;

    ConfigManager& config_;
    SessionManager* session_ = nullptr;
    bool built_ = false;
    bool load_on_show_ = false;  // built ahead and not shown since
    Retranslated* texts_ = nullptr;

    QComboBox* language_ = nullptr;
    QComboBox* theme_ = nullptr;
    QLabel* accent_preview_ = nullptr;
    ModernButton* choose_color_ = nullptr;
    QSlider* intensity_ = nullptr;
    QSpinBox* duration_ = nullptr;
    ModernButton* clear_logs_ = nullptr;
    ModernButton* reset_ = nullptr;
    ModernButton* sign_out_button_ = nullptr;
    // In display order.
    std::vector<std::pair<BoolSetting, QCheckBox*>> checks_;
};

}  // namespace keldo
