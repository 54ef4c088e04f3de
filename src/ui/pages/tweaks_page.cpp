#include "ui/pages/tweaks_page.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <set>
#include <tuple>

#include "core/admin_rights.h"
#include "core/config_manager.h"
#include "core/logging.h"
#include "core/tweak_engine.h"
#include "tweaks/tweak_facts.h"
#include "ui/pages/app_context.h"
#include "ui/support/background.h"
#include "ui/support/message_box.h"
#include "ui/support/retranslated.h"
#include "ui/support/running_work.h"
#include "ui/tweaks/apply_preview_dialog.h"
#include "ui/tweaks/profile_files.h"
#include "ui/tweaks/progress_dialog.h"
#include "ui/tweaks/tweak_card.h"
#include "ui/tweaks/tweak_card_grid.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/page_scroll.h"
#include "ui/widgets/wrap_label.h"

namespace keldo {

namespace {

const QString kAll = QStringLiteral("All");

// How many failed tweaks the failure notice names before it counts the rest.
constexpr int kNamedFailures = 3;

QString first_line(const std::string& text) {
    const QString all = QString::fromStdString(text).trimmed();
    const qsizetype end = all.indexOf(QLatin1Char('\n'));
    return (end < 0 ? all : all.left(end)).trimmed();
}

bool matches_search(const TweakMeta& meta, const QString& needle) {
    if (needle.isEmpty()) return true;
    for (const std::string* field :
         {&meta.name, &meta.id, &meta.description, &meta.what_it_changes}) {
        if (QString::fromStdString(*field).contains(needle, Qt::CaseInsensitive)) return true;
    }
    return false;
}

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

TweaksPage::TweaksPage(const AppContext& context, QWidget* parent)
    : TweaksPage(context.engine, context.config, context.state_source,
                 context.states != nullptr ? *context.states : TweakStates{}, parent) {}

TweaksPage::TweaksPage(std::shared_ptr<TweakEngine> engine, ConfigManager& config,
                       StateSource source, const TweakStates& states, QWidget* parent)
    : Page(parent),
      engine_(std::move(engine)),
      config_(config),
      pending_source_(source),
      pending_states_(source == StateSource::Given ? states : TweakStates{}) {
    _build();
}

// 150 cards make up most of the cost of opening the window; they are made when the page is
// first shown, or first asked about, not while the window opens on another page.
void TweaksPage::_ensure_cards() const {
    if (cards_built_) return;
    auto* self = const_cast<TweaksPage*>(this);
    self->cards_built_ = true;
    self->_populate(pending_source_, pending_states_);
    if (!self->drift_.reports.empty()) self->show_drift(self->drift_);
    self->pending_states_.clear();
    self->_select_category(self->_active_category);
}

void TweaksPage::resizeEvent(QResizeEvent* event) {
    Page::resizeEvent(event);
    _fit_header();
}

namespace {

// What a control asks for, within the widths it is held to: the search field has one fixed
// width, which its size hint exceeds on Windows and falls short of elsewhere.
int wanted_width(const QWidget* control) {
    return std::clamp(control->sizeHint().width(), control->minimumWidth(),
                      std::max(control->minimumWidth(), control->maximumWidth()));
}

}  // namespace

std::vector<QWidget*> TweaksPage::_header_controls() const {
    return {search_edit_, apply_selected_btn_, quick_btn_, undo_all_btn_, export_btn_, import_btn_};
}

void TweaksPage::_fit_header() {
    if (header_row_ == nullptr) return;
    const std::vector<QWidget*> controls = _header_controls();
    const int spacing = header_rows_.front()->spacing();
    std::vector<int> widths;
    for (QWidget* control : controls) widths.push_back(wanted_width(control));
    int one_row = -spacing;
    for (const int width : widths) one_row += width + spacing;
    // The title column needs room for its counts in two lines; where the search and the
    // buttons would leave it less, they go below it instead of squeezing it. Where even a row
    // of their own is too narrow for their words (a long language, a small window), the
    // buttons that undo and carry selections start a row of their own, and a part that still
    // does not fit goes on onto further rows.
    constexpr int kTitleRoom = 360;
    const QMargins m = header_row_->contentsMargins();
    const int room = width() - m.left() - m.right();
    const bool beside = room >= kTitleRoom + header_row_->spacing() + one_row;
    const auto direction = beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (header_row_->direction() != direction) header_row_->setDirection(direction);
    std::vector<std::size_t> row_of(controls.size(), 0);
    if (!beside && room < one_row) {
        std::size_t row = 0;
        int used = 0;
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const bool part_starts = controls[i] == undo_all_btn_;  // after the apply buttons
            if (i > 0 && (part_starts || used + spacing + widths[i] > room)) {
                ++row;
                used = 0;
            }
            used += (used > 0 ? spacing : 0) + widths[i];
            row_of[i] = row;
        }
    }
    // The header asks for no more width than its widest control: every narrower room has an
    // arrangement, and asking for the width of the widest arrangement would keep the page from
    // ever becoming narrow enough to choose a narrower one.
    const int widest = *std::max_element(widths.begin(), widths.end());
    header_row_->parentWidget()->setMinimumWidth(m.left() + widest + m.right());
    bool placed = true;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (header_rows_[row_of[i]]->indexOf(controls[i]) < 0) placed = false;
    }
    if (!placed) {
        // All taken out and put back in order: each row then holds its controls as they come.
        for (QWidget* control : controls) {
            for (QHBoxLayout* row : header_rows_) row->removeWidget(control);
        }
        for (std::size_t i = 0; i < controls.size(); ++i) {
            QHBoxLayout* row = header_rows_[row_of[i]];
            row->insertWidget(row->count() - 1, controls[i], 0,
                              Qt::AlignTop);  // before the stretch
        }
    }
    for (std::size_t r = 1; r < header_rows_.size(); ++r) {
        const bool used = std::find(row_of.begin(), row_of.end(), r) != row_of.end();
        header_rows_[r]->setContentsMargins(0, used ? spacing : 0, 0, 0);
    }
    // Placed at once, not with the next layout pass: the frame being drawn shows them where
    // they now belong.
    if (!placed) header_row_->activate();
}

