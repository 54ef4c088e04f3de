// Builds the main window as a first start shows it, switches to a page (the tweaks page
// unless told otherwise) and saves a picture of the window. Its settings, backups and
// registry live in a throw-away folder; the fonts and icon come from the assets folder beside
// this executable. The dashboard shows a sample Windows machine, not the one making the
// picture, so the picture is the same wherever it is made. In place of a page id, "login" or
// "welcome" gives that screen of a first start instead of the window.
//
// Usage: keldo-window-snapshot <output.png> [width height [page id | login | welcome]]

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "auth/session_manager.h"
#include "core/admin_rights.h"
#include "core/config_manager.h"
#include "core/system_info.h"
#include "platform/program_folder.h"
#include "platform/registry.h"
#include "ui/app/app_setup.h"
#include "ui/app/login_page.h"
#include "ui/app/welcome_page.h"
#include "ui/pages/dashboard_page.h"
#include "ui/shell/main_window.h"
#include "ui/style/theme_manager.h"

namespace {

keldo::SystemInfo sample_machine() {
    keldo::SystemInfo info;
    info.windows_version = "Windows 11 Pro";
    info.windows_build = "22631";
    info.cpu_name = "AMD Ryzen 7 5800X 8-Core Processor";
    info.gpu_name = "NVIDIA GeForce RTX 3070";
    info.ram_total_gb = 31.91;
    info.ram_available_gb = 19.62;
    info.ram_used_percent = 38.5;
    info.storage = {{"C:\\", "C:\\", "NTFS", 465.11, 219.83, 245.28, 47.3},
                    {"D:\\", "D:\\", "NTFS", 931.51, 568.2, 363.31, 61.0}};
    info.network_adapters = {"Ethernet: 192.168.1.20", "Wi-Fi: 192.168.1.34"};
    info.is_admin = keldo::is_admin();
    return info;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2 && argc != 4 && argc != 5 && argc != 6) {
        std::fprintf(
            stderr,
            "usage: %s <output.png> [width height [page id | login | welcome [theme id]]]\n",
            argv[0]);
        return 2;
    }
    const std::filesystem::path assets = keldo::platform::program_folder() / "assets";

    QApplication app(argc, argv);
    const QString output = QString::fromLocal8Bit(argv[1]);
    const int width = argc >= 4 ? QString::fromLocal8Bit(argv[2]).toInt() : 1280;
    const int height = argc >= 4 ? QString::fromLocal8Bit(argv[3]).toInt() : 800;
    const QString page_id = argc >= 5 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("tweaks");
    const QString theme_id = argc == 6 ? QString::fromLocal8Bit(argv[5]) : QString();
    if (width < 900 || height < 600) {
        std::fprintf(stderr, "the window is at least 900 x 600\n");
        return 2;
    }

    const QStringList families =
        keldo::load_fonts(QString::fromStdString((assets / "fonts").string()));
    QApplication::setFont(keldo::choose_application_font(families));

    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    keldo::platform::set_program_folder(std::filesystem::path(folder.path().toStdString()));
    // The logo is looked up in the program folder's assets, as in the program.
    std::error_code copy_error;
    std::filesystem::copy(assets, keldo::platform::program_folder() / "assets",
                          std::filesystem::copy_options::recursive, copy_error);
    keldo::platform::ScopedRegistryBackend registry(keldo::platform::make_memory_registry());

    keldo::ConfigManager config;
    config.update(keldo::Json{
        {"window_width", width}, {"window_height", height}, {"check_admin_on_start", false}});
    keldo::ThemeManager theme(QStringLiteral("dark"), QStringLiteral("#3B82F6"),
                              families.isEmpty() ? QString() : families.front());
    if (!theme_id.isEmpty()) {
        if (keldo::find_theme(theme_id) == nullptr) {
            std::fprintf(stderr, "no theme %s\n", qPrintable(theme_id));
            return 2;
        }
        theme.apply_theme_defaults(theme_id);
        config.update(keldo::Json{{"theme", theme_id.toStdString()},
                                  {"accent_color", theme.accent().toStdString()}});
    }
    app.setStyleSheet(theme.build_stylesheet());

    // The start-up screens, at the size given.
    keldo::SessionManager session;
    std::unique_ptr<QWidget> start_screen;
    if (page_id == QStringLiteral("login")) {
        auto* login = new keldo::LoginPage(config, &session);
        login->start_intro();
        start_screen.reset(login);
    } else if (page_id == QStringLiteral("welcome")) {
        auto* welcome = new keldo::WelcomePage(QStringLiteral("Ada"), config);
        welcome->start();
        start_screen.reset(welcome);
    }
    std::unique_ptr<keldo::MainWindow> main;
    if (!start_screen) {
        main = std::make_unique<keldo::MainWindow>(keldo::AppServices{config, theme});
        if (main->page(page_id) == nullptr) {
            std::fprintf(stderr, "no page %s\n", qPrintable(page_id));
            return 2;
        }
        main->show_page(page_id);
    }
    QWidget& window = start_screen ? *start_screen : static_cast<QWidget&>(*main);
    if (start_screen) window.resize(width, height);
    window.show();

    int status = 1;
    auto take_picture = [&] {
        const QPixmap picture = window.grab();
        if (picture.save(output, "PNG")) {
            status = 0;
        } else {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        }
        window.close();
        app.quit();
    };
    // Long enough for the page fade and the first layout of the overlays.
    auto* dashboard = main ? qobject_cast<keldo::DashboardPage*>(main->page(page_id)) : nullptr;
    if (dashboard == nullptr) {
        QTimer::singleShot(1500, &app, take_picture);
    } else {
        // The gather the page started is let finish, then the sample replaces its record.
        auto* poll = new QTimer(&app);
        QObject::connect(poll, &QTimer::timeout, &app, [&, poll] {
            if (dashboard->refreshing()) return;
            poll->stop();
            dashboard->show_info(sample_machine());
            QTimer::singleShot(1500, &app, take_picture);
        });
        poll->start(50);
    }
    app.exec();
    return status;
}
