#include "ui/widgets/wrap_label.h"

#include <QEvent>
#include <QHash>
#include <QHashFunctions>

namespace keldo {

namespace {

// Far more than the catalog's texts at a few widths; past it the memory starts again.
constexpr qsizetype kSharedLimit = 4096;
// In place of a width: what the size hint and the minimum size hint are filed under.
constexpr int kSizeHint = -1;
constexpr int kMinimumSizeHint = -2;

// Everything a word-wrapped label's size for a width depends on.
struct TextShape {
    QString text;
    QString font;
    int width = 0;
    int spare_width = 0;  // frame, contents margins and margin around the text
    int spare_height = 0;
    int indent = 0;
    int maximum_width = 0;
    int dpi = 0;
    int format = 0;
    int alignment = 0;
    bool wrap = true;
    int interaction = 0;  // selectable text is laid out by a text document, not a text layout

    bool operator==(const TextShape& other) const {
        return width == other.width && spare_width == other.spare_width &&
               spare_height == other.spare_height && indent == other.indent &&
               maximum_width == other.maximum_width && dpi == other.dpi && format == other.format &&
               alignment == other.alignment && wrap == other.wrap &&
               interaction == other.interaction && text == other.text && font == other.font;
    }
};

size_t qHash(const TextShape& shape, size_t seed = 0) {
    return qHashMulti(seed, shape.text, shape.font, shape.width, shape.spare_width,
                      shape.spare_height, shape.indent, shape.maximum_width, shape.dpi,
                      shape.format, shape.alignment, shape.wrap, shape.interaction);
}

QHash<TextShape, QSize>& shared() {
    static QHash<TextShape, QSize> sizes;
    return sizes;
}

TextShape shape_of(const QLabel& label, const QString& font, int width) {
    const QRect inside = label.contentsRect();
    return TextShape{label.text(),
                     font,
                     width,
                     label.width() - inside.width() + 2 * label.margin(),
                     label.height() - inside.height() + 2 * label.margin(),
                     label.indent(),
                     label.maximumWidth(),
                     label.logicalDpiY(),
                     static_cast<int>(label.textFormat()),
                     static_cast<int>(label.alignment()),
                     label.wordWrap(),
                     static_cast<int>(label.textInteractionFlags())};
}

void remember(const TextShape& shape, QSize size) {
    QHash<TextShape, QSize>& known = shared();
    if (known.size() >= kSharedLimit) known.clear();
    known.insert(shape, size);
}

}  // namespace

WrapLabel::WrapLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setWordWrap(true);
}

const QString& WrapLabel::_font_key() const {
    if (font_key_.isEmpty()) font_key_ = font().toString();
    return font_key_;
}

int WrapLabel::heightForWidth(int width) const {
    const TextShape shape = shape_of(*this, _font_key(), width);
    const auto found = shared().constFind(shape);
    if (found != shared().constEnd()) return found->height();
    const int height = QLabel::heightForWidth(width);
    remember(shape, QSize(width, height));
    return height;
}

QSize WrapLabel::_hint(bool minimum) const {
    ensurePolished();  // the sheet's font and margins first, as QLabel's own hints do
    TextShape shape = shape_of(*this, _font_key(), minimum ? kMinimumSizeHint : kSizeHint);
    const auto found = shared().constFind(shape);
    if (found != shared().constEnd()) return found.value();
    // QLabel works out both hints at once; both are kept.
    const QSize least = QLabel::minimumSizeHint();
    const QSize wanted = QLabel::sizeHint();
    shape.width = kMinimumSizeHint;
    remember(shape, least);
    shape.width = kSizeHint;
    remember(shape, wanted);
    return minimum ? least : wanted;
}

QSize WrapLabel::sizeHint() const {
    return _hint(false);
}

QSize WrapLabel::minimumSizeHint() const {
    return _hint(true);
}

qsizetype WrapLabel::shared_sizes() {
    return shared().size();
}

void WrapLabel::changeEvent(QEvent* event) {
    // The font is part of what a size is filed under (the sheet may set another one).
    switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange: font_key_.clear(); break;
        default: break;
    }
    QLabel::changeEvent(event);
}

}  // namespace keldo
