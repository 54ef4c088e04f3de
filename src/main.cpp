// The program's entry point: prepares the application and the shared services, then hands
// over to the start-up shell, which opens the main window.

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "auth/session_manager.h"
#include "core/acting_user.h"
#include "core/admin_rights.h"
#include "core/config_manager.h"
#include "core/logging.h"
#include "core/strings.h"
#include "core/system_connection.h"
#include "platform/program_folder.h"
#include "platform/text_encoding.h"
#include "ui/app/app_setup.h"
#include "ui/app/startup_shell.h"
#include "ui/app/startup_warmup.h"
#include "ui/style/theme_manager.h"
#include "ui/support/admin_dialog.h"
#include "ui/support/background.h"
#include "ui/support/interface_effects.h"
#include "ui/support/interface_language.h"
#include "ui/support/message_box.h"

namespace {

constexpr int kClosingWaitMs = 900;

int run(int argc, char* argv[]) {
    auto log = keldo::get_logger("Main");
    log->info("Starting KELDO'S OPTIMIZER");
    // An unreadable registry file is refused as the command-line tool refuses it: starting
    // with an empty registry would let the first change replace the user's file.
    if (const std::string error = keldo::connect_to_system(keldo::platform::program_folder());
        !error.empty()) {
        throw std::runtime_error(error);
    }
    // Per-user tweaks change the settings of the person at the desktop, also when another
    // account's password approved the elevation and this copy runs as that account.
    const keldo::ActingUser acting = keldo::choose_window_acting_user();
    keldo::platform::user_hive_slot().install(
        std::make_shared<keldo::platform::UserHive>(acting.hive));
    if (!acting.notice.empty()) log->info("{}", acting.notice);

    // Runs while the application connects to the display; the fonts below need it.
    const keldo::StartupWarmup font_configuration(keldo::font_configuration_step());
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    // Before the first widget asks for it (the loading page's first label).
    const keldo::StartupWarmup session_bus(keldo::session_bus_step());
    QApplication::setApplicationName(QStringLiteral("KELDO'S OPTIMIZER"));
    QApplication::setOrganizationName(QStringLiteral("Keldo"));
    QApplication::setApplicationVersion(QStringLiteral("1.1.0"));

    // Through UTF-8, not path::string(): on Windows that is the ANSI code page, which cannot
    // hold every folder name.
    const QString assets = QString::fromStdString(
        keldo::platform::path_to_utf8(keldo::platform::program_folder() / "assets"));
    keldo::ConfigManager config;
    // The loading page needs two faces of the font and four rules of the sheet; the rest, and
    // the icon, follow once it is painted. The login and welcome pages use more of both.
    const bool loading_first =
        keldo::StartupShell::first_stage(config) == keldo::StartupStage::Loading;
    const QString fonts = assets + QStringLiteral("/fonts");
    const QStringList families =
        keldo::load_fonts(fonts, loading_first ? keldo::FontSet::first_paint : keldo::FontSet::all);
    QApplication::setFont(keldo::choose_application_font(families));

    const std::string language = config.get(keldo::settings::language);
    keldo::set_language(language.empty() ? "en" : language);
    // From here on every language change also swaps the window's translators.
    keldo::follow_interface_language();

    keldo::SessionManager session;

    keldo::ThemeManager theme(QString::fromStdString(config.get(keldo::settings::theme)),
                              QString::fromStdString(config.get(keldo::settings::accent_color)),
                              families.isEmpty() ? QString() : families.front());
    // The start-up screens already follow the corner, hover and motion settings.
    keldo::follow_interface_settings(config, theme);
    app.setStyleSheet(loading_first ? theme.build_startup_stylesheet() : theme.build_stylesheet());

    keldo::set_elevation_quit_hook([] { QCoreApplication::quit(); });
    keldo::install_admin_dialog();

    const keldo::AppServices services{config, theme, &session, &acting};
    keldo::StartupShell shell(services);
    shell.set_after_first_paint([&app, &theme, loading_first, fonts, assets] {
        if (loading_first) {
            keldo::load_fonts(fonts, keldo::FontSet::others);
            app.setStyleSheet(theme.build_stylesheet());
        }
        if (const auto icon = keldo::find_window_icon(assets)) {
            QApplication::setWindowIcon(QIcon(*icon));
        }
    });
    shell.start();
    const int code = QApplication::exec();
    // Work still running ends before the services go. What it waits on (a tool that has not
    // answered, up to its time-out) is stopped: a closed window must not leave the program
    // running, and a second start meanwhile would work on the same files. Work that changes
    // the system refuses the close, and files are replaced atomically, so ending what remains
    // after a second loses nothing.
    if (!keldo::end_background_work(kClosingWaitMs)) {
        log->warn("Background work still running after {} ms; leaving without it", kClosingWaitMs);
        keldo::shutdown_logging();
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

// Writes the failure to standard error and shows it in a box of its own; the exit code is 1
// even when no box can be shown.
int report_startup_failure(int argc, char* argv[], const char* what) {
    std::fprintf(stderr, "Start-up failed: %s\n", what);
    try {
        std::unique_ptr<QApplication> own;
        if (QApplication::instance() == nullptr) {
            own = std::make_unique<QApplication>(argc, argv);
        }
        keldo::message_boxes()->critical(
            nullptr, QCoreApplication::translate("Main", "KELDO'S OPTIMIZER — Error"),
            QString::fromUtf8(what));
    } catch (...) {
        // Nothing more can be shown; the exit code still tells.
    }
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        return report_startup_failure(argc, argv, e.what());
    } catch (...) {
        return report_startup_failure(argc, argv, "unknown error");
    }
}
