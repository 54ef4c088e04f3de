/*
 * Checks the theme table, the colours derived from an accent and the style sheets built from both.
 * Suites with parameters run each palette and each accent text through the same checks, while the
 * plain tests cover switching themes, corners, hover rules and fonts. Sheets are compared as text,
 * and two tests also hand one to a real label and collect what Qt prints while parsing it. Those
 * two swap the process-wide message handler, so they must put the earlier one back before they
 * end.
 */
#include "ui/style/theme_manager.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QPalette>

#include <QLabel>
#include <QRegularExpression>
#include <QStringList>
#include <QtGlobal>

#include "support/log_capture.h"

namespace keldo {
namespace {

TEST(ThemeTable, ListsThirteenThemesInDisplayOrder) {
    QStringList names;
    for (const auto& palette : THEMES) names << palette.colors.value("name");
    EXPECT_EQ(names,
              (QStringList{"Dark", "Graphite", "Crimson", "Emerald", "Amber", "Violet", "Nord",
                           "Light", "Midnight", "Ocean", "Slate", "Sunset", "Cyber"}));
}

// A colour text is #RRGGBB in upper case or rgba() with 0-255 channels and a 0-1 alpha.
bool is_colour_text(const QString& text) {
    static const QRegularExpression hex("^#[0-9A-F]{6}$");
    // The pattern limits only the shape; the ranges are checked below. "rgba(22, 22, 22, 0.95)"
    // passes, a channel of 256 fails in the loop and an alpha of 1.5 fails in the last line.
    static const QRegularExpression rgba(R"(^rgba\(\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d*\.?\d+)\)$)");
    if (hex.match(text).hasMatch()) return true;
    const auto m = rgba.match(text);
    if (!m.hasMatch()) return false;
    for (int i = 1; i <= 3; ++i) {
        if (m.captured(i).toInt() > 255) return false;
    }
    return m.captured(4).toDouble() <= 1.0;
}

class EveryTheme : public ::testing::TestWithParam<ThemePalette> {};

TEST_P(EveryTheme, ResolvesEveryColourAndBuildsACleanSheet) {
    const ThemePalette& palette = GetParam();
    // Equal sizes together with the contains() check below rule out both a missing key and an
    // extra one, as long as palette_keys() repeats none.
    EXPECT_EQ(palette.colors.size(), palette_keys().size());
    for (const QString& key : palette_keys()) {
        // Stops at the first missing key, since value() would only give an empty string for it.
        ASSERT_TRUE(palette.colors.contains(key)) << key.toStdString();
        // The display name is stored among the colours but is no colour itself.
        if (key == "name") continue;
        EXPECT_TRUE(is_colour_text(palette.colors.value(key)))
            << key.toStdString() << " = " << palette.colors.value(key).toStdString();
    }

    ThemeManager theme(palette.id);
    EXPECT_EQ(theme.theme_id(), palette.id);
    const QString sheet = theme.build_stylesheet();
    // No declaration left without a value: every colour the sheet names resolved.
    EXPECT_FALSE(sheet.contains(QRegularExpression(":\\s*;"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("background: " + palette.colors.value("bg_primary")));
    EXPECT_TRUE(sheet.contains("background: " + palette.colors.value("sidebar_bg")));

    // Qt must accept the sheet: it warns about any part it cannot parse.
    static QStringList warnings;
    // The handler has to be a plain function pointer, so its lambda can capture nothing and writes
    // to a static list. That list lives on from one theme to the next and must be emptied first.
    warnings.clear();
    auto previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& msg) { warnings << msg; });
    QLabel label("x");
    label.setObjectName("CardValue");
    label.setStyleSheet(sheet);
    // A label that was never shown takes up its sheet only when it is polished. Forcing that here
    // makes Qt parse the sheet while the handler is still listening.
    label.ensurePolished();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// The early sheet is made of rules of the full one, each word for word: the loading page looks
// the same before and after the full sheet replaces it, in the theme's colours.
TEST_P(EveryTheme, TheStartUpSheetIsPartOfTheFullSheet) {
    ThemeManager theme(GetParam().id, QStringLiteral("#3B82F6"), QStringLiteral("Inter"));
    const QString early = theme.build_startup_stylesheet();
    const QString full = theme.build_stylesheet();
    // The early sheet must stay under a tenth of the full one.
    EXPECT_LT(early.size() * 10, full.size());
    EXPECT_TRUE(early.contains("color: " + GetParam().colors.value("text_primary")));
    EXPECT_TRUE(early.contains("background: " + GetParam().colors.value("bg_primary")));
    // Splitting removes the closing brace and newline from each rule, so the loop adds them back
    // before searching. Without them a rule that the full sheet continues with more declarations
    // would match too. The empty piece after the last brace is skipped to keep the count right.
    const QStringList rules = early.split(QStringLiteral("}\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(rules.size(), 4);
    for (const QString& rule : rules) {
        EXPECT_TRUE(full.contains(rule + QStringLiteral("}\n"))) << rule.toStdString();
    }
}

// The theme id becomes part of the test name, where gtest accepts only letters, digits and
// underscores, and no id twice.
INSTANTIATE_TEST_SUITE_P(Themes, EveryTheme, ::testing::ValuesIn(THEMES),
                         [](const auto& info) { return info.param.id.toStdString(); });

// One accent text with the colours expected from it: hover is the lightened one, pressed the
// darkened one. The name labels the test case.
struct AccentCase {
    const char* name;
    const char* accent;
    const char* hover;
    const char* pressed;
};

class AccentRules : public ::testing::TestWithParam<AccentCase> {};

// The derivation rules themselves, also for text that is no usable accent.
TEST_P(AccentRules, DerivesHoverAndPressedColours) {
    const AccentCase& c = GetParam();
    // Each channel is multiplied, cut to a whole number and held at 255. For #3B82F6 the channels
    // 59, 130 and 246 become 67.85, 149.5 and 282.9, so 67, 149 and 255, which is #4395FF.
    // Darkening gives 50.15, 110.5 and 209.1, so #326ED1.
    EXPECT_EQ(ThemeManager::_lighten(c.accent, 1.15).toStdString(), c.hover);
    EXPECT_EQ(ThemeManager::_darken(c.accent, 0.85).toStdString(), c.pressed);
}

// The last cases pin down how lenient the derivation is: extra leading marks and digits after the
// sixth are ignored, while text that is too short or not hex comes back unchanged. The "+1" pair
// is there because a number parser may accept a sign.
INSTANTIATE_TEST_SUITE_P(
    Accents, AccentRules,
    ::testing::Values(AccentCase{"default_blue", "#3B82F6", "#4395FF", "#326ED1"},
                      AccentCase{"white_clamps", "#FFFFFF", "#FFFFFF", "#D8D8D8"},
                      // 100 x 1.15 is just below 115 in double precision and truncates to 114.
                      AccentCase{"slate_truncates", "#64748B", "#72859F", "#556276"},
                      AccentCase{"cyber", "#00E5FF", "#00FFFF", "#00C2D8"},
                      AccentCase{"lower_case_kept", "#3b82f6", "#4395FF", "#326ED1"},
                      AccentCase{"two_marks", "##3B82F6", "#4395FF", "#326ED1"},
                      AccentCase{"eight_digits", "#3B82F6FF", "#4395FF", "#326ED1"},
                      AccentCase{"too_short", "#12", "#12", "#12"},
                      AccentCase{"colour_word", "red", "red", "red"},
                      AccentCase{"not_hex", "#GG0000", "#GG0000", "#GG0000"},
                      AccentCase{"signed_pair", "#+10000", "#+10000", "#+10000"}),
    [](const auto& info) { return std::string(info.param.name); });

class UsableAccent : public ::testing::TestWithParam<AccentCase> {};

// A colour accent is used as it is written, its derived colours in upper case.
TEST_P(UsableAccent, IsUsedAsWritten) {
    const AccentCase& c = GetParam();
    // Starts from white, whose hover colour is white as well, so the expected colours can only
    // come from set_accent().
    ThemeManager theme("dark", "#FFFFFF");
    theme.set_accent(c.accent);
    EXPECT_EQ(theme.accent().toStdString(), c.accent);
    EXPECT_EQ(theme.get("accent").toStdString(), c.accent);
    EXPECT_EQ(theme.get("accent_hover").toStdString(), c.hover);
    EXPECT_EQ(theme.get("accent_pressed").toStdString(), c.pressed);
}

// In the short form each digit is doubled: #3bf is #33BBFF, or 51, 187 and 255. Times 1.15 that
// gives 58, 215 and 255, which is #3AD7FF.
INSTANTIATE_TEST_SUITE_P(
    Accents, UsableAccent,
    ::testing::Values(AccentCase{"default_blue", "#3B82F6", "#4395FF", "#326ED1"},
                      AccentCase{"lower_case_kept", "#3b82f6", "#4395FF", "#326ED1"},
                      // #rgb is derived from its long form.
                      AccentCase{"short_form", "#3bf", "#3AD7FF", "#2B9ED8"}),
    [](const auto& info) { return std::string(info.param.name); });

// Text that is no #rgb or #rrggbb colour would go verbatim into the sheet, where a ';' or '}'
// makes Qt drop the whole sheet: the theme's own accent stands in, the text is kept and the
// stand-in is logged.
class UnusableAccent : public ::testing::TestWithParam<const char*> {};

TEST_P(UnusableAccent, GivesWayToTheThemesAccent) {
    const QString accent = QString::fromUtf8(GetParam());
    // Must exist before the manager, whose constructor already receives the unusable text.
    testing::LogCapture log;
    ThemeManager theme("ocean", accent);
    EXPECT_EQ(theme.accent(), "#14B8A6");
    EXPECT_EQ(theme.requested_accent(), accent);
    EXPECT_EQ(theme.get("accent_hover"), "#17D3BE");
    // Every string contains the empty one, so the check would fail for the empty accent.
    if (!accent.isEmpty()) {
        EXPECT_FALSE(theme.build_stylesheet().contains(accent));
    }
    bool warned = false;
    for (const std::string& line : log.lines()) {
        warned = warned || (line.find("WARNING") != std::string::npos &&
                            line.find("ThemeManager") != std::string::npos);
    }
    EXPECT_TRUE(warned);

    // It follows the theme, and a real colour later is used again.
    theme.set_theme("cyber");
    EXPECT_EQ(theme.accent(), "#00E5FF");
    theme.set_accent("#10b981");
    EXPECT_EQ(theme.accent(), "#10b981");
}

// "##3B82F6" and "#3B82F6FF" are refused here although the derivation rules above can read them.
// The case ending in a newline guards against a pattern whose "$" also matches just before a final
// line break.
INSTANTIATE_TEST_SUITE_P(Accents, UnusableAccent,
                         ::testing::Values("#12", "red", "#GG0000", "#+10000", "##3B82F6",
                                           "#3B82F6FF", "#fff;} QWidget { color: red", "#3B82F6\n",
                                           ""));

TEST(ThemeManager, AnUnusableAccentLeavesTheSheetWhole) {
    // Placed in the sheet as it is, this text would close the current rule and open one for all
    // widgets.
    ThemeManager theme("dark", "#3B82F6; } QWidget { background: red");
    static QStringList warnings;
    warnings.clear();
    auto previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& msg) { warnings << msg; });
    QLabel label("x");
    label.setObjectName("CardValue");
    label.setStyleSheet(theme.build_stylesheet());
    label.ensurePolished();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    // White is the dark theme's accent, so this also shows that the rule for CardValue reached the
    // label.
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor("#FFFFFF"))
        << "the value label wears the theme's own accent";
}

TEST(ThemeManager, SquareCornersAndNoHoverRulesWhenSwitchedOff) {
    ThemeManager theme;
    const QString rounded = theme.build_stylesheet();
    EXPECT_TRUE(rounded.contains("border-radius: 16px"));
    EXPECT_TRUE(rounded.contains(":hover"));

    theme.set_rounded_corners(false);
    const QString square = theme.build_stylesheet();
    EXPECT_FALSE(square.contains(QRegularExpression("border-radius: [1-9]")));
    // Equal counts show that each radius was set to zero and none was dropped from the sheet.
    EXPECT_EQ(square.count("border-radius: 0px"), rounded.count("border-radius:"));

    theme.set_rounded_corners(true);
    theme.set_hover_effects(false);
    const QString still = theme.build_stylesheet();
    EXPECT_FALSE(still.contains(":hover"));
    // Only the hover rule goes; the card's base rule and its corners stay.
    EXPECT_TRUE(still.contains("#GlassCard {"));
    EXPECT_TRUE(still.contains("border-radius: 16px"));
}

// A constructor has no earlier theme to keep, so an unknown id gives dark. Later calls with an
// unknown id leave the current theme, here nord, in place.
TEST(ThemeManager, UnknownThemeFallsBackToDarkAndIsIgnoredLater) {
    ThemeManager theme("no-such-theme");
    EXPECT_EQ(theme.theme_id(), "dark");
    theme.set_theme("nord");
    theme.set_theme("no-such-theme");
    theme.apply_theme_defaults("no-such-theme");
    EXPECT_EQ(theme.theme_id(), "nord");
    EXPECT_EQ(theme.accent(), "#3B82F6");
}

TEST(ThemeManager, SetThemeKeepsTheAccent) {
    ThemeManager theme("cyber", "#00E5FF");
    theme.set_accent("#3B82F6");
    theme.set_theme("nord");
    EXPECT_EQ(theme.get("accent"), "#3B82F6");
    EXPECT_EQ(theme.get("accent_hover"), "#4395FF");
    EXPECT_EQ(theme.get("bg_primary"), "#2E3440");
}

// The counterpart of set_theme(): apply_theme_defaults() also replaces the accent with the
// palette's own, and the derived colours follow.
TEST(ThemeManager, ThemeDefaultsTakeThePalettesAccent) {
    ThemeManager theme;
    theme.apply_theme_defaults("cyber");
    EXPECT_EQ(theme.theme_id(), "cyber");
    EXPECT_EQ(theme.get("accent"), "#00E5FF");
    EXPECT_EQ(theme.get("accent_hover"), "#00FFFF");
    EXPECT_EQ(theme.get("accent_pressed"), "#00C2D8");
    EXPECT_TRUE(theme.build_stylesheet().contains("color: #00E5FF"));
}

TEST(ThemeManager, GetFallsBackToTheDefault) {
    ThemeManager theme;
    EXPECT_EQ(theme.get("no_such_key"), "");
    EXPECT_EQ(theme.get("no_such_key", "#123456"), "#123456");
    EXPECT_EQ(theme.get("bg_card"), "rgba(22, 22, 22, 0.95)");
}

TEST(ThemeManager, FontFamilyText) {
    ThemeManager theme;
    EXPECT_EQ(theme.font_family(), R"("Inter", "Segoe UI", "SF Pro Display", sans-serif)");
    theme.set_ui_font("Noto Sans");
    // A chosen font goes to the front, and the shorter fallback list after it no longer names "SF
    // Pro Display".
    EXPECT_EQ(theme.font_family(), R"("Noto Sans", "Inter", "Segoe UI", sans-serif)");
    EXPECT_TRUE(theme.build_stylesheet().startsWith(
        "QWidget {\n    font-family: \"Noto Sans\", \"Inter\""));
}

// Order matters in a style sheet: between rules of equal weight the later one wins.
TEST(ThemeManager, SheetRulesComeInOrderWithTheAccentWhereItBelongs) {
    ThemeManager theme("light", "#2563EB");
    const QString sheet = theme.build_stylesheet();
    const QStringList order = {"QWidget {",
                               "#Sidebar {",
                               "#SidebarButton[active=\"true\"] {",
                               "#GlassCard:hover {",
                               "#PrimaryButton {",
                               "#DangerButton {",
                               "QScrollBar:horizontal {",
                               "#SectionTitle {",
                               "#MutedLabel {",
                               "QLineEdit, QComboBox, QSpinBox {",
                               "QProgressBar::chunk {",
                               "QToolTip {"};
    // Starting at -1 lets the first selector stand at position 0. A selector that is missing also
    // gives -1 and so fails the comparison.
    qsizetype last = -1;
    for (const QString& selector : order) {
        const qsizetype at = sheet.indexOf(selector);
        ASSERT_GT(at, last) << selector.toStdString();
        last = at;
    }
    // The gradient runs from the accent to its hover colour: 37, 99 and 235 times 1.15 give 42,
    // 113 and 255, which is #2A71FF.
    EXPECT_TRUE(
        sheet.contains("qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #2563EB, "
                       "stop:1 #2A71FF)"));
    EXPECT_TRUE(sheet.contains("#SidebarButton[active=\"true\"] {\n    background: #2563EB;"));
    // The danger button keeps its red whatever the accent is.
    EXPECT_TRUE(sheet.contains("#DangerButton {\n    background: #DC2626;"));
}

}  // namespace
}  // namespace keldo
