// The longest stretch the interface thread is busy (between two waits of its event loop) from a
// click to the new content painted and any fade finished, beside two yardsticks measured in the
// same run: an idle event loop, and a switch between two empty pages of a plain window.
//
//     keldo_stall_benchmark [runs] [no-fade]
//
// prints one line per case: median and worst of the runs; "no-fade" switches the page fade off,
// to tell its share of a page switch.
//
// Run under a real X server for the figures a user sees (xvfb-run), or offscreen.

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "administrator.h"
#include "core/config_manager.h"
#include "platform/admin.h"
#include "platform/program_folder.h"
#include "platform/registry.h"
#include "tweaks/catalog_engine.h"
#include "ui/pages/tweaks_page.h"
#include "ui/shell/main_window.h"
#include "ui/style/theme_manager.h"
#include "ui/support/background.h"

namespace {

// Watches the event loop: the time from each wake-up to the next wait is one busy stretch.
class StallMeter {
public:
    StallMeter() {
        auto* dispatcher = QAbstractEventDispatcher::instance();
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &guard_, [this] {
            if (!busy_) {
                busy_ = true;
                clock_.restart();
            }
        });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &guard_, [this] {
            if (busy_) longest_ = std::max(longest_, clock_.nsecsElapsed());
            busy_ = false;
        });
    }
    // Runs `action` as one busy stretch of its own, then the loop for `settle_ms`; the
    // longest stretch in milliseconds.
    double measure(const std::function<void()>& action, int settle_ms) {
        QApplication::processEvents();
        longest_ = 0;
        busy_ = true;
        clock_.restart();
        action();
        QEventLoop loop;
        QTimer::singleShot(settle_ms, &loop, &QEventLoop::quit);
        loop.exec();
        return static_cast<double>(longest_) / 1e6;
    }

private:
    QObject guard_;
    QElapsedTimer clock_;
    bool busy_ = false;
    qint64 longest_ = 0;
};

struct Figures {
    double median = 0;
    double worst = 0;
};

Figures summarise(std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return {runs[runs.size() / 2], runs.back()};
}

void print(const char* name, const Figures& f) {
    std::printf("%-44s median %6.1f ms   worst %6.1f ms\n", name, f.median, f.worst);
    std::fflush(stdout);
}

// Long enough for the page fade at the stored intensity's default to finish, so every frame of
// a fade is measured and no fade runs into the next switch.
const int kSettleMs = keldo::page_fade_ms(keldo::settings::animation_intensity.fallback) + 150;

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    QTemporaryDir folder;
    if (!folder.isValid()) return 1;
    keldo::platform::set_program_folder(std::filesystem::path(folder.path().toStdString()));
    keldo::platform::ScopedRegistryBackend registry(keldo::platform::make_memory_registry());
    keldo::platform::ScopedAdminBackend admin(std::make_shared<keldo::bench::Administrator>());

    StallMeter meter;
    {
        std::vector<double> idle;
        for (int i = 0; i < runs; ++i) idle.push_back(meter.measure([] {}, kSettleMs));
        print("yardstick: idle event loop", summarise(idle));
    }
    {
        QMainWindow plain;
        auto* stack = new QStackedWidget(&plain);
        for (const char* text : {"first", "second"}) {
            auto* page = new QWidget(stack);
            auto* layout = new QVBoxLayout(page);
            layout->addWidget(new QLabel(QString::fromLatin1(text), page));
            stack->addWidget(page);
        }
        plain.setCentralWidget(stack);
        plain.resize(1280, 800);
        plain.show();
        QApplication::processEvents();
        std::vector<double> empty;
        for (int i = 0; i < runs; ++i) {
            empty.push_back(meter.measure(
                [stack] { stack->setCurrentIndex(1 - stack->currentIndex()); }, kSettleMs));
        }
        print("yardstick: switch between two empty pages", summarise(empty));
    }

    keldo::ConfigManager config;
    config.set(keldo::settings::check_admin_on_start, false);
    if (argc > 2 && std::string(argv[2]) == "no-fade") {
        config.set(keldo::settings::page_animations, false);
    }
    keldo::ThemeManager theme;
    app.setStyleSheet(theme.build_stylesheet());
    keldo::MainWindow window(keldo::AppServices{config, theme}, keldo::load_tweaks());
    window.resize(1280, 800);
    window.show();
    window.show_page(QStringLiteral("tweaks"));
    meter.measure([] {}, kSettleMs);
    keldo::TweaksPage* page = window.tweaks_page();

    auto category = [&](const char* name, const char* from, const char* to) {
        std::vector<double> figures;
        for (int i = 0; i < runs; ++i) {
            page->category_button(QString::fromLatin1(from))->click();
            meter.measure([] {}, 50);
            figures.push_back(meter.measure(
                [&] { page->category_button(QString::fromLatin1(to))->click(); }, kSettleMs));
        }
        print(name, summarise(figures));
    };
    category("category: Power -> All", "Power", "All");
    category("category: Power -> Network", "Power", "Network");

    auto pages = [&](const char* name, const QString& from, const QString& to) {
        std::vector<double> figures;
        for (int i = 0; i < runs; ++i) {
            window.show_page(from);
            meter.measure([] {}, kSettleMs);
            figures.push_back(meter.measure([&] { window.show_page(to); }, kSettleMs));
        }
        print(name, summarise(figures));
    };
    pages("page: tweaks -> dashboard", QStringLiteral("tweaks"), QStringLiteral("dashboard"));
    pages("page: dashboard -> tweaks", QStringLiteral("dashboard"), QStringLiteral("tweaks"));
    const QStringList ids = window.page_ids();
    for (qsizetype i = 0; i + 1 < ids.size(); ++i) {
        const QByteArray name = ("page: " + ids[i] + " -> " + ids[i + 1]).toUtf8();
        pages(name.constData(), ids[i], ids[i + 1]);
    }
    // The dashboard's gathering must end before the registry it reads goes.
    keldo::wait_for_background_work(10000);
    return 0;
}
