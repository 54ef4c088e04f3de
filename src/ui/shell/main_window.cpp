#include "ui/shell/main_window.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>

#include "auth/endpoints.h"
#include "auth/session_manager.h"

#include "core/acting_user.h"
#include "core/admin_rights.h"
#include "core/config_manager.h"
#include "core/logging.h"
#include "ui/pages/page.h"
#include "ui/pages/profile_page.h"
#include "ui/pages/settings_page.h"
#include "ui/pages/tweaks_page.h"
#include "ui/shell/bottom_nav.h"
#include "ui/shell/profile_chip.h"
#include "ui/shell/sidebar.h"
#include "ui/style/theme_manager.h"
#include "ui/support/admin_prompt.h"
#include "ui/support/interface_effects.h"
#include "ui/support/retranslated.h"
#include "ui/support/settings_notifier.h"
#include "ui/support/smooth_scroll.h"
#include "ui/widgets/fade_cover.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/notification.h"
#include "ui/widgets/page_scroll.h"

namespace keldo {

namespace {

// The pages not shown yet are built this long after the window first appears, one by one.
constexpr int kBuildAheadAfterMs = 1000;
constexpr int kBuildAheadGapMs = 40;

// A stored size of zero, or none that can be used, means the default.
int stored_dimension(const ConfigManager& config, const IntSetting& key) {
    const int value = config.get(key);
    return value == 0 ? key.fallback : value;
}

}  // namespace

QSize restored_window_size(const ConfigManager& config) {
    const int width = std::clamp(stored_dimension(config, settings::window_width), 900, 2560);
    const int height = std::clamp(stored_dimension(config, settings::window_height), 600, 1600);
    return {width, height};
}

QSize fit_window_size(const QSize& wanted, const QSize& available) {
    if (!available.isValid() || available.isEmpty()) return wanted;
    return wanted.boundedTo(available).expandedTo(kMinimumWindowSize);
}

namespace {

// (n >> 22) mod 6 for a decimal integer of any length, as Discord's default avatar numbers
// are made; nothing for a text that is no integer. Only n modulo 6 * 2^22 matters, which
// keeps the arithmetic small for ids longer than 64 bits (a Google account's id).
std::optional<int> default_avatar_number(std::string_view id) {
    constexpr std::uint64_t kModulus = 6ull << 22;
    bool negative = false;
    if (!id.empty() && (id.front() == '+' || id.front() == '-')) {
        negative = id.front() == '-';
        id.remove_prefix(1);
    }
    if (id.empty()) return std::nullopt;
    std::uint64_t rest = 0;
    for (const char c : id) {
        if (c < '0' || c > '9') return std::nullopt;
        rest = (rest * 10 + static_cast<std::uint64_t>(c - '0')) % kModulus;
    }
    if (negative) rest = (kModulus - rest) % kModulus;  // the floor of a negative number
    return static_cast<int>(rest >> 22);
}

std::string without_trailing_slashes(std::string base) {
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

}  // namespace

QString profile_avatar_url(const User& user, const std::string& discord_cdn) {
    try {
        if (const auto own = user.avatar_url(discord_cdn); own && !own->empty()) {
            return QString::fromStdString(*own);
        }
    } catch (const std::exception&) {
        // Derived below instead.
    }
    const std::string base = without_trailing_slashes(discord_cdn);
    if (user.avatar && !user.avatar->empty()) {
        // Only ids and hashes that are plain path segments: the record may come from an
        // edited session file.
        const QString id = QString::fromStdString(user.id);
        const QString hash = QString::fromStdString(*user.avatar);
        const auto plain = [](const QString& text) {
            return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
                return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-');
            });
        };
        if (!plain(id) || !plain(hash)) return {};
        return QString::fromStdString(base) + QStringLiteral("/avatars/%1/%2.%3?size=256")
                                                  .arg(id, hash,
                                                       hash.startsWith(QStringLiteral("a_"))
                                                           ? QStringLiteral("gif")
                                                           : QStringLiteral("png"));
    }
    if (const auto number = default_avatar_number(user.id)) {
        return QString::fromStdString(base) + QStringLiteral("/embed/avatars/%1.png").arg(*number);
    }
    return {};
}

