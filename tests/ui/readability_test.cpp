// The window as a reader and a keyboard user meet it: text that stands out from what it is
// drawn on in every theme, every action reachable with Tab and marked when it has the focus,
// and no control under the floating bars.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/config_manager.h"
#include "core/tweak_engine.h"
#include "fake_system.h"
#include "support/fake_tweak.h"
#include "tweaks/change_plan.h"
#include "ui/app/login_page.h"
#include "ui/app/startup_shell.h"
#include "ui/app/welcome_page.h"
#include "ui/pages/page.h"
#include "ui/shell/bottom_nav.h"
#include "ui/shell/main_window.h"
#include "ui/shell/profile_chip.h"
#include "ui/style/contrast.h"
#include "ui/style/theme_manager.h"
#include "ui/support/admin_dialog.h"
#include "ui/support/color_dialog.h"
#include "ui/support/interface_effects.h"
#include "ui/support/message_box.h"
#include "ui/tweaks/change_plan_dialog.h"
#include "ui/tweaks/progress_dialog.h"
#include "ui/tweaks/tweak_card.h"
#include "ui/widgets/notification.h"
#include "ui/widgets/toggle_switch.h"

namespace keldo {
namespace {

using testing::fake_meta;
using testing::FakeSystem;
using testing::FakeTweak;

// ---- The palettes and the colours derived from them ----

struct TextRole {
    const char* text;
    std::vector<const char*> surfaces;
    double minimum;
};

// What each colour is drawn on. `card_hover` and `menu` are opaque mixes of the translucent
// palette colours over the window.
QColor surface(const ThemeManager& theme, const QString& name) {
    const QColor window = palette_color(theme.get("bg_primary"));
    if (name == "window") return window;
    if (name == "card") return composite(palette_color(theme.get("bg_card")), window);
    if (name == "card_hover") return composite(palette_color(theme.get("bg_card_hover")), window);
    if (name == "input") return palette_color(theme.get("bg_tertiary"));
    if (name == "menu") return palette_color(theme.get("surface_opaque"));
    if (name == "brand") return QColor("#5865F2");  // the sign-in provider's button
    return palette_color(theme.get(name));
}

const std::vector<TextRole>& text_roles() {
    static const std::vector<TextRole> roles = {
        {"text_primary", {"window", "card", "card_hover", "input", "menu"}, kBodyContrast},
        {"text_secondary", {"window", "card", "card_hover", "menu"}, kLargeContrast},
        {"text_muted", {"window", "card", "card_hover", "input", "menu"}, kLargeContrast},
        {"success", {"window", "card", "card_hover"}, kLargeContrast},
        {"warning", {"window", "card", "card_hover"}, kLargeContrast},
        {"error", {"window", "card", "card_hover"}, kLargeContrast},
        {"info", {"window", "card", "card_hover"}, kLargeContrast},
        {"accent_fg", {"window", "card", "card_hover"}, kLargeContrast},
        {"accent_text", {"accent"}, kBodyContrast},
        {"error_text", {"error"}, kBodyContrast},
        {"control_outline", {"window", "card", "input"}, kLargeContrast},
        {"focus_ring", {"window", "card"}, kLargeContrast},
        // The ring on a filled button stands out from the fill it replaces at the edge.
        {"focus_ring_on_fill", {"accent"}, kLargeContrast},
        {"focus_ring_on_error", {"error"}, kLargeContrast},
        {"focus_ring_on_brand", {"brand"}, kLargeContrast},
        // Notices: the words on each level's wash, and the level's mark and border on it.
        {"text_primary",
         {"notice_success", "notice_warning", "notice_error", "notice_info"},
         kBodyContrast},
        {"notice_success_fg", {"notice_success", "menu"}, kLargeContrast},
        {"notice_warning_fg", {"notice_warning", "menu"}, kLargeContrast},
        {"notice_error_fg", {"notice_error", "menu"}, kLargeContrast},
        {"notice_info_fg", {"notice_info", "menu"}, kLargeContrast},
    };
    return roles;
}

TEST(Contrast, RatioMatchesKnownPairs) {
    EXPECT_NEAR(contrast_ratio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrast_ratio(Qt::white, Qt::white), 1.0, 1e-9);
    EXPECT_NEAR(contrast_ratio(QColor("#767676"), Qt::white), 4.54, 0.01);
    // Order does not matter.
    EXPECT_DOUBLE_EQ(contrast_ratio(QColor("#2563EB"), QColor("#F8FAFC")),
                     contrast_ratio(QColor("#F8FAFC"), QColor("#2563EB")));
    // Half-transparent white on black is mid grey.
    EXPECT_EQ(composite(palette_color("rgba(255, 255, 255, 0.5)"), Qt::black),
              QColor(128, 128, 128));
    EXPECT_FALSE(palette_color("rgba(300, 0, 0, 0.5)").isValid());
    EXPECT_FALSE(palette_color("red").isValid());
}

// Every theme with its own accent and with accents a user may pick: the default blue,
// white, yellow, mid grey and near black.
TEST(Contrast, EveryTextColourStandsOutFromWhatItIsDrawnOnInEveryTheme) {
    const QStringList accents = {QString(), "#3B82F6", "#FFFFFF", "#FACC15", "#777777", "#111111"};
    for (const ThemePalette& palette : THEMES) {
        for (const QString& accent : accents) {
            ThemeManager theme(palette.id);
            theme.apply_theme_defaults(palette.id);
            if (!accent.isEmpty()) theme.set_accent(accent);
            for (const TextRole& role : text_roles()) {
                const QColor text = palette_color(theme.get(role.text));
                ASSERT_TRUE(text.isValid()) << role.text;
                for (const char* under : role.surfaces) {
                    const double ratio = contrast_ratio(text, surface(theme, under));
                    EXPECT_GE(ratio, role.minimum)
                        << palette.id.toStdString() << " accent " << theme.accent().toStdString()
                        << ": " << role.text << " " << theme.get(role.text).toStdString() << " on "
                        << under << " is " << ratio << ":1";
                }
            }
        }
    }
}

// Whether two marks read as different colours: two hues at least 30 degrees apart, a hue
// beside a grey, or two greys of clearly different lightness.
bool look_apart(const QColor& one, const QColor& two) {
    const bool grey_one = one.hsvSaturationF() < 0.25;
    const bool grey_two = two.hsvSaturationF() < 0.25;
    if (grey_one != grey_two) return true;
    if (grey_one) return contrast_ratio(one, two) >= 1.5;
    const double apart = std::abs(one.hsvHueF() - two.hsvHueF()) * 360.0;
    return std::min(apart, 360.0 - apart) >= 30.0;
}

// A notice's level shows in its colour, not only in its icon: no two levels share a hue,
// even in palettes whose info colour is their warning's or error's.
TEST(Contrast, NoticeLevelsKeepDistinctColoursInEveryTheme) {
    EXPECT_FALSE(look_apart(QColor("#EF4444"), QColor("#F87171"))) << "two reds";
    EXPECT_TRUE(look_apart(QColor("#A3BE8C"), QColor("#EBCB8B"))) << "green and yellow";
    const char* levels[] = {"success", "warning", "error", "info"};
    for (const ThemePalette& palette : THEMES) {
        ThemeManager theme(palette.id);
        theme.apply_theme_defaults(palette.id);
        for (int a = 0; a < 4; ++a) {
            for (int b = a + 1; b < 4; ++b) {
                const QColor one = palette_color(theme.get(QString("notice_%1_fg").arg(levels[a])));
                const QColor two = palette_color(theme.get(QString("notice_%1_fg").arg(levels[b])));
                EXPECT_TRUE(look_apart(one, two))
                    << palette.id.toStdString() << ": " << levels[a] << " "
                    << one.name().toStdString() << " and " << levels[b] << " "
                    << two.name().toStdString() << " look alike";
            }
        }
    }
}

// Where a colour can stand out from the fill and the page at once, the ring on a filled
// button does: in the Light theme a white ring on the blue buttons was lost in the page.
TEST(Contrast, TheRingOnAFilledButtonAlsoStandsOutFromAPageWhereItCan) {
    for (const ThemePalette& palette : THEMES) {
        ThemeManager theme(palette.id);
        theme.apply_theme_defaults(palette.id);
        const QColor window = surface(theme, "window");
        const QColor card = surface(theme, "card");
        for (const auto& [ring, fill] : {std::pair{"focus_ring_on_fill", theme.get("accent")},
                                         std::pair{"focus_ring_on_error", theme.get("error")},
                                         std::pair{"focus_ring_on_brand", QString("#5865F2")}}) {
            const QColor colour = palette_color(theme.get(ring));
            bool possible = false;
            for (int level = 0; level < 256 && !possible; ++level) {
                const QColor grey(level, level, level);
                possible = std::min({contrast_ratio(grey, palette_color(fill)),
                                     contrast_ratio(grey, window), contrast_ratio(grey, card)}) >=
                           kLargeContrast;
            }
            if (!possible) continue;
            EXPECT_GE(std::min(contrast_ratio(colour, window), contrast_ratio(colour, card)),
                      kLargeContrast)
                << palette.id.toStdString() << ": " << ring << " " << colour.name().toStdString();
        }
    }
    ThemeManager light("light");
    light.apply_theme_defaults("light");
    EXPECT_LT(relative_luminance(palette_color(light.get("focus_ring_on_fill"))), 0.2)
        << "a dark ring on the blue buttons of the light page";
}

TEST(Contrast, MarksOnTheAccentAndTheInputsTakeTheVariantThatShows) {
    ThemeManager dark("dark", "#FFFFFF");
    EXPECT_EQ(dark.get("accent_text"), "#000000") << "no white text on a white accent";
    EXPECT_TRUE(dark.build_stylesheet().contains("check_dark.png"));
    EXPECT_TRUE(dark.build_stylesheet().contains("arrow_down_light.png"));
    ThemeManager light("light", "#2563EB");
    EXPECT_EQ(light.get("accent_text"), "#FFFFFF");
    EXPECT_TRUE(light.build_stylesheet().contains("check_light.png"));
    EXPECT_TRUE(light.build_stylesheet().contains("arrow_down_dark.png"));
    // The images are in the program itself.
    EXPECT_FALSE(QImage(":/style/images/check_light.png").isNull());
    EXPECT_FALSE(QImage(":/style/images/arrow_up_dark.png").isNull());
}

// ---- The window ----

class WindowTest : public ::testing::Test, protected FakeSystem {
protected:
    WindowTest() : saved_(interface_effects().switches()) {
        config.reset();
        config.set("check_admin_on_start", false);
        // Pages appear at once: a fade would be caught half drawn.
        config.set("animations_enabled", false);
    }
    ~WindowTest() override { interface_effects().set(saved_); }

