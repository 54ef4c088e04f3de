#include "ui/style/theme_manager.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/logging.h"

namespace keldo {

namespace {

const QString kDefaultAccent = QStringLiteral("#3B82F6");

// Reads the first six characters after any leading '#' marks as three hexadecimal pairs.
bool parse_rgb(const QString& hex_color, int rgb[3]) {
    qsizetype start = 0;
    while (start < hex_color.size() && hex_color[start] == QLatin1Char('#')) ++start;
    const QString digits = hex_color.mid(start);
    if (digits.size() < 6) return false;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const QString pair = digits.mid(i * 2, 2);
        // toInt would also accept a sign or spaces; a colour pair must be two hex digits.
        for (QChar c : pair) {
            if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c)) return false;
        }
        rgb[i] = pair.toInt(&ok, 16);
        if (!ok) return false;
    }
    return true;
}

QString format_rgb(const int rgb[3]) {
    QString out = QStringLiteral("#");
    for (int i = 0; i < 3; ++i) out += QStringLiteral("%1").arg(rgb[i], 2, 16, QLatin1Char('0'));
    return out.toUpper();
}

QString scale_color(const QString& hex_color, double factor, bool clamp) {
    int rgb[3];
    if (!parse_rgb(hex_color, rgb)) return hex_color;
    for (int& c : rgb) {
        double scaled = std::trunc(static_cast<double>(c) * factor);
        if (clamp) scaled = std::min(255.0, scaled);
        // Channels stay within two hex digits even for a factor no caller uses.
        c = static_cast<int>(std::clamp(scaled, 0.0, 255.0));
    }
    return format_rgb(rgb);
}

// #rgb stands for #rrggbb: the derived colours are computed from the long form.
QString long_form(const QString& color) {
    if (color.size() != 4) return color;
    QString out = QStringLiteral("#");
    for (qsizetype i = 1; i < 4; ++i) out += QString(2, color[i]);
    return out;
}

// One rule of the sheet: the selector and its declarations in order.
void add_rule(QString& sheet, const QString& selector, std::initializer_list<QString> decls) {
    sheet += selector;
    sheet += QStringLiteral(" {\n");
    for (const QString& d : decls) {
        sheet += QStringLiteral("    ");
        sheet += d;
        sheet += QStringLiteral(";\n");
    }
    sheet += QStringLiteral("}\n");
}

}  // namespace

ThemeManager::ThemeManager(const QString& theme_id, const QString& accent, const QString& ui_font)
    : theme_id_(find_theme(theme_id) ? theme_id : QStringLiteral("dark")) {
    set_ui_font(ui_font);
    set_accent(accent);
}

bool ThemeManager::is_accent_color(const QString& text) {
    // Anchored on the whole text: "$" alone would let a trailing line break through.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("#(?:[0-9A-Fa-f]{3}|[0-9A-Fa-f]{6})")));
    return pattern.match(text).hasMatch();
}

QString ThemeManager::usable_accent(const QString& accent, const QString& theme_id) {
    if (is_accent_color(accent)) return accent;
    const ThemePalette* palette = find_theme(theme_id);
    if (!palette) palette = &THEMES.front();
    return palette->colors.value(QStringLiteral("default_accent"), kDefaultAccent);
}

void ThemeManager::set_theme(const QString& theme_id) {
    if (!find_theme(theme_id)) return;
    theme_id_ = theme_id;
    _apply_colors();
}

void ThemeManager::set_accent(const QString& hex_color) {
    requested_accent_ = hex_color;
    if (!is_accent_color(hex_color)) {
        get_logger("ThemeManager")
            ->warn(
                "Accent color \"{}\" is not a #rgb or #rrggbb colour; the theme's accent "
                "is used instead",
                hex_color.toStdString());
    }
    _apply_colors();
}

void ThemeManager::apply_theme_defaults(const QString& theme_id) {
    const ThemePalette* palette = find_theme(theme_id);
    if (!palette) return;
    theme_id_ = theme_id;
    requested_accent_ = palette->colors.value(QStringLiteral("default_accent"), kDefaultAccent);
    _apply_colors();
}

void ThemeManager::set_ui_font(const QString& family) {
    if (family.isEmpty()) {
        font_family_ = QStringLiteral(R"("Inter", "Segoe UI", "SF Pro Display", sans-serif)");
    } else {
        font_family_ = QStringLiteral(R"("%1", "Inter", "Segoe UI", sans-serif)").arg(family);
    }
}