int page_fade_ms(const Json& intensity) {
    double factor = 1.0;
    if (intensity.is_number()) {
        const double value = intensity.get<double>();
        if (std::isfinite(value) && value != 0.0) {
            factor = value;
        }
    }
    // A negative or absurd factor from a hand-edited file must not give a negative or endless
    // animation.
    return static_cast<int>(std::trunc(480.0 * std::clamp(factor, 0.0, 20.0)));
}

int notification_duration_ms(int seconds, const QString& level) {
    const int ms = std::clamp(seconds, 2, 15) * 1000;
    return level == QStringLiteral("success") ? ms : ms * 4 / 5;
}

MainWindow::MainWindow(const AppServices& services, LoadedTweaks tweaks, PageTable pages,
                       QWidget* parent)
    : QMainWindow(parent),
      config_(services.config),
      theme_(services.theme),
      session_(services.session),
      acting_(services.acting),
      table_(std::move(pages)) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("KELDO'S OPTIMIZER"));
    // Below this the cards are cut off and the bottom bar covers the profile chip.
    setMinimumSize(kMinimumWindowSize);

    if (!tweaks.engine) {
        tweaks = load_tweaks();
    }
    engine_ = std::move(tweaks.engine);

    settings_ = new SettingsNotifier(config_, this);
    connect(settings_, &SettingsNotifier::changed, this, &MainWindow::_on_settings_changed);

    follow_interface_settings(config_, theme_);
    install_smooth_scrolling();
    // The sheet goes on before the pages exist, so each widget is styled once, when it is
    // first shown, instead of all of them again.
    _apply_theme();
    _build_ui(tweaks.source, tweaks.states);
    _restore_geometry();
    _check_admin();
    // Once per run: whose settings the per-user tweaks change when that is not simply the
    // account the program runs as.
    if (acting_ != nullptr && !acting_->notice.empty()) {
        _notify(QString::fromStdString(acting_->notice), QStringLiteral("warning"));
    }
    if (session_ != nullptr && session_->user()) {
        set_user_profile(*session_->user());
    }
    get_logger("MainWindow")
        ->info("Main window initialized. Tweaks loaded: {}", engine_->get_all().size());
    if (session_ != nullptr && session_->user()) {
        // Once more after the window has been shown and laid out, so the chip takes the
        // width of the name in its final font.
        QTimer::singleShot(150, this, [this] {
            if (session_->user()) set_user_profile(*session_->user());
        });
    }
}

void MainWindow::set_user_profile(const User& user) {
    try {
        QString name = QString::fromStdString(user.display_name());
        if (name.isEmpty()) name = QString::fromStdString(user.username);
        if (name.isEmpty()) name = tr("User");
        const QString username = QString::fromStdString(user.username);
        const QString avatar =
            profile_avatar_url(user, DiscordEndpoints::from_settings(config_).cdn_url);
        sidebar_->set_user(name, username, avatar);
        profile_chip_->set_user(name, username, avatar);
        if (auto* profile = qobject_cast<ProfilePage*>(page(QStringLiteral("profile")))) {
            profile->refresh();
        }
        get_logger("MainWindow")
            ->info("Profile set: {} (@{})", name.toStdString(), username.toStdString());
    } catch (const std::exception& e) {
        get_logger("MainWindow")->warn("Could not set profile: {}", e.what());
    }
}

void MainWindow::show_guest() {
    sidebar_->show_guest();
    profile_chip_->show_guest();
    if (auto* profile = qobject_cast<ProfilePage*>(page(QStringLiteral("profile")))) {
        profile->refresh();
    }
    get_logger("MainWindow")->info("Profile cleared: guest");
}

