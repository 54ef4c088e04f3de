#include "ui/widgets/modern_button.h"

#include <QEasingCurve>
#include <QEnterEvent>
#include <QPropertyAnimation>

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
    setFocusPolicy(Qt::NoFocus);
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
