#include "ui/app/startup_shell.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "auth/session_manager.h"
#include "core/acting_user.h"
#include "core/admin_rights.h"
#include "core/config_manager.h"
#include "core/logging.h"
#include "ui/app/login_page.h"
#include "ui/app/welcome_page.h"
#include "ui/shell/main_window.h"
#include "ui/support/background.h"
#include "ui/support/message_box.h"
#include "ui/support/retranslated.h"

namespace keldo {

// In English: the loading page shows them in the language of the moment.
const QString StartupShell::kLoadingMessage =
    QString::fromUtf8(QT_TRANSLATE_NOOP("keldo::StartupShell",
                                        "The interface can take a moment to appear.\n"
                                        "Sorry for the wait — loading system info and tweaks…"));
const QString StartupShell::kWaitMessage =
    QString::fromUtf8(QT_TRANSLATE_NOOP("keldo::StartupShell",
                                        "The UI can take a while to pop up.\n"
                                        "Sorry for the wait — preparing your workspace…"));

QWidget* make_loading_page(const QString& message, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("WelcomeWindow"));
    auto* layout = new QVBoxLayout(page);
    layout->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(QStringLiteral("KELDO'S OPTIMIZER"), page);
    title->setObjectName(QStringLiteral("SectionTitle"));
    title->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(page);
    text->setObjectName(QStringLiteral("SectionSubtitle"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(title);
    layout->addSpacing(12);
    layout->addWidget(text);
    const QByteArray source = message.toUtf8();
    (new Retranslated(page))->add([text, source] {
        text->setText(QCoreApplication::translate("keldo::StartupShell", source.constData()));
    });
    return page;
}

namespace {

// At least what the pre-render of the main window costs: with less left of the page's pause,
// it waits for the next page's pause, or the window is shown without it. On a slower machine
// the pre-render takes about as long as building the window took, and that is the room it needs.
constexpr qint64 kPreRenderRoomMs = 40;

int half_rounded_down(int value) {
    return value >= 0 ? value / 2 : -((1 - value) / 2);
}

}  // namespace

QPoint centred_position(const QRect& area, const QSize& size) {
    return {area.left() + half_rounded_down(area.width() - size.width()),
            area.top() + half_rounded_down(area.height() - size.height())};
}

const char* stage_name(StartupStage stage) {
    switch (stage) {
        case StartupStage::Idle: return "idle";
        case StartupStage::Loading: return "loading";
        case StartupStage::Login: return "login";
        case StartupStage::Welcome: return "welcome";
        case StartupStage::Waiting: return "waiting";
        case StartupStage::Opening: return "opening";
        case StartupStage::Main: return "main";
        case StartupStage::Failed: return "failed";
    }
    return "unknown";
}

bool startup_transition_allowed(StartupStage from, StartupStage to) {
    using S = StartupStage;
    switch (from) {
        case S::Idle: return to == S::Loading || to == S::Login || to == S::Welcome;
        case S::Login: return to == S::Welcome || to == S::Waiting || to == S::Opening;
        case S::Welcome: return to == S::Waiting || to == S::Opening;
        case S::Loading: return to == S::Waiting || to == S::Opening;
        case S::Waiting:
        case S::Opening: return to == S::Main || to == S::Failed;
        // Nothing retries on its own, but the opening is no longer under way: a later request
        // may open the window.
        case S::Failed: return to == S::Waiting || to == S::Opening;
        case S::Main: return false;
    }
    return false;
}

StartupShell::StartupShell(const AppServices& services, PageTable pages, QWidget* parent)
    : QStackedWidget(parent), services_(services), pages_(std::move(pages)) {
    // Whoever was signed in before this start is greeted as one returning.
    try {
        session_stored_at_start_ =
            services_.session != nullptr && services_.session->user().has_value();
    } catch (const std::exception&) {
        session_stored_at_start_ = false;
    }
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("KELDO'S OPTIMIZER"));
    setMinimumSize(900, 600);
    // On a screen smaller than that the shell takes what there is, as the main window does,
    // so the language choice in its corner is not pushed off the screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    resize(fit_window_size(QSize(1100, 720),
                           screen != nullptr ? screen->availableGeometry().size() : QSize()));
    _centre_on_screen();
    loading_page_ = make_loading_page(kLoadingMessage, this);
    loading_page_->hide();
}

