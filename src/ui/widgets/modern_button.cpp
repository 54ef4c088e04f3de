#include "ui/widgets/modern_button.h"

#include <QEasingCurve>
#include <QEnterEvent>
#include <QPropertyAnimation>

#include "ui/support/interface_effects.h"

namespace keldo {

ModernButton::ModernButton(const QString& text, QWidget* parent, bool primary, bool danger)
    : QPushButton(text, parent) {
    if (danger) {
        setObjectName(QStringLiteral("DangerButton"));
    } else if (primary) {
        setObjectName(QStringLiteral("PrimaryButton"));
    } else {
        setObjectName(QStringLiteral("SecondaryButton"));
    }
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(40);
    // Reached with Tab like any other action; the sheet draws the focus ring.
    setFocusPolicy(Qt::StrongFocus);
}

void ModernButton::set_scale(qreal value) {
    scale_ = value;
    update();
}

void ModernButton::enterEvent(QEnterEvent* event) {
    _animate_to(1.03);
    QPushButton::enterEvent(event);
}

void ModernButton::leaveEvent(QEvent* event) {
    _animate_to(1.0);
    QPushButton::leaveEvent(event);
}

// The value is kept for pages that want a hover cue; the button's own painting ignores it,
// so hovering never shifts the layout.
void ModernButton::_animate_to(qreal target) {
    if (anim_) anim_->stop();
    const InterfaceEffects& effects = interface_effects();
    if (!effects.hover_highlight()) {
        set_scale(1.0);
        return;
    }
    if (!effects.hover_animation()) {
        set_scale(target);
        return;
    }
    if (!anim_) {
        anim_ = new QPropertyAnimation(this, "scale", this);
        anim_->setDuration(160);
        anim_->setEasingCurve(QEasingCurve::OutCubic);
    }
    anim_->setStartValue(scale_);
    anim_->setEndValue(target);
    anim_->start();
}

}  // namespace keldo
