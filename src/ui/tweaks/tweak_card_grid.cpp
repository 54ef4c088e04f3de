/*
 * Shows a long list of tweaks in columns while holding card widgets only for the rows near the
 * view. Each tweak has an entry with its stored state; _bind lends it a widget, and _release
 * copies the widget's state back and keeps the widget for the next tweak. _lay_out turns measured
 * card heights into row positions, and _update_bound then decides which ids need a widget, on
 * scrolling and resizing too. Since the bound widgets do not follow the shown order in Qt's focus
 * chain, Tab is handled here by position in shown_.
 */
#include "ui/tweaks/tweak_card_grid.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

#include "ui/widgets/page_scroll.h"

namespace keldo {

namespace {

constexpr int kEdge = 2;  // room around the rows for the cards' focus marks
// Spare widgets kept for cards that scroll in or come with a filter (about a screenful);
// more are deleted.
constexpr int kSpares = 12;
// Cards handed out by card() that stay bound: a test or a caller may hold a few at once.
constexpr int kAskedKept = 8;
constexpr int kBoundMargin = 160;
// Heights kept per card: with and without the page's scroll bar.
constexpr qsizetype kWidthsKept = 2;

// The parts of a card's state that change its height.
bool same_shape(const CardState& a, const CardState& b) {
    // Only the presence of a drift mark counts: going from one kind of mark to the other keeps the
    // measured height.
    return a.twins == b.twins && a.drift.has_value() == b.drift.has_value();
}

}  // namespace

TweakCardGrid::TweakCardGrid(QScrollArea* scroll, QWidget* parent)
    : QWidget(parent), scroll_(scroll) {
    // At this width _column_width comes out at exactly kMinimumCardWidth.
    setMinimumWidth(2 * kEdge + kColumns * kMinimumCardWidth + (kColumns - 1) * kSpacing);
    // Bound at once while the user scrolls, so a card never shows empty for a frame.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TweakCardGrid::_update_bound);
    // A viewport that only grows taller need not resize the grid, yet it brings more rows into
    // view.
    scroll_->viewport()->installEventFilter(this);
}

TweakCardGrid::~TweakCardGrid() = default;

void TweakCardGrid::set_entries(std::vector<Entry> entries) {
    // Released before the entries are cleared: _release writes each card's state through
    // entries_[id] and would otherwise put old ids back. keys() is a copy, so the loop may shrink
    // bound_.
    for (const QString& id : bound_.keys()) _release(id);
    entries_.clear();
    order_.clear();
    heights_.clear();
    asked_.clear();
    for (Entry& entry : entries) {
        const QString id = QString::fromStdString(entry.tweak->meta.id);
        // A repeated id keeps its first place in the order, but the later entry replaces the
        // earlier one.
        if (!entries_.contains(id)) order_.append(id);
        entries_.insert(id, std::move(entry));
    }
    // Nothing is shown after this until the caller names the ids through set_shown.
    set_shown({});
}

const BaseTweak* TweakCardGrid::tweak(const QString& id) const {
    const auto it = entries_.constFind(id);
    return it == entries_.constEnd() ? nullptr : it->tweak;
}

void TweakCardGrid::set_shown(const QStringList& ids) {
    shown_.clear();
    shown_index_.clear();
    for (const QString& id : ids) {
        // Unknown and repeated ids are dropped, so each position in shown_ has one id and
        // shown_index_ is its exact inverse. Later code relies on every shown id having an entry.
        if (!entries_.contains(id) || shown_index_.contains(id)) continue;
        shown_index_.insert(id, static_cast<int>(shown_.size()));
        shown_.append(id);
    }
    _lay_out();
}

CardState TweakCardGrid::state(const QString& id) const {
    // While a card is bound, its widget holds the current state and the entry's copy may be out of
    // date. An unknown id yields a default CardState.
    if (const TweakCard* card = bound_.value(id)) return card->state();
    return entries_.value(id).state;
}

// Gives the widget on which to change a tweak's state: its own card, or the hidden one loaded with
// the stored state. A change made on the hidden card lasts only once _changed has copied it back,
// because the next _scratch call overwrites it.
TweakCard* TweakCardGrid::_card_for_change(const QString& id) {
    if (TweakCard* card = bound_.value(id)) return card;
    const auto it = entries_.constFind(id);
    if (it == entries_.constEnd()) return nullptr;
    return _scratch(it->tweak, it->state);
}

TweakCard* TweakCardGrid::_scratch(const BaseTweak* tweak, const CardState& state) {
    if (scratch_ == nullptr) {
        scratch_ = new TweakCard(this);
        scratch_->hide();
        // Polished while hidden, so that the style sheet's fonts already apply when heights are
        // measured on it.
        scratch_->ensurePolished();
    }
    scratch_->bind(tweak, state);
    return scratch_;
}

void TweakCardGrid::_changed(const QString& id, const TweakCard& card) {
    // The id must be a known one, as operator[] would add an empty entry for any other.
    Entry& entry = entries_[id];
    entry.state = card.state();
    const auto measured = heights_.constFind(id);
    if (measured != heights_.constEnd() && !measured->isEmpty() &&
        !same_shape(measured->first().shape, entry.state)) {
        // The old heights no longer fit the texts. A card that is not shown is simply measured
        // again when it next takes part in a layout.
        heights_.remove(id);
        if (shown_index_.contains(id)) _schedule_update();
    }
}

TweakCard* TweakCardGrid::_new_card() {
    auto* card = new TweakCard(this);
    connect(card, &TweakCard::apply_clicked, this, &TweakCardGrid::apply_clicked);
    connect(card, &TweakCard::restore_clicked, this, &TweakCardGrid::restore_clicked);
    connect(card, &TweakCard::info_clicked, this, &TweakCardGrid::info_clicked);
    connect(card, &TweakCard::selection_changed, this, &TweakCardGrid::selection_changed);
    // The two widgets of a card that take the focus are watched so that eventFilter sees Tab
    // arriving from outside. This wiring is done once and stays with the widget whichever tweak it
    // shows.
    card->info_btn->installEventFilter(this);
    card->toggle->installEventFilter(this);
    return card;
}

TweakCard* TweakCardGrid::_bind(const QString& id) {
    if (TweakCard* card = bound_.value(id)) return card;
    const auto it = entries_.constFind(id);
    if (it == entries_.constEnd()) return nullptr;
    TweakCard* card = spare_.isEmpty() ? _new_card() : spare_.takeLast();
    card->bind(it->tweak, it->state);
    bound_.insert(id, card);
    return card;
}

void TweakCardGrid::_release(const QString& id) {
    TweakCard* card = bound_.take(id);
    if (card == nullptr) return;
    // Saved before the widget goes to the spares, where the next bind would overwrite it.
    entries_[id].state = card->state();
    card->hide();
    // Qt deletes the installed effect here, so it does not follow the widget to another tweak.
    card->setGraphicsEffect(nullptr);
    if (spare_.size() < kSpares) {
        spare_.append(card);
    } else {
        // Later: the card may be the sender of the signal this release follows from.
        card->deleteLater();
    }
}

TweakCard* TweakCardGrid::card(const QString& id) {
    if (!entries_.contains(id)) return nullptr;
    // Moves the id to the newest end; the ninth different id pushes out the oldest, whose card may
    // then be released by the next _update_bound.
    asked_.removeAll(id);
    asked_.append(id);
    while (asked_.size() > kAskedKept) asked_.removeFirst();
    // The id is already in asked_, so the _update_bound inside this layout keeps its card.
    if (laid_out_width_ != width()) _lay_out();
    TweakCard* card = _bind(id);
    _place(id, card);
    return card;
}

TweakCard* TweakCardGrid::reveal(const QString& id) {
    TweakCard* found = card(id);
    if (found == nullptr || !shown_index_.contains(id)) return found;
    const QRect area = found->geometry();
    // The margin of half the card's height plus kEdge around its centre makes the whole card
    // scroll in, not just its middle.
    scroll_->ensureVisible(area.center().x(), area.center().y(), 0, area.height() / 2 + kEdge);
    // If the scroll bar did not move, valueChanged was not emitted, so the update is made here as
    // well.
    _update_bound();
    return found;
}

QList<TweakCard*> TweakCardGrid::bound_cards() const {
    return bound_.values();
}

int TweakCardGrid::_column_width() const {
    // The division drops leftover pixels, and a grid that is too narrow keeps its columns at the
    // minimum width.
    return std::max(kMinimumCardWidth,
                    (width() - 2 * kEdge - (kColumns - 1) * kSpacing) / kColumns);
}

int TweakCardGrid::_height_of(const QString& id, int width) {
    const CardState current = state(id);
    // This reference points into heights_, so nothing called before the insert below may add to or
    // remove from that hash.
    QVarLengthArray<Measured, 2>& known = heights_[id];
    // All heights kept for an id share one shape, so checking the first is enough.
    if (!known.isEmpty() && !same_shape(known.first().shape, current)) known.clear();
    for (const Measured& measured : known) {
        if (measured.width == width) return measured.height;
    }
    // Measured on the hidden card, so the cards on screen are not laid out for it.
    const auto entry = entries_.constFind(id);
    if (entry == entries_.constEnd()) return 0;
    TweakCard* measure = _scratch(entry->tweak, current);
    const int height = std::max(measure->minimumHeight(), measure->heightForWidth(width));
    // The newest height is first, so the last one is the oldest. Keeping two widths spares a new
    // measurement when the scroll bar comes and goes.
    if (known.size() >= kWidthsKept) known.removeLast();
    known.insert(known.begin(), Measured{width, height, current});
    return height;
}

// Looks up a height without measuring; -1 means none is kept for this width.
int TweakCardGrid::_known_height(const QString& id, int width) const {
    const auto known = heights_.constFind(id);
    if (known == heights_.constEnd()) return -1;
    for (const Measured& measured : *known) {
        if (measured.width == width) return measured.height;
    }
    return -1;
}

void TweakCardGrid::_lay_out() {
    const int width = _column_width();
    // Recorded first, because setMinimumHeight below may resize the grid: resizeEvent then finds
    // the width unchanged and does not lay out again.
    laid_out_width_ = this->width();
    row_top_.clear();
    row_height_.clear();
    int y = kEdge;
    for (qsizetype i = 0; i < shown_.size(); i += kColumns) {
        int height = 0;
        for (qsizetype j = i; j < std::min(shown_.size(), i + kColumns); ++j) {
            // The tallest card sets the row: heights of 108 and 130 make a row of 130.
            height = std::max(height, _height_of(shown_[j], width));
        }
        row_top_.push_back(y);
        row_height_.push_back(height);
        y += height + kSpacing;
    }
    // Takes back the gap added after the last row; with no rows there was none.
    if (!row_top_.empty()) y -= kSpacing;
    content_height_ = y + kOverlayRoom;
    setMinimumHeight(content_height_);
    _update_bound();
}

void TweakCardGrid::_place(const QString& id, TweakCard* card) const {
    const int index = shown_index_.value(id, -1);
    const auto row = static_cast<std::size_t>(index / kColumns);
    // A card that is bound but not shown, such as one asked for through card(), stays hidden.
    if (index < 0 || row >= row_top_.size()) {
        card->hide();
        return;
    }
    const int width = _column_width();
    const int x = kEdge + (index % kColumns) * (width + kSpacing);
    const int known = _known_height(id, width);
    // A card gets its own height, so it may be shorter than its row. The row's height stands in
    // while a forgotten measurement waits for the queued layout.
    const int height = known >= 0 ? known : row_height_[row];
    card->setGeometry(x, row_top_[row], width, height);
    card->show();
}

void TweakCardGrid::_update_bound() {
    // The part of the rows in view, and about a row around it, so that a step of the wheel
    // mostly finds its cards bound already.
    const int view_top = -y();
    // y() turns negative as the grid scrolls up. With y() at -300 and a viewport 600 high, the
    // view is 300 to 900 and rows touching 140 to 1060 are bound.
    const int view_height = std::max(scroll_->viewport()->height(), 1);
    const int margin = kBoundMargin;
    const int from = view_top - margin;
    const int to = view_top + view_height + margin;

    QStringList wanted;
    for (std::size_t row = 0; row < row_top_.size(); ++row) {
        if (row_top_[row] + row_height_[row] < from || row_top_[row] > to) continue;
        const qsizetype first = static_cast<qsizetype>(row) * kColumns;
        for (qsizetype i = first; i < std::min(shown_.size(), first + kColumns); ++i) {
            wanted.append(shown_[i]);
        }
    }
    for (const QString& id : asked_) {
        if (!wanted.contains(id)) wanted.append(id);
    }
    // The focused card stays bound even far out of view, since hiding it would make Qt move the
    // focus elsewhere.
    const QString focused = _focused_id();
    if (!focused.isEmpty() && !wanted.contains(focused)) wanted.append(focused);

    // Releasing comes first, so that the cards bound next can reuse those widgets.
    for (const QString& id : bound_.keys()) {
        if (!wanted.contains(id)) _release(id);
    }
    for (const QString& id : wanted) _place(id, _bind(id));
}

// Several requests before the event loop runs again lead to a single layout.
void TweakCardGrid::_schedule_update() {
    if (update_pending_) return;
    update_pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the layout, so that a change arising during it can queue another.
            update_pending_ = false;
            _lay_out();
        },
        Qt::QueuedConnection);
}

