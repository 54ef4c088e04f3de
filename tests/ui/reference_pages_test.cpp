// The information page, which explains each tweak, and the credits page.

#include <gtest/gtest.h>

#include <QAbstractItemView>

#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <memory>

#include "core/tweak_engine.h"
#include "support/fake_tweak.h"
#include "tweaks/catalog_engine.h"
#include "ui/pages/credits_page.h"
#include "ui/pages/information_page.h"
#include "ui/widgets/glass_card.h"

namespace keldo {
namespace {

using testing::fake_meta;
using testing::FakeTweak;

// The id is worked into each text, so an expected string such as "Does dvr" tells both which tweak
// a card came from and which field filled it. Fields not set here keep what fake_meta gave them.
TweakMeta meta(const std::string& id, const std::string& category, const std::string& name) {
    TweakMeta m = fake_meta(id, category);
    m.name = name;
    m.description = "Does " + id;
    m.why_it_exists = "Why " + id;
    m.expected_benefit = "Benefit " + id;
    m.potential_downside = "Downside " + id;
    m.what_it_changes = "HKCU\\Software\\" + id;
    return m;
}

// The order of `metas` becomes the order of registration, which the listing test depends on. The
// vector is taken by value so that each entry can be moved into its tweak.
std::shared_ptr<TweakEngine> engine_with(std::vector<TweakMeta> metas) {
    auto engine = std::make_shared<TweakEngine>();
    for (TweakMeta& m : metas) engine->register_tweak(std::make_unique<FakeTweak>(std::move(m)));
    return engine;
}

int cards_in(const InformationPage& page) {
    // A widget released with deleteLater() stays a child until its DeferredDelete event is
    // handled. Delivering those events first keeps discarded cards out of the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A layout does not parent its widgets; they belong to the widget that carries the layout, so
    // the search starts there.
    return static_cast<int>(
        page.content_column()->parentWidget()->findChildren<GlassCard*>().size());
}

// Typing part of a name offers the entries that contain it, and choosing one shows it; the
// open list keeps to the page's width however long the longest entry.
TEST(InformationPage, TypingFindsATweakAndTheListFitsThePage) {
    // The 300-character name is there for the width check; the other two entries serve the search.
    InformationPage page(engine_with(
        {meta("dvr", "Gaming", "Disable Game DVR"), meta("alpha", "Privacy", "Alpha first"),
         meta("long", "Privacy", QString(300, QLatin1Char('x')).toStdString())}));
    page.resize(900, 600);
    page.show();
    QComboBox* box = page.tweak_box();
    ASSERT_TRUE(box->isEditable());
    EXPECT_LE(box->view()->minimumWidth(), page.width());

    QCompleter* finder = box->completer();
    ASSERT_NE(finder, nullptr);
    // The upper-case text sits in the middle of "Privacy — Alpha first", so one match requires a
    // search that ignores case and looks inside the entry, not just at its start.
    finder->setCompletionPrefix(QStringLiteral("FIRST"));
    ASSERT_EQ(finder->completionCount(), 1);
    // The row has to be set first, because currentIndex() is what the signal below carries.
    // Emitting activated by hand stands in for a click in the popup.
    finder->setCurrentRow(0);
    emit finder->activated(finder->currentIndex());
    EXPECT_EQ(box->currentData().toString(), QStringLiteral("alpha"));
    // value(0) yields an empty string when there are no cards, so a failure is reported instead of
    // reading past the list.
    EXPECT_EQ(page.card_texts().value(0), QStringLiteral("What does it do?\nDoes alpha"));
}

TEST(InformationPage, AnEmptyCatalogShowsNoCard) {
    InformationPage page(std::make_shared<TweakEngine>());
    EXPECT_EQ(page.tweak_box()->count(), 0);
    // Zero items means that even the stretch below the cards is absent when there is nothing to
    // show.
    EXPECT_EQ(page.content_column()->count(), 0);
    EXPECT_EQ(cards_in(page), 0);
}

TEST(InformationPage, ListsEveryTweakInRegistrationOrderAndShowsTheFirst) {
    // "Alpha first by name" is registered second, so a list sorted by tweak name would fail the
    // checks below.
    InformationPage page(engine_with({meta("dvr", "Gaming", "Disable Game DVR"),
                                      meta("alpha", "Privacy", "Alpha first by name")}));
    ASSERT_EQ(page.tweak_box()->count(), 2);
    EXPECT_EQ(page.tweak_box()->itemText(0), QString::fromUtf8("Gaming \u2014 Disable Game DVR"));
    EXPECT_EQ(page.tweak_box()->itemData(0).toString(), QStringLiteral("dvr"));
    EXPECT_EQ(page.tweak_box()->itemText(1),
              QString::fromUtf8("Privacy \u2014 Alpha first by name"));
    EXPECT_EQ(page.tweak_box()->currentIndex(), 0);
    const QStringList cards = page.card_texts();
    ASSERT_EQ(cards.size(), 9);
    EXPECT_EQ(cards[0], QStringLiteral("What does it do?\nDoes dvr"));
    EXPECT_EQ(cards[4], QStringLiteral("What does it modify?\nHKCU\\Software\\dvr"));
}

TEST(InformationPage, TheFlagsAnswerTheFixedQuestions) {
    // The two tweaks have opposite values for three flags, so both answers to each of those
    // questions are covered by switching from one to the other.
    TweakMeta m = meta("flags", "System", "Flags");
    m.requires_admin = false;
    m.reversible = false;
    m.restart_required = true;
    TweakMeta opposite = meta("opposite", "System", "Opposite");
    opposite.requires_admin = true;
    opposite.reversible = true;
    opposite.restart_required = false;
    InformationPage page(engine_with({m, opposite}));

    QStringList cards = page.card_texts();
    ASSERT_EQ(cards.size(), 9);
    EXPECT_EQ(cards[5], QString::fromUtf8("Administrator required?\nNo \u2014 this change only "
                                          "affects the current user and does not require "
                                          "elevation."));
    EXPECT_TRUE(cards[6].startsWith("Is it safe?\nThis tweak is designed to be non-destructive."));
    EXPECT_EQ(cards[7],
              QStringLiteral("Can it be reverted?\nThis tweak is not marked as fully reversible."));
    EXPECT_EQ(cards[8], QString::fromUtf8("Does it require a restart?\nYes \u2014 a restart is "
                                          "required for the change to take full effect."));

    page.tweak_box()->setCurrentIndex(1);
    // `cards` is a list taken before the switch, so it must be fetched again to see the second
    // tweak.
    cards = page.card_texts();
    ASSERT_EQ(cards.size(), 9);
    EXPECT_TRUE(
        cards[5].startsWith(QString::fromUtf8("Administrator required?\nYes \u2014 This "
                                              "optimization requires administrator")));
    EXPECT_TRUE(cards[7].startsWith(QString::fromUtf8("Can it be reverted?\nYes \u2014 a backup")));
    EXPECT_TRUE(
        cards[8].startsWith(QString::fromUtf8("Does it require a restart?\nNo \u2014 the change")));
}

TEST(InformationPage, SelectingReplacesAllNineCardsAndAnUnknownIdLeavesNone) {
    InformationPage page(engine_with(
        {meta("a", "System", "A"), meta("b", "System", "B"), meta("c", "System", "C")}));
    for (int round = 0; round < 3; ++round) {
        // The page starts at index 0 and each round ends there, so each step is a real change; a
        // combo box sends no change signal for the index it already has. Ending on 0 is also why
        // "Does a" is expected afterwards.
        for (int i : {1, 2, 0}) {
            page.tweak_box()->setCurrentIndex(i);
            // Nine cards and the stretch that keeps them at the top, never more.
            EXPECT_EQ(page.content_column()->count(), 10);
            EXPECT_EQ(cards_in(page), 9);
        }
    }
    EXPECT_TRUE(page.card_texts()[0].endsWith("Does a"));
    // Calling the slot directly reaches an id that the box cannot offer. The column must drop to 0
    // items, not 1, so the stretch goes along with the cards.
    page._show_tweak("no-such-tweak");
    EXPECT_EQ(page.content_column()->count(), 0);
    EXPECT_EQ(cards_in(page), 0);
}

TEST(InformationPage, TheWholeCatalogIsListed) {
    // The engine is shared, so the test can compare its list with the page that uses it.
    auto engine = std::shared_ptr<TweakEngine>(make_catalog_engine());
    InformationPage page(engine);
    const auto all = engine->get_all();
    ASSERT_EQ(page.tweak_box()->count(), static_cast<int>(all.size()));
    // Adding or removing a catalog tweak means changing this number as well.
    EXPECT_EQ(all.size(), 150u);
    for (int i = 0; i < page.tweak_box()->count(); ++i) {
        EXPECT_EQ(page.tweak_box()->itemData(i).toString().toStdString(), all[i]->meta.id);
    }
}

// Shows `page` in a narrow window and gives the layout its turn.
void show_narrow(QWidget& page, int width) {
    page.resize(width, 600);
    page.show();
    // Handling one layout request can post another, for instance when a wrapped label needs more
    // height, so a single pass may not settle the geometry.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

TEST(CreditsPage, WrapsInANarrowWindowAndScrollsOnlyVertically) {
    CreditsPage page;
    show_narrow(page, 360);
    auto* scroll = page.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "nothing scrolls sideways";
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the column scrolls";
    const QList<GlassCard*> cards = scroll->widget()->findChildren<GlassCard*>();
    ASSERT_EQ(cards.size(), 5);
    int wrapped = 0;
    for (const GlassCard* card : cards) {
        EXPECT_LE(card->geometry().right(), scroll->viewport()->width());
        for (const QLabel* label : card->findChildren<QLabel*>()) {
            EXPECT_LE(label->geometry().right(), card->contentsRect().right())
                << label->text().toStdString();
            EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
            // Explicit line breaks give the height expected without wrapping: a text with one '\n'
            // counts as 2 lines, so at a line spacing of 16 a height above 32 is taken as wrapped.
            const int lines = static_cast<int>(label->text().count('\n')) + 1;
            if (label->wordWrap() && label->height() > lines * label->fontMetrics().lineSpacing()) {
                ++wrapped;
            }
        }
    }
    EXPECT_GT(wrapped, 0) << "a one-line body broke into several lines";
}

TEST(CreditsPage, NamesWhatTheProgramIsBuiltWith) {
    CreditsPage page;
    QStringList texts;
    for (const QLabel* label : page.findChildren<QLabel*>()) texts << label->text();
    const QString all = texts.join('\n');
    EXPECT_TRUE(
        all.contains("Built with C++20, the Qt 6 Widgets toolkit, and modern Windows "
                     "technologies."));
    EXPECT_TRUE(all.contains(QString::fromUtf8("• Qt 6 Widgets (6.2 or later) — user interface")));
    EXPECT_TRUE(all.contains("KELDO'S OPTIMIZER 1.1.0"));
    // Matching against the list needs a label with exactly this text, whereas the joined string
    // above would also accept it within a longer one.
    EXPECT_TRUE(texts.contains("Keldo"));
}

}  // namespace
}  // namespace keldo
