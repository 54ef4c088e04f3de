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
    const QString& accent() const { return accent_; }
    const QString& font_family() const { return font_family_; }

    // Unknown ids are ignored.
    void set_theme(const QString& theme_id);
    void set_accent(const QString& hex_color);
    void apply_theme_defaults(const QString& theme_id);
    void set_ui_font(const QString& family);

    const ColorMap& colors() const { return colors_; }
    QString get(const QString& key, const QString& def = QString()) const;

    // Channel-wise scaling of a #RRGGBB colour; text that is not one comes back unchanged.
    static QString _lighten(const QString& hex_color, double factor);
    static QString _darken(const QString& hex_color, double factor);

    QString build_stylesheet() const;

private:
    void _apply_colors();

    QString theme_id_;
    QString accent_;
    QString font_family_;
    ColorMap colors_;
};

}  // namespace keldo
