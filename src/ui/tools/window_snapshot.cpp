// Builds the main window as a first start shows it, switches to the tweaks page and saves a
// picture of the window. Its settings, backups and registry live in a throw-away folder; the
// fonts and icon come from the assets folder beside this executable.
//
// Usage: keldo-window-snapshot <output.png> [width height]

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <filesystem>

#include "core/config_manager.h"
#include "platform/program_folder.h"
#include "platform/registry.h"
#include "ui/app/app_setup.h"
#include "ui/pages/tweaks_page.h"
#include "ui/shell/main_window.h"
#include "ui/style/theme_manager.h"

int main(int argc, char* argv[]) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s <output.png> [width height]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path assets = keldo::platform::program_folder() / "assets";

    QApplication app(argc, argv);
    const QString output = QString::fromLocal8Bit(argv[1]);
    const int width = argc == 4 ? QString::fromLocal8Bit(argv[2]).toInt() : 1280;
    const int height = argc == 4 ? QString::fromLocal8Bit(argv[3]).toInt() : 800;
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
    keldo::platform::ScopedRegistryBackend registry(keldo::platform::make_memory_registry());

    keldo::ConfigManager config;
    config.update(keldo::Json{
        {"window_width", width}, {"window_height", height}, {"check_admin_on_start", false}});
    keldo::ThemeManager theme(QStringLiteral("dark"), QStringLiteral("#3B82F6"),
                              families.isEmpty() ? QString() : families.front());
    app.setStyleSheet(theme.build_stylesheet());

    keldo::MainWindow window(keldo::AppServices{config, theme});
    window._switch_page(QStringLiteral("tweaks"));
    window.show();

    int status = 1;
    // Long enough for the page fade and the first layout of the overlays.
    QTimer::singleShot(1500, &app, [&] {
        const QPixmap picture = window.grab();
        if (picture.save(output, "PNG")) {
            status = 0;
        } else {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        }
        window.close();
        app.quit();
    });
    app.exec();
    return status;
}
