#pragma once

// The tweaks page's cards, two per row, inside a scroll area. Every tweak's card state is kept
// here, but only the cards on screen (and a screen's height around them) are widgets: a small
// pool of TweakCard widgets is bound to whichever tweaks scroll in. Style-sheet styling costs
// each widget tens of kilobytes, so 150 cards of six widgets each cost more memory and time
// than the whole rest of the window.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QWidget>

#include <optional>
#include <vector>

#include "core/tweak.h"
#include "ui/tweaks/tweak_card.h"

class QScrollArea;

namespace keldo {

class TweakCardGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int kColumns = 2;
    static constexpr int kSpacing = 14;
    static constexpr int kMinimumCardWidth = 280;

    // Placed in `scroll` (which it follows) by the caller.
    explicit TweakCardGrid(QScrollArea* scroll, QWidget* parent = nullptr);
    ~TweakCardGrid() override;

    struct Entry {
        const BaseTweak* tweak = nullptr;
        CardState state;
    };
    // Replaces every card; the tweaks keep this order.
    void set_entries(std::vector<Entry> entries);
    const QStringList& ids() const { return order_; }
    const BaseTweak* tweak(const QString& id) const;

    // The cards to show, in this order (a subset of ids()).
    void set_shown(const QStringList& ids);
    const QStringList& shown() const { return shown_; }

    // What the card of `id` shows, whether or not a widget shows it now.
    CardState state(const QString& id) const;
    // Runs `change` on a card showing `id` (its widget, or a hidden one bound for the call),
    // and keeps what it then shows.
    template <typename Change>
    void change(const QString& id, Change&& change) {
        if (TweakCard* card = _card_for_change(id)) {
            change(*card);
            _changed(id, *card);
        }
    }

    // The widget showing `id`, bound for it if none is; it stays bound while it is among the
    // last few asked for, is on screen, or holds the focus. Null for an unknown id.
    TweakCard* card(const QString& id);
    // card(id), placed and scrolled into view when it is shown.
    TweakCard* reveal(const QString& id);
    // The widgets bound now (on screen or kept).
    QList<TweakCard*> bound_cards() const;

    // The height the rows take at the current width.
    int content_height() const { return content_height_; }

signals:
    void apply_clicked(const QString& id);
    void restore_clicked(const QString& id);
    void info_clicked(const QString& id);
    void selection_changed(const QString& id, bool selected);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool moving_focus_ = false;  // the grid itself moves the focus between its cards
    struct Measured {
        int width = -1;
        int height = 0;
        CardState shape;  // the state the height was measured with (the note and the mark)
    };

    TweakCard* _new_card();
    TweakCard* _card_for_change(const QString& id);
    TweakCard* _scratch(const BaseTweak* tweak, const CardState& state);
    void _changed(const QString& id, const TweakCard& card);
    TweakCard* _bind(const QString& id);
    void _release(const QString& id);
    int _column_width() const;
    int _height_of(const QString& id, int width);
    // The height measured for the card at this width, or -1.
    int _known_height(const QString& id, int width) const;
    // Positions the rows, then binds the cards in view and releases the others.
    void _lay_out();
    void _update_bound();
    void _place(const QString& id, TweakCard* card) const;
    void _schedule_update();
    QString _focused_id() const;
    // The first and the last card of the rows in view ("" when nothing is shown).
    QString _first_in_view() const;
    QString _last_in_view() const;
    // Tab from outside the cards lands on whichever bound card comes first in the focus
    // chain: it is moved to the first card in view (Shift+Tab: the last).
    bool _enter_from_outside(QWidget* stop, Qt::FocusReason reason);
    QWidget* _outside_neighbour(QWidget* from, bool next) const;

    QScrollArea* scroll_;
    QHash<QString, Entry> entries_;
    QStringList order_;
    QStringList shown_;
    QHash<QString, int> shown_index_;
    // Per card its heights at the last two widths: the page gains and loses its scroll bar as
    // the filter changes, and each change of width would otherwise measure every card again.
    QHash<QString, QVarLengthArray<Measured, 2>> heights_;
    std::vector<int> row_top_;
    std::vector<int> row_height_;
    int content_height_ = 0;
    QHash<QString, TweakCard*> bound_;
    QList<TweakCard*> spare_;
    // The last cards handed out by card(): a caller may hold one for a while.
    QStringList asked_;
    // Bound to a tweak only for the length of a change() or a measure.
    TweakCard* scratch_ = nullptr;
    bool update_pending_ = false;
    // The width the rows were positioned for; -1 when they must be positioned again.
    int laid_out_width_ = -1;
};

}  // namespace keldo
