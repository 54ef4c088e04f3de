/*
 * Holds the fixed list of the window's pages and derives the two navigation lists from it. The
 * table's own order is the order in which the window builds the pages and the sidebar lists them,
 * and its first built row is the page shown at start; the bottom bar sorts by a separate position.
 * Texts are stored untranslated and looked up at display time, so the same rows serve every
 * language.
 */
#include "ui/shell/page_table.h"

#include <QCoreApplication>

#include <algorithm>

#include "ui/pages/app_context.h"
#include "ui/pages/credits_page.h"
#include "ui/pages/dashboard_page.h"
#include "ui/pages/information_page.h"
#include "ui/pages/network_page.h"
#include "ui/pages/profile_page.h"
#include "ui/pages/settings_page.h"
#include "ui/pages/tweaks_page.h"

namespace keldo {

namespace {

// Nothing is constructed here: the page comes into being when the window calls the returned
// factory with its context and parent.
template <typename PageClass>
PageFactory build_with_context() {
    return [](const AppContext& context, QWidget* parent) -> Page* {
        return new PageClass(context, parent);
    };
}

}  // namespace

const PageTable& page_table() {
    // QT_TRANSLATE_NOOP only marks a text for extraction and leaves it in the source language. Its
    // context must stay the one translated_caption() looks up.
    static const PageTable table = {
        {QStringLiteral("dashboard"), QStringLiteral(QT_TRANSLATE_NOOP("PageTable", "Dashboard")),
         QStringLiteral("home"), QStringLiteral(QT_TRANSLATE_NOOP("PageTable", "Dashboard")), 0,
         build_with_context<DashboardPage>()},
        {QStringLiteral("tweaks"), QStringLiteral(QT_TRANSLATE_NOOP("PageTable", "Tweaks")),
         QStringLiteral("tweaks"), QStringLiteral(QT_TRANSLATE_NOOP("PageTable", "Apply Tweaks")),
         1, build_with_context<TweaksPage>()},
        {QStringLiteral("information"),
         QStringLiteral(QT_TRANSLATE_NOOP("PageTable", "Information")), QStringLiteral("info"),
         QStringLiteral(QT_TRANSLATE_NOOP("PageTable", "Information")), 3,
         build_with_context<InformationPage>()},
        {QStringLiteral("settings"), QStringLiteral(QT_TRANSLATE_NOOP("PageTable", "Settings")),
         QStringLiteral("settings"), QStringLiteral(QT_TRANSLATE_NOOP("PageTable", "Settings")), 5,
         build_with_context<SettingsPage>()},
        {QStringLiteral("profile"), QStringLiteral(QT_TRANSLATE_NOOP("PageTable", "Profile")),
         QStringLiteral("profile"), QStringLiteral(QT_TRANSLATE_NOOP("PageTable", "Profile")), 4,
         build_with_context<ProfilePage>()},
        {QStringLiteral("credits"), QStringLiteral(QT_TRANSLATE_NOOP("PageTable", "Credits")),
         QStringLiteral("credits"), QStringLiteral(QT_TRANSLATE_NOOP("PageTable", "Credits")), 6,
         build_with_context<CreditsPage>()},
        {QStringLiteral("network"), QStringLiteral(QT_TRANSLATE_NOOP("PageTable", "Network / DNS")),
         QStringLiteral("network"), QString(), 2, build_with_context<NetworkPage>()},
    };
    return table;
}

// Takes the source text and gives it back unchanged when no translation is installed for it.
QString translated_caption(const QString& text) {
    return QCoreApplication::translate("PageTable", text.toUtf8().constData());
}

std::vector<NavItem> bar_items(const PageTable& table, bool built_only) {
    // Pointers into the table let the sort leave the table's order alone; they are used only
    // within this call.
    std::vector<const PageRow*> rows;
    for (const PageRow& row : table) {
        if (!built_only || row.build) rows.push_back(&row);
    }
    // By position, network (2) moves from last in the table to third, before information (3). Rows
    // of equal position keep their table order.
    std::stable_sort(rows.begin(), rows.end(), [](const PageRow* a, const PageRow* b) {
        return a->bar_position < b->bar_position;
    });
    std::vector<NavItem> items;
    items.reserve(rows.size());
    for (const PageRow* row : rows) items.push_back({row->id, row->icon_id, row->caption});
    return items;
}

std::vector<std::pair<QString, QString>> sidebar_items(const PageTable& table, bool built_only) {
    std::vector<std::pair<QString, QString>> items;
    for (const PageRow& row : table) {
        // An empty label keeps a page out of the sidebar, as with network, which is still reached
        // through the bottom bar.
        if (row.sidebar_label.isEmpty() || (built_only && !row.build)) continue;
        items.emplace_back(row.id, row.sidebar_label);
    }
    return items;
}

}  // namespace keldo
