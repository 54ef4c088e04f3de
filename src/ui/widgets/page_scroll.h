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

// A little room at the end of a page's scroll area, so its last row does not touch the
// edge. The floating bottom bar and profile chip have a strip of their own below the pages.
inline constexpr int kOverlayRoom = 16;

// The floating bars' distance from the window's bottom edge, and the height of the strip the
// main window keeps free for them below the pages: the taller bar (62) and its margin (18),
// with a gap above.
inline constexpr int kOverlayMargin = 18;
inline constexpr int kOverlayStrip = 62 + kOverlayMargin + 8;

struct PageScroll {
    QScrollArea* area = nullptr;
    QWidget* content = nullptr;  // the widget inside, named `content_name`
    QVBoxLayout* column = nullptr;
};

// Made as a child of `page`; the caller adds `area` to its layout.
PageScroll make_page_scroll(QWidget* page, const QString& content_name, const QMargins& margins,
                            int spacing);

}  // namespace keldo
