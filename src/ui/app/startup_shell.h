#pragma once

// The temporary window that start-up shows while the main window is prepared: the login page
// (when the login is on), the first-run welcome page, or a loading page; then a wait page and
// the main window, which is built once. The tweaks' states are read in the background
// meanwhile, so the pages stay painted and responsive. The shell moves through its stages by
// one transition function; a step the table does not allow is ignored.

#include <QElapsedTimer>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStackedWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "auth/user.h"
#include "tweaks/catalog_engine.h"
#include "tweaks/state_reader.h"
#include "ui/app/login_page.h"
#include "ui/app/welcome_page.h"
#include "ui/pages/app_context.h"
#include "ui/shell/main_window.h"
#include "ui/shell/page_table.h"

namespace keldo {

class ConfigManager;
class ThemeManager;

// A page of the start-up: the product title over a two-line message.
QWidget* make_loading_page(const QString& message, QWidget* parent = nullptr);

// Where a window of `size` goes to sit in the middle of `area`; halves round down, also when
// the window is larger than the area.
QPoint centred_position(const QRect& area, const QSize& size);

enum class StartupStage {
    Idle,     // built, not started
    Loading,  // the loading page
    Login,    // the login page
    Welcome,  // the first-run welcome page
    Waiting,  // the wait page, then the main window is opened
    Opening,  // the main window is opened over the page shown before
    Main,     // the main window is shown, the shell hidden
    Failed,   // the main window could not be opened; the shell stays with an error box
};

const char* stage_name(StartupStage stage);

// Whether the shell may go from one stage to the next.
bool startup_transition_allowed(StartupStage from, StartupStage to);

class StartupShell : public QStackedWidget {
    Q_OBJECT

public:
    // The loading and the waiting page's words, in English (the page shows their translation).
    static const QString kLoadingMessage;
    static const QString kWaitMessage;

    // `pages` is the page table the main window is built from.
    explicit StartupShell(const AppServices& services, PageTable pages = page_table(),
                          QWidget* parent = nullptr);
    ~StartupShell() override;

    // The page start() shows first: Login, Welcome or Loading, as the settings say.
    static StartupStage first_stage(const ConfigManager& config);

    // Runs once, as soon as the first page has been painted, or before the main window is
    // built should that come first: the work the first paint need not wait for.
    void set_after_first_paint(std::function<void()> work);

    // Shows the first page (the login page, the welcome page or the loading page, as the
    // settings say) and starts preparing the tweaks.
    void start();
    // Opens the main window once (a second call does nothing).
    void show_main();
    // The login page is done: with a user who signed in, or none when the user went on as a
    // guest. Shows the welcome page when it is due, otherwise opens the main window.
    void after_login(const std::optional<User>& user);
    // The welcome page is done: it is not shown again, and the main window opens 30 ms later.
    void on_welcome_finished(bool tutorial_taken = true);

    StartupStage stage() const { return stage_; }
    MainWindow* main_window() const { return main_; }
    // True once the opening of the main window has begun (and not failed).
    bool opening() const;
    QWidget* loading_page() const { return loading_page_; }
    LoginPage* login_page() const { return login_page_; }
    WelcomePage* welcome_page() const { return welcome_page_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The main window is shown (or could not be built: `ok` false).
    void main_opened(bool ok);
    void stage_changed(keldo::StartupStage stage);

private:
    // Moves to `next` and does what entering it means; false (and nothing done) when the
    // table does not allow the step.
    bool _enter(StartupStage next);
    void _show_only(QWidget* page);
    // Like _show_only, but the pages it removes are deleted.
    void _replace_all(QWidget* page);
    // The name the welcome page greets: the given user's, else the session's, else "there".
    // The name the welcome page greets; empty for a guest.
    QString _display_name(const std::optional<User>& user) const;
    WelcomeGreeting _greeting(const std::optional<User>& user) const;
    void _begin_loading();
    void _on_loaded(TweakStates states);
    // Builds the main window, hidden, and gets it ready to show while a start-up page waits.
    void _prepare_main();
    // Builds the main window once; false when it could not be built (the error is kept for
    // the moment the window is due).
    bool _build_main();
    void _open();
    void _reveal();
    void _fail(const char* what);
    void _centre_on_screen();
    void _run_after_first_paint();
    // The main window is due this many milliseconds after the pause began.
    void _pause_begins(int ms);

    AppServices services_;
    PageTable pages_;
    StartupStage stage_ = StartupStage::Idle;
    QWidget* loading_page_ = nullptr;
    QPointer<LoginPage> login_page_;
    QPointer<WelcomePage> welcome_page_;
    QString welcome_name_;
    WelcomeGreeting welcome_greeting_ = WelcomeGreeting::returning;
    bool session_stored_at_start_ = false;
    QPointer<MainWindow> main_;

    // The engine is built at once; its states are read in the background while the pages show
    // and the main window is built, and are handed to the window when both are done.
    std::shared_ptr<TweakEngine> engine_;
    std::optional<TweakStates> states_;
    bool states_given_ = false;
    // The window's time has come (its timer ran) and it waits only for the states.
    bool open_due_ = false;
    bool prepared_ = false;
    std::optional<std::string> build_error_;
    std::function<void()> after_first_paint_;
    // The pause of the page shown now: when it began and how long it is.
    QElapsedTimer pause_clock_;
    int pause_ms_ = 0;
    qint64 build_ms_ = 0;  // how long building the main window took
};

}  // namespace keldo
