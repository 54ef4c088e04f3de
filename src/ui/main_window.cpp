/*
 * Builds the main window around a stack of pages and keeps navigation, theme, size and
 * administrator state in step. The constructor first settles config, theme and engine, creating
 * whichever was not supplied, because styling and pages depend on them. pages_ maps ids to
 * widgets; clicks from the sidebar and the bottom bar are looked up there and end in _switch_page,
 * which fades the target in. The bottom bar and the profile chip float above the layout and are
 * placed by hand after each resize. Closing and restarting as administrator both ask
 * _apply_running first and are refused while tweaks are being applied.
 */
#include "ui/main_window.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/admin_rights.h"
#include "core/config_manager.h"
#include "core/logging.h"
#include "ui/admin_prompt.h"
#include "ui/theme_manager.h"
#include "ui/tweaks_page.h"
#include "ui/widgets/bottom_nav.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/notification.h"
#include "ui/widgets/profile_chip.h"
#include "ui/widgets/sidebar.h"

namespace keldo {

namespace {

// A stored value of another type, such as a number in a hand-edited file, counts as missing and
// gives the default.
QString setting_text(const ConfigManager& config, const char* key, const char* def) {
    const Json value = config.get(key, def);
    return value.is_string() ? QString::fromStdString(value.get<std::string>())
                             : QString::fromLatin1(def);
}

// Anything that is not a number, not finite or zero gives the fallback. A negative number passes
// through and is left to the caller's range.
int stored_dimension(const ConfigManager& config, const char* key, int fallback) {
    const Json value = config.get(key);
    if (!value.is_number()) {
        return fallback;
    }
    const double number = value.get<double>();
    if (!std::isfinite(number) || number == 0.0) {
        return fallback;
    }
    // Far outside any screen: clamp before narrowing so the cast stays defined.
    return static_cast<int>(std::clamp(number, -1.0e6, 1.0e6));
}

}  // namespace

// Width and height are limited separately. A missing or zero width gives 1280, 300 gives 900 and
// 5000 gives 2560.
QSize restored_window_size(const ConfigManager& config) {
    const int width = std::clamp(stored_dimension(config, "window_width", 1280), 900, 2560);
    const int height = std::clamp(stored_dimension(config, "window_height", 800), 600, 1600);
    return {width, height};
}

// Scales a base of 480 ms: 0.5 gives 240, and 100 is held at 20 and gives 9600. Zero counts as not
// set and gives the full 480, while a negative factor is clamped to 0 and gives no fade at all.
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

MainWindow::MainWindow(ConfigManager* config, ThemeManager* theme, LoadedTweaks tweaks,
                       QWidget* parent)
    : QMainWindow(parent), config_(config), theme_(theme) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("KELDO'S OPTIMIZER"));
    // A config or theme passed in stays the caller's and has to outlive the window. For a missing
    // one the window makes its own, and config_ or theme_ points at it. The config comes first
    // because the fallback theme reads its settings.
    if (config_ == nullptr) {
        own_config_ = std::make_unique<ConfigManager>();
        config_ = own_config_.get();
    }
    if (theme_ == nullptr) {
        own_theme_ =
            std::make_unique<ThemeManager>(setting_text(*config_, "theme", "dark"),
                                           setting_text(*config_, "accent_color", "#3B82F6"));
        theme_ = own_theme_.get();
    }

    // Replaces the whole bundle, not just the engine, so that source and states belong to the
    // engine in use.
    if (!tweaks.engine) {
        tweaks = load_tweaks();
    }
    engine_ = std::move(tweaks.engine);

    // The sheet goes on before the pages exist, so each widget is styled once, when it is
    // first shown, instead of all of them again.
    _apply_theme();
    // Needs engine_ and theme_ to be set. The administrator check has to follow it, since that may
    // post a notification and the notification manager is created in here.
    _build_ui(tweaks.source, tweaks.states);
    _restore_geometry();
    _check_admin();
    get_logger("MainWindow")
        ->info("Main window initialized. Tweaks loaded: {}", engine_->get_all().size());
}

// Members are destroyed before the QMainWindow base, and it is the base that deletes child
// widgets. Without the explicit delete the pages would still exist when engine_ is released.
MainWindow::~MainWindow() {
    // The pages hold pointers into the engine (and a running apply uses it): they go first.
    delete takeCentralWidget();
}

void MainWindow::show_states(const TweakStates& states) {
    tweaks_page_->show_states(states);
}