    std::unique_ptr<MainWindow> make_window(const QString& theme_id, QSize size) {
        theme.apply_theme_defaults(theme_id);
        LoadedTweaks tweaks;
        tweaks.engine = std::make_unique<TweakEngine>();
        for (const char* id : {"first", "second", "third", "fourth", "fifth", "sixth"}) {
            tweaks.engine->register_tweak(std::make_unique<FakeTweak>(fake_meta(id)));
        }
        auto window = std::make_unique<MainWindow>(AppServices{config, theme}, std::move(tweaks));
        window->resize(size);
        window->show();
        QApplication::processEvents();
        return window;
    }

    // The page shown and settled: its first look-ups done, their answers shown.
    static void show(MainWindow& window, const QString& page_id) {
        window.show_page(page_id);
        QApplication::processEvents();
        wait_for_background_work(10000);
        QApplication::processEvents();
    }

    ConfigManager config;
    ThemeManager theme;
    EffectSwitches saved_;
};

// The most frequent colour of a widget's place in the window's picture: with text in it
// only a few pixels are the text, the rest is what it is drawn on. Colours are counted in
// coarse steps, so a gradient fill counts as one colour, and the mean of the winning step is
// returned.
QColor colour_under(const QImage& picture, const QRect& area) {
    struct Sum {
        int count = 0;
        long r = 0, g = 0, b = 0;
    };
    std::map<QRgb, Sum> steps;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            Sum& sum = steps[pixel & 0xF0F0F0];
            ++sum.count;
            sum.r += qRed(pixel);
            sum.g += qGreen(pixel);
            sum.b += qBlue(pixel);
        }
    }
    const Sum* best = nullptr;
    for (const auto& [step, sum] : steps) {
        if (best == nullptr || sum.count > best->count) best = &sum;
    }
    if (best == nullptr) return {};
    return QColor(static_cast<int>(best->r / best->count), static_cast<int>(best->g / best->count),
                  static_cast<int>(best->b / best->count));
}

