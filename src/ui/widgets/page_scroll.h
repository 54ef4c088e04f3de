#pragma once

// The scrolling column a page puts its cards in: frameless, transparent, never a horizontal
// scroll bar (every text wraps), with room at its end so the last card can be scrolled clear
// of the window's floating bottom bar and profile chip.

#include <QMargins>
#include <QString>

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace keldo {

// Room at the end of a page's scroll area for the floating bottom bar and profile chip.
inline constexpr int kOverlayRoom = 100;

struct PageScroll {
    QScrollArea* area = nullptr;
    QWidget* content = nullptr;  // the widget inside, named `content_name`
    QVBoxLayout* column = nullptr;
};

// Made as a child of `page`; the caller adds `area` to its layout.
PageScroll make_page_scroll(QWidget* page, const QString& content_name, const QMargins& margins,
                            int spacing);

}  // namespace keldo