void MainWindow::_build_ui(StateSource source, const TweakStates& states) {
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    sidebar_ = new Sidebar(central);
    // The sidebar goes straight to _switch_page, whereas the bottom bar goes through
    // _on_bottom_nav, which also updates the sidebar. The sidebar is hidden at zero width here but
    // still gets every change of page, accent and status.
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
    admin_btn_ = new ModernButton(QStringLiteral("Run as Administrator"), top_bar, true);
    connect(admin_btn_, &QPushButton::clicked, this, &MainWindow::_elevate);
    // Asked once, so the button and the sidebar status further down show the same answer.
    const bool admin = is_admin();
    if (admin) {
        admin_btn_->setText(QStringLiteral("Running as Administrator"));
        admin_btn_->setEnabled(false);
    }
    top->addWidget(admin_btn_);
    column->addWidget(top_bar);

    stack_ = new QStackedWidget(central);
    column->addWidget(stack_, 1);
    row->addLayout(column, 1);
    setCentralWidget(central);

    // The pages in their fixed order; a page of a later part of the program joins here.
    tweaks_page_ = new TweaksPage(engine_.get(), config_, source, states, stack_);
    connect(tweaks_page_, &TweaksPage::notify, this, &MainWindow::_notify);
    _add_page(QStringLiteral("tweaks"), tweaks_page_);

    notifications_ = new NotificationManager(this);

    // front() needs at least one page, which the _add_page call above provides. With no
    // "dashboard" registered the first page added is shown, here "tweaks".
    const QString first =
        page(QStringLiteral("dashboard")) ? QStringLiteral("dashboard") : pages_.front().first;
    // Set directly and not through _switch_page, so the first page appears without a fade; the
    // bottom bar it would mark does not exist yet.
    stack_->setCurrentWidget(page(first));

    // Children of the window and not of a layout, so they lie over the pages and need
    // _position_bottom_nav to place them.
    bottom_nav_ = new BottomNav(this);
    profile_chip_ = new ProfileChip(this);
    bottom_nav_->show();
    profile_chip_->show();
    connect(bottom_nav_, &BottomNav::page_changed, this, &MainWindow::_on_bottom_nav);
    bottom_nav_->set_active(first);
    sidebar_->set_active(first);
    // Put off until the event loop runs, because the constructor sets the window size only after
    // this method has returned.
    QTimer::singleShot(0, this, &MainWindow::_position_bottom_nav);

    sidebar_->set_admin_status(admin);
    sidebar_->set_accent(theme_->get(QStringLiteral("accent"), QStringLiteral("#3B82F6")));
}

// Pages have to be added through here: the stack shows and owns the widget, while pages_ supplies
// its id and order. An id used twice would make page() find just the first.
void MainWindow::_add_page(const QString& page_id, QWidget* widget) {
    pages_.emplace_back(page_id, widget);
    stack_->addWidget(widget);
}

