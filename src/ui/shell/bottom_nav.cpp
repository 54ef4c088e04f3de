#include "ui/shell/bottom_nav.h"

#include <QHBoxLayout>
#include <QStyle>

#include "ui/shell/page_table.h"
#include "ui/support/retranslated.h"
#include "ui/widgets/icon_button.h"

namespace keldo {

BottomNav::BottomNav(const std::vector<NavItem>& items, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("BottomNav"));
    setFixedHeight(62);
    // The border's width and the shape are the bar's own; its opaque background and the
    // border's colour come from the window's theme sheet.
    setStyleSheet(QStringLiteral(
        "#BottomNav { border-width: 1px; border-style: solid; border-radius: 20px; }"));

    // The sheet's 1 px border already insets the row by one pixel on each side, so the
    // layout takes 11 of the 12 pixels between the bar's edge and its outer buttons; the bar
    // is then 396 pixels wide with all seven pages (seven buttons of 48, six gaps of 6, 12 on
    // either side).
    // Vertically the border is part of the fixed 62 pixels already.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(11, 8, 11, 8);
    row->setSpacing(6);
    auto* texts = new Retranslated(this);
    for (const NavItem& item : items) {
        auto* button = new IconButton(item.icon_id, QString(), this);
        const QString caption = item.tooltip;
        texts->add([button, caption] {
            const QString text = translated_caption(caption);
            button->setToolTip(text);
            // A screen reader reads the page's name; the tooltip alone is not announced as one.
            button->setAccessibleName(text);
        });
        const QString page_id = item.page_id;
        connect(button, &QPushButton::clicked, this, [this, page_id] { _click(page_id); });
        row->addWidget(button);
        buttons_.insert(item.page_id, button);
    }
    if (!items.empty()) set_active(items.front().page_id);
}

void BottomNav::set_active(const QString& page_id) {
    for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it) {
        IconButton* button = it.value();
        button->setProperty("active",
                            it.key() == page_id ? QStringLiteral("true") : QStringLiteral("false"));
        // The [active="true"] rule only takes effect after the style is applied again.
        button->style()->unpolish(button);
        button->style()->polish(button);
        button->update();
    }
}

QString BottomNav::active_page() const {
    for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it) {
        if (it.value()->is_active()) return it.key();
    }
    return QString();
}

void BottomNav::_click(const QString& page_id) {
    set_active(page_id);
    emit page_changed(page_id);
}

}  // namespace keldo
