#pragma once

// A word-wrapped label that remembers its height for the widths it was asked about. A plain
// QLabel shapes its whole text again on every layout pass; a page of 150 cards asks for every
// card's height several times per pass, which made opening and filtering the page slow.

#include <QLabel>
#include <QVarLengthArray>

namespace keldo {

class WrapLabel : public QLabel {
    Q_OBJECT

public:
    explicit WrapLabel(const QString& text, QWidget* parent = nullptr);

    // Use this instead of setText (not virtual in QLabel) so the remembered heights go.
    void set_text(const QString& text);

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Entry {
        int width;
        int height;
    };
    // A card is laid out at one or two widths at a time; a few entries cover resizing.
    mutable QVarLengthArray<Entry, 4> heights_;
};

}  // namespace keldo