MainWindow::~MainWindow() {
    // The pages hold pointers into the engine: they go first.
    delete takeCentralWidget();
}

void MainWindow::show_states(const TweakStates& states) {
    if (TweaksPage* tweaks = tweaks_page()) tweaks->show_states(states);
}

TweaksPage* MainWindow::tweaks_page() const {
    return qobject_cast<TweaksPage*>(page(QStringLiteral("tweaks")));
}

void MainWindow::_build_ui(StateSource source, const TweakStates& states) {
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    sidebar_ = new Sidebar(sidebar_items(table_), central);
    connect(sidebar_, &Sidebar::page_changed, this, &MainWindow::_switch_page);
    sidebar_->hide();
    sidebar_->setFixedWidth(0);
    row->addWidget(sidebar_);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top_bar = new QFrame(central);
    top_bar->setFixedHeight(56);
    // Scoped by name: a bare declaration would also clear the elevation button's background.
    top_bar->setObjectName(QStringLiteral("TopBar"));
    top_bar->setStyleSheet(QStringLiteral("#TopBar { background: transparent; }"));
    auto* top = new QHBoxLayout(top_bar);
    top->setContentsMargins(24, 8, 24, 8);
    top->addStretch();
    admin_btn_ = new ModernButton(QString(), top_bar, true);
    connect(admin_btn_, &QPushButton::clicked, this, &MainWindow::_elevate);
    const bool admin = is_admin();
    if (admin) admin_btn_->setEnabled(false);
    (new Retranslated(top_bar))->add([this, admin] {
        admin_btn_->setText(admin ? tr("Running as Administrator") : tr("Run as Administrator"));
    });
    top->addWidget(admin_btn_);
    column->addWidget(top_bar);

    stack_ = new QStackedWidget(central);
    column->addWidget(stack_, 1);
    page_fade_ = new FadeCover(stack_);
    // The profile chip and the bottom bar float over this strip, never over a page.
    column->addSpacing(kOverlayStrip);
    row->addLayout(column, 1);
    setCentralWidget(central);

    const AppContext context{
        config_, *settings_,
        theme_,  session_,
        engine_, source,
        &states, [this](const QString& message, const QString& level) {
                                 _notify(message, level); },
        acting_};
    for (const PageRow& row : table_) {
        if (row.build) _add_page(row, row.build(context, stack_));
    }
    // The activity lines of every page go to the profile page's history.
    if (auto* profile = qobject_cast<ProfilePage*>(page(QStringLiteral("profile")))) {
        for (const auto& entry : pages_) {
            connect(entry.second, &Page::history_line, profile, &ProfilePage::add_history);
        }
    }
    if (auto* settings_page = qobject_cast<SettingsPage*>(page(QStringLiteral("settings")))) {
        connect(settings_page, &SettingsPage::theme_changed, this, &MainWindow::_on_theme_changed);
        connect(settings_page, &SettingsPage::signed_out, this, &MainWindow::show_guest);
    }

    notifications_ = new NotificationManager(this);

    const QString first = pages_.empty() ? QString() : pages_.front().first;
    if (!pages_.empty()) stack_->setCurrentWidget(pages_.front().second);

    bottom_nav_ = new BottomNav(bar_items(table_), this);
    profile_chip_ = new ProfileChip(this);
    bottom_nav_->show();
    profile_chip_->show();
    connect(bottom_nav_, &BottomNav::page_changed, this, &MainWindow::_on_bottom_nav);
    bottom_nav_->set_active(first);
    sidebar_->set_active(first);
    QTimer::singleShot(0, this, &MainWindow::_position_bottom_nav);

    sidebar_->set_admin_status(admin);
    sidebar_->set_accent(theme_.get(QStringLiteral("accent"), QStringLiteral("#3B82F6")));
}

