#include "ui/widgets/glass_card.h"

#include <QColor>
#include <QGraphicsDropShadowEffect>
#include <QVBoxLayout>

#include "ui/support/interface_effects.h"

namespace keldo {

GlassCard::GlassCard(QWidget* parent, bool glow) : QFrame(parent) {
    setObjectName(QStringLiteral("GlassCard"));
    // Without it a plain QFrame subclass ignores the sheet's background and border.
    setAttribute(Qt::WA_StyledBackground, true);

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(18, 16, 18, 16);
    layout_->setSpacing(6);

    if (glow) {
        _follow_glow();
        connect(&interface_effects(), &InterfaceEffects::changed, this, &GlassCard::_follow_glow);
    }
}

void GlassCard::_follow_glow() {
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect());
    if (!interface_effects().glow()) {
        // Only the card's own shadow goes; an effect someone else gave the card stays.
        if (shadow != nullptr) setGraphicsEffect(nullptr);
        return;
    }
    if (shadow != nullptr || graphicsEffect() != nullptr) return;
    shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 80));
    setGraphicsEffect(shadow);
}

void GlassCard::add_widget(QWidget* widget) {
    layout_->addWidget(widget);
}

void GlassCard::add_layout(QLayout* layout) {
    layout_->addLayout(layout);
}

}  // namespace keldo