QString TweakCardGrid::_focused_id() const {
    // The window's focus widget: the one that has the focus when the window is active.
    for (QWidget* w = window()->focusWidget(); w != nullptr; w = w->parentWidget()) {
        if (w->parentWidget() == this) {
            auto* card = qobject_cast<TweakCard*>(w);
            // A spare widget still carries the id of its last tweak, so the card must also be the
            // one bound to that id.
            if (card != nullptr && card != scratch_ && bound_.value(card->tweak_id()) == card) {
                return card->tweak_id();
            }
            return {};
        }
    }
    return {};
}

void TweakCardGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (event->size().width() != laid_out_width_) {
        _lay_out();
    } else {
        _update_bound();
    }
}

bool TweakCardGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) _schedule_update();
    // moving_focus_ is set around the grid's own setFocus calls, which must not be redirected
    // again. Focus gained by a click or other reasons is left where it landed.
    if (event->type() == QEvent::FocusIn && !moving_focus_) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) &&
            _enter_from_outside(qobject_cast<QWidget*>(watched), reason)) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TweakCardGrid::changeEvent(QEvent* event) {
    // A new theme or font gives the texts other heights.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
        heights_.clear();
        _schedule_update();
    }
    QWidget::changeEvent(event);
}

QString TweakCardGrid::_first_in_view() const {
    const int view_top = -y();
    for (std::size_t row = 0; row < row_top_.size(); ++row) {
        // A row that is partly in view counts; one that ends exactly at the view's top does not.
        if (row_top_[row] + row_height_[row] <= view_top) continue;
        const qsizetype first = static_cast<qsizetype>(row) * kColumns;
        return first < shown_.size() ? shown_[first] : QString();
    }
    return shown_.isEmpty() ? QString() : shown_.first();
}