int distance(QRgb pixel, const QColor& colour) {
    return std::abs(qRed(pixel) - colour.red()) + std::abs(qGreen(pixel) - colour.green()) +
           std::abs(qBlue(pixel) - colour.blue());
}

// How many pixels of `area` lie clearly on the way from its background `bg` to `colour`:
// the marks drawn in that colour, with their softened edges.
int marks_toward(const QImage& picture, const QRect& area, const QColor& bg, const QColor& colour) {
    const QRgb ground = bg.rgb();
    int count = 0;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (distance(pixel, colour) + 48 < distance(ground, colour)) ++count;
        }
    }
    return count;
}

// Whether the marks in `area` are drawn in `one` rather than in `other`.
bool drawn_in(const QImage& picture, const QRect& area, const QColor& bg, const QColor& one,
              const QColor& other) {
    return marks_toward(picture, area, bg, one) > marks_toward(picture, area, bg, other);
}

// The part of `widget` the window shows, in the window's coordinates (empty when scrolled
// away or hidden).
QRect shown_rect(const QWidget* widget, const QWidget* window) {
    const QRegion region = widget->visibleRegion();
    if (!widget->isVisible() || region.isEmpty()) return {};
    const QRect local = region.boundingRect();
    return QRect(widget->mapTo(window, local.topLeft()), local.size());
}

