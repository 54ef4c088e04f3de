// The program's entry point: prepares the application and the shared services, then hands
// over to the start-up shell, which opens the main window.

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "core/admin_rights.h"
#include "core/config_manager.h"
#include "core/logging.h"
#include "core/strings.h"
#include "platform/process_runner.h"
#include "platform/program_folder.h"
#include "platform/registry.h"
#include "ui/app_setup.h"
#include "ui/message_box.h"
#include "ui/startup_shell.h"
#include "ui/theme_manager.h"

namespace {

QString setting_text(const keldo::ConfigManager& config, const char* key, const char* def) {
    const keldo::Json value = config.get(key, def);
    return value.is_string() ? QString::fromStdString(value.get<std::string>())
                             : QString::fromLatin1(def);
}

void install_system_facilities() {
    namespace platform = keldo::platform;
#ifdef _WIN32
    platform::install_registry_backend(platform::make_win32_registry());
#else
    // No Windows registry here: the program keeps its registry in a file of its own.
    std::string error;
    const auto path = platform::program_folder() / "registry.json";
    platform::install_registry_backend(platform::make_file_registry(path.string(), &error));
    if (!error.empty()) {
        keldo::get_logger("Main")->error("Registry file {} is unreadable: {}", path.string(),
                                         error);
    }
#endif
    platform::install_process_runner(platform::make_system_process_runner());
}

int run(int argc, char* argv[]) {
    auto log = keldo::get_logger("Main");
    log->info("Starting KELDO'S OPTIMIZER");
    install_system_facilities();

    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KELDO'S OPTIMIZER"));
    QApplication::setOrganizationName(QStringLiteral("Keldo"));
    QApplication::setApplicationVersion(QStringLiteral("1.1.0"));

    const QString assets =
        QString::fromStdString((keldo::platform::program_folder() / "assets").string());
    const QStringList families = keldo::load_fonts(assets + QStringLiteral("/fonts"));
    QApplication::setFont(keldo::choose_application_font(families));
    if (const auto icon = keldo::find_window_icon(assets)) {
        QApplication::setWindowIcon(QIcon(*icon));
    }

    keldo::ConfigManager config;
    const std::string language = setting_text(config, "language", "en").toStdString();
    keldo::set_language(language.empty() ? "en" : language);

    keldo::ThemeManager theme(setting_text(config, "theme", "dark"),
                              setting_text(config, "accent_color", "#3B82F6"),
                              families.isEmpty() ? QString() : families.front());
    app.setStyleSheet(theme.build_stylesheet());

    keldo::set_elevation_quit_hook([] { QCoreApplication::quit(); });

    keldo::StartupShell shell(config, theme);
    shell.start();
    return QApplication::exec();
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
        keldo::message_boxes().critical(nullptr, QStringLiteral("KELDO'S OPTIMIZER — Error"),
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
