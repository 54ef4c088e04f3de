/*
 * Builds a page's scroll area from the outside in: the area on the page, a content widget in the
 * area, and a column layout on that widget, handed back together.
 */
#include "ui/widgets/page_scroll.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

namespace keldo {

PageScroll make_page_scroll(QWidget* page, const QString& content_name, const QMargins& margins,
                            int spacing) {
    PageScroll made;
    made.area = new QScrollArea(page);
    made.area->setWidgetResizable(true);
    made.area->setFrameShape(QFrame::NoFrame);
    made.area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scoped by class: a bare declaration would also clear the buttons' own backgrounds.
    made.area->setStyleSheet(
        QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    made.content = new QWidget(made.area);
    made.content->setObjectName(content_name);
    // The sheet is scoped by the object name set just above, so widgets inside the content keep
    // their own backgrounds.
    made.content->setStyleSheet(
        QStringLiteral("#%1 { background: transparent; }").arg(content_name));
    made.column = new QVBoxLayout(made.content);
    made.column->setContentsMargins(margins);
    made.column->setSpacing(spacing);
    // The layout is already on the content here: QScrollArea wants it in place before setWidget().
    made.area->setWidget(made.content);
    return made;
}

}  // namespace keldo
