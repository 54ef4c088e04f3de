// The window in German: the translations are embedded, a language change retranslates what is
// on screen at once, counts take their plural forms, and no page shows English among its
// labels and buttons once German is chosen.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include <memory>
#include <set>
#include <string>

#include "core/config_manager.h"
#include "core/strings.h"
#include "fake_system.h"
#include "support/fake_tweak.h"
#include "ui/app/login_page.h"
#include "ui/app/startup_shell.h"
#include "ui/pages/dashboard_page.h"
#include "ui/pages/page.h"
#include "ui/pages/profile_page.h"
#include "ui/pages/settings_page.h"
#include "ui/shell/bottom_nav.h"
#include "ui/shell/main_window.h"
#include "ui/shell/page_table.h"
#include "ui/shell/sidebar.h"
#include "ui/style/theme_manager.h"
#include "ui/support/interface_language.h"
#include "ui/support/wait_until.h"
#include "ui/tweaks/apply_preview_dialog.h"
#include "ui/tweaks/change_plan_dialog.h"
#include "ui/tweaks/tweak_card.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/notification.h"
#include "ui/widgets/notification_banner.h"

namespace keldo {
namespace {

using test::wait_until;
using testing::fake_meta;
using testing::FakeSystem;
using testing::FakeTweak;

// Pages whose texts are not converted to the translation system yet; the walk below skips
// them. Converting a page means taking it off this list.
const QStringList kPagesNotYetTranslated = {};

// Words that read the same in both languages or are names: the product, the providers, the
// technologies and units the texts mention.
const QSet<QString> kSameInBothLanguages = {
    "KELDO'S",   "OPTIMIZER",   "Keldo",   "English", "Deutsch", "Sprache",   "Language",
    "Dashboard", "Information", "Credits", "Tweaks",  "Tweak",   "Version",   "Administrator",
    "Windows",   "Build",       "DNS",     "GB",      "Discord", "Google",    "Cloudflare",
    "Quad9",     "AdGuard",     "OpenDNS", "Nord",    "Cyber",   "Inter",     "Segoe",
    "UI",        "Qt",          "Widgets", "Win32",   "API",     "IP",        "Helper",
    "WMI",       "PowerShell",  "OAuth2",  "PKCE",    "SaaS",    "DHCP",      "Cisco",
    "Admin",     "Presets",     "App",     "Hover",   "Design",  "Dashboards"};

void select_language(const char* code) {
    set_language(code);
    // Qt posts the change to every window; it arrives with the next events.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // Runs whatever else is queued by now, including events posted by the retranslation itself, so
    // a caller can check texts on the next line.
    QCoreApplication::processEvents();
}

// Every word (letters only) of every text the German translation file gives, and of its
// sources: what is English is what only the sources say.
struct TranslationWords {
    // Holds every word of the sources, also those the German texts share. Take away the german set
    // before calling a word English, as english_among() does.
    QSet<QString> english;
    QSet<QString> german;
};

// Splits at everything but letters and apostrophes and drops single letters, which are mostly left
// over from placeholders. "Cleared %n log file(s)." gives Cleared, log and file, without the n and
// the s. Case is kept, so "Applied" and "applied" are two words.
QSet<QString> words_of(const QString& text) {
    static const QRegularExpression word(QStringLiteral("[A-Za-zÄÖÜäöüß']+"));
    QSet<QString> out;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured();
        if (w.size() > 1) out.insert(w);
    }
    return out;
}

TranslationWords read_translation_words() {
    TranslationWords words;
    QFile file(QStringLiteral(":/translation_sources/keldo_de.ts"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        // False also means that the current element has ended. Going on from there moves to the
        // parent's next child, so the loop reaches elements at every depth until the file ends.
        if (!xml.readNextStartElement()) continue;
        if (xml.name() == QLatin1String("source")) {
            words.english += words_of(xml.readElementText());
        } else if (xml.name() == QLatin1String("translation") ||
                   xml.name() == QLatin1String("numerusform")) {
            // A plural translation keeps its forms in child elements. The default mode of
            // readElementText() treats a child as an error, which would end the reading early.
            words.german += words_of(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        }
    }
    return words;
}

// Each test gets reset settings and a theme of its own. Both are members, so they outlive the
// windows and pages that the test bodies create as locals.
class TranslationTest : public ::testing::Test, protected FakeSystem {
protected:
    TranslationTest() {
        // Tests here also choose languages through pages that were given this config, so each one
        // starts from reset settings.
        config.reset();
        config.set("check_admin_on_start", false);
        follow_interface_language();
    }
    // The language belongs to the whole process. Resetting it here covers tests that leave early
    // through a failed ASSERT as well.
    ~TranslationTest() override { select_language("en"); }

    std::unique_ptr<MainWindow> make_window() {
        LoadedTweaks tweaks;
        tweaks.engine = std::make_unique<TweakEngine>();
        // The window's only tweak. GermanPagesShowNoEnglish takes its data words from the same
        // fake_meta("plain"), so a different or additional tweak here needs its words added there.
        tweaks.engine->register_tweak(std::make_unique<FakeTweak>(fake_meta("plain")));
        auto window = std::make_unique<MainWindow>(AppServices{config, theme, nullptr, nullptr},
                                                   std::move(tweaks));
        window->resize(1280, 860);
        window->show();
        return window;
    }

    // Reads the accessible names of the bar's buttons. The order is that of the object tree, so
    // two lists from the same window can be compared as a whole.
    static QStringList bar_names(const MainWindow& window) {
        QStringList names;
        for (const IconButton* button : window.bottom_nav()->findChildren<IconButton*>()) {
            names << button->accessibleName();
        }
        return names;
    }

    ConfigManager config;
    ThemeManager theme;
};

TEST_F(TranslationTest, BothLanguagesAndQtsOwnTextsAreEmbedded) {
    for (const char* name : {"keldo_de.qm", "keldo_en.qm", "qtbase_de.qm"}) {
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/translations/") + QLatin1String(name))) << name;
    }
    select_language("de");
    // Checked apart from the texts, so a failure shows whether the switch itself or a single
    // translation is at fault.
    EXPECT_EQ(installed_interface_language(), QStringLiteral("de"));
    // The standard buttons of message boxes follow.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    select_language("en");
    // Without a translation translate() returns the source text, so a German translator left
    // installed would show here.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

// One count in one language. The expected text is UTF-8, as the German sentences have umlauts.
struct PluralCase {
    const char* language;
    int n;
    const char* expected;
};

TEST_F(TranslationTest, CountsTakeTheirPluralFormInBothLanguages) {
    // Both languages use the singular for exactly 1, so 0 takes the plural form. English needs a
    // translation too: without one the source text would appear with its "(s)", as in "Cleared 1
    // log file(s).".
    const PluralCase cases[] = {
        {"en", 0, "Cleared 0 log files."},       {"en", 1, "Cleared 1 log file."},
        {"en", 2, "Cleared 2 log files."},       {"de", 0, "0 Protokolldateien gelöscht."},
        {"de", 1, "1 Protokolldatei gelöscht."}, {"de", 2, "2 Protokolldateien gelöscht."},
    };
    for (const PluralCase& c : cases) {
        select_language(c.language);
        EXPECT_EQ(QCoreApplication::translate("keldo::SettingsPage", "Cleared %n log file(s).",
                                              nullptr, c.n),
                  QString::fromUtf8(c.expected))
            << c.language << " " << c.n;
    }
}

TEST_F(TranslationTest, PreviewAndPlanOfARunSpeakGermanAroundTheirData) {
    PlannedTweak fresh;
    fresh.id = "fresh";
    fresh.name = "Fresh Tweak";
    // The empty Json() stands for a value that does not exist yet, which the plan words as "nicht
    // vorhanden" or "absent".
    fresh.values.push_back({"HKCU\\K\\v", Json(), Json(1), false, "REG_DWORD"});
    // A copy, so both tweaks show the same value line and differ only in name, state and note.
    PlannedTweak done = fresh;
    done.id = "done";
    done.name = "Done Tweak";
    done.already_applied = true;
    done.note = "From the backup.";
    PlannedTweak kept;
    kept.id = "kept";
    kept.name = "Kept Tweak";
    // A tweak to be kept has no values, so its block in the plan is just the heading and the note.
    kept.action = PlannedAction::Keep;
    kept.note = "Left as it is.";
    ApplyPreviewRequest request;
    request.plan.restore_point = true;
    request.plan.tweaks = {fresh, done};

    select_language("de");
    ApplyPreviewDialog dialog(request);
    // Of the two tweaks one is new and the other already applied, hence one to apply and one left
    // out. The restore point adds the last sentence.
    EXPECT_EQ(dialog.count_text(),
              QString::fromUtf8("1 Tweak wird angewendet. 1 ausgelassen. Zuerst wird ein "
                                "Systemwiederherstellungspunkt erstellt."));
    EXPECT_EQ(dialog.include_applied->text(),
              QStringLiteral("Den 1 bereits angewendeten Tweak einbeziehen"));
    // Rows follow the order of the plan, so index 1 is the tweak already applied. Its name stays
    // as given and only the addition is translated.
    EXPECT_EQ(dialog.tree->topLevelItem(1)->text(0),
              QString::fromUtf8("Done Tweak – bereits angewendet"));

    // The plan a confirmation shows: each note once, the window's words in German, the
    // tweaks' names and the values as they are.
    request.plan.tweaks.push_back(kept);
    EXPECT_EQ(change_plan_text(request.plan),
              QString::fromUtf8("Zuerst wird ein Systemwiederherstellungspunkt erstellt.\n"
                                "\n"
                                "fresh: Fresh Tweak\n"
                                "  HKCU\\K\\v: nicht vorhanden → 1 (REG_DWORD)\n"
                                "\n"
                                "done: Done Tweak\n"
                                "  bereits angewendet: erneutes Anwenden ändert nichts\n"
                                "  From the backup.\n"
                                "  HKCU\\K\\v: nicht vorhanden → 1 (REG_DWORD)\n"
                                "\n"
                                "kept: Kept Tweak\n"
                                "  Left as it is."));
    // The same plan is worded again: change_plan_text() uses the language in force when it is
    // called.
    select_language("en");
    EXPECT_TRUE(change_plan_text(request.plan)
                    .startsWith(QStringLiteral(
                        "A System Restore point is created first.\n\nfresh: Fresh Tweak\n  "
                        "HKCU\\K\\v: absent")));
}

TEST_F(TranslationTest, ACardsStateLineFollowsTheLanguageAlsoWhenBoundAgain) {
    FakeTweak tweak(fake_meta("plain"));
    TweakCard card(&tweak, StateReading{TweakStatus::APPLIED, {}});
    card.show_drift(DriftStatus::Reverted);
    ASSERT_EQ(card.status_text(), QStringLiteral("Applied"));
    // Taken while English is on. A state that carried the finished text would bring "Applied" into
    // the German card bound below.
    const CardState kept = card.state();  // what the pool keeps of a card scrolled away

    select_language("de");
    // Nothing was set on the card since the switch, so it has to reword its own state and drift
    // lines.
    EXPECT_EQ(card.status_text(), QStringLiteral("Angewendet"));
    EXPECT_EQ(card.drift_text(), QString::fromUtf8("Seit dem Anwenden zurückgeändert"));
    // The cast selects the constructor that takes a parent widget; the card has no tweak until
    // bind().
    TweakCard pooled(static_cast<QWidget*>(nullptr));
    pooled.bind(&tweak, kept);
    EXPECT_EQ(pooled.status_text(), QStringLiteral("Angewendet"));
    // The caller passes the English source text and the card translates it for display. Since it
    // can return to "Restoring…" below without another call, the source text must not be lost.
    pooled.show_working(QStringLiteral("Restoring…"));
    EXPECT_EQ(pooled.status_text(), QString::fromUtf8("Wird wiederhergestellt…"));

    select_language("en");
    EXPECT_EQ(pooled.status_text(), QStringLiteral("Restoring…"));
    EXPECT_EQ(card.status_text(), QStringLiteral("Applied"));
}

TEST_F(TranslationTest, ProfileCountFollowsTheLanguageWhileShown) {
    // With neither of its two arguments filled in, the page shows the guest name, which is checked
    // in German at the end.
    ProfilePage page(nullptr, QString());
    page.add_history(QStringLiteral("one"));
    EXPECT_EQ(page.stats_text(), QStringLiteral("1 action recorded this session."));
    page.add_history(QStringLiteral("two"));
    EXPECT_EQ(page.stats_text(), QStringLiteral("2 actions recorded this session."));
    // No entry is added after the switch, so the page must form the sentence anew from its count
    // of 2 and pick the German plural.
    select_language("de");
    EXPECT_EQ(page.stats_text(), QStringLiteral("2 Aktionen in dieser Sitzung verzeichnet."));
    EXPECT_EQ(page.name_text(), QStringLiteral("Gast"));  // the key table's text, looked up again
}

TEST_F(TranslationTest, ChoosingGermanAndBackRetranslatesTheOpenPageAndTheBottomBar) {
    auto window = make_window();
    window->show_page(QStringLiteral("settings"));
    QCoreApplication::processEvents();
    auto* settings = qobject_cast<SettingsPage*>(window->page(QStringLiteral("settings")));
    // The cast gives null for a missing page and for one of another type. The ASSERT ends the test
    // before the pointer is used.
    ASSERT_NE(settings, nullptr);
    auto* language = settings->findChild<QComboBox*>(QStringLiteral("LanguageBox"));
    ASSERT_NE(language, nullptr);
    auto* title = settings->findChild<QLabel*>(QStringLiteral("SectionTitle"));
    ASSERT_NE(title, nullptr);
    // Kept to compare with the bar after the way back, which must restore every name and not just
    // the one tested.
    const QStringList english_bar = bar_names(*window);
    ASSERT_TRUE(english_bar.contains(QStringLiteral("Settings")));

    // Goes through the drop-down as a user would, not through select_language(), so the page's own
    // handling is tested too. The item is found by its language code, so the order of the entries
    // does not matter.
    language->setCurrentIndex(language->findData(QStringLiteral("de")));
    QCoreApplication::processEvents();
    // The same label object is read before and after the switch. The page must therefore change
    // its texts in place; rebuilding its widgets would leave this pointer dangling.
    EXPECT_EQ(title->text(), QStringLiteral("Einstellungen"));
    EXPECT_EQ(settings->findChild<QAbstractButton*>(QStringLiteral("SignOutButton"))->text(),
              QStringLiteral("Abmelden"));
    const QStringList german_bar = bar_names(*window);
    EXPECT_TRUE(german_bar.contains(QStringLiteral("Einstellungen")))
        << german_bar.join(", ").toStdString();
    EXPECT_TRUE(german_bar.contains(QStringLiteral("Netzwerk / DNS")));
    // A page not on screen is German too when it is opened, without a restart.
    auto* dashboard = qobject_cast<DashboardPage*>(window->page(QStringLiteral("dashboard")));
    // The dashboard is first asked for here, after the switch, and read once more after the return
    // to English.
    ASSERT_NE(dashboard, nullptr);
    EXPECT_EQ(dashboard->subtitle()->text(),
              QStringLiteral("Systemübersicht und Optimierungsstatus"));

    language->setCurrentIndex(language->findData(QStringLiteral("en")));
    QCoreApplication::processEvents();
    EXPECT_EQ(title->text(), QStringLiteral("Settings"));
    EXPECT_EQ(bar_names(*window), english_bar);
    EXPECT_EQ(dashboard->subtitle()->text(),
              QStringLiteral("System overview and optimization status"));
}

// The texts a user reads on the page: labels and buttons that are visible, the buttons'
// tooltips and accessible names, and the items of the drop-downs.
QStringList shown_texts(QWidget* window, const QList<QWidget*>& skipped) {
    QStringList texts;
    const auto skip = [&](const QWidget* widget) {
        // isVisibleTo() asks whether the widget would show if the window did, so pages hidden
        // behind the current one are left out even when the window itself is not shown.
        if (!widget->isVisibleTo(window)) return true;
        for (const QWidget* page : skipped) {
            // Leaves out a skipped page together with everything inside it.
            if (page == widget || page->isAncestorOf(widget)) return true;
        }
        return false;
    };
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!skip(label)) texts << label->text();
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // A button that shows only an icon has no text, so its words are found in the tooltip and
        // accessible name. Empty strings do no harm, as they contain no words.
        if (!skip(button)) texts << button->text() << button->toolTip() << button->accessibleName();
    }
    for (QComboBox* box : window->findChildren<QComboBox*>()) {
        if (skip(box)) continue;
        texts << box->accessibleName();
        // Takes all entries and not just the chosen one, since the user sees them once the box
        // opens.
        for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    }
    return texts;
}

// The texts among `texts` with an English word (one only the sources use) that is no name and
// no data shown as it is.
QStringList english_among(const QStringList& texts, const TranslationWords& words,
                          const QSet<QString>& data_words = {}) {
    QStringList found;
    for (const QString& text : texts) {
        for (const QString& word : words_of(text)) {
            // A word counts as English only if a source has it and no German text does. "Tweak"
            // passes, as the German sentences use it too. A word found in no source, such as a
            // device name, is not reported.
            const bool english = words.english.contains(word) && !words.german.contains(word);
            if (english && !kSameInBothLanguages.contains(word) && !data_words.contains(word)) {
                found << QStringLiteral("\"%1\" (\"%2\" is English)").arg(text, word);
                // One report per text is enough, so the remaining words are not looked at.
                break;
            }
        }
    }
    return found;
}

TEST_F(TranslationTest, GermanPagesShowNoEnglish) {
    const TranslationWords words = read_translation_words();
    // With no English words nothing could ever be reported and the test would pass without
    // checking anything.
    ASSERT_FALSE(words.english.isEmpty());
    auto window = make_window();
    // The window was built in English, so everything checked below has gone through a
    // retranslation.
    select_language("de");

    // What the window shows of the system and of the catalog is data, in its own language.
    QSet<QString> data_words;
    auto* dashboard = qobject_cast<DashboardPage*>(window->page(QStringLiteral("dashboard")));
    ASSERT_NE(dashboard, nullptr);
    // The facts gathered, so the dashboard shows all its lines.
    ASSERT_TRUE(wait_until([&] { return !dashboard->refreshing(); }, 10000));
    const SystemInfo& info = dashboard->info();
    // These words may match an English source by chance, for instance in a processor's name, and
    // must not count as untranslated text.
    for (const std::string& text :
         {info.windows_version, info.cpu_name, info.gpu_name, info.windows_build}) {
        data_words += words_of(QString::fromStdString(text));
    }
    for (const std::string& adapter : info.network_adapters) {
        data_words += words_of(QString::fromStdString(adapter));
    }
    for (const VolumeEntry& volume : info.storage) {
        data_words += words_of(QString::fromStdString(volume.device));
    }
    // The tweak in the window is built from this same data, whose descriptive texts are shown
    // untranslated.
    const TweakMeta meta = fake_meta("plain");
    for (const std::string& text :
         {meta.name, meta.category, meta.description, meta.why_it_exists, meta.expected_benefit,
          meta.potential_downside, meta.what_it_changes}) {
        data_words += words_of(QString::fromStdString(text));
    }

    QList<QWidget*> skipped;
    // With the list of unconverted pages empty this finds nothing, and the whole window is
    // searched.
    for (const QString& id : kPagesNotYetTranslated) {
        if (QWidget* page = window->page(id)) skipped << page;
    }
    for (const PageRow& row : page_table()) {
        // A row without a build function has no page to open.
        if (!row.build || kPagesNotYetTranslated.contains(row.id)) continue;
        window->show_page(row.id);
        QCoreApplication::processEvents();
        // Searches the whole window and not only the page, so the sidebar and bottom bar are
        // covered too. A wrong text there is reported again for every page.
        for (const QString& found :
             english_among(shown_texts(window.get(), skipped), words, data_words)) {
            // Records the failure and goes on, so one run lists the English texts of all pages.
            ADD_FAILURE() << "page " << row.id.toStdString() << " shows " << found.toStdString();
        }
    }
}

// The screens before the main window, and a notice the tweaks page gives, in German too.
TEST_F(TranslationTest, LoginLoadingAndNoticesShowNoEnglish) {
    const TranslationWords words = read_translation_words();
    LoginPage login(config, nullptr);
    login.resize(1100, 720);
    login.show();
    login.lang_combo()->setCurrentIndex(login.lang_combo()->findData(QStringLiteral("de")));
    QCoreApplication::processEvents();
    // The confirmation of the choice must already appear in the language just chosen.
    EXPECT_EQ(login.status()->text(), QStringLiteral("Sprache gespeichert"));
    EXPECT_EQ(login.login_btn()->text(), QString::fromUtf8("Anmelden  →"));
    // An empty address makes the local login answer with a message of its own, without needing an
    // account.
    login.email_edit()->clear();
    login._local_login();  // a status the page words itself
    // The status is added by hand because shown_texts() reads only visible labels. Counting it
    // twice would change nothing.
    EXPECT_EQ(english_among(shown_texts(&login, {}) << login.status()->text(), words),
              QStringList());

    // The page has no parent that would delete it, so the unique_ptr owns it.
    std::unique_ptr<QWidget> loading(make_loading_page(StartupShell::kLoadingMessage));
    loading->show();
    std::unique_ptr<QWidget> waiting(make_loading_page(StartupShell::kWaitMessage));
    waiting->show();
    EXPECT_EQ(english_among(shown_texts(loading.get(), {}) + shown_texts(waiting.get(), {}), words),
              QStringList());

    // Unlike the window in GermanPagesShowNoEnglish this one is created while German is on, so its
    // texts must be right from the start and not only after a switch.
    auto window = make_window();
    window->show_page(QStringLiteral("tweaks"));
    QCoreApplication::processEvents();
    QAbstractButton* apply = nullptr;
    // The button is looked up by its German text, so an untranslated one leaves the pointer null
    // and the ASSERT below fails.
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->text() == QStringLiteral("Auswahl anwenden")) apply = button;
    }
    ASSERT_NE(apply, nullptr);
    apply->click();  // nothing is selected: the page says so
    const QList<NotificationBanner*> banners = window->notifications()->notifications();
    // Without this check an empty list would also pass the search for English words below.
    ASSERT_FALSE(banners.isEmpty());
    QStringList said;
    for (const NotificationBanner* banner : banners) said << banner->shown_text();
    EXPECT_TRUE(said.contains(QString::fromUtf8("Keine Tweaks ausgewählt.")))
        << said.join(", ").toStdString();
    EXPECT_EQ(english_among(said, words), QStringList());

    // Back in English, the open login page reads as before.
    login.lang_combo()->setCurrentIndex(login.lang_combo()->findData(QStringLiteral("en")));
    QCoreApplication::processEvents();
    EXPECT_EQ(login.login_btn()->text(), QString::fromUtf8("Sign in  →"));
    EXPECT_EQ(login.status()->text(), QStringLiteral("Language saved"));
}

}  // namespace
}  // namespace keldo