QString widget_text(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text())) return {};
        return label->text().trimmed();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text().trimmed();
    }
    return {};
}

// Every plain text among `widgets` against what the picture of `top` shows under it: body
// text (the theme's text colour) needs 4.5:1, the rest 3:1. Returns how many were checked.
int expect_readable(const QImage& picture, const QWidget* top, const std::vector<QWidget*>& widgets,
                    const ThemeManager& theme, const std::string& where) {
    const QColor body = palette_color(theme.get("text_primary"));
    int checked = 0;
    for (QWidget* widget : widgets) {
        const QString text = widget_text(widget);
        const QRect area = shown_rect(widget, top);
        if (text.isEmpty() || area.width() < 4 || area.height() < 4) continue;
        QColor fg = widget->palette().color(widget->foregroundRole());
        const QColor bg = colour_under(picture, area);
        // A dialog's default button draws its words in the colour of its `:default` rule,
        // which the palette does not carry: the words on the accent, unless a rule of its own
        // names another. Whichever of the two the picture shows is the colour drawn.
        bool on_accent = false;
        if (const auto* button = qobject_cast<const QPushButton*>(widget);
            button != nullptr && button->isDefault()) {
            const QColor accent_words = palette_color(theme.get("accent_text"));
            // Inside its border, where a focus ring would be counted as words.
            on_accent = accent_words != fg &&
                        drawn_in(picture, area.adjusted(3, 3, -3, -3), bg, accent_words, fg);
            if (on_accent) fg = accent_words;
        }
        const double needed = fg == body || on_accent ? kBodyContrast : kLargeContrast;
        const double ratio = contrast_ratio(fg, bg);
        ++checked;
        EXPECT_GE(ratio, needed) << where << ": \"" << text.left(40).toStdString() << "\" "
                                 << fg.name().toStdString() << " on " << bg.name().toStdString()
                                 << " is " << ratio << ":1";
    }
    return checked;
}