void TweaksPage::showEvent(QShowEvent* event) {
    const bool first = !cards_built_;
    _ensure_cards();
    if (first) check_drift();
    Page::showEvent(event);
}

void TweaksPage::page_shown() {
    if (!cards_built_ || busy()) return;
    run_in_background(
        this,
        [engine = engine_] {
            return read_states_in_parallel(tweaks_to_read_after(engine->get_all(), {}));
        },
        [this](const TweakStates& states) {
            if (busy()) return;  // a run began meanwhile; it reads the states itself
            for (const auto& [id, reading] : states) _show_read_state(q(id), reading);
            _select_category(_active_category);
        });
    check_drift();
}

void TweaksPage::check_drift() {
    run_in_background(
        this, [engine = engine_] { return read_drift(*engine); },
        [this](const DriftSummary& summary) {
            show_drift(summary);
            emit drift_checked();
        });
}

void TweaksPage::show_drift(const DriftSummary& summary) {
    drift_ = summary;
    if (!cards_built_) return;  // the cards take the marks when they are made
    QHash<QString, DriftStatus> found;
    for (const DriftReport& report : summary.reports) found.insert(q(report.id), report.status);
    for (const QString& id : cards_->ids()) {
        const auto it = found.constFind(id);
        const auto drift = it == found.constEnd() ? std::nullopt : std::optional(it.value());
        if (cards_->state(id).drift == drift) continue;
        cards_->change(id, [drift](TweakCard& card) { card.show_drift(drift); });
    }
}

void TweaksPage::_undo_all() {
    _ensure_cards();
    if (busy()) {
        _refuse_while_busy();
        return;
    }
    UndoAllHooks hooks;
    hooks.notify = [this](const QString& message, const QString& level) {
        emit notify(message, level);
    };
    hooks.history = [this](const QString& line) { emit history_line(line); };
    hooks.running = [this](bool running) {
        undo_busy_ = running;
        _set_header_enabled(!running);
    };
    hooks.done = [this](const UndoAllOutcome&) {
        // Every card may have changed: read them all again, off the interface thread.
        run_in_background(
            this, [engine = engine_] { return read_states_in_parallel(engine->get_all()); },
            [this](const TweakStates& states) {
                for (const auto& [id, reading] : states) _show_read_state(q(id), reading);
                _select_category(_active_category);
                check_drift();
                emit undo_done();
            });
    };
    start_undo_all(this, engine_, config_.get(settings::auto_restore_point), std::move(hooks));
}

void TweaksPage::show_states(const TweakStates& states) {
    if (!cards_built_) {
        // Kept for the cards, which are not made yet.
        pending_states_ = states;
        pending_source_ = StateSource::Given;
        return;
    }
    for (const QString& id : cards_->ids()) {
        if (auto it = states.find(id.toStdString()); it != states.end()) {
            cards_->change(id, [&it](TweakCard& card) { card.show_state(it->second); });
            // The switch now shows the state: a tweak read as off is no longer selected
            // either, or "Apply selected" would run tweaks whose switches are off.
            if (it->second.status == TweakStatus::DEFAULT) {
                selected_.remove(id);
            }
        }
    }
    _select_category(_active_category);
}

// Work still running holds the engine itself; its result is dropped with the page.
TweaksPage::~TweaksPage() = default;

