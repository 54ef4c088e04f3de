/*
 * Parses palette texts into colours and measures or raises the contrast between two of them.
 * contrast_ratio() compares the results of relative_luminance(), and readable_on() repeats that
 * comparison on a series of mixes. Both measures ignore alpha, so a translucent colour has to be
 * flattened with composite() first.
 */
#include "ui/style/contrast.h"

#include <QRegularExpression>

#include <cmath>

namespace keldo {

QColor palette_color(const QString& text) {
    static const QRegularExpression rgba(QRegularExpression::anchoredPattern(
        QStringLiteral(R"(rgba\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d*\.?\d+)\s*\))")));
    const QString trimmed = text.trimmed();
    if (const auto m = rgba.match(trimmed); m.hasMatch()) {
        const int r = m.captured(1).toInt();
        const int g = m.captured(2).toInt();
        const int b = m.captured(3).toInt();
        const double a = m.captured(4).toDouble();
        // The pattern admits no minus sign, so only upper limits are checked: rgba(256, 0, 0, 1)
        // gives an invalid colour.
        if (r > 255 || g > 255 || b > 255 || a > 1.0) return {};
        QColor color(r, g, b);
        color.setAlphaF(static_cast<float>(a));
        return color;
    }
    // QColor would also take names and #aarrggbb; the palettes hold neither.
    static const QRegularExpression hex(
        QRegularExpression::anchoredPattern(QStringLiteral("#(?:[0-9A-Fa-f]{3}|[0-9A-Fa-f]{6})")));
    if (hex.match(trimmed).hasMatch()) return QColor(trimmed);
    return {};
}

// White at alpha 0.2 over a channel of 100 gives 255 * 0.2 + 100 * 0.8 = 131. The alpha of `under`
// is ignored.
QColor composite(const QColor& over, const QColor& under) {
    const double a = over.alphaF();
    auto mix = [a](int top, int bottom) {
        return static_cast<int>(std::lround(top * a + bottom * (1.0 - a)));
    };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()),
                  mix(over.blue(), under.blue()));
}

double relative_luminance(const QColor& color) {
    auto channel = [](int value) {
        const double c = value / 255.0;
        // Channel values 0 to 10 take the linear branch (10 / 255 is about 0.0392); from 11 on the
        // power curve applies.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) +
           0.0722 * channel(color.blue());
}

double contrast_ratio(const QColor& a, const QColor& b) {
    const double la = relative_luminance(a);
    const double lb = relative_luminance(b);
    // Argument order does not matter. The 0.05 keeps the divisor above zero: white on black is
    // 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readable_on(const QColor& color, const QColor& background, double minimum,
                   const QColor& toward) {
    constexpr int kSteps = 20;
    // Step 0 tests the colour unchanged, and each further step goes 5% of the way, always mixed
    // from the original so rounding does not add up. From 0 toward 255, step 1 gives 13.
    for (int step = 0; step <= kSteps; ++step) {
        const double t = static_cast<double>(step) / kSteps;
        const QColor mixed(
            static_cast<int>(std::lround(color.red() + (toward.red() - color.red()) * t)),
            static_cast<int>(std::lround(color.green() + (toward.green() - color.green()) * t)),
            static_cast<int>(std::lround(color.blue() + (toward.blue() - color.blue()) * t)));
        if (contrast_ratio(mixed, background) >= minimum) return mixed;
    }
    // Reached when even `toward` falls short, so the result can be below `minimum`.
    return toward;
}

}  // namespace keldo