void MainWindow::_add_page(const PageRow& row, Page* page) {
    // Every page talks to the window the same way, connected here once.
    connect(page, &Page::notify, this, &MainWindow::_notify);
    connect(page, &Page::open_page, this, &MainWindow::show_page);
    // Closing and elevation ask for running work through the one facility, which hears of
    // each page's work from here.
    RunningWork::add(page, [page] { return page->running_work(); });
    pages_.emplace_back(row.id, page);
    stack_->addWidget(page);
}

Page* MainWindow::page(const QString& page_id) const {
    for (const auto& [id, widget] : pages_) {
        if (id == page_id) {
            return widget;
        }
    }
    return nullptr;
}

QStringList MainWindow::page_ids() const {
    QStringList ids;
    for (const auto& entry : pages_) {
        ids << entry.first;
    }
    return ids;
}

QString MainWindow::current_page_id() const {
    for (const auto& [id, widget] : pages_) {
        if (widget == stack_->currentWidget()) {
            return id;
        }
    }
    return {};
}

void MainWindow::show_page(const QString& page_id) {
    if (page(page_id) == nullptr) return;
    sidebar_->set_active(page_id);
    _switch_page(page_id);
}

void MainWindow::_switch_page(const QString& page_id) {
    Page* target = page(page_id);
    if (target == nullptr) {
        return;
    }
    bottom_nav_->set_active(page_id);
    for (const auto& entry : pages_) {
        entry.second->setGraphicsEffect(nullptr);
    }
    stack_->setGraphicsEffect(nullptr);
    stack_->setCurrentWidget(target);
    if (interface_effects().page_fade()) {
        _fade_in();
    } else {
        page_fade_->stop();
    }
    try {
        target->page_shown();
    } catch (const std::exception& e) {
        get_logger("MainWindow")
            ->warn("Could not refresh page {}: {}", page_id.toStdString(), e.what());
    }
}

void MainWindow::_fade_in() {
    // The page is current and painted from the first frame; only a fill of the window's own
    // background over it fades away, which looks the same as fading the page in over that
    // background without painting the page off screen on every frame.
    QColor background(theme_.get(QStringLiteral("bg_primary")));
    if (!background.isValid()) background = palette().color(QPalette::Window);
    _page_anim =
        page_fade_->start(background, page_fade_ms(config_.raw(settings::animation_intensity)));
}

void MainWindow::_on_bottom_nav(const QString& page_id) {
    if (page(page_id) == nullptr) {
        // The bar marked its own button on the click; with no page behind that button the
        // shown page stays, and so must the mark.
        const QString shown = current_page_id();
        bottom_nav_->set_active(shown);
        sidebar_->set_active(shown);
        return;
    }
    sidebar_->set_active(page_id);
    _switch_page(page_id);
}

void MainWindow::_notify(const QString& message, const QString& level) {
    notifications_->show(
        message, level,
        notification_duration_ms(config_.get(settings::notification_duration_sec), level));
}

void MainWindow::_on_theme_changed(const QString& theme_id, const QString& accent) {
    // A choice the window already shows (a reset that kept the theme) needs no restyle, which
    // costs a noticeable moment on a full window.
    if (theme_id != theme_.theme_id() || accent != theme_.requested_accent()) {
        theme_.set_theme(theme_id);
        theme_.set_accent(accent);
        _apply_theme();
    }
    sidebar_->set_accent(theme_.accent());
    config_.set({{settings::theme, theme_.theme_id().toStdString()},
                 {settings::accent_color, accent.toStdString()}});
}

void MainWindow::_on_settings_changed(const QStringList& keys) {
    // The theme and the accent arrive through the settings page's theme_changed; the notice
    // carries the other settings the style sheet follows.
    if (names_interface_setting(keys) && follow_interface_settings(config_, theme_)) {
        _apply_theme();
    }
}

