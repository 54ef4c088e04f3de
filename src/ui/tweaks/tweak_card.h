#pragma once

// One tweak on the tweaks page: risk badge, category, name, description, current state, a
// "Details" button and a switch. Switching it on asks the page to apply the tweak; switching it
// off asks the page to restore it.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/tweak.h"
#include "tweaks/drift_check.h"
#include "tweaks/state_reader.h"
#include "ui/widgets/glass_card.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

namespace keldo {

struct RiskLevel {
    QString level;   // "HIGH", "ADMIN" or "SAFE"
    QString colour;  // #RRGGBB
};

RiskLevel risk_level(const TweakMeta& meta);

// What a card shows of its tweak beyond the catalog's texts: enough to show the same card again
// in another widget, as the page does when the user scrolls a card away and back.
struct CardState {
    std::optional<TweakStatus> shown_state;
    QString status_text = QStringLiteral("Off");  // in English: the card shows its translation
    QString status_colour;                        // empty: the colour of "Off"
    bool selected = false;
    bool working = false;
    std::optional<DriftStatus> drift;
    QString tool_tip;
    QStringList twins;

    bool operator==(const CardState&) const = default;
};

class TweakCard : public GlassCard {
    Q_OBJECT
    // The painted badge and category take the theme's colours from the style sheet.
    Q_PROPERTY(QColor safeColor MEMBER safe_colour_)
    Q_PROPERTY(QColor adminColor MEMBER admin_colour_)
    Q_PROPERTY(QColor highColor MEMBER high_colour_)
    Q_PROPERTY(QColor categoryColor MEMBER category_colour_)

public:
    // Reads the tweak's state on the calling thread.
    explicit TweakCard(const BaseTweak* tweak, QWidget* parent = nullptr);
    // Shows a state that was read beforehand (the window reads all states at once); without
    // one the card starts as "Off" and its state follows through show_state.
    TweakCard(const BaseTweak* tweak, const std::optional<StateReading>& state,
              QWidget* parent = nullptr);

    // A card that shows nothing yet: bind gives it a tweak.
    explicit TweakCard(QWidget* parent);

    // Shows `tweak` as `state` describes it, whatever the card showed before.
    void bind(const BaseTweak* tweak, const CardState& state);
    CardState state() const;

    const BaseTweak* tweak() const { return tweak_; }
    const TweakMeta& meta() const { return tweak_->meta; }
    QString tweak_id() const { return id_; }

    bool is_selected() const;
    // Moves the switch without emitting anything.
    void set_selected(bool selected);
    // Reads the state again and shows it.
    void refresh_state();
    void show_state(const StateReading& state);
    // Moves the switch silently and shows "Applied" or "Off".
    void mark_applied(bool applied);
    // While work on the tweak runs (a restore): the status says so and the switch is locked.
    // The next state shown ends it.
    // `text` is the English source of the line, marked with QT_TRANSLATE_NOOP("keldo::TweakCard").
    void show_working(const QString& text);
    bool working() const { return working_; }
    // What the last check of the applied tweaks found for this one: a mark on the card when
    // it was changed back ("reverted") or partly changed back ("partial"); none otherwise.
    void show_drift(std::optional<DriftStatus> drift);
    std::optional<DriftStatus> shown_drift() const { return drift_; }
    // The mark's text; empty when the card carries none.
    QString drift_text() const;

    // The state the card shows; none after a failed read or before any.
    std::optional<TweakStatus> shown_state() const { return shown_state_; }
    bool shows_applied() const { return shown_state_ == TweakStatus::APPLIED; }

    // Whether switching the tweak only records the user's choice (see the note on the card).
    bool preference_only() const { return preference_only_; }
    // The names of the tweaks that set the same thing, named on the card; empty for none.
    void set_twins(const QStringList& names);
    // The card's note: what a preference-only tweak does and which tweaks share its setting;
    // empty when there is nothing to say.
    QString note_text() const;

    QString status_text() const;
    QString status_colour() const { return status_colour_; }
    QString badge_text() const;

    // The look of every card, by object name; set once on the widget that holds the cards.
    static const QString& style_sheet();

    QLabel* title_lbl = nullptr;
    QLabel* desc_lbl = nullptr;
    QLabel* status_lbl = nullptr;
    QPushButton* info_btn = nullptr;
    QCheckBox* toggle = nullptr;
    QLabel* note_lbl = nullptr;  // made only for a card with a note
    // Made when a card is first marked: most cards never are.
    QLabel* drift_lbl = nullptr;
    QCheckBox* checkbox() const { return toggle; }

signals:
    void apply_clicked(const QString& id);
    void restore_clicked(const QString& id);
    void info_clicked(const QString& id);
    void selection_changed(const QString& id, bool selected);
    void toggled(const QString& id, bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _build();
    // The badge and the category are painted by the card itself: two labels more per card
    // cost 150 cards a few megabytes of per-widget style data, for two fixed short texts.
    QFont _badge_font() const;
    QFont _category_font() const;
    void _size_top_row();
    QColor _risk_colour() const;
    // `text` is the English source of the state line (see CardState::status_text).
    void _set_status(const QString& text, const QString& colour);
    QString _shown_status() const;
    QString _shown_level() const;
    void _retranslate();
    void _on_user_switch(bool on);
    void _end_working();
    void _name_switch();
    void _show_note();
    void _show_drift_mark();
    // The name, and that the tweak only records a preference where it does.
    QString _accessible_title() const;
    void _show_texts();

    const BaseTweak* tweak_ = nullptr;
    QString id_;
    RiskLevel risk_;
    QString category_;
    QSpacerItem* top_row_ = nullptr;
    QVBoxLayout* inner_ = nullptr;
    QString status_colour_;
    QString status_source_;  // the state line before translation
    std::optional<TweakStatus> shown_state_;
    std::optional<DriftStatus> drift_;
    bool working_ = false;
    QColor safe_colour_{QStringLiteral("#22C55E")};
    QColor admin_colour_{QStringLiteral("#F59E0B")};
    QColor high_colour_{QStringLiteral("#EF4444")};
    QColor category_colour_{QStringLiteral("#737373")};
    bool preference_only_ = false;
    QStringList twins_;
};

}  // namespace keldo
