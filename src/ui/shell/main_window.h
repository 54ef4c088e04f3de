#pragma once

// The working window: the pages of the page table in one stacked area, a floating bottom bar,
// a profile chip and a notification stack over them, and the top bar with the elevation
// button. Pages reach the window only through the signals of their common base.

#include <QMainWindow>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSize>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

#include "auth/user.h"
#include "core/json.h"
#include "tweaks/catalog_engine.h"
#include "ui/pages/app_context.h"
#include "ui/shell/page_table.h"

class QStackedWidget;

namespace keldo {

class BottomNav;
class ConfigManager;
class FadeCover;
class ModernButton;
class NotificationManager;
class Page;
class ProfileChip;
class SettingsNotifier;
class Sidebar;
class ThemeManager;
class TweaksPage;

// The window size to start with: the stored size, 1280 x 800 where nothing usable is stored,
// held within 900..2560 x 600..1600.
QSize restored_window_size(const ConfigManager& config);

inline constexpr QSize kMinimumWindowSize{900, 600};

// The restored size within the screen's available area; never below the minimum size.
QSize fit_window_size(const QSize& wanted, const QSize& available);

// The avatar address the window shows for `user`: the record's own, else one derived from its
// id and avatar hash on Discord's content-delivery address `discord_cdn`; empty when neither
// gives one (a local guest, an id that is no number).
QString profile_avatar_url(const User& user, const std::string& discord_cdn);

// The page fade in milliseconds for a stored animation intensity (0, null or no number: 1.0).
int page_fade_ms(const Json& intensity);

// How long a notification of `level` stays, for the stored duration in seconds (held within
// 2..15): the whole duration for "success", four fifths of it for the other levels.
int notification_duration_ms(int seconds, const QString& level);

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // `services` are shared and outlive the window. `tweaks` is the engine and the states read
    // beforehand; without an engine the window loads the catalog and reads the states itself.
    // `pages` is the page table the window is built from.
    explicit MainWindow(const AppServices& services, LoadedTweaks tweaks = {},
                        PageTable pages = page_table(), QWidget* parent = nullptr);
    ~MainWindow() override;

    TweakEngine& engine() const { return *engine_; }
    // The tweaks' states, when the window was built with them still to come.
    void show_states(const TweakStates& states);
    Page* page(const QString& page_id) const;
    QStringList page_ids() const;
    QString current_page_id() const;
    TweaksPage* tweaks_page() const;
    NotificationManager* notifications() const { return notifications_; }
    BottomNav* bottom_nav() const { return bottom_nav_; }
    ProfileChip* profile_chip() const { return profile_chip_; }
    Sidebar* sidebar() const { return sidebar_; }
    ModernButton* admin_button() const { return admin_btn_; }
    QPropertyAnimation* page_animation() const { return _page_anim; }
    // The cover that fades the shown page in; running only during a fade.
    FadeCover* page_fade() const { return page_fade_; }

    // Makes the page current and marks it in the bottom bar and the sidebar, as a page's
    // open_page does; an id without a page changes nothing.
    void show_page(const QString& page_id);

    // Shows the signed-in user in the sidebar, the profile chip and the profile page.
    void set_user_profile(const User& user);
    // Shows nobody signed in there (after signing out).
    void show_guest();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void _switch_page(const QString& page_id);
    void _on_bottom_nav(const QString& page_id);
    void _notify(const QString& message, const QString& level = QStringLiteral("info"));
    void _on_theme_changed(const QString& theme_id, const QString& accent);
    void _apply_theme();
    void _elevate();
    void _build_ui(StateSource source, const TweakStates& states);
    void _add_page(const PageRow& row, Page* page);
    // Fades the current page in over the window's background.
    void _fade_in();
    void _on_settings_changed(const QStringList& keys);
    void _check_admin();
    void _restore_geometry();
    void _position_bottom_nav();
    // Builds and lays out the pages not shown yet, one at a time with pauses between, so that
    // no first visit of a page makes the user wait.
    void _build_ahead(std::size_t index, bool lay_out);

    ConfigManager& config_;
    ThemeManager& theme_;
    SessionManager* session_;
    const ActingUser* acting_;
    SettingsNotifier* settings_ = nullptr;
    std::shared_ptr<TweakEngine> engine_;
    PageTable table_;

    Sidebar* sidebar_ = nullptr;
    ModernButton* admin_btn_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    FadeCover* page_fade_ = nullptr;
    std::vector<std::pair<QString, Page*>> pages_;
    NotificationManager* notifications_ = nullptr;
    BottomNav* bottom_nav_ = nullptr;
    ProfileChip* profile_chip_ = nullptr;
    QPointer<QPropertyAnimation> _page_anim;
    bool built_ahead_started_ = false;
};

}  // namespace keldo
