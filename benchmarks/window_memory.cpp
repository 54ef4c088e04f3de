// Resident memory of the process once a window is shown: the main window with the whole
// catalog, or (the yardstick) an empty main window of the same size.
//
//     keldo_window_memory main|tweaks|empty     prints "<which> <resident kB>"
//
// "main" is the window as it opens (on its first page), "tweaks" the same after switching to
// the tweaks page. Each process loads the program's own fonts and sets its font as the program
// does, the empty window as well: fonts cost a few megabytes that a user's machine pays in
// both. The empty window is a plain one, with nothing of the program set up around it.

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "core/config_manager.h"
#include "platform/program_folder.h"
#include "platform/registry.h"
#include "tweaks/catalog_engine.h"
#include "ui/app/app_setup.h"
#include "ui/shell/main_window.h"
#include "ui/style/theme_manager.h"
#include "ui/support/background.h"

namespace {

long resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    const char* which = argc > 1 ? argv[1] : "main";
    const bool empty = std::strcmp(which, "empty") == 0;
    QApplication app(argc, argv);
    const QStringList families =
        keldo::load_fonts(QStringLiteral(KELDO_ASSETS_DIR) + QStringLiteral("/fonts"));
    QApplication::setFont(keldo::choose_application_font(families));
    QTemporaryDir folder;
    if (!folder.isValid()) return 1;
    std::optional<keldo::platform::ScopedRegistryBackend> registry;
    if (!empty) {
        keldo::platform::set_program_folder(std::filesystem::path(folder.path().toStdString()));
        registry.emplace(keldo::platform::make_memory_registry());
    }

    std::unique_ptr<keldo::ConfigManager> config;
    std::unique_ptr<keldo::ThemeManager> theme;
    std::unique_ptr<QMainWindow> window;
    if (empty) {
        window = std::make_unique<QMainWindow>();
    } else {
        config = std::make_unique<keldo::ConfigManager>();
        config->set(keldo::settings::check_admin_on_start, false);
        theme = std::make_unique<keldo::ThemeManager>(
            QStringLiteral("dark"), QStringLiteral("#3B82F6"),
            families.isEmpty() ? QString() : families.front());
        app.setStyleSheet(theme->build_stylesheet());
        window = std::make_unique<keldo::MainWindow>(keldo::AppServices{*config, *theme},
                                                     keldo::load_tweaks());
    }
    window->resize(1280, 800);
    window->show();
    if (std::strcmp(which, "tweaks") == 0) {
        static_cast<keldo::MainWindow*>(window.get())->show_page(QStringLiteral("tweaks"));
    }
    QTimer::singleShot(1000, &app, [&] {
        std::printf("%s %ld\n", which, resident_kb());
        app.quit();
    });
    const int status = QApplication::exec();
    // The dashboard's gather must end before the registry it reads goes.
    keldo::wait_for_background_work(10000);
    return status;
}