QString TweakCardGrid::_last_in_view() const {
    const int view_bottom = -y() + std::max(scroll_->viewport()->height(), 1);
    // The test runs before the decrement, so the unsigned index reaches row 0 and stops there.
    for (std::size_t row = row_top_.size(); row-- > 0;) {
        if (row_top_[row] >= view_bottom) continue;
        // The last row may be short, hence the bound by shown_.size().
        const qsizetype last =
            std::min(shown_.size(), static_cast<qsizetype>(row + 1) * kColumns) - 1;
        return last >= 0 ? shown_[last] : QString();
    }
    return shown_.isEmpty() ? QString() : shown_.last();
}

// Moves a Tab that came into the grid to the first card in view, or the last for Shift+Tab. True
// means the focus went elsewhere and the event is finished; false lets the widget that received it
// keep it.
bool TweakCardGrid::_enter_from_outside(QWidget* stop, Qt::FocusReason reason) {
    if (stop == nullptr) return false;
    const bool forward = reason == Qt::TabFocusReason;
    const QString id = forward ? _first_in_view() : _last_in_view();
    if (id.isEmpty()) return false;
    TweakCard* card = reveal(id);
    if (card == nullptr) return false;
    // Going backwards, a card is entered at its switch, unless that is locked while work on the
    // tweak runs.
    QWidget* target = forward || !card->toggle->isEnabled() ? static_cast<QWidget*>(card->info_btn)
                                                            : static_cast<QWidget*>(card->toggle);
    if (target == stop) return false;
    moving_focus_ = true;
    target->setFocus(reason);
    moving_focus_ = false;
    return true;
}