void TweaksPage::_build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* header = new QWidget(this);
    // Scoped by name: a bare declaration would also clear the buttons' own backgrounds.
    header->setObjectName(QStringLiteral("TweaksHeader"));
    header->setStyleSheet(QStringLiteral("#TweaksHeader { background: transparent; }"));
    // Its width is the page's; its own minimum is set by how its controls are arranged.
    header->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* header_row = new QHBoxLayout(header);
    header_row_ = header_row;
    header_row->setContentsMargins(28, 22, 28, 12);
    header_row->setSpacing(12);
    auto* controls = new QVBoxLayout;
    header_controls_ = controls;
    controls->setSpacing(0);  // the second row brings its own gap when it is used
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto* overline = new QLabel(header);
    overline->setStyleSheet(
        QStringLiteral("font-size: 12px; font-weight: 600; letter-spacing: 0.4px;"));
    overline->setProperty("tone", QStringLiteral("muted"));
    title_lbl_ = new QLabel(header);
    title_lbl_->setStyleSheet(
        QStringLiteral("font-size: 28px; font-weight: 800; letter-spacing: -0.6px;"));
    subtitle_lbl_ = new WrapLabel(QString(), header);
    subtitle_lbl_->setStyleSheet(QStringLiteral("font-size: 13px;"));
    subtitle_lbl_->setProperty("tone", QStringLiteral("secondary"));
    subtitle_lbl_->setWordWrap(true);
    // It quotes the search: never read as markup.
    subtitle_lbl_->setTextFormat(Qt::PlainText);
    // The counts change with every key typed into the search; room for two lines keeps the
    // header, and the field in it, from moving as they wrap.
    QFont subtitle_font = subtitle_lbl_->font();
    subtitle_font.setPixelSize(13);
    subtitle_lbl_->setMinimumHeight(2 * QFontMetrics(subtitle_font).lineSpacing());
    titles->addWidget(overline);
    titles->addWidget(title_lbl_);
    titles->addWidget(subtitle_lbl_);
    header_row->addLayout(titles, 1);

    search_edit_ = new QLineEdit(header);
    search_edit_->setObjectName(QStringLiteral("TweakSearch"));
    search_edit_->setClearButtonEnabled(true);
    search_edit_->setFixedHeight(40);
    // One width whatever it holds: its clear button, shown with the first letter, would
    // otherwise widen it and move it while the user types.
    search_edit_->setFixedWidth(200);
    search_edit_->setStyleSheet(
        QStringLiteral("#TweakSearch { border-radius: 10px; padding: 0 12px; font-size: 13px; }"));
    connect(search_edit_, &QLineEdit::textChanged, this,
            [this] { _select_category(_active_category, false); });
    search_edit_->installEventFilter(this);  // Esc clears it

    apply_selected_btn_ = new ModernButton(QString(), header, true);
    apply_selected_btn_->setFixedHeight(40);
    connect(apply_selected_btn_, &QPushButton::clicked, this, &TweaksPage::_apply_selected);
    quick_btn_ = new ModernButton(QString(), header, false);
    quick_btn_->setFixedHeight(40);
    connect(quick_btn_, &QPushButton::clicked, this, &TweaksPage::_apply_recommended);
    undo_all_btn_ = new ModernButton(QString(), header, false);
    undo_all_btn_->setFixedHeight(40);
    connect(undo_all_btn_, &QPushButton::clicked, this, &TweaksPage::_undo_all);
    export_btn_ = new ModernButton(QString(), header, false);
    export_btn_->setFixedHeight(40);
    connect(export_btn_, &QPushButton::clicked, this, &TweaksPage::_export_profile);
    import_btn_ = new ModernButton(QString(), header, false);
    import_btn_->setFixedHeight(40);
    connect(import_btn_, &QPushButton::clicked, this, &TweaksPage::_import_profile);
    // One row per control at the most; the ones not needed hold nothing and take no room.
    for (QWidget* control : _header_controls()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        controls->addLayout(row);
        header_rows_.push_back(row);
        header_rows_.front()->addWidget(control, 0, Qt::AlignTop);
    }
    for (QHBoxLayout* row : header_rows_) row->addStretch(1);
    header_row->addLayout(controls);
    header_row->setAlignment(controls, Qt::AlignLeft | Qt::AlignTop);
    root->addWidget(header);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    auto* sidebar = new QWidget(this);
    sidebar->setObjectName(QStringLiteral("TweakCategorySidebar"));
    sidebar->setAttribute(Qt::WA_StyledBackground, true);
    sidebar->setFixedWidth(200);
    auto* side = new QVBoxLayout(sidebar);
    side->setContentsMargins(14, 8, 14, 16);
    side->setSpacing(4);
    auto* side_title = new QLabel(sidebar);
    side_title->setStyleSheet(
        QStringLiteral("font-size: 11px; font-weight: 700; letter-spacing: 1px;"
                       " padding: 8px 10px 10px 10px; background: transparent;"));
    side_title->setProperty("tone", QStringLiteral("muted"));
    side->addWidget(side_title);

    // Eighteen buttons need more height than a small window has: they scroll when they must.
    auto* list_scroll = new QScrollArea(sidebar);
    list_scroll->setWidgetResizable(true);
    list_scroll->setFrameShape(QFrame::NoFrame);
    list_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // No Tab stop of its own, where nothing would show the focus: Tab goes from button to
    // button, and the list scrolls each one in.
    list_scroll->setFocusPolicy(Qt::NoFocus);
    auto* list_holder = new QWidget(list_scroll);
    list_holder->setObjectName(QStringLiteral("TweakCategoryList"));
    // Shape only; the colours and the focus ring come from the window's theme sheet. One sheet
    // on the list for all its buttons: a sheet of each button's own is parsed and kept apart.
    list_holder->setStyleSheet(
        QStringLiteral("#TweakCategoryList { background: transparent; }"
                       "#TweakCategoryList QPushButton { text-align: left; padding: 8px 10px;"
                       " border-radius: 10px; font-size: 13px; font-weight: 600; }"));
    auto* list = new QVBoxLayout(list_holder);
    list->setContentsMargins(0, 0, 0, kOverlayRoom);
    list->setSpacing(4);
    list_scroll->setWidget(list_holder);
    side->addWidget(list_scroll, 1);

    auto add_category = [&](const QString& key, const QString& label, int count) {
        auto* button = new QPushButton(list_holder);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setProperty("cat_key", key);
        connect(button, &QPushButton::clicked, this, [this, key] { _select_category(key, true); });
        // "All" is the window's word; a category's name is the catalog's.
        category_texts_.push_back([this, button, key, label, count] {
            const QString shown = key == kAll ? tr("All") : label;
            button->setText(_category_label(shown, count));
            button->setAccessibleName(tr("%1, %n tweak(s)", nullptr, count).arg(shown));
        });
        list->addWidget(button);
        _cat_buttons.insert(key, button);
    };
    add_category(kAll, kAll, static_cast<int>(engine_->get_all().size()));
    for (const std::string& category : engine_->get_categories()) {
        add_category(q(category), q(category),
                     static_cast<int>(engine_->get_by_category(category).size()));
    }
    list->addStretch();
    body->addWidget(sidebar);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(20, 8, 24, 16);
    column->setSpacing(12);
    stats_lbl_ = new QLabel(this);
    stats_lbl_->setObjectName(QStringLiteral("TweakStats"));
    stats_lbl_->setTextFormat(Qt::PlainText);
    stats_lbl_->setStyleSheet(QStringLiteral("font-size: 12px; padding-left: 2px;"));
    stats_lbl_->setProperty("tone", QStringLiteral("muted"));
    column->addWidget(stats_lbl_);

    auto* scroll = new QScrollArea(this);
    cards_scroll_ = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->setFocusPolicy(Qt::NoFocus);  // as the category list: the cards are the stops
    auto* holder = new TweakCardGrid(scroll, scroll);
    cards_ = holder;
    holder->setObjectName(QStringLiteral("TweakGrid"));
    holder->setStyleSheet(QStringLiteral("#TweakGrid { background: transparent; }") +
                          TweakCard::style_sheet());
    connect(holder, &TweakCardGrid::apply_clicked, this, &TweaksPage::_apply_one);
    connect(holder, &TweakCardGrid::restore_clicked, this, &TweaksPage::_restore_one);
    connect(holder, &TweakCardGrid::info_clicked, this, &TweaksPage::_show_info);
    connect(holder, &TweakCardGrid::selection_changed, this, &TweaksPage::_on_select);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);
    body->addLayout(column, 1);

    root->addLayout(body, 1);

    (new Retranslated(this))->add([=, this] {
        overline->setText(tr("Optimizations"));
        side_title->setText(tr("CATEGORIES"));
        search_edit_->setPlaceholderText(tr("Search tweaks…"));
        search_edit_->setAccessibleName(tr("Search tweaks"));
        apply_selected_btn_->setText(tr("Apply selected"));
        quick_btn_->setText(tr("⚡ Quick Optimize"));
        quick_btn_->setToolTip(tr("Apply a safe recommended set of performance & gaming tweaks"));
        undo_all_btn_->setText(tr("Undo all changes…"));
        undo_all_btn_->setAccessibleName(tr("Undo all changes"));
        undo_all_btn_->setToolTip(
            tr("Restore every tweak this program applied to how it was before"));
        export_btn_->setText(tr("Export…"));
        export_btn_->setAccessibleName(tr("Export profile"));
        export_btn_->setToolTip(tr(
            "Save the selected tweaks, or the applied ones when none is selected, as a profile"));
        import_btn_->setText(tr("Import…"));
        import_btn_->setAccessibleName(tr("Import profile"));
        import_btn_->setToolTip(tr("Apply the tweaks of a profile, after a preview"));
        _fit_header();  // the words of another language may need another row
        for (const auto& set_texts : category_texts_) set_texts();
        // The title and the counts are built from the page's state; before the cards exist
        // they read as the page starts.
        if (cards_built_) {
            _select_category(_active_category, false);
        } else {
            title_lbl_->setText(tr("Tune system"));
            subtitle_lbl_->setText(tr("Select a category and toggle the tweaks you want."));
        }
    });
}