// `top` shown on its own, settled and pictured; its texts checked as above.
int expect_readable_window(QWidget& top, const ThemeManager& theme, const std::string& where) {
    top.show();
    // Active, as a window that has just opened: its first control has the focus, and a
    // dialog's focused button is its default one.
    QApplication::setActiveWindow(&top);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&top)) << where;
    QApplication::processEvents();
    const QImage picture = top.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto children = top.findChildren<QWidget*>();
    return expect_readable(picture, &top, {children.begin(), children.end()}, theme, where);
}

TEST_F(WindowTest, EveryTextOnEveryPageStandsOutFromItsBackgroundInEveryTheme) {
    for (const ThemePalette& palette : THEMES) {
        auto window = make_window(palette.id, QSize(1280, 800));
        int checked = 0;
        for (const QString& id : window->page_ids()) {
            show(*window, id);
            const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
            std::vector<QWidget*> widgets;
            for (QWidget* w : window->page(id)->findChildren<QWidget*>()) widgets.push_back(w);
            for (QWidget* w : window->findChild<ProfileChip*>()->findChildren<QWidget*>()) {
                widgets.push_back(w);
            }
            checked += expect_readable(picture, window.get(), widgets, theme,
                                       palette.id.toStdString() + " / " + id.toStdString());
        }
        EXPECT_GT(checked, 40) << palette.id.toStdString() << ": the pages showed their texts";
    }
}

// The theme's sheet on the whole program for the length of a test, as the start sets it: the
// start-up screens and dialogs without a parent take it from there.
class ProgramSheet {
public:
    explicit ProgramSheet(const ThemeManager& theme) : saved_(qApp->styleSheet()) {
        qApp->setStyleSheet(theme.build_stylesheet());
    }
    ~ProgramSheet() { qApp->setStyleSheet(saved_); }
    ProgramSheet(const ProgramSheet&) = delete;
    ProgramSheet& operator=(const ProgramSheet&) = delete;

private:
    QString saved_;
};

// What most of `part` of `widget` (all of it by default) shows: the colour the rest is laid
// on. Near enough to `expected` that a soft light over it is still that colour.
void expect_ground(QWidget& widget, const QColor& expected, const std::string& where,
                   const QWidget* part = nullptr) {
    const QImage picture = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor ground =
        colour_under(picture, part != nullptr ? shown_rect(part, &widget) : picture.rect());
    EXPECT_LE(std::abs(ground.red() - expected.red()) +
                  std::abs(ground.green() - expected.green()) +
                  std::abs(ground.blue() - expected.blue()),
              45)
        << where << ": " << ground.name().toStdString() << " where the theme has "
        << expected.name().toStdString();
}

