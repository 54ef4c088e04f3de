/*
 * Drives the settings page through its controls as a user would, then checks what was stored and
 * what changed in the interface. The table of cases runs the page alone: settings are stored, the
 * page is shown, an act follows, and the file, the stored values and the theme signal are
 * compared. Later tests place the page in a real main window and check that theme, sign-out and
 * motion changes reach the rest of it. The fixtures share a reset configuration, recorded message
 * boxes and a scripted colour dialog. Controls exist only once the page has been built, so the
 * lookup helpers open it first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "auth/session_manager.h"
#include "auth/user.h"
#include "core/config_manager.h"
#include "core/logging.h"
#include "core/strings.h"
#include "fake_system.h"
#include "support/fake_tweak.h"
#include "ui/pages/credits_page.h"
#include "ui/pages/information_page.h"
#include "ui/pages/profile_page.h"
#include "ui/pages/settings_page.h"
#include "ui/shell/main_window.h"
#include "ui/shell/profile_chip.h"
#include "ui/shell/sidebar.h"
#include "ui/style/theme_manager.h"
#include "ui/support/color_dialog.h"
#include "ui/support/interface_effects.h"
#include "ui/support/wait_until.h"
#include "ui/widgets/fade_cover.h"
#include "ui/widgets/glass_card.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/notification.h"

namespace keldo {
namespace {

using testing::fake_meta;
using testing::FakeSystem;
using testing::FakeTweak;

// Answers the colour dialog as the test says and remembers how it was asked.
class FakeColorDialog : public ColorDialogBackend {
public:
    std::optional<QColor> choose(QWidget*, const QColor& initial, const QString& title) override {
        asked_with = initial;
        asked_title = title;
        ++asked;
        return answer;
    }

    // Empty stands for a cancelled dialog. It is also the initial state, so a case that leaves it
    // alone tests cancelling.
    std::optional<QColor> answer;
    QColor asked_with;
    QString asked_title;
    int asked = 0;
};

// Goes through setCurrentIndex, so the box's own change signal drives the page; picking the entry
// that is already current would trigger nothing. A missing text ends this helper but not the
// calling test, since ASSERT returns from the current function.
void select(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
}

// Opens the page as a user would: shown on its own, or the window's settings page shown.
void open(SettingsPage& page) {
    // Without this, each lookup of a control would ask the window to show the settings page again,
    // even while it is already open.
    if (page.built() && page.isVisible()) return;
    // A page with no parent is its own window(), so the cast gives null and the page is simply
    // shown below. Inside a main window the page must first be made the current one.
    if (auto* window = qobject_cast<MainWindow*>(page.window())) {
        window->show_page(QStringLiteral("settings"));
    }
    page.window()->show();
    EXPECT_TRUE(page.built()) << "the page was not shown";
}

// The page's controls, found as a user finds them once the page is open: by object name, and
// the buttons by their text.
template <class T>
T* control(SettingsPage& page, const QString& object_name) {
    open(page);
    // Gives null when no such child exists; the check that tutorial_done has no box relies on
    // this.
    return page.findChild<T*>(object_name);
}

ModernButton* button(SettingsPage& page, const QString& text) {
    open(page);
    for (ModernButton* b : page.findChildren<ModernButton*>()) {
        if (b->text() == text) return b;
    }
    // ASSERT needs a function that returns void, so a missing button is recorded as a failure and
    // null is returned.
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

QComboBox* language_box(SettingsPage& p) {
    return control<QComboBox>(p, "LanguageBox");
}
QComboBox* theme_box(SettingsPage& p) {
    return control<QComboBox>(p, "ThemeBox");
}
QLabel* accent_preview(SettingsPage& p) {
    return control<QLabel>(p, "AccentPreview");
}
QSlider* intensity_slider(SettingsPage& p) {
    return control<QSlider>(p, "IntensitySlider");
}
QSpinBox* duration_box(SettingsPage& p) {
    return control<QSpinBox>(p, "DurationBox");
}
QCheckBox* check_box(SettingsPage& p, const BoolSetting& key) {
    // The object name is derived from the setting itself, which lets a test walk through a list of
    // settings and find each box.
    return control<QCheckBox>(p, setting_check_name(key));
}
ModernButton* choose_color_button(SettingsPage& p) {
    return button(p, "Choose color");
}
ModernButton* clear_logs_button(SettingsPage& p) {
    return button(p, "Clear logs");
}
ModernButton* reset_button(SettingsPage& p) {
    return button(p, "Reset settings");
}
ModernButton* sign_out_button(SettingsPage& p) {
    // Looked up by object name because its text changes with the provider of the signed-in user.
    return control<ModernButton>(p, "SignOutButton");
}

// FakeSystem is a base and not a member, so it is in place before `config` is constructed and
// outlives it. Protected inheritance still lets the tests use `boxes` directly and pass themselves
// to an act as a FakeSystem.
class SettingsPageTest : public ::testing::Test, protected FakeSystem {
protected:
    SettingsPageTest() { config.reset(); }
    ~SettingsPageTest() override {
        // The interface effects and the language belong to the process, not to the fixture.
        // Without putting them back, a test that chose German or turned the glow off would change
        // the result of the next one.
        interface_effects().set({});
        set_language("en");
    }

    // Stores `values`, then removes the settings file, so that any write shows as a new file.
    void store_then_forget_the_file(const Json& values) {
        // `config` goes on answering from memory after its file is removed, so the page still sees
        // `values`.
        config.update(values);
        std::filesystem::remove(config.path());
    }
    bool file_written() const { return std::filesystem::exists(config.path()); }

    ConfigManager config;
    // Declared before the guard, which is initialised from it. The test keeps this pointer to
    // script the answer and to read what the dialog was asked.
    std::shared_ptr<FakeColorDialog> colours = std::make_shared<FakeColorDialog>();
    ScopedColorDialogBackend colours_guard{colours};
};

// One case of the page: settings before it is built, what it must show, what the user does,
// and what is stored and announced afterwards.
struct PageCase {
    const char* name;
    Json stored;
    // Runs before any act, and may be null when the initial display is of no interest.
    std::function<void(SettingsPage&)> shown;
    // Null means the user does nothing; the checks after it still run.
    std::function<void(SettingsPage&, FakeSystem&, FakeColorDialog&)> act;
    bool writes;  // whether the act stores anything
    // Only the keys listed here are compared, so a case names just the values it is about.
    Json expected;
    // Number and order must both match; an empty list means that the signal must not be sent at
    // all.
    std::vector<std::pair<QString, QString>> themes;  // theme_changed(theme id, accent)
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages;
// otherwise it would fall back to dumping the bytes of the struct.
void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.name;
}

// A change unrelated to what the case is about. One change stores the whole page, so this shows
// what the other controls write back, such as a duration of 30 returning as 15.
void toggle_start_minimized(SettingsPage& page, FakeSystem&, FakeColorDialog&) {
    check_box(page, settings::start_minimized)->click();
}

// Several cases turn on the difference between a stored value and what its control can show. The
// default intensity of 1.35 would be 135 on the slider, which stops at 100, so the first change
// stores 1.0. Merely showing the page must not write such a limited value back.
const PageCase kPageCases[] = {
    {"building_writes_nothing_and_shows_the_stored_values",
     Json{{"theme", "nord"},
          {"language", "de"},
          {"accent_color", "#10b981"},
          {"animation_intensity", 0.57},
          {"start_minimized", true},
          {"hover_effects", false},
          {"notification_duration_sec", 7}},
     [](SettingsPage& page) {
         EXPECT_EQ(theme_box(page)->currentText(), QStringLiteral("Nord"));
         EXPECT_EQ(language_box(page)->currentText(), QStringLiteral("Deutsch"));
         EXPECT_TRUE(accent_preview(page)->styleSheet().contains("background: #10b981;"));
         // 0.57 x 100 is 56.99... in double precision: rounded, or every reload loses a step.
         EXPECT_EQ(intensity_slider(page)->value(), 57);
         EXPECT_TRUE(check_box(page, settings::start_minimized)->isChecked());
         EXPECT_FALSE(check_box(page, settings::hover_effects)->isChecked());
         // This key is not among the stored values of the case, so the box shows the default,
         // which is on.
         EXPECT_TRUE(check_box(page, settings::glow_effects)->isChecked());
         EXPECT_EQ(duration_box(page)->value(), 7);
     },
     nullptr,
     false,
     Json{{"theme", "nord"}, {"animation_intensity", 0.57}, {"notification_duration_sec", 7}},
     {}},
    {"default_intensity_shows_100_and_the_first_change_stores_1",
     Json::object(),
     [](SettingsPage& page) { EXPECT_EQ(intensity_slider(page)->value(), 100); },
     toggle_start_minimized,
     true,
     Json{{"animation_intensity", 1.0}, {"start_minimized", true}},
     {}},
    {"slider_at_57_stores_0_57",
     Json::object(),
     nullptr,
     [](SettingsPage& page, FakeSystem&, FakeColorDialog&) {
         // The slider holds whole percent, so 57 is stored as 57 / 100 = 0.57. The default shows
         // 100, so this is a real change and sends the signal.
         intensity_slider(page)->setValue(57);
     },
     true,
     Json{{"animation_intensity", 0.57}},
     {}},
    {"ocean_with_the_theme_accent",
     Json{{"accent_color", "#10b981"}},
     nullptr,
     [](SettingsPage& page, FakeSystem&, FakeColorDialog&) {
         select(theme_box(page), "Ocean");
         // use_theme_accent is left at its default here, so choosing a theme replaces the stored
         // accent with the theme's own. The next case turns that setting off and keeps #10b981.
         EXPECT_TRUE(accent_preview(page)->styleSheet().contains("background: #14B8A6;"));
     },
     true,
     Json{{"theme", "ocean"}, {"accent_color", "#14B8A6"}},
     {{"ocean", "#14B8A6"}}},
    {"ocean_keeping_the_accent",
     Json{{"use_theme_accent", false}, {"accent_color", "#10b981"}},
     nullptr,
     [](SettingsPage& page, FakeSystem&, FakeColorDialog&) { select(theme_box(page), "Ocean"); },
     true,
     Json{{"theme", "ocean"}, {"accent_color", "#10b981"}},
     {{"ocean", "#10b981"}}},
    {"chosen_colour_in_lower_case_with_the_current_theme",
     Json{{"theme", "violet"}, {"accent_color", "#10B981"}},
     nullptr,
     [](SettingsPage& page, FakeSystem&, FakeColorDialog& colours) {
         colours.answer = QColor(0xAB, 0xCD, 0xEF);
         choose_color_button(page)->click();
         // Compared as colours, so the upper-case spelling in the settings does not matter here,
         // while the stored result is checked as text in lower case.
         EXPECT_EQ(colours.asked_with, QColor("#10B981"));
         EXPECT_EQ(colours.asked_title, QStringLiteral("Accent color"));
         EXPECT_TRUE(accent_preview(page)->styleSheet().contains("background: #abcdef;"));
     },
     true,
     Json{{"theme", "violet"}, {"accent_color", "#abcdef"}},
     {{"violet", "#abcdef"}}},
    {"cancelled_colour_changes_nothing",
     Json{{"accent_color", "#10B981"}},
     nullptr,
     [](SettingsPage& page, FakeSystem&, FakeColorDialog& colours) {
         choose_color_button(page)->click();
         // Shows that the dialog really opened, so the unchanged settings come from the cancel and
         // not from a button that did nothing.
         EXPECT_EQ(colours.asked, 1);
     },
     false,
     Json{{"accent_color", "#10B981"}},
     {}},
    {"duration_of_30_shows_15_and_stores_15",
     Json{{"notification_duration_sec", 30}},
     [](SettingsPage& page) { EXPECT_EQ(duration_box(page)->value(), 15); },
     toggle_start_minimized,
     true,
     Json{{"notification_duration_sec", 15}},
     {}},
    {"reset_answered_no_changes_nothing",
     Json{{"theme", "nord"}, {"tutorial_done", true}},
     nullptr,
     [](SettingsPage& page, FakeSystem& system, FakeColorDialog&) {
         // Set before the click, because the question is answered while the click is being
         // handled.
         system.boxes->answer_yes = false;
         reset_button(page)->click();
         ASSERT_EQ(system.boxes->boxes.size(), 1u);
         EXPECT_EQ(system.boxes->boxes[0].title, QStringLiteral("Reset Settings"));
         EXPECT_EQ(system.boxes->boxes[0].text, QStringLiteral("Reset all settings to defaults?"));
     },
     false,
     Json{{"theme", "nord"}, {"tutorial_done", true}},
     {}},
    {"reset_answered_yes_restores_every_default_and_reloads",
     Json{{"theme", "nord"},
          {"accent_color", "#10b981"},
          {"tutorial_done", true},
          {"start_minimized", true}},
     nullptr,
     [](SettingsPage& page, FakeSystem&, FakeColorDialog&) {
         // No answer is set in this case: the recorded boxes say yes unless told otherwise.
         reset_button(page)->click();
         EXPECT_EQ(theme_box(page)->currentText(), QStringLiteral("Dark"));
         EXPECT_FALSE(check_box(page, settings::start_minimized)->isChecked());
         // The slider shows 100 while the stored value must be 1.35. Reloading the controls after
         // a reset must therefore not be taken for a user's change, or 1.0 would be written over
         // the default.
         EXPECT_EQ(intensity_slider(page)->value(), 100);
     },
     true,
     Json{{"theme", "dark"},
          {"accent_color", "#3B82F6"},
          {"tutorial_done", false},
          {"animation_intensity", 1.35}},
     {{"dark", "#3B82F6"}}},
    {"unknown_language_and_theme_leave_the_first_entries",
     Json{{"theme", "no-such-theme"}, {"language", "xx"}},
     [](SettingsPage& page) {
         // An id that matches no entry leaves the box on its first one, and the unknown text stays
         // in the settings because nothing is written.
         EXPECT_EQ(theme_box(page)->currentText(), QStringLiteral("Dark"));
         EXPECT_EQ(language_box(page)->currentText(), QStringLiteral("English"));
     },
     nullptr,
     false,
     Json{{"theme", "no-such-theme"}, {"language", "xx"}},
     {}},
};

class SettingsPageCase : public SettingsPageTest, public ::testing::WithParamInterface<PageCase> {};

// The order of steps matters: the file check comes before the act, and the act is the only step
// allowed to create the file.
TEST_P(SettingsPageCase, ShowsStoresAndAnnounces) {
    const PageCase& c = GetParam();
    store_then_forget_the_file(c.stored);
    SettingsPage page(config);
    page.show();
    ASSERT_TRUE(page.built());
    EXPECT_FALSE(file_written()) << "building the page writes nothing";
    if (c.shown) c.shown(page);

    // Attached after the page is built and checked, so only signals caused by the act are counted.
    QSignalSpy themes(&page, &SettingsPage::theme_changed);
    if (c.act) c.act(page, *this, *colours);

    EXPECT_EQ(file_written(), c.writes) << "every change is written at once, and nothing else is";
    for (const auto& [key, value] : c.expected.items()) {
        EXPECT_EQ(config.get(key), value) << key;
    }
    // An ASSERT, because the loop below indexes the recorded signals by the length of the expected
    // list.
    ASSERT_EQ(themes.size(), static_cast<qsizetype>(c.themes.size()));
    for (std::size_t i = 0; i < c.themes.size(); ++i) {
        EXPECT_EQ(themes.at(static_cast<qsizetype>(i)).at(0).toString(), c.themes[i].first);
        EXPECT_EQ(themes.at(static_cast<qsizetype>(i)).at(1).toString(), c.themes[i].second);
    }
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Edges, SettingsPageCase, ::testing::ValuesIn(kPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsPageTest, EveryControlStoresAllTwentyKeysInOneWrite) {
    SettingsPage page(config);
    int notices = 0;
    std::vector<std::string> changed;
    // The listener receives the changed keys once per notice, so the count tells one combined
    // write from one write per key.
    const int id = config.add_listener([&](const std::vector<std::string>& keys) {
        ++notices;
        changed = keys;
    });
    QSignalSpy saved(&page, &SettingsPage::settings_changed);

    check_box(page, settings::glow_effects)->click();
    EXPECT_EQ(notices, 1) << "one write for the whole page";
    std::sort(changed.begin(), changed.end());
    // The whole page is stored, yet just two keys differ from before: the clicked one, and the
    // intensity, which goes from 1.35 to the 1.0 that the slider can show. Sorting first makes the
    // comparison independent of the order reported.
    EXPECT_EQ(changed, (std::vector<std::string>{"animation_intensity", "glow_effects"}));
    EXPECT_EQ(saved.size(), 1);

    // Every shown key is stored from its control; the others are left alone.
    const BoolSetting shown[] = {settings::use_theme_accent,     settings::animations_enabled,
                                 settings::page_animations,      settings::hover_effects,
                                 settings::smooth_scroll,        settings::rounded_corners,
                                 settings::glow_effects,         settings::background_effects,
                                 settings::confirm_before_apply, settings::auto_backup,
                                 settings::auto_restore_point,   settings::show_detailed_output,
                                 settings::check_admin_on_start, settings::start_minimized,
                                 settings::remember_window_size, settings::show_login,
                                 settings::show_welcome,         settings::show_loading_message};
    for (const BoolSetting& key : shown) {
        QCheckBox* box = check_box(page, key);
        ASSERT_NE(box, nullptr) << key.name;
        // Compared with the value just before the click, not with a fixed one, since defaults may
        // differ and glow_effects has already been switched once above.
        const bool before = config.get(key);
        box->click();
        EXPECT_EQ(config.get(key), !before) << key.name;
    }
    // A spin box sends no signal when set to the value it already shows, so 9 must differ from the
    // default for this to count as a change.
    duration_box(page)->setValue(9);
    EXPECT_EQ(config.get(settings::notification_duration_sec), 9);
    // tutorial_done is a setting without a control on this page; a user can change it here only
    // through the reset.
    EXPECT_EQ(check_box(page, settings::tutorial_done), nullptr);
    // One notice for the first click, 18 for the boxes in the list and one for the duration, 20 in
    // total. A control that caused a second write would raise the sum.
    EXPECT_EQ(notices, 1 + 18 + 1);
    // The listener refers to local variables of this test, while `config` lives on in the fixture,
    // so it has to be removed before they go out of scope.
    config.remove_listener(id);
}

TEST_F(SettingsPageTest, LanguageIsStoredAndSwitchesTheInterfaceStrings) {
    SettingsPage page(config);
    QSignalSpy saved(&page, &SettingsPage::settings_changed);
    select(language_box(page), "Deutsch");
    // The language code is stored, not the name shown in the box.
    EXPECT_EQ(config.get(settings::language), "de");
    EXPECT_EQ(saved.size(), 1);
    const std::string german = t("tweaks");
    EXPECT_EQ(german, "Tweaks anwenden");
    // Switching back shows that the strings follow the box in both directions and are not fixed by
    // the first choice.
    select(language_box(page), "English");
    EXPECT_EQ(t("tweaks"), "Apply Tweaks");
}

TEST_F(SettingsPageTest, ClearingTheLogsSaysWhatWasDeletedAndWhatWasNot) {
    // Logging a line makes today's file exist. With the two old files below there are three: two
    // are cleared, and today's is the one reported as not deleted.
    get_logger("Main")->info("today's file exists");
    const auto folder = get_log_path().parent_path();
    // The temporary stream is closed at the end of the statement, so the file is written and no
    // longer open when the button is clicked.
    std::ofstream(folder / "keldos_optimizer_20200101.log") << "old\n";
    std::ofstream(folder / "keldos_optimizer_20200102.log") << "old\n";
    SettingsPage page(config);
    clear_logs_button(page)->click();
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].kind, QStringLiteral("information"));
    EXPECT_EQ(boxes->boxes[0].title, QStringLiteral("Logs"));
    // Only the beginning is compared, which leaves the rest of the message free to change.
    EXPECT_TRUE(
        boxes->boxes[0].text.startsWith("Cleared 2 log files.\n1 log file could not "
                                        "be deleted"))
        << boxes->boxes[0].text.toStdString();
    EXPECT_FALSE(std::filesystem::exists(folder / "keldos_optimizer_20200101.log"));
}

// The button and the answer name the provider the user signed in with, and the answer says
// only what the next start adds (the window shows the guest at once).
TEST_F(SettingsPageTest, SigningOutForgetsTheUserWhateverTheProvider) {
    {
        SessionManager session;
        session.save(LocalUser("Grace Hopper"));
        // The session is declared before the page that holds a pointer to it, so the page is
        // destroyed first. The blocks below keep the same order.
        SettingsPage page(config, &session);
        EXPECT_EQ(sign_out_button(page)->text(), QStringLiteral("Sign out"));
        sign_out_button(page)->click();
        EXPECT_FALSE(session.is_logged_in());
    }
    {
        // A Google user in the program's own store: that store forgets the user too.
        SessionManager session;
        GoogleUser google;
        google.id = "g-1";
        google.username = "ada";
        session.save(google);
        // Makes the later check meaningful: the file is there before the sign-out, so its absence
        // afterwards is the work of the button.
        ASSERT_TRUE(std::filesystem::exists(session.path()));
        SettingsPage page(config, &session);
        QSignalSpy out(&page, &SettingsPage::signed_out);
        EXPECT_EQ(sign_out_button(page)->text(), QStringLiteral("Sign out Google"));
        sign_out_button(page)->click();
        EXPECT_FALSE(session.is_logged_in());
        EXPECT_FALSE(std::filesystem::exists(session.path()));
        EXPECT_EQ(out.size(), 1);
    }
    {
        // Without a store of the program's, the file is cleared through a fresh one.
        DiscordUser discord;
        discord.id = "80351110224678912";
        discord.username = "nelly";
        // The temporary manager writes the user to the file and is gone at once. The page is then
        // given no session, so it can learn about this user only from that file.
        SessionManager().save(discord);
        SettingsPage page(config);
        EXPECT_EQ(sign_out_button(page)->text(), QStringLiteral("Sign out Discord"));
        sign_out_button(page)->click();
        EXPECT_FALSE(SessionManager().is_logged_in());
        // The same page is asked again without being reopened, so the button must drop the
        // provider's name as part of signing out.
        EXPECT_EQ(sign_out_button(page)->text(), QStringLiteral("Sign out"));
    }
    // The three blocks above share one recorder, so the boxes stand in the order of the blocks and
    // line up with `answers`.
    ASSERT_EQ(boxes->boxes.size(), 3u);
    const QString next_start = QStringLiteral(" The login screen appears at the next start.");
    const QStringList answers = {"You are signed out." + next_start,
                                 "Google session cleared." + next_start,
                                 "Discord session cleared." + next_start};
    for (std::size_t i = 0; i < boxes->boxes.size(); ++i) {
        EXPECT_EQ(boxes->boxes[i].kind, QStringLiteral("information"));
        EXPECT_EQ(boxes->boxes[i].title, QStringLiteral("Signed out"));
        EXPECT_EQ(boxes->boxes[i].text, answers[static_cast<qsizetype>(i)]);
    }
}

TEST_F(SettingsPageTest, AnAccentThatIsNoColourIsPreviewedAsTheThemesOwnAndKept) {
    // This text is no colour and carries stylesheet syntax of its own. Pasted into the preview's
    // style it would close the rule and start another, so the accent of the ocean theme has to be
    // used in its place.
    config.update(Json{{"theme", "ocean"}, {"accent_color", "red; } QLabel { color: red"}});
    SettingsPage page(config);
    EXPECT_TRUE(accent_preview(page)->styleSheet().contains("background: #14B8A6;"));
    colours->answer = std::nullopt;
    choose_color_button(page)->click();
    // The dialog opens on the same substitute colour as the preview, not on an invalid one.
    EXPECT_EQ(colours->asked_with, QColor("#14B8A6"));
    // Neither showing the page nor cancelling the dialog may write the substitute over the stored
    // text.
    EXPECT_EQ(config.get(settings::accent_color), "red; } QLabel { color: red");
}

// The window with the real settings and credits pages.
class SettingsWindowTest : public SettingsPageTest {
protected:
    SettingsWindowTest() { config.set("check_admin_on_start", false); }

    // Builds a window around the fixture's configuration and theme, and points `settings_page` at
    // its page. The window is not shown here, so a test can decide when pages get built.
    std::unique_ptr<MainWindow> make_window() {
        LoadedTweaks tweaks;
        tweaks.engine = std::make_unique<TweakEngine>();
        // With one tweak in the engine the information page has something to select, which is why
        // the tests below expect nine cards on it.
        tweaks.engine->register_tweak(std::make_unique<FakeTweak>(fake_meta("plain")));
        auto window = std::make_unique<MainWindow>(AppServices{config, theme}, std::move(tweaks));
        settings_page = qobject_cast<SettingsPage*>(window->page("settings"));
        // The function returns a value, so this has to be an EXPECT; the window is returned even
        // when the check fails.
        EXPECT_NE(settings_page, nullptr);
        return window;
    }

    ThemeManager theme;
    // Points into the window last returned by make_window(), so it must not be used once that
    // window is gone.
    SettingsPage* settings_page = nullptr;
};

TEST_F(SettingsWindowTest, ThemeChangeRestylesTheWindowAtOnceAndAfterARestart) {
    auto window = make_window();
    QLabel* maker = nullptr;
    for (QLabel* label : window->page("credits")->findChildren<QLabel*>()) {
        if (label->objectName() == "CardValue") maker = label;
    }
    ASSERT_NE(maker, nullptr);
    // The window is never shown before this point, and Qt applies a stylesheet to a widget when it
    // is polished. Without this call the palette could still hold the colour from before the
    // style.
    maker->ensurePolished();
    EXPECT_EQ(maker->palette().color(QPalette::WindowText), QColor("#3B82F6"));

    // use_theme_accent is at its default, so the theme brings its own accent along, and both are
    // expected to change from one selection.
    select(theme_box(*settings_page), "Ocean");
    EXPECT_EQ(theme.theme_id(), QStringLiteral("ocean"));
    EXPECT_EQ(theme.accent(), QStringLiteral("#14B8A6"));
    EXPECT_EQ(window->styleSheet(), theme.build_stylesheet());
    EXPECT_TRUE(window->styleSheet().contains("background: #042F2E"));
    maker->ensurePolished();
    EXPECT_EQ(maker->palette().color(QPalette::WindowText), QColor("#14B8A6"))
        << "the maker's name follows the accent";

    colours->answer = QColor("#F97316");
    choose_color_button(*settings_page)->click();
    // A colour from the dialog comes back in lower case, while a theme's own accent keeps its
    // upper-case spelling; these comparisons are on text.
    EXPECT_EQ(theme.accent(), QStringLiteral("#f97316"));
    EXPECT_EQ(window->styleSheet(), theme.build_stylesheet());

    // A restart reads the same choice.
    ConfigManager restarted;
    EXPECT_EQ(restarted.get(settings::theme), "ocean");
    EXPECT_EQ(restarted.get(settings::accent_color), "#f97316");

    // The confirmation is answered with yes by default, and the window must follow the reset as it
    // follows any other theme change.
    reset_button(*settings_page)->click();
    EXPECT_EQ(theme.theme_id(), QStringLiteral("dark"));
    EXPECT_EQ(theme.accent(), QStringLiteral("#3B82F6"));
    EXPECT_EQ(window->styleSheet(), theme.build_stylesheet());
}

TEST_F(SettingsWindowTest, PagesAreMadeWhenFirstShownNotWhileTheWindowOpens) {
    auto window = make_window();
    auto* information = qobject_cast<InformationPage*>(window->page("information"));
    ASSERT_NE(information, nullptr);
    window->show();
    // A single pass handles the events posted by showing the window. The pages must still be
    // unbuilt after it; the next test waits for them to be made later on.
    QApplication::processEvents();
    EXPECT_FALSE(settings_page->built());
    EXPECT_FALSE(information->built());
    window->show_page("settings");
    EXPECT_TRUE(settings_page->built());
    EXPECT_TRUE(test::wait_until([&] { return theme_box(*settings_page)->isVisible(); }));
    window->show_page("information");
    EXPECT_TRUE(information->built());
    EXPECT_EQ(information->card_texts().size(), 9);
}

TEST_F(SettingsWindowTest, PagesNotShownYetAreMadeOnceTheWindowHasSettled) {
    auto window = make_window();
    auto* information = qobject_cast<InformationPage*>(window->page("information"));
    ASSERT_NE(information, nullptr);
    window->show();
    // Waits for both pages without opening either. The helpers that look up controls would open
    // the settings page themselves and spoil the check, so built() is asked directly.
    ASSERT_TRUE(
        test::wait_until([&] { return settings_page->built() && information->built(); }, 8000));
    // Making the pages ahead of time must not switch to them: the dashboard stays current and the
    // settings page stays hidden.
    EXPECT_EQ(window->current_page_id(), QStringLiteral("dashboard"));
    EXPECT_FALSE(settings_page->isVisible());
    // Laid out at the size it will be shown in.
    EXPECT_EQ(information->size(), window->page("dashboard")->size());

    // A setting changed after the page was made shows when the page is first shown.
    const bool hover = config.get(settings::hover_effects);
    // Written to the configuration directly, past the page, whose box still has the value from
    // when it was built. Showing the page has to read the settings again.
    config.set(settings::hover_effects, !hover);
    window->show_page("settings");
    EXPECT_EQ(check_box(*settings_page, settings::hover_effects)->isChecked(), !hover);
    window->show_page("information");
    EXPECT_EQ(information->card_texts().size(), 9);
}

TEST_F(SettingsWindowTest, SigningOutShowsTheGuestAtOnce) {
    SessionManager session;
    GoogleUser google;
    google.id = "g-7";
    google.username = "grace";
    google.global_name = "Grace H.";
    session.save(google);
    LoadedTweaks tweaks;
    tweaks.engine = std::make_unique<TweakEngine>();
    // Built by hand instead of with make_window(), because the services need the session as well.
    // The session is declared earlier and so outlives the window.
    MainWindow window(AppServices{config, theme, &session}, std::move(tweaks));
    window.set_user_profile(*session.user());
    // The user has both a username and a global name; the chip is expected to show the global
    // name.
    ASSERT_EQ(window.profile_chip()->name_text(), QStringLiteral("Grace H."));
    auto* profile = qobject_cast<ProfilePage*>(window.page("profile"));
    ASSERT_NE(profile, nullptr);
    // The profile page is not on screen, so it is filled explicitly before its name is remembered
    // for the comparison below.
    profile->refresh();
    const QString signed_in_name = profile->name_text();

    sign_out_button(*qobject_cast<SettingsPage*>(window.page("settings")))->click();
    EXPECT_FALSE(session.is_logged_in());
    EXPECT_EQ(window.profile_chip()->name_text(), QStringLiteral("Guest"));
    EXPECT_EQ(window.profile_chip()->subline_text(), QStringLiteral("Not signed in"));
    EXPECT_EQ(window.sidebar()->name_label()->text(), QStringLiteral("Guest"));
    EXPECT_EQ(window.sidebar()->subline_label()->text(), QStringLiteral("Not signed in"));
    EXPECT_NE(profile->name_text(), signed_in_name);
    // A page made without a session serves as the reference for the guest form, so the test does
    // not have to repeat its wording.
    EXPECT_EQ(profile->name_text(), ProfilePage(nullptr).name_text()) << "the guest form";
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].title, QStringLiteral("Signed out"));
}

TEST_F(SettingsWindowTest, TheSliderSetsTheNextPageFade) {
    auto window = make_window();
    // Stores an intensity of 0.57, which has to be in place before show_page() starts the fade
    // whose length is checked.
    intensity_slider(*settings_page)->setValue(57);
    window->show_page("credits");
    ASSERT_NE(window->page_animation(), nullptr);
    EXPECT_EQ(window->page_animation()->duration(), 273);
}

struct MotionCase {
    const char* name;
    // A pointer, so the setting it refers to must live as long as the table of cases; the
    // constants further down exist for that.
    const BoolSetting* switched_off;
    // Whether a fade is still expected once the setting is off, and likewise for the notification
    // in the next field.
    bool page_fade;
    bool notification_fade;
};

void PrintTo(const MotionCase& c, std::ostream* os) {
    *os << c.name;
}

class MotionSwitch : public SettingsWindowTest, public ::testing::WithParamInterface<MotionCase> {};

TEST_P(MotionSwitch, OffMakesItsAnimationsImmediate) {
    const MotionCase& c = GetParam();
    auto window = make_window();
    check_box(*settings_page, *c.switched_off)->click();
    // The click toggles, so this confirms that the setting was on before and that the case really
    // runs with it off.
    ASSERT_FALSE(config.get(*c.switched_off));

    // Taken after the settings page was opened, since that may have started a fade of its own. A
    // different pointer after the next show_page() then means that a new fade was created.
    QPropertyAnimation* before = window->page_animation();
    window->show_page("credits");
    EXPECT_EQ(window->current_page_id(), QStringLiteral("credits"));
    if (c.page_fade) {
        EXPECT_NE(window->page_animation(), before);
        EXPECT_TRUE(window->page_fade()->running());
    } else {
        EXPECT_EQ(window->page_animation(), before) << "no fade was started";
        EXPECT_FALSE(window->page_fade()->running());
    }

    // Emits the page's own signal, so the notice takes the same path through the window as one
    // raised by the page.
    emit window->page("credits")->notify("Hello", "info");
    const NotificationBanner* banner = window->notifications()->notifications().value(0);
    ASSERT_NE(banner, nullptr);
    // Read right after the notice appears: a banner that fades in is still below full opacity,
    // while one shown at once is already at 1.0.
    EXPECT_EQ(banner->opacity_effect()->opacity() == 1.0, !c.notification_fade);
}

// Named copies, because the cases below store addresses and need objects that stay alive while the
// tests run.
const BoolSetting kAnimations = settings::animations_enabled;
const BoolSetting kPageAnimations = settings::page_animations;
const BoolSetting kHover = settings::hover_effects;

// The general switch stops both kinds of fade, the page switch stops only the page fade, and
// hover_effects stops neither. The last case shows that the fades do not vanish on just any change
// of a setting.
INSTANTIATE_TEST_SUITE_P(
    Settings, MotionSwitch,
    ::testing::Values(MotionCase{"animations_enabled", &kAnimations, false, false},
                      MotionCase{"page_animations", &kPageAnimations, false, true},
                      MotionCase{"hover_effects", &kHover, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsWindowTest, CornersHoverAndGlowFollowTheirSwitchesWithoutARestart) {
    auto window = make_window();
    auto* card = window->page("credits")->findChild<GlassCard*>();
    ASSERT_NE(card, nullptr);
    // The glow is on by default. Without this check, the null expected after switching it off
    // could have been null from the start.
    EXPECT_NE(card->graphicsEffect(), nullptr);

    check_box(*settings_page, settings::rounded_corners)->click();
    // The pattern accepts a radius of 0 and rejects one that begins with any other digit, so
    // square corners may still be written out in the stylesheet.
    EXPECT_FALSE(window->styleSheet().contains(QRegularExpression("border-radius: [1-9]")));
    check_box(*settings_page, settings::hover_effects)->click();
    EXPECT_FALSE(window->styleSheet().contains(":hover"));
    check_box(*settings_page, settings::glow_effects)->click();
    // The glow is the card's graphics effect, so switching it off removes the effect from a card
    // that already exists.
    EXPECT_EQ(card->graphicsEffect(), nullptr);

    check_box(*settings_page, settings::glow_effects)->click();
    EXPECT_NE(card->graphicsEffect(), nullptr);
    check_box(*settings_page, settings::rounded_corners)->click();
    EXPECT_TRUE(window->styleSheet().contains("border-radius: 16px"));
    // Hover was left off, so this compares against what the theme builds for the present switches,
    // not with the stylesheet from the start.
    EXPECT_EQ(window->styleSheet(), theme.build_stylesheet());
}

TEST_F(SettingsWindowTest, AStoredAccentThatIsNoColourStartsWithTheThemesOwn) {
    config.update(Json{{"theme", "cyber"}, {"accent_color", "#00E5FF; } QWidget { color: red"}});
    // The theme object is filled by hand from the settings before the window exists, since
    // make_window() hands it over as it stands.
    theme.set_theme("cyber");
    theme.set_accent(QString::fromStdString(config.get(settings::accent_color)));
    auto window = make_window();
    EXPECT_EQ(theme.accent(), QStringLiteral("#00E5FF"));
    // The stored text begins with the same digits as the theme's own accent, so the accent check
    // alone would not tell the two apart. This one shows that the remainder did not reach the
    // stylesheet.
    EXPECT_FALSE(window->styleSheet().contains("QWidget { color: red"));
    EXPECT_EQ(config.get(settings::accent_color), "#00E5FF; } QWidget { color: red")
        << "the stored text is left as it is";
}

// A success notice lasts the full setting, a warning or info four fifths of it: 4 seconds give
// 4000 and 3200 ms. A setting of 30 is limited to 15, the same limit as the duration box, and
// gives 15000. Even at 0 an error stays for 1600 ms and does not vanish at once.
TEST(NotificationDuration, FollowsTheSettingWithinItsRange) {
    EXPECT_EQ(notification_duration_ms(4, "success"), 4000);
    EXPECT_EQ(notification_duration_ms(4, "warning"), 3200);
    EXPECT_EQ(notification_duration_ms(4, "info"), 3200);
    EXPECT_EQ(notification_duration_ms(30, "success"), 15000);
    EXPECT_EQ(notification_duration_ms(0, "error"), 1600);
}

}  // namespace
}  // namespace keldo