QString TweaksPage::_category_label(const QString& label, int count) const {
    return QStringLiteral("  %1    %2").arg(label).arg(count);
}

void TweaksPage::_populate(StateSource source, const TweakStates& states) {
    std::vector<TweakCardGrid::Entry> entries;
    for (const BaseTweak* tweak : engine_->get_all()) entries.push_back({tweak, CardState{}});
    cards_->set_entries(std::move(entries));
    if (source == StateSource::Later) {
        _name_twins();
        return;
    }
    for (const QString& id : cards_->ids()) {
        const auto it = states.find(id.toStdString());
        if (source == StateSource::Given && it != states.end()) {
            cards_->change(id, [&it](TweakCard& card) { card.show_state(it->second); });
        } else {
            cards_->change(id, [](TweakCard& card) { card.refresh_state(); });
        }
    }
    _name_twins();
}

bool TweaksPage::_shows_applied(const QString& id) const {
    return cards_->state(id).shown_state == TweakStatus::APPLIED;
}

// Tweaks that set the same thing switch on and off together; each card says with which.
void TweaksPage::_name_twins() {
    QHash<QString, QStringList> by_setting;
    for (const QString& id : cards_->ids()) {
        const std::string key = shared_setting_key(*cards_->tweak(id));
        if (!key.empty()) by_setting[q(key)] << id;
    }
    for (const QStringList& group : std::as_const(by_setting)) {
        if (group.size() < 2) continue;
        for (const QString& id : group) {
            QStringList names;
            for (const QString& other : group) {
                if (other == id) continue;
                const TweakMeta& meta = cards_->tweak(other)->meta;
                names << QStringLiteral("%1 (%2)").arg(q(meta.name), q(meta.category));
            }
            cards_->change(id, [&names](TweakCard& card) { card.set_twins(names); });
        }
    }
}

