#pragma once

// The application style sheet generated from one palette and one accent colour. The manager
// only builds text; whoever owns a window applies it.

#include <QString>

#include "ui/style/palettes.h"

namespace keldo {

class ThemeManager {
public:
    explicit ThemeManager(const QString& theme_id = QStringLiteral("dark"),
                          const QString& accent = QStringLiteral("#3B82F6"),
                          const QString& ui_font = QString());

    const QString& theme_id() const { return theme_id_; }
    // The accent in use: the one set, or the theme's own when the one set is not a colour.
    const QString& accent() const { return accent_; }
    // The accent text as it was set, colour or not.
    const QString& requested_accent() const { return requested_accent_; }
    const QString& font_family() const { return font_family_; }

    // Unknown ids are ignored.
    void set_theme(const QString& theme_id);
    // Text that is not #rgb or #rrggbb would end up verbatim in the sheet, where a ';' or '}'
    // makes Qt drop the whole sheet: it is logged and the theme's default accent is used.
    void set_accent(const QString& hex_color);
    void apply_theme_defaults(const QString& theme_id);
    void set_ui_font(const QString& family);

    // Square corners everywhere in the sheet when off.
    void set_rounded_corners(bool on) { rounded_corners_ = on; }
    bool rounded_corners() const { return rounded_corners_; }
    // Without hover effects the sheet has no :hover rules: nothing lights up under the pointer.
    void set_hover_effects(bool on) { hover_effects_ = on; }
    bool hover_effects() const { return hover_effects_; }

    // Whether `text` is a colour in the #rgb or #rrggbb form.
    static bool is_accent_color(const QString& text);
    // `accent` when it is such a colour, otherwise the default accent of `theme_id` (of the
    // dark theme for an unknown id).
    static QString usable_accent(const QString& accent, const QString& theme_id);

    const ColorMap& colors() const { return colors_; }
    QString get(const QString& key, const QString& def = QString()) const;

    // Channel-wise scaling of a #RRGGBB colour; text that is not one comes back unchanged.
    static QString _lighten(const QString& hex_color, double factor);
    static QString _darken(const QString& hex_color, double factor);

    QString build_stylesheet() const;
    // The few rules of the full sheet that the loading page uses: set before its first paint,
    // so it shows in the theme's colours without waiting for the whole sheet to be parsed.
    QString build_startup_stylesheet() const;

private:
    void _apply_colors();
    // The colours the pages need beyond the palette: text on the accent, the accent as text,
    // control outlines, opaque surfaces for the floating bars and hover washes.
    void _derive_readable_colors();
    // The resource path of a mark drawn over the colour `on_color`, in the variant that
    // stands out from it.
    QString _image(const QString& base, const QString& on_color) const;

    QString theme_id_;
    QString accent_;
    QString requested_accent_;
    QString font_family_;
    bool rounded_corners_ = true;
    bool hover_effects_ = true;
    ColorMap colors_;
};

}  // namespace keldo