TEST_F(WindowTest, TheStartScreensReadInEveryTheme) {
    // The lit backgrounds on: the worst case for the words on them.
    config.set("background_effects", true);
    for (const ThemePalette& palette : THEMES) {
        theme.apply_theme_defaults(palette.id);
        ProgramSheet sheet(theme);
        const std::string id = palette.id.toStdString();

        LoginPage login(config, nullptr);
        login.resize(1280, 800);
        // The error line shows too: the Discord button without an application set up.
        login.discord_btn()->click();
        ASSERT_EQ(login.status_look(), LoginPage::StatusLook::Error);
        EXPECT_GE(expect_readable_window(login, theme, id + " / login"), 8) << id;
        // The theme's own window colour and text colour, not a look of their own.
        const QColor window = palette_color(theme.get("bg_primary"));
        const QColor body = palette_color(theme.get("text_primary"));
        expect_ground(login, window, id + " / login");
        EXPECT_EQ(login.login_btn()->palette().color(QPalette::ButtonText),
                  palette_color(theme.get("accent_text")))
            << id;
        EXPECT_EQ(login.guest_link()->palette().color(QPalette::WindowText), body) << id;
        login.hide();

        WelcomePage welcome(QStringLiteral("Ada"), config, nullptr, WelcomeGreeting::first);
        welcome.resize(1280, 800);
        welcome.start();
        EXPECT_GE(expect_readable_window(welcome, theme, id + " / welcome"), 4) << id;
        expect_ground(welcome, window, id + " / welcome");
        EXPECT_EQ(welcome.name_label()->palette().color(QPalette::WindowText), body) << id;
        welcome.hide();

        std::unique_ptr<QWidget> loading(make_loading_page(StartupShell::kLoadingMessage));
        loading->resize(900, 600);
        EXPECT_EQ(expect_readable_window(*loading, theme, id + " / loading"), 2) << id;
        expect_ground(*loading, window, id + " / loading");
    }
}

TEST_F(WindowTest, TheDialogsReadInEveryTheme) {
    ChangePlan plan;
    plan.restore_point = true;
    PlannedTweak tweak;
    tweak.id = "first";
    tweak.name = "First tweak";
    tweak.values.push_back({"HKCU\\Software\\Keldo\\Value", Json(0), Json(1), false, "REG_DWORD"});
    plan.tweaks.push_back(tweak);
    for (const ThemePalette& palette : THEMES) {
        theme.apply_theme_defaults(palette.id);
        ProgramSheet sheet(theme);
        const std::string id = palette.id.toStdString();

        auto question = make_message_box(nullptr, QStringLiteral("Confirm Apply"),
                                         QStringLiteral("Apply 3 tweaks?"), true);
        EXPECT_GE(expect_readable_window(*question, theme, id + " / question"), 3) << id;
        const QColor surface = palette_color(theme.get("surface_opaque"));
        expect_ground(*question, surface, id + " / question");
        question->hide();

        ProgressDialog progress;
        progress.set_detailed_output(true);
        progress.update_progress(QStringLiteral("Applying First tweak"), 1, 3);
        TweakResult applied;
        applied.success = true;
        applied.message = "Applied";
        progress.add_outcome(QStringLiteral("First tweak"), applied);
        EXPECT_GE(expect_readable_window(progress, theme, id + " / progress"), 2) << id;
        progress.hide();

        ChangePlanDialog preview(plan, QStringLiteral("Undo everything"),
                                 QStringLiteral("These values change:"), QStringLiteral("Undo"));
        EXPECT_GE(expect_readable_window(preview, theme, id + " / change plan"), 3) << id;
        preview.hide();

        auto colours = make_color_dialog(nullptr, QColor("#3B82F6"), QStringLiteral("Accent"));
        EXPECT_GE(expect_readable_window(*colours, theme, id + " / colour"), 8) << id;
        expect_ground(*colours, surface, id + " / colour");
        colours->hide();

        AdminDialog admin(nullptr, QStringLiteral("en"));
        EXPECT_GE(expect_readable_window(admin, theme, id + " / administrator"), 3) << id;
        // Its close button keeps its square under the sheet's button sizes.
        EXPECT_EQ(admin.findChild<QWidget*>(QStringLiteral("AdminClose"))->size(), QSize(34, 34))
            << id;
        // Around its words, beside the warning's wash.
        expect_ground(admin, surface, id + " / administrator",
                      admin.findChild<QWidget*>(QStringLiteral("AdminHint")));
        admin.hide();
    }
}

