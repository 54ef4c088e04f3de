#pragma once

// The rounded card frame that holds most blocks of content; its look comes from the style
// sheet through the object name. Also the base of the tweak card.

#include <QFrame>

class QLayout;
class QVBoxLayout;

namespace keldo {

class GlassCard : public QFrame {
    Q_OBJECT

public:
    explicit GlassCard(QWidget* parent = nullptr, bool glow = true);

    void add_widget(QWidget* widget);
    void add_layout(QLayout* layout);

    // The card's own vertical layout, for subclasses that fill it directly.
    QVBoxLayout* card_layout() const { return layout_; }

private:
    // A card built with the glow wears its shadow while the glow effects are on.
    void _follow_glow();

    QVBoxLayout* layout_ = nullptr;
};

}  // namespace keldo