void TweaksPage::_select_category(const QString& key, bool to_top) {
    _ensure_cards();
    _active_category = key;
    for (auto it = _cat_buttons.begin(); it != _cat_buttons.end(); ++it) {
        it.value()->setChecked(it.key() == key);
    }
    title_lbl_->setText(key == kAll ? tr("Tune system") : key);

    const QString needle = search_edit_->text().trimmed();
    int total = 0;
    int active = 0;
    int preferences_active = 0;
    for (const QString& id : cards_->ids()) {
        const BaseTweak& tweak = *cards_->tweak(id);
        if ((key != kAll && q(tweak.meta.category) != key) || !matches_search(tweak.meta, needle)) {
            continue;
        }
        ++total;
        const CardState state = cards_->state(id);
        if (state.selected || state.shown_state == TweakStatus::APPLIED) {
            ++active;
            if (records_preference_only(tweak)) ++preferences_active;
        }
    }
    // Says what was counted: where, and with which search.
    const bool searching = !needle.isEmpty();
    const QString where = key == kAll ? tr("in all categories")
                          : searching ? tr("in %1").arg(key)
                                      : tr("in this category");
    QString counted = searching ? tr("%n tweak(s) match “%1” %2", nullptr, total).arg(needle, where)
                                : tr("%n tweak(s) %1", nullptr, total).arg(where);
    counted += tr(", %n currently active", nullptr, active);
    if (preferences_active > 0) {
        counted += tr(", %n of them preferences only", nullptr, preferences_active);
    }
    // While searching, the counts alone: the line stays short enough not to push the cards down.
    subtitle_lbl_->setText(counted +
                           (searching ? QStringLiteral(".")
                                      : tr(". Every change reversible from your backup history.")));
    if (total == 0 && searching) {
        stats_lbl_->setText(tr("No tweak matches “%1” %2.").arg(needle, where));
    } else {
        stats_lbl_->setText(tr("Showing %n tweak(s)", nullptr, total));
    }
    _filter(key);
    if (to_top) {
        // A new list starts at its beginning, not where the last one was left.
        cards_scroll_->verticalScrollBar()->setValue(0);
    }
}

void TweaksPage::_filter(const QString& category) {
    const QString needle = search_edit_->text().trimmed();
    QStringList shown;
    for (const QString& id : cards_->ids()) {
        const TweakMeta& meta = cards_->tweak(id)->meta;
        if ((category == kAll || q(meta.category) == category) && matches_search(meta, needle)) {
            shown.append(id);
        }
    }
    if (shown != cards_->shown()) cards_->set_shown(shown);
}

void TweaksPage::_on_select(const QString& id, bool selected) {
    if (selected) {
        selected_.insert(id);
    } else {
        selected_.remove(id);
    }
}

std::optional<WorkKind> TweaksPage::running_work() const {
    if (_apply_busy) return WorkKind::apply;
    if (restore_busy() || undo_busy_) return WorkKind::restore;
    return std::nullopt;
}

bool TweaksPage::_refuse_while_busy() {
    const auto running = running_work();
    if (!running) return false;
    emit notify(refusal_text(*running, CutOffAction::retry), QStringLiteral("warning"));
    return true;
}

void TweaksPage::_apply_one(const QString& id) {
    _ensure_cards();
    if (busy()) {
        // One run at a time: put the switch back and say why nothing happened.
        cards_->change(id, [](TweakCard& card) { card.set_selected(false); });
        selected_.remove(id);
        _refuse_while_busy();
        return;
    }
    _run_apply({id.toStdString()});
}

void TweaksPage::_apply_selected() {
    _ensure_cards();
    if (selected_.isEmpty()) {
        emit notify(tr("No tweaks selected."), QStringLiteral("warning"));
        return;
    }
    std::vector<std::string> selected;
    std::vector<std::string> not_applied;
    for (const QString& id : cards_->ids()) {
        if (!selected_.contains(id)) continue;
        selected.push_back(id.toStdString());
        if (!_shows_applied(id)) not_applied.push_back(id.toStdString());
    }
    const bool preview = config_.get(settings::confirm_before_apply);
    // A selected tweak that is already in effect is left as it is: applying it again would
    // change nothing, and counting it would tell of changes that were not made. The preview
    // shows it, left out unless the user takes it in.
    if (not_applied.empty()) {
        emit notify(tr("The selected tweaks are already applied — nothing to apply."),
                    QStringLiteral("warning"));
        return;
    }
    if (busy()) return;  // the header buttons are disabled during a run
    const auto chosen = _confirm(preview ? selected : not_applied, tr("Apply selected"));
    if (!chosen) {
        _show_real_states(selected);
        return;
    }
    // A selected tweak the user left out of the preview is not going to be applied: its switch
    // goes back to what its state says and it leaves the selection, so no switch stays on for a
    // tweak that is not in effect.
    const std::set<std::string> going(chosen->begin(), chosen->end());
    for (const std::string& id : selected) {
        if (going.count(id) != 0) continue;
        selected_.remove(q(id));
        cards_->change(q(id), [](TweakCard& c) { c.set_selected(c.shows_applied()); });
    }
    _run_apply(*chosen);
}

void TweaksPage::_apply_recommended() {
    _ensure_cards();
    std::vector<std::string> ids;
    for (const BaseTweak* tweak : engine_->get_all()) {
        if (tweak->meta.recommended) {
            ids.push_back(tweak->meta.id);
            if (static_cast<int>(ids.size()) == kRecommendedCount) {
                break;
            }
        }
    }
    if (ids.empty()) {
        emit notify(tr("No recommended tweaks found."), QStringLiteral("warning"));
        return;
    }
    if (busy()) {
        return;  // the header buttons are disabled during a run
    }
    // Ask first: the switches and the selection change only once the user has gone on.
    const auto chosen = _confirm(ids, tr("Quick Optimize"));
    if (!chosen) {
        _show_real_states(ids);
        return;
    }
    QSet<QString> chosen_set;
    for (const std::string& id : *chosen) {
        chosen_set.insert(q(id));
    }
    // The chosen cards are switched on; every other card keeps the switch its state gives it
    // (an applied tweak outside the set stays on).
    for (const QString& id : cards_->ids()) {
        const bool on = chosen_set.contains(id) || _shows_applied(id);
        cards_->change(id, [on](TweakCard& card) { card.set_selected(on); });
    }
    selected_ = chosen_set;
    _run_apply(*chosen);
}

