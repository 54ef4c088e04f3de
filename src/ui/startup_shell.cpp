/*
 * Runs start-up as a chain of event loop steps: start() shows a page and begins the loading,
 * show_main() swaps in the wait page, and _open() builds the main window. The window and the
 * worker's states can be ready in either order, and _reveal() runs once both are. The worker
 * writes states_ and the GUI thread reads it only after loading_done_ is set, so it has no lock.
 * Failures in _open() or _reveal() end in _report_failure(), which lets show_main() be called
 * again.
 */
#include "ui/startup_shell.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

#include "core/config_manager.h"
#include "core/logging.h"
#include "ui/main_window.h"
#include "ui/message_box.h"

namespace keldo {

const QString StartupShell::kLoadingMessage = QStringLiteral(
    "The interface can take a moment to appear.\n"
    "Sorry for the wait — loading system info and tweaks…");
const QString StartupShell::kWaitMessage = QStringLiteral(
    "The UI can take a while to pop up.\n"
    "Sorry for the wait — preparing your workspace…");

QWidget* make_loading_page(const QString& message, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("WelcomeWindow"));
    auto* layout = new QVBoxLayout(page);
    layout->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(QStringLiteral("KELDO'S OPTIMIZER"), page);
    title->setObjectName(QStringLiteral("SectionTitle"));
    title->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(message, page);
    text->setObjectName(QStringLiteral("SectionSubtitle"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(title);
    layout->addSpacing(12);
    layout->addWidget(text);
    return page;
}

namespace {

// Plain division rounds toward zero, which would shift negative halves the other way: -101 / 2 is
// -50, while this gives -(102 / 2) = -51.
int half_rounded_down(int value) {
    return value >= 0 ? value / 2 : -((1 - value) / 2);
}

}  // namespace

// A 1100x720 window in a 1920x1040 area at (0, 0) goes to (410, 160); in an area 800 wide, x is
// -150. Adding left() and top() keeps it right on areas that do not start at the origin.
QPoint centred_position(const QRect& area, const QSize& size) {
    return {area.left() + half_rounded_down(area.width() - size.width()),
            area.top() + half_rounded_down(area.height() - size.height())};
}

StartupShell::StartupShell(ConfigManager& config, ThemeManager& theme, QWidget* parent)
    : QStackedWidget(parent), config_(config), theme_(theme) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("KELDO'S OPTIMIZER"));
    setMinimumSize(900, 600);
    resize(1100, 720);
    // After resize(), since the position is worked out from size().
    _centre_on_screen();
    loading_page_ = make_loading_page(kLoadingMessage, this);
    loading_page_->hide();
}

StartupShell::~StartupShell() {
    if (loader_ != nullptr) {
        // The worker writes to states_ through `this`, so it must end before the members are
        // destroyed; this can block until the running checks finish.
        loader_->wait();
        delete loader_;
    }
    // The main window is created without a parent, so it is deleted here. If it is already gone,
    // the QPointer is null and this does nothing.
    delete main_;
}

void StartupShell::_centre_on_screen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    move(centred_position(screen->availableGeometry(), size()));
}

void StartupShell::start() {
    addWidget(loading_page_);
    setCurrentWidget(loading_page_);
    show();
    // Lets the page paint before the engine is built, which happens on this same thread.
    QCoreApplication::processEvents();
    _begin_loading();
    QTimer::singleShot(100, this, &StartupShell::show_main);
}

void StartupShell::_begin_loading() {
    // engine_ doubles as the "already begun" mark: start() and show_main() both call this, and a
    // repeated opening does not read the states again.
    if (engine_) {
        return;
    }
    engine_ = make_catalog_engine();
    std::shared_ptr<const TweakEngine> engine = engine_;
    loader_ =
        QThread::create([this, engine] { states_ = read_states_in_parallel(engine->get_all()); });
    // Connected before start(), so a quick finish is not missed. As the shell lives on the GUI
    // thread, _on_loaded() is queued there and does not run on the worker.
    connect(loader_, &QThread::finished, this, &StartupShell::_on_loaded);
    loader_->start();
}

void StartupShell::_on_loaded() {
    if (loader_ != nullptr) {
        // finished is emitted just before the thread really ends; waiting closes that gap before
        // the object is deleted.
        loader_->wait();
        loader_->deleteLater();
        loader_ = nullptr;
    }
    loading_done_ = true;
    if (reveal_when_loaded_) {
        reveal_when_loaded_ = false;
        _reveal();
    }
}

void StartupShell::show_main() {
    // After a success opening_ stays true, so later calls do nothing; only a failure clears it.
    if (opening_) {
        return;
    }
    opening_ = true;
    const Json show_wait = config_.get("show_loading_message", true);
    // Only a stored boolean false skips the wait page. A value of another type counts as yes, and
    // get<bool>() is not reached for it.
    if (!show_wait.is_boolean() || show_wait.get<bool>()) {
        // The removed pages stay alive, hidden, as children of the shell.
        while (count() > 0) {
            QWidget* old = widget(0);
            removeWidget(old);
            old->setParent(this);
            old->hide();
        }
        QWidget* wait_page = make_loading_page(kWaitMessage, this);
        addWidget(wait_page);
        setCurrentWidget(wait_page);
        if (isHidden()) {
            show();
        }
        QCoreApplication::processEvents();
    }
    _begin_loading();
    // Returns to the event loop first, so the wait page can be drawn before the window's
    // constructor occupies this thread.
    QTimer::singleShot(80, this, &StartupShell::_open);
}

void StartupShell::_open() {
    try {
        // A window that was built but failed in _reveal() is reused on the next attempt.
        if (!main_) {
            LoadedTweaks tweaks;
            tweaks.engine = engine_;
            if (loading_done_) {
                tweaks.states = std::move(states_);
                tweaks.source = StateSource::Given;
                // states_ has been moved from, so this keeps _reveal() from handing it over again.
                states_delivered_ = true;
            } else {
                tweaks.source = StateSource::Later;
            }
            main_ = new MainWindow(&config_, &theme_, std::move(tweaks));
        }
    } catch (const std::exception& e) {
        _report_failure(e.what());
        return;
    } catch (...) {
        // Nothing may leave a timer's slot: the event loop cannot carry it.
        _report_failure("unknown error");
        return;
    }
    if (!loading_done_) {
        reveal_when_loaded_ = true;  // _on_loaded comes back to _reveal
        return;
    }
    _reveal();
}

void StartupShell::_reveal() {
    try {
        // True only for a window built with StateSource::Later. The flag is set after the call, so
        // states whose delivery threw are delivered again on a retry.
        if (!states_delivered_) {
            main_->show_states(states_);
            states_delivered_ = true;
        }
        hide();
        main_->show();
        main_->raise();
        main_->activateWindow();
        emit main_opened(true);
    } catch (const std::exception& e) {
        _report_failure(e.what());
    } catch (...) {
        _report_failure("unknown error");
    }
}

void StartupShell::_report_failure(const char* what) {
    get_logger("Main")->error("Failed to open main window: {}", what);
    // Cleared before the message and the signal, so whoever reacts to main_opened(false) can call
    // show_main() at once.
    opening_ = false;
    message_boxes().critical(
        this, QStringLiteral("Startup Error"),
        QStringLiteral("Could not open the main window:\n\n%1").arg(QString::fromUtf8(what)));
    emit main_opened(false);
}

}  // namespace keldo
