/*
 * Paints a small button in two layers: the style sheet draws the background wash, then paintEvent
 * strokes a vector icon over it. The icon's colour is worked out at each paint from the dynamic
 * property "active" and the hovered_ flag. The interface effects settings decide whether hovering
 * shows, and a change there rebuilds the sheet on a live button.
 */
#include "ui/widgets/icon_button.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QtMath>
#include <cmath>

#include "ui/support/interface_effects.h"

namespace keldo {

IconButton::IconButton(const QString& icon_id, const QString& tooltip, QWidget* parent)
    : QPushButton(parent), icon_id_(icon_id) {
    setToolTip(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(48, 44);
    // A string property lets the sheet's [active="true"] selector match it. Code that flips it
    // must re-polish the button for the background to follow, because Qt does not re-evaluate
    // property selectors by itself.
    setProperty("active", QStringLiteral("false"));
    _apply_sheet();
    connect(&interface_effects(), &InterfaceEffects::changed, this, &IconButton::_apply_sheet);
}

void IconButton::_apply_sheet() {
    const bool hover = interface_effects().hover_highlight();
    // The pointer may be resting on the button when the setting goes off; without this the icon
    // would keep its hover colour until the pointer left.
    if (!hover) hovered_ = false;
    // The active rule comes last: it is as specific as the hover rule, so order decides and an
    // active button keeps its stronger wash under the pointer.
    const QString sheet =
        QStringLiteral(
            "QPushButton { background: transparent; border: none; border-radius: 12px; }") +
        // A grey wash shows on dark and light bars alike.
        (hover ? QStringLiteral("QPushButton:hover { background: rgba(128,128,128,0.16); }")
               : QString()) +
        QStringLiteral("QPushButton[active=\"true\"] { background: rgba(128,128,128,0.28); }");
    // Setting a sheet makes Qt polish the widget again, so an unchanged one is skipped.
    if (sheet != styleSheet()) setStyleSheet(sheet);
    update();
}

bool IconButton::is_active() const {
    return property("active").toString() == QLatin1String("true");
}

QColor IconButton::icon_color() const {
    // Active is tested first, so an active button's icon does not change colour under the pointer.
    if (is_active()) return icon_active_;
    return hovered_ ? icon_hover_ : icon_color_;
}

void IconButton::enterEvent(QEnterEvent* event) {
    hovered_ = interface_effects().hover_highlight();
    update();
    QPushButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QPushButton::leaveEvent(event);
}

void IconButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (hasFocus()) {
        // The keyboard's place, in the button's rounded shape.
        p.setPen(QPen(focus_ring_, 2));
        p.setBrush(Qt::NoBrush);
        // The inset of 1 keeps the 2-pixel stroke inside the widget, and radius 11 at the stroke's
        // middle gives 12 at its outer edge, matching the sheet's border-radius.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 11, 11);
    }
    const QColor color = icon_color();
    QPen pen(color, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);

    const double cx = width() / 2.0;
    const double cy = height() / 2.0;
    const double s = 7.5;
    // Straight lines snap to whole pixels, which keeps thin strokes crisp.
    auto line = [&p](double x1, double y1, double x2, double y2) {
        // The cast drops the fraction: at 48 by 44 the centre is (24, 22), so a line from x 16.5
        // to 31.5 runs from 16 to 31.
        p.drawLine(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
                   static_cast<int>(y2));
    };

    // An id that matches no branch leaves the button without an icon and reports nothing.
    if (icon_id_ == QLatin1String("home")) {
        QPainterPath path;
        path.moveTo(cx, cy - s);
        path.lineTo(cx + s, cy - 1);
        path.lineTo(cx + s, cy + s);
        path.lineTo(cx - s, cy + s);
        path.lineTo(cx - s, cy - 1);
        path.closeSubpath();
        p.drawPath(path);
        p.drawRect(QRectF(cx - 2.5, cy + 1, 5, s - 1));
    } else if (icon_id_ == QLatin1String("tweaks")) {
        line(cx - s, cy - 4, cx + s, cy - 4);
        line(cx - s, cy + 4, cx + s, cy + 4);
        // The brush fills the knobs. Each is 5 high and starts 2.5 above its line, so the line
        // passes through its middle.
        p.setBrush(color);
        p.drawEllipse(QRectF(cx - 3, cy - 6.5, 5, 5));
        p.drawEllipse(QRectF(cx + 1, cy + 1.5, 5, 5));
    } else if (icon_id_ == QLatin1String("info")) {
        p.drawEllipse(QRectF(cx - s, cy - s, 2 * s, 2 * s));
        line(cx, cy - 2, cx, cy + s - 2);
        p.setBrush(color);
        p.drawEllipse(QRectF(cx - 1.2, cy - s + 2.5, 2.4, 2.4));
    } else if (icon_id_ == QLatin1String("profile")) {
        p.drawEllipse(QRectF(cx - 3.5, cy - s + 1, 7, 7));
        QPainterPath path;
        path.moveTo(cx - s, cy + s);
        path.quadTo(cx - s, cy + 1, cx, cy + 1);
        path.quadTo(cx + s, cy + 1, cx + s, cy + s);
        p.drawPath(path);
    } else if (icon_id_ == QLatin1String("settings")) {
        p.drawEllipse(QRectF(cx - 3.2, cy - 3.2, 6.4, 6.4));
        for (int i = 0; i < 8; ++i) {
            const double a = qDegreesToRadians(45.0 * i);
            line(cx + 4.2 * std::cos(a), cy + 4.2 * std::sin(a), cx + 7.2 * std::cos(a),
                 cy + 7.2 * std::sin(a));
        }
    } else if (icon_id_ == QLatin1String("network")) {
        p.drawEllipse(QRectF(cx - s, cy - s, 2 * s, 2 * s));
        p.drawEllipse(QRectF(cx - 0.45 * s, cy - s, 0.9 * s, 2 * s));
        line(cx - s, cy, cx + s, cy);
    } else if (icon_id_ == QLatin1String("credits")) {
        QPainterPath path;
        path.moveTo(cx, cy - s);
        path.lineTo(cx + 2.2, cy - 2.2);
        path.lineTo(cx + s, cy);
        path.lineTo(cx + 2.2, cy + 2.2);
        path.lineTo(cx, cy + s);
        path.lineTo(cx - 2.2, cy + 2.2);
        path.lineTo(cx - s, cy);
        path.lineTo(cx - 2.2, cy - 2.2);
        path.closeSubpath();
        p.drawPath(path);
    }
}

}  // namespace keldo