std::optional<std::vector<std::string>> TweaksPage::_confirm(const std::vector<std::string>& ids,
                                                             const QString& title,
                                                             const QStringList& unknown,
                                                             bool always) {
    if (RunningWork::current()) {
        return ids;  // the run refuses with the reason; no preview of a run that cannot start
    }
    if (!is_admin()) {
        const QString how =
            can_request_elevation()
                ? tr("Use the Run as Administrator button at the top, then try again.")
                : tr("Start the program with administrator rights, then try again.");
        message_boxes()->warning(
            this, tr("Administrator required"),
            tr("Many tweaks will not apply correctly unless the application is running as "
               "Administrator.\n\n%1\n\nYou can still continue, but registry/service changes "
               "that need elevation will fail.")
                .arg(how));
    }
    if (!always && !config_.get(settings::confirm_before_apply)) {
        return ids;
    }
    // What the cards show is what the user sees: the preview marks the same tweaks applied.
    QStringList applied;
    for (const std::string& id : ids) {
        if (_shows_applied(q(id))) {
            applied << q(id);
        }
    }
    const ApplyPreviewRequest request = make_apply_preview(
        *engine_, ids, applied, config_.get(settings::auto_restore_point) && is_admin(),
        config_.get(settings::auto_backup), title, unknown);
    return apply_preview()->choose(this, request);
}

void TweaksPage::_show_real_states(const std::vector<std::string>& ids) {
    run_in_background(
        this,
        [engine = engine_, ids] {
            return read_states_in_parallel(tweaks_to_read_after(engine->get_all(), ids));
        },
        [this](const TweakStates& states) { show_states(states); });
}

void TweaksPage::_export_profile() {
    _ensure_cards();
    // The selection, or what is in effect now when nothing is selected; in the catalog's order.
    std::vector<std::string> ids;
    for (const QString& id : cards_->ids()) {
        if (selected_.contains(id)) ids.push_back(id.toStdString());
    }
    if (ids.empty()) {
        for (const QString& id : cards_->ids()) {
            if (_shows_applied(id)) ids.push_back(id.toStdString());
        }
    }
    if (ids.empty()) {
        emit notify(tr("Nothing to export: no tweak is selected or applied."),
                    QStringLiteral("warning"));
        return;
    }
    const QString path =
        profile_files()->save_path(this, QStringLiteral("keldos-optimizer-profile.json"));
    if (path.isEmpty()) return;
    const QString error = export_profile(path, ids);
    if (!error.isEmpty()) {
        message_boxes()->critical(this, tr("Export profile"), error);
        return;
    }
    emit notify(tr("Profile saved with %n tweak(s).", nullptr, static_cast<int>(ids.size())),
                QStringLiteral("success"));
}

void TweaksPage::_import_profile() {
    _ensure_cards();
    if (_refuse_while_busy()) return;
    const QString path = profile_files()->open_path(this);
    if (path.isEmpty()) return;
    const ImportedProfile imported = import_profile(*engine_, path);
    if (!imported.error.isEmpty()) {
        message_boxes()->warning(this, tr("Import profile"), imported.error);
        return;
    }
    if (imported.known.empty()) {
        QString text = tr("The profile holds no tweak this program knows: nothing to apply.");
        if (!imported.unknown.isEmpty()) {
            text += QLatin1Char(' ') + tr("Not in this program's catalog: %1")
                                           .arg(imported.unknown.join(QStringLiteral(", ")));
        }
        emit notify(text, QStringLiteral("warning"));
        return;
    }
    // A file from elsewhere: its tweaks are always shown before any of them runs.
    const QString title =
        imported.name.isEmpty() ? tr("Apply profile") : tr("Apply profile “%1”").arg(imported.name);
    const auto chosen = _confirm(imported.known, title, imported.unknown, true);
    if (!chosen) {
        _show_real_states(imported.known);
        return;
    }
    _run_apply(*chosen);
}

void TweaksPage::_run_apply(const std::vector<std::string>& ids) {
    if (ids.empty() || busy()) {
        return;
    }
    if (const auto work = RunningWork::current()) {
        // Another page's run (an undo of everything from the dashboard) goes first.
        emit notify(refusal_text(*work, CutOffAction::retry), QStringLiteral("warning"));
        for (const std::string& id : ids) {
            cards_->change(q(id), [](TweakCard& c) { c.set_selected(c.shows_applied()); });
        }
        return;
    }
    // A single card's switch runs at once; every batch comes here after its preview.
    _clear_card_effects();
    _last_applied_ids = ids;
    applied_before_.clear();
    for (const QString& id : cards_->ids()) {
        if (_shows_applied(id)) applied_before_.insert(id);
    }
    _apply_busy = true;
    _set_header_enabled(false);

    auto* dialog = new ProgressDialog(this);
    _progress_dialog = dialog;
    dialog->set_detailed_output(config_.get(settings::show_detailed_output));
    dialog->show();
    dialog->raise();

    const bool restore_point = config_.get(settings::auto_restore_point);
    const bool backup = config_.get(settings::auto_backup);
    const int keep_backups = config_.get(settings::backups_kept_per_tweak);
    // The reports reach the dialog only while the page lives (the page owns the dialog).
    const UiChannel progress(this);
    const ApplyProgress report = [this, progress](const QString& message, int current, int total) {
        progress.post([this, message, current, total] {
            if (_progress_dialog) _progress_dialog->update_progress(message, current, total);
        });
    };
    const ApplyOutcomeReport outcome_line = [this, progress](const QString& name,
                                                             const TweakResult& result) {
        progress.post([this, name, result] {
            if (_progress_dialog) _progress_dialog->add_outcome(name, result);
        });
    };
    run_in_background(
        this,
        [engine = engine_, ids, restore_point, backup, keep_backups, progress, report,
         outcome_line] {
            engine->set_backups_kept_per_tweak(keep_backups);
            ApplyOutcome outcome =
                run_apply(*engine, ids, restore_point, backup, report, outcome_line);
            progress.close();
            return outcome;
        },
        [this](const ApplyOutcome& outcome) { _on_apply_finished(outcome); });
}

