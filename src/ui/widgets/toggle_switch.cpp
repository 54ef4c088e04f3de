/*
 * Paints a check box as a sliding switch and keeps QCheckBox's own state and signals. The track's
 * rectangle is worked out from the current widget size, and both the knob's position and the
 * painting start from it, so they stay aligned at any size. A colour set through a property
 * repaints the switch by way of colors_changed.
 */
#include "ui/widgets/toggle_switch.h"

#include <QPainter>
#include <QPainterPath>

namespace keldo {

namespace {

constexpr int kTrackWidth = 44;
constexpr int kTrackHeight = 24;
// Room around the track for the focus ring.
constexpr int kRing = 3;

}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QCheckBox(parent) {
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &ToggleSwitch::colors_changed, this, qOverload<>(&QWidget::update));
}

QSize ToggleSwitch::sizeHint() const {
    return {kTrackWidth + 2 * kRing, kTrackHeight + 2 * kRing};
}

// The track is centred inside the ring's margin and shrinks when the widget is smaller than the
// hint. At the hinted 50 x 30 it is 44 x 24 at (3, 3).
QRectF ToggleSwitch::_track() const {
    const QRectF area = QRectF(rect()).adjusted(kRing, kRing, -kRing, -kRing);
    const QSizeF size(std::min<qreal>(kTrackWidth, area.width()),
                      std::min<qreal>(kTrackHeight, area.height()));
    return {QPointF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2),
            size};
}

// The knob stays one radius from the track's end: with the track at 3 to 47 and a radius of 12, x
// is 15 when off and 35 when on.
QPointF ToggleSwitch::knob_centre() const {
    const QRectF track = _track();
    const qreal radius = track.height() / 2;
    const qreal x = isChecked() ? track.right() - radius : track.left() + radius;
    return {x, track.center().y()};
}

// The whole widget takes the click, not just the area the style would give a check box's indicator
// and label.
bool ToggleSwitch::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

void ToggleSwitch::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.45);
    const QRectF track = _track();
    const qreal radius = track.height() / 2;
    const bool on = isChecked();

    // Off: a hollow track with an outline that is seen on any card; on: filled with the accent.
    painter.setPen(on ? QPen(Qt::NoPen) : QPen(outline_, 1.5));
    painter.setBrush(on ? track_on_ : track_off_);
    // The inset is half the 1.5 pen, so the outline stays within the track.
    painter.drawRoundedRect(track.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);

    const qreal knob_radius = radius - 4;
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? knob_ : knob_off_);
    painter.drawEllipse(knob_centre(), knob_radius, knob_radius);

    if (hasFocus()) {
        painter.setOpacity(1.0);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(focus_ring_, 2));
        // Two pixels out plus half the 2-pixel pen makes 3, just the room kRing leaves; a wider
        // ring would be clipped.
        const QRectF ring = track.adjusted(-2, -2, 2, 2);
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
}

}  // namespace keldo
