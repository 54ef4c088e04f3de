#pragma once

// What every page of the main window is: a widget that talks to the window only through these
// signals, which the window connects once for every page of its page table.

#include <QString>
#include <QWidget>

#include <optional>

#include "ui/support/running_work.h"

namespace keldo {

class Page : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Each time the page becomes the current one (a page that shows live facts refreshes).
    virtual void page_shown() {}
    // Makes now what the page otherwise makes when it is first shown. The window asks each
    // page in turn once it has been on screen a while, so a page's first visit costs only the
    // switch. A page that builds everything up front has nothing to do.
    virtual void build_ahead() {}
    // What the page runs now that must not be cut off: the window then neither closes nor
    // restarts the program, and says what runs.
    virtual std::optional<WorkKind> running_work() const { return std::nullopt; }
    bool busy() const { return running_work().has_value(); }

signals:
    // A notification for the window's stack: level "success", "warning", "error" or "info".
    void notify(const QString& message, const QString& level);
    // Asks the window to show another page.
    void open_page(const QString& page_id);
    // One line for the user's activity history ("Applied 3 tweak(s)").
    void history_line(const QString& line);
};

}  // namespace keldo