void TweaksPage::_set_header_enabled(bool enabled) {
    apply_selected_btn_->setEnabled(enabled);
    quick_btn_->setEnabled(enabled);
    undo_all_btn_->setEnabled(enabled);
    import_btn_->setEnabled(enabled);
}

void TweaksPage::_clear_card_effects() {
    for (TweakCard* card : cards_->bound_cards()) {
        card->setGraphicsEffect(nullptr);
    }
}

void TweaksPage::_on_apply_finished(const ApplyOutcome& outcome) {
    if (ProgressDialog* dialog = _progress_dialog) {
        _progress_dialog = nullptr;
        dialog->hide();
        dialog->close();
        dialog->deleteLater();
    }
    _apply_busy = false;
    _set_header_enabled(true);
    if (!outcome.error.isEmpty()) {
        emit notify(tr("Apply error: %1").arg(outcome.error), QStringLiteral("error"));
    }
    const TweakResults& results = outcome.results;
    const TweakStates& states = outcome.states;
    int success = 0;
    int fail = 0;
    int again = 0;  // applied, but in effect before the run already
    bool restart = false;
    const bool aligned_results = results.size() == _last_applied_ids.size();
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (results[i].success) {
            ++success;
            restart = restart || results[i].requires_restart;
            if (aligned_results && applied_before_.contains(q(_last_applied_ids[i]))) ++again;
        } else {
            ++fail;
        }
    }
    // Tweaks outside the run that are on now: they share a setting with an applied one.
    const std::set<std::string> in_run(_last_applied_ids.begin(), _last_applied_ids.end());
    int shared = 0;
    for (const auto& [id, reading] : states) {
        if (in_run.count(id) == 0 && reading.status == TweakStatus::APPLIED &&
            !applied_before_.contains(q(id))) {
            ++shared;
        }
    }
    QString more;
    if (again > 0) {
        more += tr(" (%n of them already active)", nullptr, again);
    }
    if (shared > 0) {
        more += tr(" — %n more now active because they share the setting", nullptr, shared);
    }

    if (fail == 0 && success > 0) {
        emit notify(more.isEmpty() ? tr("✓  %n tweak(s) applied successfully.", nullptr, success)
                                   : tr("✓  %n applied%1.", nullptr, success).arg(more),
                    QStringLiteral("success"));
    } else if (success > 0) {
        emit notify(tr("%1 applied, %2 failed%3.").arg(success).arg(fail).arg(more),
                    QStringLiteral("warning"));
    } else {
        // Rights are the usual reason, but only where they can be had is the button the answer.
        emit notify(is_admin() ? tr("Done — nothing applied.")
                    : can_request_elevation()
                        ? tr("Done — nothing applied. Try Run as Administrator.")
                        : tr("Done — nothing applied. Start the program with administrator "
                             "rights."),
                    QStringLiteral("error"));
    }
    if (!outcome.restore_point_failure.isEmpty() && !results.empty()) {
        emit notify(tr("No restore point was made: %1").arg(outcome.restore_point_failure),
                    QStringLiteral("warning"));
    }
    if (restart) {
        emit notify(tr("Restart recommended for some tweaks."), QStringLiteral("warning"));
    }
    _report_failures(results);

    // Each card shows its own outcome: applied where the apply succeeded, otherwise the state
    // the worker read again after the run.
    const bool aligned = results.size() == _last_applied_ids.size();
    for (std::size_t i = 0; i < _last_applied_ids.size(); ++i) {
        cards_->change(q(_last_applied_ids[i]), [&](TweakCard& card) {
            if (aligned && results[i].success) {
                card.mark_applied(true);
                card.setToolTip(QString());
            } else {
                if (auto it = states.find(_last_applied_ids[i]); it != states.end()) {
                    card.show_state(it->second);
                }
                if (aligned) card.setToolTip(QString::fromStdString(results[i].message));
            }
        });
    }
    // Other cards whose state the run may have changed follow the system as well.
    for (const auto& [id, reading] : states) {
        if (in_run.count(id) == 0) _show_read_state(q(id), reading);
    }

    QString line = tr("Applied %n tweak(s)", nullptr, success);
    if (fail > 0) {
        line += tr(", %n failed", nullptr, fail);
    }
    emit history_line(line);
    _select_category(_active_category);
    check_drift();
    emit apply_done();
}

void TweaksPage::_show_read_state(const QString& id, const StateReading& reading) {
    if (cards_->tweak(id) == nullptr || cards_->state(id).working) return;
    bool selected = false;
    cards_->change(id, [&](TweakCard& card) {
        card.show_state(reading);
        selected = card.is_selected();
    });
    if (!selected) selected_.remove(id);
}