void MainWindow::_apply_theme() {
    setStyleSheet(theme_.build_stylesheet());
}

void MainWindow::_elevate() {
    if (is_admin()) {
        return;
    }
    if (const auto running = RunningWork::current()) {
        // Restarting ends this process, which would cut the work off halfway through.
        _notify(refusal_text(*running, CutOffAction::restart), QStringLiteral("warning"));
        return;
    }
    if (show_admin_prompt(this)) {
        return;
    }
    if (const std::string why_not = request_admin_explained({}, true); !why_not.empty()) {
        _notify(QString::fromStdString(why_not), QStringLiteral("warning"));
    }
}

void MainWindow::_check_admin() {
    // Once per run: the welcome screen may have asked already.
    if (!config_.get(settings::check_admin_on_start) || is_admin() ||
        admin_prompt_shown_this_run()) {
        return;
    }
    if (!show_admin_prompt(this)) {
        _notify(tr("Running as standard user — some tweaks need Administrator."),
                QStringLiteral("warning"));
    }
}

void MainWindow::_restore_geometry() {
    const QScreen* shown_on = screen();
    resize(fit_window_size(restored_window_size(config_),
                           shown_on != nullptr ? shown_on->availableGeometry().size() : QSize()));
}

void MainWindow::_position_bottom_nav() {
    profile_chip_->adjustSize();
    profile_chip_->move(kOverlayMargin, height() - profile_chip_->height() - kOverlayMargin);
    profile_chip_->raise();

    bottom_nav_->adjustSize();
    const int w = bottom_nav_->width() > 100 ? bottom_nav_->width() : 280;
    const int x = (width() - w) / 2;
    const int y = height() - bottom_nav_->height() - kOverlayMargin;
    bottom_nav_->setFixedWidth(std::max(w, 300));
    bottom_nav_->move(std::max(8, x), std::max(8, y));
    bottom_nav_->raise();
    bottom_nav_->show();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (built_ahead_started_) return;
    built_ahead_started_ = true;
    // Once the window has opened and the first page has settled.
    QTimer::singleShot(kBuildAheadAfterMs, this, [this] { _build_ahead(0, false); });
}

void MainWindow::_build_ahead(std::size_t index, bool lay_out) {
    if (index >= pages_.size()) return;
    Page* page = pages_[index].second;
    const bool shown_already = page == stack_->currentWidget();
    if (!shown_already && !lay_out) {
        // Building and laying out are separate steps: each is one short stretch of the
        // interface thread, and input is handled between them.
        page->build_ahead();
        QTimer::singleShot(0, this, [this, index] { _build_ahead(index, true); });
        return;
    }
    if (!shown_already) {
        // Styled and laid out at the size it will have, as a first show would do: rendering
        // a hidden widget sends it its pending resizes and activates its layouts, and one
        // pixel is all that is painted of it.
        page->resize(stack_->size());
        QPixmap pixel(1, 1);
        page->render(&pixel, {}, QRegion(0, 0, 1, 1), QWidget::DrawChildren);
    }
    QTimer::singleShot(kBuildAheadGapMs, this, [this, index] { _build_ahead(index + 1, false); });
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (bottom_nav_ != nullptr) {
        _position_bottom_nav();
    }
    if (notifications_ != nullptr) {
        notifications_->_reposition();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (const auto running = RunningWork::current()) {
        // Ending the process mid-run could leave a tweak half applied.
        event->ignore();
        _notify(refusal_text(*running, CutOffAction::close), QStringLiteral("warning"));
        return;
    }
    sidebar_->_stop_avatar_thread();
    if (config_.get(settings::remember_window_size)) {
        const QRect g = geometry();
        config_.set({{settings::window_width, g.width()},
                     {settings::window_height, g.height()},
                     {settings::window_x, g.x()},
                     {settings::window_y, g.y()}});
    }
    QMainWindow::closeEvent(event);
}

}  // namespace keldo
