#pragma once

// The page on which the user edits every setting of the settings file that is meant for the
// user: language, theme and accent, motion and effects, the tweak options and the behaviour of
// the application. Every change is stored at once. Theme and accent changes are announced so
// the window restyles itself; clearing the logs, resetting the settings and signing out are
// offered as actions.

#include <QString>

#include <functional>
#include <utility>
#include <vector>

#include "core/settings_keys.h"
#include "ui/pages/page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;

namespace keldo {

class ConfigManager;
class ModernButton;
struct AppContext;

class SettingsPage : public Page {
    Q_OBJECT

public:
    // Forgets the signed-in user; throws with a readable message when it cannot.
    using SignOut = std::function<void()>;

    SettingsPage(const AppContext& context, QWidget* parent = nullptr);
    explicit SettingsPage(ConfigManager& config, QWidget* parent = nullptr);

    // Whoever holds the session store gives the page the way to clear it. Without one there is
    // no stored sign-in to forget, and signing out only says so.
    void set_sign_out(SignOut sign_out) { sign_out_ = std::move(sign_out); }

    QComboBox* language_box() const { return language_; }
    QComboBox* theme_box() const { return theme_; }
    QLabel* accent_preview() const { return accent_preview_; }
    ModernButton* choose_color_button() const { return choose_color_; }
    // The check box of a boolean setting, or nullptr when the page has none for it.
    QCheckBox* check_box(const BoolSetting& key) const;
    QSlider* intensity_slider() const { return intensity_; }
    QSpinBox* duration_box() const { return duration_; }
    ModernButton* clear_logs_button() const { return clear_logs_; }
    ModernButton* reset_button() const { return reset_; }
    ModernButton* sign_out_button() const { return sign_out_button_; }

    void _save();
    void _on_theme();
    void _choose_accent();
    void _on_language();
    void _clear_logs();
    void _reset();
    void _logout();

signals:
    // The theme or the accent changed (both as stored).
    void theme_changed(const QString& theme_id, const QString& accent);
    // After every save, language change and reset.
    void settings_changed();

private:
    void _build();
    void _load();
    void _show_accent(const QString& accent);
    QCheckBox* _add_check(QWidget* card, const BoolSetting& key, const QString& text);
    bool _checked(const BoolSetting& key) const;

    ConfigManager& config_;
    SignOut sign_out_;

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
