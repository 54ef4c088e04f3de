#include "ui/shell/page_table.h"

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

template <typename PageClass>
PageFactory build_with_context() {
    return [](const AppContext& context, QWidget* parent) -> Page* {
        return new PageClass(context, parent);
    };
}

}  // namespace

const PageTable& page_table() {
    static const PageTable table = {
        {QStringLiteral("dashboard"), QStringLiteral("Dashboard"), QStringLiteral("home"),
         QStringLiteral("Dashboard"), 0, build_with_context<DashboardPage>()},
        {QStringLiteral("tweaks"), QStringLiteral("Tweaks"), QStringLiteral("tweaks"),
         QStringLiteral("Apply Tweaks"), 1, build_with_context<TweaksPage>()},
        {QStringLiteral("information"), QStringLiteral("Information"), QStringLiteral("info"),
         QStringLiteral("Information"), 3, build_with_context<InformationPage>()},
        {QStringLiteral("settings"), QStringLiteral("Settings"), QStringLiteral("settings"),
         QStringLiteral("Settings"), 5, build_with_context<SettingsPage>()},
        {QStringLiteral("profile"), QStringLiteral("Profile"), QStringLiteral("profile"),
         QStringLiteral("Profile"), 4, build_with_context<ProfilePage>()},
        {QStringLiteral("credits"), QStringLiteral("Credits"), QStringLiteral("credits"),
         QStringLiteral("Credits"), 6, build_with_context<CreditsPage>()},
        {QStringLiteral("network"), QStringLiteral("Network / DNS"), QStringLiteral("network"),
         QString(), 2, build_with_context<NetworkPage>()},
    };
    return table;
}

std::vector<NavItem> bar_items(const PageTable& table, bool built_only) {
    std::vector<const PageRow*> rows;
    for (const PageRow& row : table) {
        if (!built_only || row.build) rows.push_back(&row);
    }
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
        if (row.sidebar_label.isEmpty() || (built_only && !row.build)) continue;
        items.emplace_back(row.id, row.sidebar_label);
    }
    return items;
}

}  // namespace keldo