// A state read still running holds the engine itself; its result is dropped with the shell.
StartupShell::~StartupShell() {
    delete main_;
}

void StartupShell::_centre_on_screen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    move(centred_position(screen->availableGeometry(), size()));
}

bool StartupShell::opening() const {
    return stage_ == StartupStage::Waiting || stage_ == StartupStage::Opening ||
           stage_ == StartupStage::Main;
}

StartupStage StartupShell::first_stage(const ConfigManager& config) {
    if (config.get(settings::show_login)) return StartupStage::Login;
    if (config.get(settings::show_welcome) && !config.get(settings::tutorial_done)) {
        return StartupStage::Welcome;
    }
    return StartupStage::Loading;
}

void StartupShell::set_after_first_paint(std::function<void()> work) {
    after_first_paint_ = std::move(work);
    if (after_first_paint_) installEventFilter(this);
}

bool StartupShell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && event->type() == QEvent::Paint && after_first_paint_) {
        removeEventFilter(this);
        // After this paint has reached the screen, before the next timer's work.
        QTimer::singleShot(0, this, &StartupShell::_run_after_first_paint);
    }
    return QStackedWidget::eventFilter(watched, event);
}

void StartupShell::_run_after_first_paint() {
    if (!after_first_paint_) return;
    removeEventFilter(this);
    const std::function<void()> work = std::move(after_first_paint_);
    after_first_paint_ = nullptr;
    try {
        work();
    } catch (const std::exception& e) {
        get_logger("Main")->warn("Start-up work after the first paint failed: {}", e.what());
    }
}

void StartupShell::_pause_begins(int ms) {
    pause_clock_.start();
    pause_ms_ = ms;
}

void StartupShell::start() {
    const StartupStage first = first_stage(services_.config);
    if (first == StartupStage::Welcome) {
        welcome_name_ = _display_name(std::nullopt);
        welcome_greeting_ = _greeting(std::nullopt);
    }
    _enter(first);
}

QString StartupShell::_display_name(const std::optional<User>& user) const {
    if (user) return QString::fromStdString(user->display_name());
    if (services_.session != nullptr && services_.session->user()) {
        return QString::fromStdString(services_.session->user()->display_name());
    }
    return {};
}

WelcomeGreeting StartupShell::_greeting(const std::optional<User>& user) const {
    if (session_stored_at_start_) return WelcomeGreeting::returning;
    return user ? WelcomeGreeting::first : WelcomeGreeting::guest;
}

void StartupShell::after_login(const std::optional<User>& user) {
    if (stage_ != StartupStage::Login) return;
    const ConfigManager& config = services_.config;
    if (config.get(settings::show_welcome) && !config.get(settings::tutorial_done)) {
        welcome_name_ = _display_name(user);
        welcome_greeting_ = _greeting(user);
        _enter(StartupStage::Welcome);
    } else {
        show_main();
    }
}

void StartupShell::on_welcome_finished(bool) {
    try {
        services_.config.set({{settings::tutorial_done, true}, {settings::show_welcome, false}});
    } catch (const std::exception& e) {
        // Not stored: the welcome page comes again at the next start, nothing worse.
        get_logger("Main")->warn("Could not store the finished welcome: {}", e.what());
    }
    QTimer::singleShot(30, Qt::PreciseTimer, this, &StartupShell::show_main);
}

void StartupShell::show_main() {
    _enter(services_.config.get(settings::show_loading_message) ? StartupStage::Waiting
                                                                : StartupStage::Opening);
}

