#include "ui/style/theme_manager.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "core/logging.h"
#include "ui/style/contrast.h"

// The style's images are compiled into the library; a static library's resources must be
// registered by name, outside any namespace.
static void register_style_images() {
    static const bool done = [] {
        Q_INIT_RESOURCE(style);
        return true;
    }();
    (void)done;
}

namespace keldo {

namespace {

const QString kDefaultAccent = QStringLiteral("#3B82F6");
// The sign-in provider's own button colour, the same in every theme.
const QString kDiscordBlue = QStringLiteral("#5865F2");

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
    register_style_images();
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
    _derive_readable_colors();
}

void ThemeManager::_derive_readable_colors() {
    const QColor window = palette_color(colors_.value(QStringLiteral("bg_primary")));
    const QColor card = composite(palette_color(colors_.value(QStringLiteral("bg_card"))), window);
    const QColor text = palette_color(colors_.value(QStringLiteral("text_primary")));
    auto name = [](const QColor& color) { return color.name(QColor::HexRgb).toUpper(); };
    auto tint = [&text](double alpha) {
        return QStringLiteral("rgba(%1, %2, %3, %4)")
            .arg(text.red())
            .arg(text.green())
            .arg(text.blue())
            .arg(alpha);
    };

    // Text on an accent fill: white on a dark accent, near black on a light one, so a white
    // or yellow accent never carries white text.
    const QColor accent = QColor(long_form(accent_));
    const QColor white(Qt::white);
    const QColor ink(Qt::black);
    QColor on_accent = white;
    if (accent.isValid() && contrast_ratio(ink, accent) > contrast_ratio(white, accent)) {
        on_accent = ink;
    }
    colors_.insert(QStringLiteral("accent_text"), name(on_accent));
    const QColor hover =
        composite(palette_color(colors_.value(QStringLiteral("bg_card_hover"))), window);
    const QColor input = palette_color(colors_.value(QStringLiteral("bg_tertiary")));
    // Moving toward the text colour raises the contrast with every surface of the theme, so a
    // few rounds over them settle on a colour that stands out from all.
    auto readable_everywhere = [&text](QColor color, std::initializer_list<QColor> surfaces) {
        for (int round = 0; round < 3; ++round) {
            for (const QColor& under : surfaces) {
                color = readable_on(color, under, kLargeContrast, text);
            }
        }
        return color;
    };
    // The accent used as text or as a mark on the page's surfaces: moved toward the text
    // colour until it stands out from the window and the cards, whatever accent was chosen.
    const QColor accent_fg =
        accent.isValid() ? readable_everywhere(accent, {window, card, hover}) : text;
    colors_.insert(QStringLiteral("accent_fg"), name(accent_fg));
    colors_.insert(QStringLiteral("focus_ring"), name(accent_fg));
    // The ring on a filled button must stand out from the fill it replaces at the edge, and
    // where it can from the page around it too: a white ring on a blue button vanishes into
    // a light page. The words' colour or the text colour when one does both, else the colour
    // (those two or a grey) that does best beside the page while still standing out from the
    // fill.
    auto ring_for = [&](const QColor& fill) {
        const QColor words = contrast_ratio(ink, fill) > contrast_ratio(white, fill) ? ink : white;
        auto beside_page = [&](const QColor& ring) {
            return std::min(contrast_ratio(ring, window), contrast_ratio(ring, card));
        };
        auto worst = [&](const QColor& ring) {
            return std::min(contrast_ratio(ring, fill), beside_page(ring));
        };
        for (const QColor& first : {words, text}) {
            if (worst(first) >= kLargeContrast) return first;
        }
        QColor best = words;
        auto consider = [&](const QColor& ring) {
            if (contrast_ratio(ring, fill) >= kLargeContrast &&
                beside_page(ring) > beside_page(best)) {
                best = ring;
            }
        };
        consider(text);
        for (int level = 0; level < 256; ++level) consider(QColor(level, level, level));
        return best;
    };
    const QColor error = palette_color(colors_.value(QStringLiteral("error")));
    colors_.insert(QStringLiteral("focus_ring_on_fill"),
                   name(accent.isValid() ? ring_for(accent) : on_accent));
    colors_.insert(QStringLiteral("focus_ring_on_error"), name(ring_for(error)));
    colors_.insert(QStringLiteral("focus_ring_on_brand"), name(ring_for(QColor(kDiscordBlue))));
    colors_.insert(QStringLiteral("error_text"),
                   name(contrast_ratio(ink, error) > contrast_ratio(white, error) ? ink : white));
    // Outlines of inputs, check boxes and switches must be seen against the page.
    const QColor muted = palette_color(colors_.value(QStringLiteral("text_muted")));
    colors_.insert(QStringLiteral("control_outline"),
                   name(readable_everywhere(muted, {window, card, input})));
    // The floating bars and their menus are opaque: what scrolls below must not show through.
    colors_.insert(
        QStringLiteral("surface_opaque"),
        name(composite(palette_color(colors_.value(QStringLiteral("bg_secondary"))), window)));
    colors_.insert(QStringLiteral("card_opaque"), name(card));
    // Hover and selection washes made of the text colour, so they show on light themes too.
    colors_.insert(QStringLiteral("tint_hover"), tint(0.06));
    colors_.insert(QStringLiteral("tint_active"), tint(0.12));
    // The off side of a switch: a track that differs from the card without looking lit.
    colors_.insert(QStringLiteral("switch_off"),
                   name(composite(QColor(text.red(), text.green(), text.blue(), 56), card)));
    // Notices and the administrator dialog's warning: the opaque surface washed with the
    // status colour, and that colour as a mark moved until it stands out from the wash. The
    // words on it keep the text colour.
    const QColor surface = palette_color(colors_.value(QStringLiteral("surface_opaque")));
    for (const char* status : {"success", "warning", "error", "info"}) {
        const QString key = QLatin1String(status);
        // Information takes the neutral text colour: in several palettes the info colour is
        // the hue of their warning or error, and a notice must not look like one when it is
        // not.
        QColor tone = key == QLatin1String("info") ? text : palette_color(colors_.value(key));
        if (!tone.isValid()) tone = text;
        QColor wash = tone;
        wash.setAlpha(40);
        const QColor under = composite(wash, surface);
        colors_.insert(QStringLiteral("notice_%1").arg(key), name(under));
        colors_.insert(QStringLiteral("notice_%1_fg").arg(key),
                       name(readable_everywhere(tone, {under, surface})));
    }
}

QString ThemeManager::_image(const QString& base, const QString& on_color) const {
    // Light marks on dark colours and dark marks on light ones.
    const QColor under = palette_color(colors_.value(on_color));
    const bool light = !under.isValid() || relative_luminance(under) < 0.5;
    return QStringLiteral(":/style/images/%1_%2.png")
        .arg(base, light ? QStringLiteral("light") : QStringLiteral("dark"));
}

QString ThemeManager::build_startup_stylesheet() const {
    auto c = [this](const char* key) { return colors_.value(QLatin1String(key)); };
    QString s;
    add_rule(s, "QWidget",
             {"font-family: " + font_family_, "font-size: 13px", "color: " + c("text_primary"),
              "background: transparent"});
    add_rule(s, "QMainWindow, #MainWindow, #LoginWindow, #WelcomeWindow",
             {"background: " + c("bg_primary")});
    add_rule(s, "#SectionTitle",
             {"font-size: 22px", "font-weight: 700", "color: " + c("text_primary")});
    add_rule(s, "#SectionSubtitle", {"font-size: 13px", "color: " + c("text_secondary")});
    return s;
}

QString ThemeManager::build_stylesheet() const {
    auto c = [this](QAnyStringView key) { return colors_.value(key.toString()); };
    // Arrows take the text colour; the tick sits on the accent.
    auto arrow_image = [this](const char* direction) {
        return _image(QStringLiteral("arrow_%1").arg(QLatin1String(direction)),
                      QStringLiteral("bg_tertiary"));
    };
    auto check_image = [this] { return _image(QStringLiteral("check"), QStringLiteral("accent")); };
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
                 {"background: " + c("tint_hover"), "color: " + c("text_primary")});
    }
    add_rule(s, "#SidebarButton[active=\"true\"]",
             {"background: " + c("accent"), "color: " + c("accent_text"), "font-weight: 600"});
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
    // Buttons carry a transparent 2 px border at rest, so the focus mark that fills it in
    // follows their rounded shape and never changes their size.
    add_rule(
        s, "#PrimaryButton",
        {"background: " + gradient, "color: " + c("accent_text"), "border: 2px solid transparent",
         radius(10), "padding: 8px 18px", "font-weight: 600", "font-size: 13px"});
    if (hover) {
        add_rule(s, "#PrimaryButton:hover", {"background: " + c("accent_hover")});
    }
    add_rule(s, "#PrimaryButton:pressed", {"background: " + c("accent_pressed")});
    add_rule(s, "#PrimaryButton:disabled",
             {"background: " + c("bg_tertiary"), "color: " + c("text_muted")});
    add_rule(s, "#SecondaryButton",
             {"background: transparent", "color: " + c("text_primary"),
              "border: 2px solid " + c("control_outline"), radius(10), "padding: 8px 17px",
              "font-weight: 500"});
    if (hover) {
        add_rule(s, "#SecondaryButton:hover",
                 {"background: " + c("tint_hover"), "border-color: " + c("accent_fg"),
                  "color: " + c("accent_fg")});
    }
    // Greyed like the primary button's disabled look, so a button that cannot be used now
    // does not look as if it could.
    add_rule(s, "#SecondaryButton:disabled",
             {"background: " + c("bg_tertiary"), "color: " + c("text_muted"),
              "border: 2px solid " + c("border")});
    add_rule(
        s, "#DangerButton",
        {"background: " + c("error"), "color: " + c("error_text"), "border: 2px solid transparent",
         radius(10), "padding: 8px 16px", "font-weight: 600"});
    // The keyboard's place: a ring in the button's own rounded shape, in a colour that stands
    // out from both the button and the page. Qt's own dotted square is turned off.
    add_rule(s, "QAbstractButton, QLabel", {"outline: none"});
    add_rule(s, "#PrimaryButton:focus", {"border: 2px solid " + c("focus_ring_on_fill")});
    add_rule(s, "#DangerButton:focus", {"border: 2px solid " + c("focus_ring_on_error")});
    add_rule(s, "#DiscordButton:focus", {"border: 2px solid " + c("focus_ring_on_brand")});
    add_rule(s, "#SecondaryButton:focus", {"border: 2px solid " + c("accent_fg")});
    add_rule(s, "#DiscordButton",
             {"background: " + kDiscordBlue, "color: white", "border: 2px solid transparent",
              radius(12), "padding: 12px 26px", "font-weight: 700", "font-size: 15px"});
    if (hover) {
        add_rule(s, "#DiscordButton:hover", {"background: #4752C4"});
    }
    add_rule(s, "QScrollBar:vertical", {"background: transparent", "width: 8px", "margin: 0"});
    add_rule(s, "QScrollBar::handle:vertical",
             {"background: " + c("border_strong"), radius(4), "min-height: 30px"});
    if (hover) {
        add_rule(s, "QScrollBar::handle:vertical:hover", {"background: " + c("control_outline")});
    }
    add_rule(s, "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical", {"height: 0"});
    add_rule(s, "QScrollBar:horizontal", {"height: 0"});
    add_rule(s, "#SectionTitle",
             {"font-size: 22px", "font-weight: 700", "color: " + c("text_primary")});
    add_rule(s, "#SectionSubtitle", {"font-size: 13px", "color: " + c("text_secondary")});
    add_rule(s, "#CardTitle",
             {"font-size: 15px", "font-weight: 600", "color: " + c("text_primary")});
    add_rule(s, "#CardValue", {"font-size: 20px", "font-weight: 700", "color: " + c("accent_fg")});
    add_rule(s, "#MutedLabel", {"color: " + c("text_muted"), "font-size: 12px"});
    add_rule(s, "#TypewriterLabel",
             {"color: " + c("text_primary"), "font-size: 18px", "font-weight: 500"});
    add_rule(s, "#ProfileName",
             {"font-size: 13px", "font-weight: 600", "color: " + c("text_primary")});
    add_rule(
        s, "QLineEdit, QComboBox, QSpinBox",
        {"background: " + c("bg_tertiary"), "border: 1px solid " + c("control_outline"), radius(8),
         "padding: 7px 11px", "color: " + c("text_primary"),
         "selection-background-color: " + c("accent"), "selection-color: " + c("accent_text")});
    // Two pixels on focus with one less of padding: the mark is plain and nothing moves.
    add_rule(s, "QLineEdit:focus, QComboBox:focus, QSpinBox:focus",
             {"border: 2px solid " + c("accent_fg"), "padding: 6px 10px"});
    add_rule(s, "QComboBox::drop-down",
             {"subcontrol-origin: padding", "subcontrol-position: center right", "border: none",
              "width: 22px"});
    add_rule(s, "QComboBox::down-arrow",
             {"image: url(" + arrow_image("down") + ")", "width: 12px", "height: 12px"});
    add_rule(s, "QSpinBox", {"padding-right: 26px"});
    add_rule(
        s, "QSpinBox::up-button, QSpinBox::down-button",
        {"subcontrol-origin: border", "width: 24px", "border: none", "background: transparent"});
    add_rule(s, "QSpinBox::up-button", {"subcontrol-position: top right"});
    add_rule(s, "QSpinBox::down-button", {"subcontrol-position: bottom right"});
    if (hover) {
        add_rule(s, "QSpinBox::up-button:hover, QSpinBox::down-button:hover",
                 {"background: " + c("tint_active")});
    }
    add_rule(s, "QSpinBox::up-arrow",
             {"image: url(" + arrow_image("up") + ")", "width: 10px", "height: 10px"});
    add_rule(s, "QSpinBox::down-arrow",
             {"image: url(" + arrow_image("down") + ")", "width: 10px", "height: 10px"});
    add_rule(s, "QComboBox QAbstractItemView",
             {"background: " + c("surface_opaque"), "border: 1px solid " + c("control_outline"),
              "selection-background-color: " + c("accent"), "selection-color: " + c("accent_text"),
              "color: " + c("text_primary")});
    // Drop-downs open as a list below the box, limited to its visible items: the other form
    // (the whole list laid over the box) shows unstyled white margins above and below it.
    add_rule(s, "QComboBox", {"combobox-popup: 0"});
    add_rule(s, "QComboBox QAbstractItemView::item", {"min-height: 28px"});
    // A transparent ring at rest that the focus fills in, around the box and its words.
    add_rule(s, "QCheckBox",
             {"spacing: 8px", "color: " + c("text_primary"), "border: 2px solid transparent",
              radius(6), "padding: 1px 4px 1px 2px"});
    add_rule(s, "QCheckBox:focus", {"border-color: " + c("focus_ring")});
    add_rule(s, "QCheckBox::indicator",
             {"width: 16px", "height: 16px", radius(5), "border: 2px solid " + c("control_outline"),
              "background: " + c("bg_tertiary")});
    add_rule(s, "QCheckBox::indicator:checked",
             {"background: " + c("accent"), "border-color: " + c("accent_fg"),
              "image: url(" + check_image() + ")"});
    // The tick boxes of a list (the preview's rows) look like the window's check boxes, not
    // Qt's dark squares, and a chosen row reads in the accent's own text colour.
    add_rule(s, "QTreeView::indicator",
             {"width: 14px", "height: 14px", radius(4), "border: 2px solid " + c("control_outline"),
              "background: " + c("bg_tertiary")});
    add_rule(s, "QTreeView::indicator:checked",
             {"background: " + c("accent"), "border-color: " + c("accent_fg"),
              "image: url(" + check_image() + ")"});
    add_rule(s, "QTreeView::item:selected",
             {"background: " + c("accent"), "color: " + c("accent_text")});
    add_rule(s, "QSlider::groove:horizontal",
             {"height: 6px", "background: " + c("switch_off"),
              "border: 1px solid " + c("control_outline"), radius(3)});
    add_rule(s, "QSlider::sub-page:horizontal", {"background: " + c("accent"), radius(3)});
    add_rule(s, "QSlider::handle:horizontal",
             {"width: 14px", "height: 14px", "margin: -6px 0", "background: " + c("accent"),
              "border: 2px solid " + c("accent_text"), radius(9)});
    add_rule(s, "QSlider::handle:horizontal:focus", {"border: 2px solid " + c("focus_ring")});
    // The floating bars over the pages: opaque, so nothing scrolled below shows through.
    add_rule(s, "#BottomNav",
             {"background: " + c("surface_opaque"), "border: 1px solid " + c("border_strong"),
              radius(20)});
    add_rule(s, "#ProfileChip",
             {"background: " + c("surface_opaque"), "border: 1px solid " + c("border_strong"),
              radius(16)});
    add_rule(
        s, "keldo--IconButton",
        {"qproperty-iconColor: " + c("text_secondary"), "qproperty-iconHover: " + c("text_primary"),
         "qproperty-iconActive: " + c("text_primary"), "qproperty-focusRing: " + c("focus_ring")});
    add_rule(s, "#TweakCategorySidebar",
             {"background: " + c("sidebar_bg"), "border-right: 1px solid " + c("border")});
    add_rule(s, "#TweakCategoryList QPushButton",
             {"color: " + c("text_secondary"), "background: transparent",
              "border: 2px solid transparent"});
    if (hover) {
        add_rule(s, "#TweakCategoryList QPushButton:hover",
                 {"background: " + c("tint_hover"), "color: " + c("text_primary")});
    }
    add_rule(s, "#TweakCategoryList QPushButton:checked",
             {"background: " + c("tint_active"), "color: " + c("text_primary")});
    add_rule(s, "#TweakCategoryList QPushButton:focus", {"border-color: " + c("focus_ring")});
    // The tweak cards: the painted badge and category, the status word by state, the link.
    add_rule(
        s, "keldo--TweakCard",
        {"qproperty-safeColor: " + c("success"), "qproperty-adminColor: " + c("warning"),
         "qproperty-highColor: " + c("error"), "qproperty-categoryColor: " + c("text_secondary")});
    add_rule(s, "#TweakDescription", {"color: " + c("text_secondary")});
    add_rule(s, "#TweakStatus[state=\"off\"]", {"color: " + c("text_secondary")});
    add_rule(s, "#TweakStatus[state=\"applied\"]", {"color: " + c("success")});
    add_rule(s, "#TweakStatus[state=\"unknown\"]", {"color: " + c("warning")});
    add_rule(s, "#TweakDetails",
             {"color: " + c("text_secondary"), "border: 2px solid transparent", radius(6)});
    if (hover) add_rule(s, "#TweakDetails:hover", {"color: " + c("text_primary")});
    add_rule(s, "#TweakDetails:focus",
             {"color: " + c("text_primary"), "border-color: " + c("focus_ring")});
    // The tweak card's switch paints itself from these colours.
    add_rule(
        s, "#ToggleSwitch",
        {"qproperty-trackOn: " + c("accent"), "qproperty-trackOff: " + c("switch_off"),
         "qproperty-knob: " + c("accent_text"), "qproperty-knobOff: " + c("text_primary"),
         "qproperty-outline: " + c("control_outline"), "qproperty-focusRing: " + c("focus_ring")});
    // Words in the secondary, muted and status colours, for labels anywhere in the window.
    add_rule(s, "QLabel[tone=\"secondary\"], QAbstractButton[tone=\"secondary\"]",
             {"color: " + c("text_secondary")});
    add_rule(s, "QLabel[tone=\"muted\"], QAbstractButton[tone=\"muted\"]",
             {"color: " + c("text_muted")});
    for (const char* status : {"success", "warning", "error", "info"}) {
        add_rule(s, QStringLiteral("QLabel[tone=\"%1\"]").arg(QLatin1String(status)),
                 {"color: " + c(status)});
    }
    add_rule(s, "QLabel[tone=\"accent\"]", {"color: " + c("accent_fg")});
    // The start-up screens: their painted backgrounds, the login page's link, rules and
    // quieter buttons in the theme's colours, so they read like the pages that follow.
    add_rule(s, "keldo--AmbientBackground, keldo--DepthBG",
             {"qproperty-base: " + c("bg_primary"), "qproperty-light: " + c("text_primary")});
    add_rule(s, "#GuestLink",
             {"color: " + c("text_primary"), "text-decoration: underline",
              "border: 2px solid transparent", radius(6), "padding: 0 4px"});
    add_rule(s, "#GuestLink:focus", {"border-color: " + c("focus_ring")});
    add_rule(s, "#LoginDivider", {"background: " + c("control_outline"), "border: none"});
    add_rule(s, "#CancelSignInButton",
             {"background: transparent", "color: " + c("text_primary"),
              "border: 2px solid " + c("control_outline"), radius(10)});
    if (hover) {
        add_rule(s, "#CancelSignInButton:hover", {"background: " + c("tint_hover")});
    }
    add_rule(s, "#CancelSignInButton:focus", {"border-color: " + c("focus_ring")});
    add_rule(s, "#DiscordButton:disabled",
             {"background: " + c("bg_tertiary"), "color: " + c("text_muted")});
    // Notices keep their status apart by the wash, the border and the mark.
    for (const char* status : {"success", "warning", "error", "info"}) {
        const QString level = QLatin1String(status);
        const QString tone = c(QStringLiteral("notice_%1_fg").arg(level));
        add_rule(s, QStringLiteral("#NotificationBanner[level=\"%1\"]").arg(level),
                 {"background: " + c(QStringLiteral("notice_%1").arg(level)),
                  "border: 1px solid " + tone, radius(14)});
        add_rule(s, QStringLiteral("#NotificationIcon[level=\"%1\"]").arg(level),
                 {"color: " + tone});
    }
    add_rule(s, "#NotificationText", {"color: " + c("text_primary")});
    // The administrator dialog: a card of the window's surface with the error's warning wash.
    // Only its card is drawn; the margin for the card's shadow stays clear.
    add_rule(s, "#AdminDialog", {"background: transparent"});
    add_rule(s, "#AdminCard",
             {"background: " + c("surface_opaque"), "border: 1px solid " + c("border_strong"),
              radius(22)});
    add_rule(s, "#AdminTitle", {"color: " + c("text_primary")});
    add_rule(s, "#AdminBody",
             {"background: " + c("notice_error"), "border: 1px solid " + c("notice_error_fg"),
              radius(16)});
    add_rule(s, "#AdminBodyText", {"color: " + c("text_primary")});
    add_rule(s, "#AdminHint", {"color: " + c("text_muted")});
    // Its buttons keep their own look when a dialog makes one of them the default: the
    // dialogs' default-button fill would otherwise paint the focused close button blue.
    add_rule(s, "#AdminClose, #AdminClose:default",
             {"background: " + c("tint_hover"), "color: " + c("text_secondary"),
              "border: 2px solid transparent", radius(10)});
    add_rule(s, "#AdminClose:focus",
             {"border-color: " + c("focus_ring"), "color: " + c("text_primary")});
    add_rule(s, "#AdminContinue, #AdminContinue:default",
             {"background: " + c("bg_tertiary"), "color: " + c("text_primary"),
              "border: 2px solid " + c("control_outline"), radius(12)});
    if (hover) add_rule(s, "#AdminContinue:hover", {"background: " + c("tint_active")});
    add_rule(s, "#AdminContinue:focus", {"border-color: " + c("focus_ring")});
    add_rule(s, "#AdminRestart, #AdminRestart:default",
             {"background: " + c("error"), "color: " + c("error_text"),
              "border: 2px solid transparent", radius(12)});
    add_rule(s, "#AdminRestart:focus", {"border-color: " + c("focus_ring_on_error")});
    // Dialogs opened over the window (questions, information, the colour picker) in its
    // colours rather than the platform's, whose dark-on-dark would be unreadable here.
    add_rule(s, "QDialog, QMessageBox", {"background: " + c("surface_opaque")});
    add_rule(s, "QDialog QPushButton",
             {"background: " + c("bg_tertiary"), "color: " + c("text_primary"),
              "border: 2px solid " + c("control_outline"), radius(8), "padding: 6px 16px",
              "min-width: 72px"});
    if (hover) {
        add_rule(s, "QDialog QPushButton:hover", {"border-color: " + c("accent_fg")});
    }
    add_rule(s, "QDialog QPushButton:default",
             {"background: " + c("accent"), "color: " + c("accent_text"),
              "border-color: " + c("accent")});
    add_rule(s, "QDialog QPushButton:focus", {"border-color: " + c("focus_ring")});
    add_rule(s, "QDialog QPushButton:default:focus", {"border-color: " + c("focus_ring_on_fill")});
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