QString ThemeManager::get(const QString& key, const QString& def) const {
    return colors_.value(key, def);
}

QString ThemeManager::_lighten(const QString& hex_color, double factor) {
    return scale_color(hex_color, factor, true);
}

QString ThemeManager::_darken(const QString& hex_color, double factor) {
    return scale_color(hex_color, factor, false);
}

void ThemeManager::_apply_colors() {
    const ThemePalette* palette = find_theme(theme_id_);
    colors_ = palette ? palette->colors : THEMES.front().colors;
    // Resolved against the current theme, so a bad accent follows the theme's own.
    accent_ = usable_accent(requested_accent_, theme_id_);
    const QString derived_from = long_form(accent_);
    colors_.insert(QStringLiteral("accent"), accent_);
    colors_.insert(QStringLiteral("accent_hover"), _lighten(derived_from, 1.15));
    colors_.insert(QStringLiteral("accent_pressed"), _darken(derived_from, 0.85));
}

QString ThemeManager::build_stylesheet() const {
    auto c = [this](const char* key) { return colors_.value(QLatin1String(key)); };
    auto radius = [this](int px) {
        return QStringLiteral("border-radius: %1px").arg(rounded_corners_ ? px : 0);
    };
    const bool hover = hover_effects_;
    const QString gradient =
        QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2)")
            .arg(c("accent"), c("accent_hover"));

    QString s;
    s.reserve(8192);
    add_rule(s, "QWidget",
             {"font-family: " + font_family_, "font-size: 13px", "color: " + c("text_primary"),
              "background: transparent"});
    add_rule(s, "QMainWindow, #MainWindow, #LoginWindow, #WelcomeWindow",
             {"background: " + c("bg_primary")});
    add_rule(s, "#Sidebar",
             {"background: " + c("sidebar_bg"), "border-right: 1px solid " + c("border")});
    add_rule(
        s, "#SidebarButton",
        {"background: transparent", "border: none", radius(12), "color: " + c("text_secondary"),
         "text-align: left", "padding: 12px 16px", "font-size: 14px", "font-weight: 500"});
    if (hover) {
        add_rule(s, "#SidebarButton:hover",
                 {"background: rgba(255,255,255,0.06)", "color: " + c("text_primary")});
    }
    add_rule(s, "#SidebarButton[active=\"true\"]",
             {"background: " + c("accent"), "color: white", "font-weight: 600"});
    add_rule(s, "#AppTitle",
             {"font-size: 18px", "font-weight: 700", "color: " + c("text_primary"),
              "letter-spacing: 0.5px"});
    add_rule(s, "#AppSubtitle",
             {"font-size: 11px", "color: " + c("text_muted"), "letter-spacing: 1px"});
    add_rule(s, "#GlassCard",
             {"background: " + c("bg_card"), "border: 1px solid " + c("border"), radius(16)});
    if (hover) {
        add_rule(s, "#GlassCard:hover",
                 {"background: " + c("bg_card_hover"), "border: 1px solid " + c("border_strong")});
    }
    add_rule(s, "#PrimaryButton",
             {"background: " + gradient, "color: white", "border: none", radius(10),
              "padding: 10px 20px", "font-weight: 600", "font-size: 13px"});
    if (hover) {
        add_rule(s, "#PrimaryButton:hover", {"background: " + c("accent_hover")});
    }
    add_rule(s, "#PrimaryButton:pressed", {"background: " + c("accent_pressed")});
    add_rule(s, "#PrimaryButton:disabled",
             {"background: " + c("bg_tertiary"), "color: " + c("text_muted")});
    add_rule(s, "#SecondaryButton",
             {"background: transparent", "color: " + c("text_primary"),
              "border: 1px solid " + c("border_strong"), radius(10), "padding: 10px 18px",
              "font-weight: 500"});
    if (hover) {
        add_rule(s, "#SecondaryButton:hover",
                 {"background: rgba(255,255,255,0.05)", "border-color: " + c("accent"),
                  "color: " + c("accent")});
    }
    // Greyed like the primary button's disabled look, so a button that cannot be used now
    // does not look as if it could.
    add_rule(s, "#SecondaryButton:disabled",
             {"background: " + c("bg_tertiary"), "color: " + c("text_muted"),
              "border: 1px solid " + c("border")});
    add_rule(s, "#DangerButton",
             {"background: " + c("error"), "color: white", "border: none", radius(10),
              "padding: 10px 18px", "font-weight: 600"});
    add_rule(s, "#DiscordButton",
             {"background: #5865F2", "color: white", "border: none", radius(12),
              "padding: 14px 28px", "font-weight: 700", "font-size: 15px"});
    if (hover) {
        add_rule(s, "#DiscordButton:hover", {"background: #4752C4"});
    }
    add_rule(s, "QScrollBar:vertical", {"background: transparent", "width: 8px", "margin: 0"});
    add_rule(s, "QScrollBar::handle:vertical",
             {"background: " + c("border_strong"), radius(4), "min-height: 30px"});
    if (hover) {
        add_rule(s, "QScrollBar::handle:vertical:hover", {"background: " + c("text_muted")});
    }
    add_rule(s, "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical", {"height: 0"});
    add_rule(s, "QScrollBar:horizontal", {"height: 0"});
    add_rule(s, "#SectionTitle",
             {"font-size: 22px", "font-weight: 700", "color: " + c("text_primary")});
    add_rule(s, "#SectionSubtitle", {"font-size: 13px", "color: " + c("text_secondary")});
    add_rule(s, "#CardTitle",
             {"font-size: 15px", "font-weight: 600", "color: " + c("text_primary")});
    add_rule(s, "#CardValue", {"font-size: 20px", "font-weight: 700", "color: " + c("accent")});
    add_rule(s, "#MutedLabel", {"color: " + c("text_muted"), "font-size: 12px"});
    add_rule(s, "#TypewriterLabel",
             {"color: " + c("text_primary"), "font-size: 18px", "font-weight: 500"});
    add_rule(s, "#ProfileName",
             {"font-size: 13px", "font-weight: 600", "color: " + c("text_primary")});
    add_rule(s, "QLineEdit, QComboBox, QSpinBox",
             {"background: " + c("bg_tertiary"), "border: 1px solid " + c("border"), radius(8),
              "padding: 8px 12px", "color: " + c("text_primary"),
              "selection-background-color: " + c("accent")});
    add_rule(s, "QLineEdit:focus, QComboBox:focus", {"border: 1px solid " + c("accent")});
    add_rule(s, "QComboBox::drop-down", {"border: none", "width: 28px"});
    add_rule(s, "QComboBox QAbstractItemView",
             {"background: " + c("bg_secondary"), "border: 1px solid " + c("border"),
              "selection-background-color: " + c("accent"), "color: " + c("text_primary")});
    // Drop-downs open as a list below the box, limited to its visible items: the other form
    // (the whole list laid over the box) shows unstyled white margins above and below it.
    add_rule(s, "QComboBox", {"combobox-popup: 0"});
    add_rule(s, "QComboBox QAbstractItemView::item", {"min-height: 28px"});
    add_rule(s, "QCheckBox", {"spacing: 8px", "color: " + c("text_primary")});
    add_rule(s, "QCheckBox::indicator",
             {"width: 18px", "height: 18px", radius(5), "border: 1px solid " + c("border_strong"),
              "background: " + c("bg_tertiary")});
    add_rule(s, "QCheckBox::indicator:checked",
             {"background: " + c("accent"), "border-color: " + c("accent")});
    add_rule(s, "QSlider::groove:horizontal",
             {"height: 6px", "background: " + c("bg_tertiary"), radius(3)});
    add_rule(
        s, "QSlider::handle:horizontal",
        {"width: 16px", "height: 16px", "margin: -5px 0", "background: " + c("accent"), radius(8)});
    add_rule(s, "QProgressBar",
             {"background: " + c("bg_tertiary"), "border: none", radius(6), "text-align: center",
              "color: " + c("text_primary"), "height: 12px"});
    add_rule(s, "QProgressBar::chunk", {"background: " + gradient, radius(6)});
    add_rule(s, "QStackedWidget", {"background: transparent"});
    add_rule(s, "QToolTip",
             {"background: " + c("bg_secondary"), "color: " + c("text_primary"),
              "border: 1px solid " + c("border"), radius(6), "padding: 6px 10px"});
    return s;
}

}  // namespace keldo