bool StartupShell::_enter(StartupStage next) {
    if (!startup_transition_allowed(stage_, next)) {
        return false;
    }
    get_logger("Main")->debug("Start-up: {} -> {}", stage_name(stage_), stage_name(next));
    stage_ = next;
    emit stage_changed(next);
    switch (next) {
        case StartupStage::Loading:
            addWidget(loading_page_);
            setCurrentWidget(loading_page_);
            show();
            // Painted before anything slow begins.
            QCoreApplication::processEvents();
            // The page's time counts from when it is painted; the loading itself runs in it.
            // Precise: a coarse timer may end up to a twentieth later.
            QTimer::singleShot(100, Qt::PreciseTimer, this, &StartupShell::show_main);
            _pause_begins(100);
            _begin_loading();
            QTimer::singleShot(0, this, &StartupShell::_prepare_main);
            break;
        case StartupStage::Login: {
            auto* page = new LoginPage(services_.config, services_.session, this);
            if (services_.acting != nullptr) {
                page->set_sign_in_refusal(
                    QString::fromStdString(sign_in_refusal(*services_.acting)));
            }
            login_page_ = page;
            connect(page, &LoginPage::login_success, this,
                    [this](const User& user) { after_login(user); });
            connect(page, &LoginPage::skip_login, this, [this] { after_login(std::nullopt); });
            addWidget(page);
            setCurrentWidget(page);
            show();
            page->start_intro();
            QCoreApplication::processEvents();
            _begin_loading();
            break;
        }
        case StartupStage::Welcome: {
            auto* page = new WelcomePage(welcome_name_, services_.config, this, welcome_greeting_);
            welcome_page_ = page;
            connect(page, &WelcomePage::finished, this, &StartupShell::on_welcome_finished);
            // The login page is done with for good; its flow, if one still runs, ends with it.
            _replace_all(page);
            page->start();
            QCoreApplication::processEvents();
            _begin_loading();
            break;
        }
        case StartupStage::Waiting:
            // The page's time counts from the end of the one before: making and painting it
            // is part of its pause.
            QTimer::singleShot(80, Qt::PreciseTimer, this, &StartupShell::_open);
            _pause_begins(80);
            _show_only(make_loading_page(kWaitMessage, this));
            QCoreApplication::processEvents();
            _begin_loading();
            QTimer::singleShot(0, this, &StartupShell::_prepare_main);
            break;
        case StartupStage::Opening:
            _begin_loading();
            QTimer::singleShot(80, Qt::PreciseTimer, this, &StartupShell::_open);
            _pause_begins(80);
            QTimer::singleShot(0, this, &StartupShell::_prepare_main);
            break;
        case StartupStage::Main:
            hide();
            if (services_.config.get(settings::start_minimized)) {
                main_->showMinimized();
            } else {
                main_->show();
                main_->raise();
                main_->activateWindow();
            }
            emit main_opened(true);
            break;
        case StartupStage::Idle:
        case StartupStage::Failed: break;
    }
    return true;
}

void StartupShell::_show_only(QWidget* page) {
    // The removed pages stay alive, hidden, as children of the shell.
    while (count() > 0) {
        QWidget* old = widget(0);
        removeWidget(old);
        old->setParent(this);
        old->hide();
    }
    addWidget(page);
    setCurrentWidget(page);
    if (isHidden()) {
        show();
    }
}