QWidget* MainWindow::page(const QString& page_id) const {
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

// Looks up the shown widget in pages_; the result is empty when the stack shows none of them.
QString MainWindow::current_page_id() const {
    for (const auto& [id, widget] : pages_) {
        if (widget == stack_->currentWidget()) {
            return id;
        }
    }
    return {};
}

// An unknown id changes nothing, neither the shown page nor the mark in the bottom bar.
void MainWindow::_switch_page(const QString& page_id) {
    QWidget* target = page(page_id);
    if (target == nullptr) {
        return;
    }
    bottom_nav_->set_active(page_id);
    // Switching again during a fade would leave the earlier page half transparent when it is next
    // shown, so every page loses its effect first. Removing an effect also deletes it.
    for (const auto& entry : pages_) {
        entry.second->setGraphicsEffect(nullptr);
    }
    stack_->setGraphicsEffect(nullptr);

    auto* effect = new QGraphicsOpacityEffect(target);
    // Transparent before the page becomes the current one; otherwise it could flash at full
    // strength ahead of the fade.
    effect->setOpacity(0.0);
    target->setGraphicsEffect(effect);
    stack_->setCurrentWidget(target);

    auto* anim = new QPropertyAnimation(effect, "opacity", this);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    anim->setDuration(page_fade_ms(config_->get("animation_intensity")));
    // Weak pointers, because the page or the effect may be gone by the end of the fade: another
    // switch deletes the effect.
    QPointer<QWidget> page_ptr = target;
    QPointer<QGraphicsOpacityEffect> effect_ptr = effect;
    // Connected before start(), since a fade of 0 ms can finish inside that call. The effect comes
    // off only if the page still carries this very one, so an old fade cannot end a newer one.
    // Once it is off, the page is drawn directly again, not through an offscreen image.
    connect(anim, &QPropertyAnimation::finished, this, [page_ptr, effect_ptr] {
        if (page_ptr && effect_ptr && page_ptr->graphicsEffect() == effect_ptr) {
            page_ptr->setGraphicsEffect(nullptr);
        }
    });
    _page_anim = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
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
    // _switch_page marks the bottom bar but not the sidebar, so the sidebar is marked here.
    sidebar_->set_active(page_id);
    _switch_page(page_id);
}

void MainWindow::_notify(const QString& message, const QString& level) {
    notifications_->show(message, level, level == QStringLiteral("success") ? 4000 : 3200);
}

void MainWindow::_on_theme_changed(const QString& theme_id, const QString& accent) {
    theme_->set_theme(theme_id);
    theme_->set_accent(accent);
    _apply_theme();
    // Stores the theme id the manager reports after the change, not the one asked for; the accent
    // is stored as it was passed.
    config_->update(
        Json{{"theme", theme_->theme_id().toStdString()}, {"accent_color", accent.toStdString()}});
    sidebar_->set_accent(accent);
}

void MainWindow::_apply_theme() {
    setStyleSheet(theme_->build_stylesheet());
}

// False as well while there is no tweaks page yet.
bool MainWindow::_apply_running() const {
    return tweaks_page_ && tweaks_page_->apply_busy();
}

void MainWindow::_elevate() {
    if (is_admin()) {
        return;
    }
    if (_apply_running()) {
        // Restarting ends this process, which would cut the run off halfway through a tweak.
        _notify(QStringLiteral("Tweaks are being applied — restart as Administrator when the "
                               "run has finished."),
                QStringLiteral("warning"));
        return;
    }
    // When the prompt returns true, nothing more is done here. Otherwise the restart is requested
    // directly, and a notification follows if that fails too.
    if (show_admin_prompt(this)) {
        return;
    }
    if (!request_admin({}, true)) {
        _notify(QStringLiteral("Could not restart as Administrator: the request was declined "
                               "or is not available."),
                QStringLiteral("warning"));
    }
}

void MainWindow::_check_admin() {
    const Json check = config_->get("check_admin_on_start", true);
    // Only a stored boolean false turns the check off. A missing setting defaults to true, and a
    // value of another type, such as the text "false", leaves it on.
    if ((check.is_boolean() && !check.get<bool>()) || is_admin()) {
        return;
    }
    if (!show_admin_prompt(this)) {
        _notify(QStringLiteral("Running as standard user — some tweaks need Administrator."),
                QStringLiteral("warning"));
    }
}

void MainWindow::_restore_geometry() {
    resize(restored_window_size(*config_));
}

void MainWindow::_position_bottom_nav() {
    profile_chip_->adjustSize();
    // 18 pixels in from the left and bottom edges. The size has to be adjusted first, because the
    // position depends on the chip's height.
    profile_chip_->move(18, height() - profile_chip_->height() - 18);
    profile_chip_->raise();

    bottom_nav_->adjustSize();
    const int w = bottom_nav_->width() > 100 ? bottom_nav_->width() : 280;
    // Centres the bar 18 pixels above the bottom edge. In a window of 1280 x 800, a bar of 400 x
    // 60 goes to x = 440 and y = 722.
    const int x = (width() - w) / 2;
    const int y = height() - bottom_nav_->height() - 18;
    bottom_nav_->setFixedWidth(std::max(w, 300));
    // In a very small window the position stops at 8, so the bar's top left corner stays inside.
    bottom_nav_->move(std::max(8, x), std::max(8, y));
    // The bar shares its parent with the central widget, which could otherwise cover it.
    bottom_nav_->raise();
    bottom_nav_->show();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // A resize can arrive before _build_ui has created these two, hence the null checks.
    if (bottom_nav_ != nullptr) {
        _position_bottom_nav();
    }
    if (notifications_ != nullptr) {
        notifications_->_reposition();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (_apply_running()) {
        // Ending the process mid-run could leave a tweak half applied.
        event->ignore();
        _notify(QStringLiteral("Tweaks are being applied — the window can be closed when the "
                               "run has finished."),
                QStringLiteral("warning"));
        return;
    }
    // Done only once the close is certain; a close refused above leaves the thread alone.
    sidebar_->_stop_avatar_thread();
    const Json remember = config_->get("remember_window_size", true);
    // Missing or not a boolean counts as yes, so only a stored false keeps the old size.
    if (!remember.is_boolean() || remember.get<bool>()) {
        // geometry() leaves out the window frame, as does the resize() that restores the size.
        // With the frame included the window would grow at every start.
        const QRect g = geometry();
        config_->update(Json{{"window_width", g.width()},
                             {"window_height", g.height()},
                             {"window_x", g.x()},
                             {"window_y", g.y()}});
    }
    QMainWindow::closeEvent(event);
}

}  // namespace keldo
