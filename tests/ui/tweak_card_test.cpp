/*
 * Checks that a tweak card turns clicks into the right signals and that its label, colour, switch
 * and painted badge follow the tweak behind it. Each test builds a FakeTweak with a chosen state,
 * builds a card on it, attaches spies where signals matter, and then acts on the card's own
 * widgets or setters. Two parameterised suites run tables of rows, one for states and one for risk
 * levels. Spies record only from their construction on, so they are made after the card and before
 * the action under test.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "support/fake_tweak.h"
#include "ui/tweaks/tweak_card.h"

namespace keldo {
namespace {

using testing::fake_meta;
using testing::FakeTweak;
using testing::FakeTweakBehaviour;

// Takes the card by reference and connects to it and to its inner checkbox, so the card must be
// complete before the spies are made.
struct CardSpies {
    explicit CardSpies(TweakCard& card)
        : apply(&card, &TweakCard::apply_clicked),
          restore(&card, &TweakCard::restore_clicked),
          info(&card, &TweakCard::info_clicked),
          selection(&card, &TweakCard::selection_changed),
          toggled(&card, &TweakCard::toggled),
          switch_toggled(card.toggle, &QCheckBox::toggled) {}

    // Sums the five signals of the card itself and leaves out the checkbox's own toggled signal,
    // which is counted separately in switch_toggled.
    int card_signals() const {
        return apply.count() + restore.count() + info.count() + selection.count() + toggled.count();
    }

    QSignalSpy apply, restore, info, selection, toggled, switch_toggled;
};

// Builds a tweak with the fixed id "t1", which is the id the signal checks expect back as first
// argument.
FakeTweak make_tweak(TweakStatus state, bool reversible = true) {
    TweakMeta meta = fake_meta("t1");
    meta.reversible = reversible;
    FakeTweakBehaviour behaviour;
    behaviour.state = state;
    return FakeTweak(meta, behaviour);
}

TEST(TweakCard, SwitchingOnEmitsSelectionToggledAndApplyInThatOrder) {
    FakeTweak tweak = make_tweak(TweakStatus::DEFAULT);
    TweakCard card(&tweak);
    QStringList order;
    // The three lambdas append to one list, because separate spies would give counts but not the
    // order between different signals.
    QObject::connect(&card, &TweakCard::selection_changed, [&](const QString& id, bool on) {
        order << QStringLiteral("selection %1 %2").arg(id).arg(on);
    });
    QObject::connect(&card, &TweakCard::toggled, [&](const QString& id, bool on) {
        order << QStringLiteral("toggled %1 %2").arg(id).arg(on);
    });
    QObject::connect(&card, &TweakCard::apply_clicked,
                     [&](const QString& id) { order << QStringLiteral("apply %1").arg(id); });
    CardSpies spies(card);

    card.toggle->click();

    // A bool passed to QString::arg is written as a number, so true gives the trailing 1 in
    // "selection t1 1".
    EXPECT_EQ(order, (QStringList{"selection t1 1", "toggled t1 1", "apply t1"}));
    EXPECT_EQ(spies.restore.count(), 0);
    EXPECT_TRUE(card.is_selected());
}

TEST(TweakCard, SwitchingOffAsksForRestoreOnlyWhenReversible) {
    for (const bool reversible : {true, false}) {
        SCOPED_TRACE(reversible ? "reversible" : "not reversible");
        FakeTweak tweak = make_tweak(TweakStatus::APPLIED, reversible);
        TweakCard card(&tweak);
        CardSpies spies(card);

        // The tweak is APPLIED, so the card starts with its switch on and this click turns it off.
        card.toggle->click();

        EXPECT_EQ(spies.selection.count(), 1);
        // The first index picks the emission and the second the argument: at(0).at(1) is the bool
        // of the first selection_changed.
        EXPECT_EQ(spies.selection.at(0).at(1).toBool(), false);
        EXPECT_EQ(spies.toggled.count(), 1);
        EXPECT_EQ(spies.apply.count(), 0);
        EXPECT_EQ(spies.restore.count(), reversible ? 1 : 0);
        // The label keeps the last state it was told; the page decides what follows.
        EXPECT_EQ(card.status_text(), QStringLiteral("Applied"));
    }
}

TEST(TweakCard, SilentSettersNeverEmit) {
    FakeTweak tweak = make_tweak(TweakStatus::DEFAULT);
    TweakCard card(&tweak);
    CardSpies spies(card);

    card.set_selected(true);
    EXPECT_TRUE(card.is_selected());
    // Marking with false moves both switch and label, undoing the set_selected(true) above, which
    // moved only the selection.
    card.mark_applied(false);
    EXPECT_FALSE(card.is_selected());
    EXPECT_EQ(card.status_text(), QStringLiteral("Off"));
    card.mark_applied(true);
    EXPECT_TRUE(card.is_selected());
    EXPECT_EQ(card.status_text(), QStringLiteral("Applied"));
    EXPECT_EQ(card.status_colour(), QStringLiteral("#22C55E"));
    card.refresh_state();  // DEFAULT: back to off, also silently

    EXPECT_EQ(spies.card_signals(), 0);
    // The checkbox's own signal is checked too, so a setter that moves the switch with its signals
    // still live would fail here even if the card itself kept quiet.
    EXPECT_EQ(spies.switch_toggled.count(), 0);
    EXPECT_FALSE(card.is_selected());
}

TEST(TweakCard, DetailsEmitsInfoWithoutTouchingTheSwitch) {
    FakeTweak tweak = make_tweak(TweakStatus::APPLIED);
    TweakCard card(&tweak);
    // The click below is a simulated mouse event sent to a position, and showing the card lays out
    // its children first.
    card.show();
    CardSpies spies(card);

    QTest::mouseClick(card.info_btn, Qt::LeftButton);

    ASSERT_EQ(spies.info.count(), 1);
    EXPECT_EQ(spies.info.at(0).at(0).toString(), QStringLiteral("t1"));
    EXPECT_TRUE(card.is_selected());
    EXPECT_EQ(spies.selection.count(), 0);
}

// One reading and what the card must show for it; switch_before matters for the rows where the
// reading does not decide the switch and the old position has to stay.
struct StateRow {
    const char* name;
    TweakStatus state;
    bool throws;
    bool switch_before;  // where the switch stood before the state was shown
    const char* text;
    const char* colour;
    bool switch_after;
};

class TweakCardState : public ::testing::TestWithParam<StateRow> {};

TEST_P(TweakCardState, ShowsTextColourAndSwitch) {
    const StateRow& row = GetParam();
    FakeTweakBehaviour behaviour;
    behaviour.state = row.state;
    behaviour.throw_on_state = row.throws;
    FakeTweak tweak(fake_meta("t1"), behaviour);
    FakeTweak off_tweak(fake_meta("t1"));  // DEFAULT, to build the card in a known state
    TweakCard card(&off_tweak);
    // Puts switch, label and colour in a known position first, so that a kept value can be told
    // from a newly set one. In check_throws the card is marked applied, then only the text becomes
    // "Error" while "#22C55E" and the switch stay.
    card.mark_applied(row.switch_before);

    card.show_state(read_state(tweak));

    EXPECT_EQ(card.status_text(), QString::fromLatin1(row.text));
    EXPECT_EQ(card.status_colour(), QString::fromLatin1(row.colour));
    EXPECT_EQ(card.is_selected(), row.switch_after);
}

// The last argument turns the row's name into the test's name; GoogleTest accepts only letters,
// digits and underscores there and needs each name to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    States, TweakCardState,
    ::testing::Values(
        StateRow{"applied", TweakStatus::APPLIED, false, false, "Applied", "#22C55E", true},
        StateRow{"default", TweakStatus::DEFAULT, false, true, "Off", "#737373", false},
        StateRow{"unknown_keeps_off", TweakStatus::UNKNOWN, false, false, "Unknown", "#F59E0B",
                 false},
        StateRow{"unknown_keeps_on", TweakStatus::UNKNOWN, false, true, "Unknown", "#F59E0B", true},
        StateRow{"partial", TweakStatus::PARTIAL, false, false, "Unknown", "#F59E0B", false},
        StateRow{"error_state", TweakStatus::ERROR, false, false, "Unknown", "#F59E0B", false},
        // A state check that throws: "Error", with the colour it had before.
        StateRow{"check_throws", TweakStatus::APPLIED, true, true, "Error", "#22C55E", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TweakCard, ReadsItsOwnStateWhenBuiltWithout) {
    FakeTweakBehaviour behaviour;
    behaviour.state = TweakStatus::UNKNOWN;
    FakeTweak tweak(fake_meta("t1"), behaviour);
    TweakCard card(&tweak);
    EXPECT_EQ(tweak.log->state_reads, 1);
    EXPECT_EQ(card.status_text(), QStringLiteral("Unknown"));
    EXPECT_FALSE(card.is_selected());

    // The given reading says APPLIED while the tweak itself would answer UNKNOWN, so the label
    // below shows which of the two was used.
    TweakCard prepared(&tweak, StateReading{TweakStatus::APPLIED, {}});
    EXPECT_EQ(tweak.log->state_reads, 1);  // the given state is used, not read again
    EXPECT_EQ(prepared.status_text(), QStringLiteral("Applied"));
}

struct RiskRow {
    const char* name;
    bool admin;
    bool restart;
    const char* badge;
    QRgb colour;
};

// Whether any pixel of `area` is close to `colour` (text edges are blended into the card).
bool shows_colour(const QImage& image, const QRect& area, QRgb colour) {
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence <= in
    // both loops. The area must lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Each channel may differ by at most 11: for a red of 0xEF, which is 239, values from
            // 228 to 250 count as close.
            if (std::abs(qRed(pixel) - qRed(colour)) < 12 &&
                std::abs(qGreen(pixel) - qGreen(colour)) < 12 &&
                std::abs(qBlue(pixel) - qBlue(colour)) < 12) {
                return true;
            }
        }
    }
    return false;
}

class TweakCardRisk : public ::testing::TestWithParam<RiskRow> {};

TEST_P(TweakCardRisk, BadgeFollowsTheFlags) {
    const RiskRow& row = GetParam();
    TweakMeta meta = fake_meta("t1", "System", row.admin);
    meta.restart_required = row.restart;
    FakeTweakBehaviour applied;
    applied.state = TweakStatus::APPLIED;
    FakeTweak tweak(meta, applied);
    TweakCard card(&tweak);
    EXPECT_EQ(card.badge_text(), QStringLiteral("●  ") + QString::fromLatin1(row.badge));
    EXPECT_EQ(card.accessibleDescription(),
              QStringLiteral("%1 risk · System").arg(QString::fromLatin1(row.badge)));

    // The badge is painted on the left of the top row in its level's colour, the category
    // on the right in grey, and the title starts below them.
    card.resize(420, card.heightForWidth(420) > 0 ? card.heightForWidth(420) : 140);
    QImage image(card.size(), QImage::Format_ARGB32);
    // Black is far from the badge colours and from the grey, so a pixel the card leaves unpainted
    // cannot count as a match.
    image.fill(Qt::black);
    card.render(&image);
    const int title_top = card.title_lbl->geometry().top();
    ASSERT_GT(title_top, 12);
    const QRect row_area(0, 0, card.width(), title_top);
    // At a width of 420 the left half covers columns 0 to 209 and the right half 210 to 419, so
    // the halves share no pixel.
    const QRect left = row_area.adjusted(0, 0, -card.width() / 2, 0);
    const QRect right = row_area.adjusted(card.width() / 2, 0, 0, 0);
    EXPECT_TRUE(shows_colour(image, left, row.colour));
    // The level's colour must be missing on the right, which shows that the badge stays in its own
    // half.
    EXPECT_FALSE(shows_colour(image, right, row.colour));
    EXPECT_TRUE(shows_colour(image, right, qRgb(0x73, 0x73, 0x73)));
}

// Administrator rights with a restart give HIGH and rights alone give ADMIN, while a restart alone
// stays SAFE. The leading FF of each colour is the alpha byte, which shows_colour does not
// compare.
INSTANTIATE_TEST_SUITE_P(Levels, TweakCardRisk,
                         ::testing::Values(RiskRow{"admin_and_restart", true, true, "HIGH",
                                                   0xFFEF4444},
                                           RiskRow{"admin_only", true, false, "ADMIN", 0xFFF59E0B},
                                           RiskRow{"restart_only", false, true, "SAFE", 0xFF22C55E},
                                           RiskRow{"neither", false, false, "SAFE", 0xFF22C55E}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keldo