// The notices of every level in a window of each theme: the words and the mark on the wash.
TEST_F(WindowTest, NoticesReadInEveryTheme) {
    // Shown at once, not caught half faded in.
    EffectSwitches still;
    still.animations = false;
    interface_effects().set(still);
    for (const ThemePalette& palette : THEMES) {
        theme.apply_theme_defaults(palette.id);
        QWidget host;
        host.setObjectName(QStringLiteral("MainWindow"));
        host.setStyleSheet(theme.build_stylesheet());
        host.resize(900, 600);
        NotificationManager notices(&host);
        for (const char* level : {"success", "warning", "error", "info"}) {
            notices.show(QStringLiteral("Restart recommended for some tweaks."), level, 60000);
        }
        EXPECT_EQ(expect_readable_window(host, theme, palette.id.toStdString() + " / notices"), 8)
            << palette.id.toStdString();
        // Each on its level's wash of the theme's surface.
        for (NotificationBanner* banner : notices.notifications()) {
            expect_ground(
                *banner, palette_color(theme.get(QStringLiteral("notice_%1").arg(banner->level()))),
                palette.id.toStdString() + " / " + banner->level().toStdString());
        }
    }
}

TEST_F(WindowTest, TheSwitchShowsItsSideAndTakesTheThemesColours) {
    auto window = make_window("light", QSize(1280, 800));
    show(*window, "tweaks");
    auto* card = window->findChild<TweakCard*>();
    ASSERT_NE(card, nullptr);
    auto* toggle = qobject_cast<ToggleSwitch*>(card->toggle);
    ASSERT_NE(toggle, nullptr);
    toggle->setChecked(false);
    const qreal off_x = toggle->knob_centre().x();
    toggle->setChecked(true);
    EXPECT_GT(toggle->knob_centre().x(), toggle->width() / 2.0) << "on: the knob on the right";
    EXPECT_LT(off_x, toggle->width() / 2.0) << "off: the knob on the left";
    EXPECT_EQ(toggle->property("trackOn").value<QColor>(), QColor(theme.get("accent")));
    // Off is a hollow outlined track in the Light theme, not a dark pill that reads as on.
    const QColor off = toggle->property("trackOff").value<QColor>();
    EXPECT_GT(relative_luminance(off), 0.5) << off.name().toStdString();
    toggle->setChecked(false);
}

// What Tab reaches, starting from the bottom bar and going round once.
std::vector<QWidget*> tab_chain(QWidget& window, QWidget* start) {
    std::vector<QWidget*> seen;
    start->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    for (int i = 0; i < 400; ++i) {
        QWidget* now = QApplication::focusWidget();
        if (now == nullptr) break;
        if (!seen.empty() && now == seen.front()) break;
        seen.push_back(now);
        QTest::keyClick(now, Qt::Key_Tab);
        QApplication::processEvents();
    }
    (void)window;
    return seen;
}

// A control of its own: the line edit inside a spin box or a drop-down is part of that one.
bool is_action(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    if (qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent)) {
        return false;
    }
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QSlider*>(w);
}

