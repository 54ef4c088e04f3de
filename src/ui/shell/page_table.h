#pragma once

// The pages of the main window: the only list of them. The window's stack, the bottom bar and
// the sidebar are all built from this table, and every page's signals are connected in one
// loop. A new page is one page class and one row here.

#include <QString>

#include <functional>
#include <utility>
#include <vector>

#include "ui/shell/bottom_nav.h"

class QWidget;

namespace keldo {

class Page;
struct AppContext;

using PageFactory = std::function<Page*(const AppContext& context, QWidget* parent)>;

struct PageRow {
    QString id;
    // The bottom bar button's tooltip and accessible name, untranslated.
    QString caption;
    QString icon_id;
    // The sidebar's text for the page, untranslated; empty when the sidebar has no button.
    QString sidebar_label;
    // Place of the page's button in the bottom bar, counted from the left.
    int bar_position = 0;
    // Builds the page; empty for a page that is not part of the program yet, which is then
    // neither built nor offered anywhere.
    PageFactory build;
};

// In the order the pages are built and stacked; the first built page is shown first.
using PageTable = std::vector<PageRow>;

const PageTable& page_table();

// A caption or sidebar text of the table in the current language.
QString translated_caption(const QString& text);

// The bottom bar's buttons, in the bar's order: the rows with a page (or every row).
std::vector<NavItem> bar_items(const PageTable& table, bool built_only = true);
// The sidebar's buttons (page id, label), in the table's order.
std::vector<std::pair<QString, QString>> sidebar_items(const PageTable& table,
                                                       bool built_only = true);

}  // namespace keldo
