// Builds the main window as a first start shows it, switches to a page (the tweaks page
// unless told otherwise) and saves a picture of the window. Its settings, backups and
// registry live in a throw-away folder; the fonts and icon come from the assets folder beside
// this executable. The dashboard shows a sample Windows machine, not the one making the
// picture, so the picture is the same wherever it is made. In place of a page id, "login" or
// "welcome" gives that screen of a first start instead of the window; "status" gives the
// dashboard's optimization status card alone, with a sample record of twelve applied tweaks of
// which two were changed back since; "preview" gives the preview of Quick Optimize over the
// tweaks page, with one of its tweaks already applied and the first one opened. A language
// ("de") after the theme id ("-" for the default theme) shows the window in that language.
//
// Usage: keldo-window-snapshot <output.png> [width height [page id | status | preview
//        [theme id | - [language]]]]

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "auth/session_manager.h"
#include "core/admin_rights.h"
#include "core/applied_record.h"
#include "core/config_manager.h"
#include "core/strings.h"
#include "core/system_info.h"
#include "platform/program_folder.h"
#include "platform/registry.h"
#include "tweaks/catalog.h"
#include "tweaks/catalog_engine.h"
#include "tweaks/change_plan.h"
#include "tweaks/registry_helpers.h"
#include "tweaks/registry_tweak.h"
#include "ui/app/app_setup.h"
#include "ui/app/login_page.h"
#include "ui/app/welcome_page.h"
#include "ui/pages/dashboard_page.h"
#include "ui/shell/main_window.h"
#include "ui/style/theme_manager.h"
#include "ui/support/interface_language.h"
#include "ui/tweaks/apply_preview_dialog.h"
#include "ui/widgets/glass_card.h"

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

// Twelve registry tweaks recorded as applied, ten still in effect and two put back.
void sample_record() {
    std::vector<keldo::AppliedEntry> entries;
    for (const auto& tweak : keldo::get_all_tweaks()) {
        const auto* reg = keldo::tweak_as<keldo::RegistryTweak>(*tweak);
        if (reg == nullptr || reg->values_to_set.empty()) continue;
        const bool put_back = entries.size() == 3 || entries.size() == 7;
        for (const auto& value : reg->values_to_set) {
            if (!put_back) {
                keldo::write_registry(value.hive, value.path, value.name, value.value,
                                      value.reg_type);
            }
        }
        keldo::AppliedEntry entry;
        entry.id = reg->meta.id;
        entry.account = keldo::record_account();
        entry.applied_at = keldo::record_time_now();
        entry.state_before = "default";
        entry.set = reg->applied_values();
        entries.push_back(std::move(entry));
        if (entries.size() == 12) break;
    }
    keldo::AppliedRecord().save(entries);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2 && argc != 4 && argc != 5 && argc != 6 && argc != 7) {
        std::fprintf(stderr,
                     "usage: %s <output.png> [width height [page id | login | welcome | status "
                     "| preview [theme id | - [language]]]]\n",
                     argv[0]);
        return 2;
    }
    const std::filesystem::path assets = keldo::platform::program_folder() / "assets";

    QApplication app(argc, argv);
    const QString output = QString::fromLocal8Bit(argv[1]);
    const int width = argc >= 4 ? QString::fromLocal8Bit(argv[2]).toInt() : 1280;
    const int height = argc >= 4 ? QString::fromLocal8Bit(argv[3]).toInt() : 800;
    QString page_id = argc >= 5 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("tweaks");
    QString theme_id = argc >= 6 ? QString::fromLocal8Bit(argv[5]) : QString();
    if (theme_id == QStringLiteral("-")) theme_id.clear();
    const std::string language = argc == 7 ? argv[6] : "en";
    const bool status_card = page_id == QStringLiteral("status");
    if (status_card) page_id = QStringLiteral("dashboard");
    const bool preview = page_id == QStringLiteral("preview");
    if (preview) page_id = QStringLiteral("tweaks");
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

    if (status_card) sample_record();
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
    config.set(keldo::settings::language, language);
    keldo::set_language(language);
    keldo::follow_interface_language();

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

    std::unique_ptr<keldo::ApplyPreviewDialog> preview_dialog;
    if (preview) {
        const auto engine = keldo::make_catalog_engine();
        std::vector<std::string> ids;
        for (const keldo::BaseTweak* tweak : engine->get_all()) {
            if (tweak->meta.recommended && ids.size() < 18) ids.push_back(tweak->meta.id);
        }
        // One of them in effect already, as on most machines: a registry tweak, which needs
        // no tool.
        for (std::size_t i = 1; i < ids.size(); ++i) {
            const keldo::BaseTweak* tweak = engine->get(ids[i]);
            if (keldo::tweak_as<keldo::RegistryTweak>(*tweak) != nullptr) {
                tweak->apply();
                break;
            }
        }
        keldo::ApplyPreviewRequest request;
        request.plan = keldo::plan_apply(*engine, ids, true);
        request.title = QStringLiteral("Quick Optimize");
        request.intro = QStringLiteral(
            "Nothing is changed until you go on. A backup will be created automatically. Some "
            "changes may require a restart.");
        preview_dialog = std::make_unique<keldo::ApplyPreviewDialog>(request, main.get());
        preview_dialog->tree->expandItem(preview_dialog->tree->topLevelItem(0));
        preview_dialog->resize(900, 560);
        preview_dialog->show();
    }
    QWidget& pictured = preview_dialog ? static_cast<QWidget&>(*preview_dialog) : window;

    int status = 1;
    auto* shown_dashboard =
        main ? qobject_cast<keldo::DashboardPage*>(main->page(page_id)) : nullptr;
    auto take_picture = [&] {
        // The card is glass over the window's background: it is cut out of the window.
        const QWidget* card = status_card && shown_dashboard != nullptr
                                  ? static_cast<const QWidget*>(shown_dashboard->status_card())
                                  : nullptr;
        const QPixmap picture =
            card != nullptr ? window.grab(QRect(card->mapTo(&window, QPoint(0, 0)), card->size())
                                              .adjusted(-16, -16, 16, 16))
                            : pictured.grab();
        if (picture.save(output, "PNG")) {
            status = 0;
        } else {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        }
        if (preview_dialog) preview_dialog->close();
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
