#pragma once

// The colour palettes and the application style sheet generated from one palette and one
// accent colour. The manager only builds text; whoever owns a window applies it.

#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

namespace keldo {

using ColorMap = QMap<QString, QString>;

// One palette: its id and its 21 keys (`name` plus 20 colour texts).
struct ThemePalette {
    QString id;
    ColorMap colors;
};

// Every palette, in the order in which the settings page lists them.
extern const std::vector<ThemePalette> THEMES;

// The palette of `theme_id`, or nullptr when there is none.
const ThemePalette* find_theme(const QString& theme_id);

// The keys every palette carries, in table order (`name` first).
const QStringList& palette_keys();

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
