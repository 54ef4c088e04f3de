#pragma once

// The temporary window that start-up shows while the main window is prepared: a loading page,
// then a wait page, then the main window, which is built once. The tweaks' engine and states
// are prepared on a worker thread meanwhile, so the pages stay painted and responsive.

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStackedWidget>

#include <memory>

#include "ui/state_loader.h"

#include "ui/main_window.h"
#include "ui/tweak_loader.h"

class QThread;

namespace keldo {

class ConfigManager;
class ThemeManager;

// A page of the start-up: the product title over a two-line message.
QWidget* make_loading_page(const QString& message, QWidget* parent = nullptr);

// Where a window of `size` goes to sit in the middle of `area`; halves round down, also when
// the window is larger than the area.
QPoint centred_position(const QRect& area, const QSize& size);

class StartupShell : public QStackedWidget {
    Q_OBJECT

public:
    static const QString kLoadingMessage;
    static const QString kWaitMessage;

    StartupShell(ConfigManager& config, ThemeManager& theme, QWidget* parent = nullptr);
    ~StartupShell() override;

    // Shows the loading page and starts preparing the tweaks.
    void start();
    void show_main();

    MainWindow* main_window() const { return main_; }
    bool opening() const { return opening_; }
    QWidget* loading_page() const { return loading_page_; }

signals:
    // The main window is shown (or could not be built: `ok` false).
    void main_opened(bool ok);

private:
    void _begin_loading();
    void _on_loaded();
    void _open();
    void _reveal();
    void _report_failure(const char* what);
    void _centre_on_screen();

    ConfigManager& config_;
    ThemeManager& theme_;
    QWidget* loading_page_ = nullptr;

    // The start-up state: the main window once it exists, and whether opening it has begun.
    QPointer<MainWindow> main_;
    bool opening_ = false;

    // The engine is built at once; the states are read on `loader_` while the pages show and
    // the main window is built, and are handed to it when both are done.
    std::shared_ptr<TweakEngine> engine_;
    TweakStates states_;
    QThread* loader_ = nullptr;
    bool loading_done_ = false;
    bool states_delivered_ = false;
    bool reveal_when_loaded_ = false;
};

}  // namespace keldo