void TweaksPage::_report_failures(const TweakResults& results) {
    QStringList named;
    int failed = 0;
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (results[i].success) continue;
        ++failed;
        const std::string& id = i < _last_applied_ids.size() ? _last_applied_ids[i] : std::string();
        const BaseTweak* tweak = engine_->get(id);
        const QString name = tweak != nullptr ? q(tweak->meta.name) : q(id);
        get_logger("TweaksPage")
            ->warn("Not applied: {} ({}): {}", id, name.toStdString(), results[i].message);
        if (named.size() < kNamedFailures) {
            const QString why = first_line(results[i].message);
            named << (why.isEmpty() ? name : QStringLiteral("%1 — %2").arg(name, why));
        }
    }
    if (failed == 0) return;
    QString text = tr("Not applied: %1").arg(named.join(QStringLiteral("; ")));
    if (failed > named.size()) {
        const int more = failed - int(named.size());
        text += tr(" and %n more", nullptr, more);
    }
    emit notify(text, QStringLiteral("warning"));
}

void TweaksPage::_restore_one(const QString& id) {
    _ensure_cards();
    const BaseTweak* tweak = engine_->get(id.toStdString());
    if (tweak == nullptr) {
        emit notify(tr("Unknown tweak: %1").arg(id), QStringLiteral("error"));
        return;
    }
    if (busy() || RunningWork::current()) {
        // The engine never applies and restores at once: the switch goes back on.
        cards_->change(id, [](TweakCard& card) { card.set_selected(true); });
        return;
    }
    restoring_ = id;
    _set_header_enabled(false);
    cards_->change(id, [](TweakCard& card) {
        card.show_working(QString::fromUtf8(QT_TRANSLATE_NOOP("keldo::TweakCard", "Restoring…")));
    });
    const std::string tweak_id = id.toStdString();
    run_in_background(
        this,
        [engine = engine_, tweak_id] {
            TweakResult result;
            QString error;
            try {
                result = engine->restore_tweak(tweak_id);
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            } catch (...) {
                error = tr("unknown error");
            }
            // Show what the system now says, so a failed restore does not pass for "Off", and
            // what it says of every other tweak the restore may have changed.
            const TweakStates states =
                read_states_in_parallel(tweaks_to_read_after(engine->get_all(), {tweak_id}));
            return std::make_tuple(result, error, states);
        },
        [this, id](const std::tuple<TweakResult, QString, TweakStates>& outcome) {
            _on_restored(id, std::get<0>(outcome), std::get<1>(outcome), std::get<2>(outcome));
        });
}

void TweaksPage::_on_restored(const QString& id, const TweakResult& result, const QString& error,
                              const TweakStates& states) {
    restoring_.clear();
    _set_header_enabled(true);
    const BaseTweak* tweak = engine_->get(id.toStdString());
    if (!error.isEmpty()) {
        emit notify(tr("Restore error: %1").arg(error), QStringLiteral("error"));
    } else if (tweak != nullptr) {
        QString text = (result.success ? tr("Restored: %1") : tr("Restore failed: %1"))
                           .arg(q(tweak->meta.name));
        QStringList twins;
        for (const std::string& other : result.also_restored) {
            const BaseTweak* twin = engine_->get(other);
            twins << (twin != nullptr ? q(twin->meta.name) : q(other));
        }
        if (!twins.isEmpty()) {
            text += tr(" (with %1, which share its values)").arg(twins.join(QStringLiteral(", ")));
        }
        emit notify(text, result.success ? QStringLiteral("success") : QStringLiteral("error"));
    }
    cards_->change(id, [&](TweakCard& card) {
        if (auto it = states.find(id.toStdString()); it != states.end()) {
            card.show_state(it->second);
        } else {
            card.show_state(StateReading{std::nullopt, "not read"});
        }
        card.setToolTip(
            result.success || !error.isEmpty() ? error : QString::fromStdString(result.message));
    });
    for (const auto& [other, reading] : states) {
        if (q(other) != id) _show_read_state(q(other), reading);
    }
    _select_category(_active_category);
    check_drift();
    emit restore_done(id);
}

void TweaksPage::_show_info(const QString& id) {
    const BaseTweak* tweak = engine_->get(id.toStdString());
    if (tweak == nullptr) {
        return;
    }
    const TweakMeta& m = tweak->meta;
    auto text = [](const std::string& s) { return q(s).toHtmlEscaped(); };
    auto yes_no = [](bool v) { return v ? tr("Yes") : tr("No"); };
    const QString html =
        tr("<b>%1</b><br><br>"
           "<b>What it does:</b> %2<br><br>"
           "<b>Why:</b> %3<br><br>"
           "<b>Changes:</b> %4<br><br>"
           "<b>Benefit:</b> %5<br><br>"
           "<b>Downside:</b> %6<br><br>"
           "<b>Admin required:</b> %7<br>"
           "<b>Restart required:</b> %8<br>"
           "<b>Reversible:</b> %9")
            .arg(text(m.name), text(m.description), text(m.why_it_exists), text(m.what_it_changes),
                 text(m.expected_benefit), text(m.potential_downside), yes_no(m.requires_admin),
                 yes_no(m.restart_required), yes_no(m.reversible));
    const QString changes = planned_change_html(*engine_, m.id, _shows_applied(id));
    message_boxes()->information(this, tr("Tweak Information"), html + changes);
}

bool TweaksPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_edit_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        !search_edit_->text().isEmpty()) {
        search_edit_->clear();
        return true;
    }
    return Page::eventFilter(watched, event);
}

QString TweaksPage::title_text() const {
    _ensure_cards();
    return title_lbl_->text();
}
QString TweaksPage::subtitle_text() const {
    _ensure_cards();
    return subtitle_lbl_->text();
}
QString TweaksPage::stats_text() const {
    _ensure_cards();
    return stats_lbl_->text();
}

}  // namespace keldo