void StartupShell::_replace_all(QWidget* page) {
    while (count() > 0) {
        QWidget* old = widget(0);
        removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    addWidget(page);
    setCurrentWidget(page);
    if (isHidden()) {
        show();
    }
}

void StartupShell::_begin_loading() {
    if (engine_) {
        return;
    }
    engine_ = make_catalog_engine();
    std::shared_ptr<const TweakEngine> engine = engine_;
    run_in_background(
        this, [engine] { return read_states_in_parallel(engine->get_all()); },
        [this](TweakStates states) { _on_loaded(std::move(states)); },
        [this](const QString&) { _on_loaded({}); });
}

void StartupShell::_on_loaded(TweakStates states) {
    states_ = std::move(states);
    if (open_due_ && stage_ != StartupStage::Main && stage_ != StartupStage::Failed) {
        _reveal();  // the window was due first and waited for the states
        return;
    }
    // Built already and not due yet: the states go in now, while a page waits anyway, so
    // that the texts they change are laid out before the window is shown, not as it opens.
    if (main_ && !states_given_ && stage_ != StartupStage::Main && stage_ != StartupStage::Failed) {
        try {
            main_->show_states(*states_);
            states_given_ = true;
        } catch (const std::exception& e) {
            // Tried again when the window opens, which reports what fails.
            get_logger("Main")->warn("Could not show the states yet: {}", e.what());
        }
    }
}

void StartupShell::_prepare_main() {
    // Only while a page that asks nothing of the user is shown: building the window blocks
    // the interface thread, which the login and welcome pages need for their motion.
    if (stage_ != StartupStage::Loading && stage_ != StartupStage::Waiting &&
        stage_ != StartupStage::Opening) {
        return;
    }
    // A standard user is asked about rights while the window is built; that dialog belongs
    // to the moment the window opens, not to the loading page.
    if (services_.config.get(settings::check_admin_on_start) && !is_admin()) {
        return;
    }
    if (!_build_main() || prepared_) {
        return;
    }
    // Styling, laying out and painting a window the first time costs as much as building it.
    // Done while a page waits anyway, so that showing the window later is only a repaint; but
    // not when the page's pause is nearly over, where it would hold back the next step (the
    // waiting page, or the window itself). The waiting page's pause may still have room.
    const qint64 room = std::max(kPreRenderRoomMs, build_ms_);
    if (pause_clock_.isValid() && pause_ms_ - pause_clock_.elapsed() < room) {
        get_logger("Main")->debug("Start-up: the pause is nearly over; no pre-render now");
        return;
    }
    prepared_ = true;
    main_->ensurePolished();
    main_->winId();
    QPixmap canvas(main_->size() * main_->devicePixelRatioF());
    canvas.setDevicePixelRatio(main_->devicePixelRatioF());
    main_->render(&canvas, {}, {}, QWidget::DrawChildren);
}

bool StartupShell::_build_main() {
    if (main_ || build_error_) {
        return main_ != nullptr;
    }
    // The full sheet and the remaining fonts come before the window that needs them.
    _run_after_first_paint();
    try {
        LoadedTweaks tweaks;
        tweaks.engine = engine_;
        if (states_) {
            tweaks.states = *states_;
            tweaks.source = StateSource::Given;
            states_given_ = true;
        } else {
            tweaks.source = StateSource::Later;
        }
        QElapsedTimer clock;
        clock.start();
        main_ = new MainWindow(services_, std::move(tweaks), pages_);
        build_ms_ = clock.elapsed();
    } catch (const std::exception& e) {
        build_error_ = e.what();
    } catch (...) {
        // Nothing may leave a timer's slot: the event loop cannot carry it.
        build_error_ = "unknown error";
    }
    return main_ != nullptr;
}

void StartupShell::_open() {
    if (stage_ != StartupStage::Waiting && stage_ != StartupStage::Opening) {
        return;
    }
    if (!_build_main()) {
        // Reported now, when the window was due: the page before stays, as it would had the
        // window been built only now.
        const std::string what = build_error_.value_or("unknown error");
        build_error_.reset();
        _fail(what.c_str());
        return;
    }
    try {
        if (services_.session != nullptr && services_.session->user()) {
            main_->set_user_profile(*services_.session->user());
        }
    } catch (const std::exception& e) {
        _fail(e.what());
        return;
    } catch (...) {
        _fail("unknown error");
        return;
    }
    open_due_ = true;
    if (states_) {
        _reveal();
    }
}

void StartupShell::_reveal() {
    try {
        if (!states_given_) {
            main_->show_states(*states_);
            states_given_ = true;
        }
        _enter(StartupStage::Main);
    } catch (const std::exception& e) {
        _fail(e.what());
    } catch (...) {
        _fail("unknown error");
    }
}

void StartupShell::_fail(const char* what) {
    open_due_ = false;
    get_logger("Main")->error("Failed to open main window: {}", what);
    _enter(StartupStage::Failed);
    message_boxes()->critical(
        this, tr("Startup Error"),
        tr("Could not open the main window:\n\n%1").arg(QString::fromUtf8(what)));
    emit main_opened(false);
}

}  // namespace keldo
