#pragma once

// Colour arithmetic for readable text: the palettes' colour texts as colours, translucent
// surfaces laid over what is under them, and the contrast ratio of two colours.

#include <QColor>
#include <QString>

namespace keldo {

// A palette colour text (#rgb, #rrggbb or rgba(r, g, b, a) with a 0-1 alpha) as a colour; an
// invalid colour for anything else.
QColor palette_color(const QString& text);

// `over` laid on the opaque `under`, as the eye sees it: an opaque colour.
QColor composite(const QColor& over, const QColor& under);

// The relative luminance of an opaque colour, 0 for black to 1 for white (sRGB).
double relative_luminance(const QColor& color);

// The contrast ratio of two opaque colours, from 1 (the same) to 21 (black on white).
double contrast_ratio(const QColor& a, const QColor& b);

// The lowest ratios readable text needs: body text, and large, secondary or muted text
// and the outlines of controls.
inline constexpr double kBodyContrast = 4.5;
inline constexpr double kLargeContrast = 3.0;

// `color` moved toward `toward` in small steps until it reaches `minimum` against
// `background`, or `toward` itself when no step does.
QColor readable_on(const QColor& color, const QColor& background, double minimum,
                   const QColor& toward);

}  // namespace keldo
