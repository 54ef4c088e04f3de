#pragma once

// A word-wrapped label that remembers its sizes: its height for each width it was asked about,
// its size hint and its minimum size hint. A plain QLabel shapes its whole text again on every
// layout pass, and again whenever its text changes; a page of 150 cards asks for every card's
// height several times per pass, which made opening and filtering the page slow.
//
// The sizes are shared between all labels, filed under everything they depend on (text, font,
// margins, width, screen resolution): the tweak cards on screen are rebound to other tweaks as
// the user scrolls or filters, and a hidden card has already measured each tweak's texts at the
// width the cards have, so showing a rebound card shapes nothing again.

#include <QLabel>

namespace keldo {

class WrapLabel : public QLabel {
    Q_OBJECT

public:
    explicit WrapLabel(const QString& text, QWidget* parent = nullptr);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // How many sizes all labels share now (for tests).
    static qsizetype shared_sizes();

protected:
    void changeEvent(QEvent* event) override;

private:
    const QString& _font_key() const;
    QSize _hint(bool minimum) const;

    // The font as text, part of what a shared size is filed under; made when first needed.
    mutable QString font_key_;
};

}  // namespace keldo