TEST_F(WindowTest, TabReachesEveryActionOfEveryPageAndMarksWhereItIs) {
    auto window = make_window("dark", QSize(1280, 800));
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* bar = window->findChild<BottomNav*>();
    for (const QString& id : window->page_ids()) {
        show(*window, id);
        std::vector<QWidget*> actions;
        for (QWidget* w : window->page(id)->findChildren<QWidget*>()) {
            if (is_action(w) && w->isVisibleTo(window.get()) && w->isEnabled()) {
                actions.push_back(w);
            }
        }
        for (QWidget* w : bar->findChildren<QAbstractButton*>()) actions.push_back(w);
        QWidget* first = bar->findChildren<QAbstractButton*>().front();
        const std::vector<QWidget*> chain = tab_chain(*window, first);
        // On the tweaks page every stop of the chain is something the user can work: its two
        // lists scroll each button and card in, so a scroll area taking the focus would only be
        // a stop where nothing shows where the keyboard is. (The other pages' scroll areas stay
        // stops: they let the keyboard scroll text that has no control beside it.)
        for (QWidget* w : id == QStringLiteral("tweaks") ? chain : std::vector<QWidget*>{}) {
            const bool view = qobject_cast<QAbstractItemView*>(w) || qobject_cast<QTextEdit*>(w) ||
                              qobject_cast<QPlainTextEdit*>(w);
            EXPECT_TRUE(view || qobject_cast<QAbstractScrollArea*>(w) == nullptr)
                << id.toStdString() << ": Tab stops at the scroll area "
                << w->metaObject()->className() << " " << w->objectName().toStdString();
        }
        std::map<QWidget*, QImage> focused;
        for (QWidget* w : chain) {
            // Keyboard focus on this very widget: a Tab reason would let the cards move an
            // entry from outside to the first card in view.
            w->setFocus(Qt::ShortcutFocusReason);
            QApplication::processEvents();
            focused[w] = w->grab().toImage();
        }
        window->setFocus();
        first->clearFocus();
        QApplication::processEvents();

        for (QWidget* action : actions) {
            const auto found = focused.find(action);
            const std::string name = (id + ": " + action->metaObject()->className() + " \"" +
                                      widget_text(action) + "\" " + action->accessibleName())
                                         .toStdString();
            if (found == focused.end()) {
                ADD_FAILURE() << "Tab never reaches " << name;
                continue;
            }
            if (action->focusProxy() != nullptr) continue;
            // The picture with the focus differs from the one without: a mark is drawn.
            if (action->hasFocus()) action->clearFocus();
            QApplication::processEvents();
            EXPECT_TRUE(found->second != action->grab().toImage()) << "no focus mark on " << name;
        }
    }
}

// Where the floating bars are, and every enabled control's shown part beside them, with each
// scroll area of the page at its top, middle and end.
void expect_nothing_under_the_bars(MainWindow& window, const std::string& where) {
    const QRect chip = window.findChild<ProfileChip*>()->geometry();
    const QRect bar = window.findChild<BottomNav*>()->geometry();
    for (const QString& id : window.page_ids()) {
        window.show_page(id);
        QApplication::processEvents();
        const auto areas = window.page(id)->findChildren<QScrollArea*>();
        for (double at : {0.0, 0.5, 1.0}) {
            for (QScrollArea* area : areas) {
                QScrollBar* scroll = area->verticalScrollBar();
                scroll->setValue(scroll->minimum() +
                                 static_cast<int>((scroll->maximum() - scroll->minimum()) * at));
            }
            QApplication::processEvents();
            for (QWidget* w : window.page(id)->findChildren<QWidget*>()) {
                if (!is_action(w) || !w->isEnabled()) continue;
                const QRect shown = shown_rect(w, &window);
                if (shown.isEmpty()) continue;
                const std::string name =
                    where + " / " + id.toStdString() + ": \"" + widget_text(w).toStdString() + "\"";
                EXPECT_FALSE(shown.intersects(chip)) << name << " lies under the profile chip";
                EXPECT_FALSE(shown.intersects(bar)) << name << " lies under the bottom bar";
            }
        }
    }
}

TEST_F(WindowTest, NoEnabledControlLiesUnderTheProfileChipOrTheBottomBar) {
    // The smallest window, the default one, and the room a 1.5 scale factor leaves on a
    // 1600 x 1000 screen (Qt lays out in those logical pixels).
    for (const QSize size : {QSize(900, 600), QSize(1280, 800), QSize(1066, 666)}) {
        auto window = make_window("dark", size);
        expect_nothing_under_the_bars(
            *window,
            QStringLiteral("%1 x %2").arg(window->width()).arg(window->height()).toStdString());
    }
}

TEST_F(WindowTest, TheFloatingBarsAreOpaque) {
    for (const char* id : {"dark", "light", "violet"}) {
        theme.apply_theme_defaults(id);
        EXPECT_EQ(palette_color(theme.get("surface_opaque")).alpha(), 255) << id;
        EXPECT_TRUE(theme.build_stylesheet().contains("#ProfileChip {\n    background: " +
                                                      theme.get("surface_opaque")))
            << id;
    }
}

}  // namespace
}  // namespace keldo