// Tab walks the cards in the order shown, binding and scrolling in the next one: the widgets
// bound now are only a few, and not in that order.
bool TweakCardGrid::focusNextPrevChild(bool next) {
    QWidget* focus = window()->focusWidget();
    const QString id = _focused_id();
    TweakCard* current = bound_.value(id);
    if (current == nullptr) return QWidget::focusNextPrevChild(next);
    QList<QWidget*> stops;
    for (QWidget* w :
         {static_cast<QWidget*>(current->info_btn), static_cast<QWidget*>(current->toggle)}) {
        if (w->isEnabled()) stops.append(w);
    }
    // With the switch disabled the button is the only stop, so it is the edge in both directions.
    const bool at_edge = stops.isEmpty() || focus == (next ? stops.last() : stops.first());
    const int index = shown_index_.value(id, -1);
    if (!at_edge && index >= 0 && stops.contains(focus)) {
        // From one part of a card to its other part.
        moving_focus_ = true;
        (next ? stops.last() : stops.first())
            ->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        moving_focus_ = false;
        return true;
    }
    // A bound card that is not in shown_ has no neighbours here, so Qt's own order applies.
    if (!at_edge || index < 0) return QWidget::focusNextPrevChild(next);
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    const int target = next ? index + 1 : index - 1;
    if (target >= 0 && target < shown_.size()) {
        // Every shown id has an entry, so reveal returns a card. Tab from the switch of card 4
        // goes to the button of card 5; Shift+Tab from the button of card 4 goes to the switch of
        // card 3.
        TweakCard* card = reveal(shown_[target]);
        QWidget* stop = next || !card->toggle->isEnabled() ? static_cast<QWidget*>(card->info_btn)
                                                           : static_cast<QWidget*>(card->toggle);
        moving_focus_ = true;
        stop->setFocus(reason);
        moving_focus_ = false;
        return true;
    }
    // Past either end the focus must leave the grid, while Qt's chain could lead to another bound
    // card.
    if (QWidget* outside = _outside_neighbour(focus, next)) {
        outside->setFocus(reason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

QWidget* TweakCardGrid::_outside_neighbour(QWidget* from, bool next) const {
    // The chain is a ring, so coming back to the start means that nothing outside takes the focus.
    for (QWidget* w = next ? from->nextInFocusChain() : from->previousInFocusChain();
         w != nullptr && w != from; w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (w == this || isAncestorOf(w) || w->window() != window()) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) return w;
    }
    return nullptr;
}

}  // namespace keldo
