#include "ui/widgets/wrap_label.h"

#include <QEvent>

namespace keldo {

namespace {

constexpr qsizetype kRemembered = 4;

}  // namespace

WrapLabel::WrapLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setWordWrap(true);
}

void WrapLabel::set_text(const QString& text) {
    heights_.clear();
    setText(text);
}

int WrapLabel::heightForWidth(int width) const {
    for (const Entry& entry : heights_) {
        if (entry.width == width) return entry.height;
    }
    const int height = QLabel::heightForWidth(width);
    if (heights_.size() == kRemembered) heights_.remove(0);
    heights_.append({width, height});
    return height;
}

void WrapLabel::changeEvent(QEvent* event) {
    // The font, the style sheet and the margins all change how tall the text is.
    switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::ContentsRectChange: heights_.clear(); break;
        default: break;
    }
    QLabel::changeEvent(event);
}

}  // namespace keldo
