#include "ui/tweaks/tweak_card.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "tweaks/tweak_facts.h"
#include "ui/widgets/toggle_switch.h"
#include "ui/widgets/wrap_label.h"

namespace keldo {

namespace {

constexpr const char* kOffColour = "#737373";
constexpr const char* kAppliedColour = "#22C55E";
constexpr const char* kUnknownColour = "#F59E0B";

// A state line is kept as its English source and translated where it is shown, so a card
// that is bound again, or told of a language change, shows it in the language of the moment.
const char* const kOff = QT_TRANSLATE_NOOP("keldo::TweakCard", "Off");
const char* const kApplied = QT_TRANSLATE_NOOP("keldo::TweakCard", "Applied");
const char* const kUnknown = QT_TRANSLATE_NOOP("keldo::TweakCard", "Unknown");
const char* const kPartly = QT_TRANSLATE_NOOP("keldo::TweakCard", "Partly applied");
const char* const kError = QT_TRANSLATE_NOOP("keldo::TweakCard", "Error");

}  // namespace

RiskLevel risk_level(const TweakMeta& meta) {
    if (meta.requires_admin && meta.restart_required) {
        return {QStringLiteral("HIGH"), QStringLiteral("#EF4444")};
    }
    if (meta.requires_admin) {
        return {QStringLiteral("ADMIN"), QStringLiteral("#F59E0B")};
    }
    return {QStringLiteral("SAFE"), QStringLiteral("#22C55E")};
}

TweakCard::TweakCard(const BaseTweak* tweak, QWidget* parent)
    : GlassCard(parent, false), tweak_(tweak), id_(QString::fromStdString(tweak->meta.id)) {
    _build();
    refresh_state();
}

TweakCard::TweakCard(const BaseTweak* tweak, const std::optional<StateReading>& state,
                     QWidget* parent)
    : GlassCard(parent, false), tweak_(tweak), id_(QString::fromStdString(tweak->meta.id)) {
    _build();
    if (state) {
        show_state(*state);
    }
}

TweakCard::TweakCard(QWidget* parent) : GlassCard(parent, false) {
    _build();
}

void TweakCard::bind(const BaseTweak* tweak, const CardState& state) {
    if (tweak != tweak_) {
        tweak_ = tweak;
        _show_texts();
    }
    const QSignalBlocker block(toggle);
    twins_ = state.twins;
    _show_note();
    working_ = state.working;
    toggle->setEnabled(!working_);
    shown_state_ = state.shown_state;
    drift_ = state.drift;
    _show_drift_mark();
    _set_status(state.status_text,
                state.status_colour.isEmpty() ? QLatin1String(kOffColour) : state.status_colour);
    toggle->setChecked(state.selected);
    setToolTip(state.tool_tip);
    update();
}

CardState TweakCard::state() const {
    CardState state;
    state.shown_state = shown_state_;
    state.status_text = status_source_;
    state.status_colour = status_colour_;
    state.selected = toggle->isChecked();
    state.working = working_;
    state.drift = drift_;
    state.tool_tip = toolTip();
    state.twins = twins_;
    return state;
}

// The catalog's texts of the tweak the card shows.
void TweakCard::_show_texts() {
    if (tweak_ == nullptr) return;
    id_ = QString::fromStdString(tweak_->meta.id);
    risk_ = risk_level(meta());
    category_ = QString::fromStdString(meta().category);
    title_lbl->setText(QString::fromStdString(meta().name));
    desc_lbl->setText(QString::fromStdString(meta().description));
    info_btn->setAccessibleName(tr("Details: %1").arg(title_lbl->text()));
    preference_only_ = records_preference_only(*tweak_);
}

const QString& TweakCard::style_sheet() {
    // One sheet for all cards, set once on the widget that holds them: 150 cards with sheets
    // of their own would each parse and polish their own copy while the window is built.
    // Sizes only: the colours come from the window's theme sheet.
    static const QString sheet = QStringLiteral(
        "#TweakTitle { font-size: 15px; font-weight: 650; background: transparent; }"
        "#TweakDescription { font-size: 12px; background: transparent; }"
        "#TweakNote { font-size: 12px; background: transparent; }"
        "#TweakStatus { font-size: 12px; font-weight: 600; background: transparent; }"
        "#TweakDetails { font-size: 12px; text-decoration: underline;"
        " background: transparent; padding: 0px 4px; }"
        "QCheckBox#ToggleSwitch { background: transparent; spacing: 0px; }");
    return sheet;
}

void TweakCard::_build() {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(108);

    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(4, 2, 4, 2);
    inner->setSpacing(10);
    inner_ = inner;

    top_row_ = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Fixed);
    inner->addItem(top_row_);
    // A box layout puts no spacing next to a spacer item: the gap to the title is explicit.
    inner->addSpacing(inner->spacing());
    _size_top_row();

    title_lbl = new WrapLabel(QString(), this);
    title_lbl->setObjectName(QStringLiteral("TweakTitle"));
    inner->addWidget(title_lbl);

    desc_lbl = new WrapLabel(QString(), this);
    desc_lbl->setObjectName(QStringLiteral("TweakDescription"));
    inner->addWidget(desc_lbl);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 4, 0, 0);
    status_lbl = new QLabel(this);
    status_lbl->setObjectName(QStringLiteral("TweakStatus"));
    _set_status(QLatin1String(kOff), QLatin1String(kOffColour));
    // A real button, so the keyboard (Tab, Space) and assistive tools can press it; the sheet
    // keeps the look of an underlined link.
    info_btn = new QPushButton(tr("Details"), this);
    info_btn->setObjectName(QStringLiteral("TweakDetails"));
    info_btn->setCursor(Qt::PointingHandCursor);
    info_btn->setFlat(true);
    connect(info_btn, &QPushButton::clicked, this, [this] { emit info_clicked(id_); });

    toggle = new ToggleSwitch(this);
    toggle->setObjectName(QStringLiteral("ToggleSwitch"));
    toggle->setCursor(Qt::PointingHandCursor);
    // clicked() is emitted for the user's own switching only; setChecked() does not emit it.
    connect(toggle, &QCheckBox::clicked, this, &TweakCard::_on_user_switch);
    _name_switch();

    bottom->addWidget(status_lbl);
    bottom->addStretch();
    bottom->addWidget(info_btn);
    bottom->addWidget(toggle);
    inner->addLayout(bottom);

    add_layout(inner);
    _show_texts();
    _show_note();
}

bool TweakCard::is_selected() const {
    return toggle->isChecked();
}

void TweakCard::set_selected(bool selected) {
    const QSignalBlocker block(toggle);
    toggle->setChecked(selected);
}

void TweakCard::refresh_state() {
    show_state(read_state(*tweak_));
}

void TweakCard::show_state(const StateReading& state) {
    const QSignalBlocker block(toggle);
    _end_working();
    shown_state_ = state.status;
    if (!state.status) {
        // The colour stays: an error says nothing about whether the tweak is in effect.
        status_source_ = QLatin1String(kError);
        status_lbl->setText(tr(kError));
        _name_switch();
        return;
    }
    switch (*state.status) {
        case TweakStatus::APPLIED:
            _set_status(QLatin1String(kApplied), QLatin1String(kAppliedColour));
            toggle->setChecked(true);
            break;
        case TweakStatus::DEFAULT:
            _set_status(QLatin1String(kOff), QLatin1String(kOffColour));
            toggle->setChecked(false);
            break;
        default: _set_status(QLatin1String(kUnknown), QLatin1String(kUnknownColour)); break;
    }
    if (drift_ == DriftStatus::Partial) {
        _set_status(QLatin1String(kPartly), QLatin1String(kUnknownColour));
    }
}

void TweakCard::mark_applied(bool applied) {
    _end_working();
    shown_state_ = applied ? TweakStatus::APPLIED : TweakStatus::DEFAULT;
    set_selected(applied);
    if (applied) {
        _set_status(QLatin1String(kApplied), QLatin1String(kAppliedColour));
    } else {
        _set_status(QLatin1String(kOff), QLatin1String(kOffColour));
    }
}

void TweakCard::show_working(const QString& text) {
    working_ = true;
    toggle->setEnabled(false);
    status_source_ = text;
    status_lbl->setText(_shown_status());
    _name_switch();
}

void TweakCard::show_drift(std::optional<DriftStatus> drift) {
    if (drift != DriftStatus::Reverted && drift != DriftStatus::Partial) drift.reset();
    const bool was_partial = drift_ == DriftStatus::Partial;
    drift_ = drift;
    _show_drift_mark();
    if (drift_ == DriftStatus::Partial) {
        _set_status(QLatin1String(kPartly), QLatin1String(kUnknownColour));
    } else if (was_partial && shown_state_) {
        show_state(StateReading{shown_state_, {}});
    }
}

// The mark's label and the card's accessible name; the state line is the caller's.
void TweakCard::_show_drift_mark() {
    if (drift_ && drift_lbl == nullptr) {
        drift_lbl = new WrapLabel(QString(), this);
        drift_lbl->setObjectName(QStringLiteral("TweakDrift"));
        drift_lbl->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600;"));
        drift_lbl->setProperty("tone", QStringLiteral("warning"));
        // Below the description, above the state line.
        inner_->insertWidget(inner_->indexOf(desc_lbl) + 1, drift_lbl);
    }
    if (drift_lbl != nullptr) {
        drift_lbl->setText(drift_text());
        drift_lbl->setVisible(drift_.has_value());
    }
    setAccessibleName(drift_ ? QStringLiteral("%1, %2").arg(_accessible_title(), drift_text())
                             : _accessible_title());
}

QString TweakCard::drift_text() const {
    if (drift_ == DriftStatus::Reverted) return tr("Changed back since you applied it");
    if (drift_ == DriftStatus::Partial) return tr("Partly changed back");
    return {};
}

// What a screen reader says of the switch: the tweak and its state ("Disable Prefetch: Off").
void TweakCard::_name_switch() {
    if (toggle == nullptr) return;  // still being built
    toggle->setAccessibleName(QStringLiteral("%1: %2").arg(title_lbl->text(), status_lbl->text()));
}

void TweakCard::_end_working() {
    if (!working_) return;
    working_ = false;
    toggle->setEnabled(true);
}

void TweakCard::set_twins(const QStringList& names) {
    if (names == twins_) return;
    twins_ = names;
    _show_note();
}

QString TweakCard::note_text() const {
    QStringList lines;
    if (preference_only_) {
        lines << tr("Records a preference only — changes nothing in Windows");
    }
    if (!twins_.isEmpty()) {
        lines << tr("Shares its setting with: %1").arg(twins_.join(QStringLiteral(", ")));
    }
    return lines.join(QLatin1Char('\n'));
}

// Most cards have no note, and 150 labels more would cost the window a few megabytes: the
// label is made for the cards that need one.
void TweakCard::_show_note() {
    const QString text = note_text();
    if (note_lbl == nullptr && !text.isEmpty()) {
        note_lbl = new WrapLabel(text, this);
        note_lbl->setObjectName(QStringLiteral("TweakNote"));
        note_lbl->setProperty("tone", QStringLiteral("warning"));
        // At a fractional scale the measured height of wrapped lines falls short of what the
        // last line's descenders need; a little room keeps them whole.
        note_lbl->setContentsMargins(0, 0, 0, 3);
        inner_->insertWidget(inner_->indexOf(desc_lbl) + 1, note_lbl);
    } else if (note_lbl != nullptr) {
        note_lbl->setText(text);
        note_lbl->setVisible(!text.isEmpty());
    }
    // What the painted top row and the note say, for assistive tools.
    setAccessibleName(_accessible_title());
    QString description = tr("%1 risk · %2").arg(_shown_level(), category_);
    if (!text.isEmpty())
        description +=
            QStringLiteral(" · ") + QString(text).replace(QLatin1Char('\n'), QStringLiteral(" · "));
    setAccessibleDescription(description);
}

QString TweakCard::_accessible_title() const {
    return preference_only_ ? tr("%1 (records a preference only)").arg(title_lbl->text())
                            : title_lbl->text();
}

QString TweakCard::status_text() const {
    return status_lbl->text();
}

QString TweakCard::badge_text() const {
    return QStringLiteral("●  ") + _shown_level();
}

// The level stays the key of its colour; the word on the card is the window's.
QString TweakCard::_shown_level() const {
    if (risk_.level == QLatin1String("HIGH")) return tr("HIGH");
    if (risk_.level == QLatin1String("ADMIN")) return tr("ADMIN");
    if (risk_.level == QLatin1String("SAFE")) return tr("SAFE");
    return risk_.level;
}

QString TweakCard::_shown_status() const {
    return QCoreApplication::translate("keldo::TweakCard", status_source_.toUtf8().constData());
}

void TweakCard::_retranslate() {
    info_btn->setText(tr("Details"));
    if (tweak_ != nullptr) info_btn->setAccessibleName(tr("Details: %1").arg(title_lbl->text()));
    status_lbl->setText(_shown_status());
    _name_switch();
    _show_drift_mark();
    _show_note();
    update();  // the painted badge
}

QFont TweakCard::_badge_font() const {
    QFont badge = font();
    badge.setPixelSize(11);
    badge.setWeight(QFont::Bold);
    badge.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return badge;
}

QFont TweakCard::_category_font() const {
    QFont category = font();
    category.setPixelSize(11);
    category.setWeight(QFont::DemiBold);
    return category;
}

void TweakCard::_size_top_row() {
    const int height =
        std::max(QFontMetrics(_badge_font()).height(), QFontMetrics(_category_font()).height());
    if (top_row_->sizeHint().height() == height) return;
    top_row_->changeSize(0, height, QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (layout() != nullptr) layout()->invalidate();
}

void TweakCard::changeEvent(QEvent* event) {
    // The sheet sets the card's font when the card is polished, and again on a theme change.
    if (event->type() == QEvent::FontChange && top_row_ != nullptr) {
        _size_top_row();
    }
    if (event->type() == QEvent::LanguageChange && status_lbl != nullptr) _retranslate();
    GlassCard::changeEvent(event);
}

void TweakCard::paintEvent(QPaintEvent* event) {
    GlassCard::paintEvent(event);
    const QRect row = top_row_->geometry();
    if (row.isEmpty()) return;
    QPainter painter(this);
    const QFont badge_font = _badge_font();
    painter.setFont(badge_font);
    painter.setPen(_risk_colour());
    const QString badge = badge_text();
    painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, badge);

    // The category keeps to the room the badge leaves (8 px apart), cut with "…" if need be.
    const QFont category_font = _category_font();
    const int room = row.width() - QFontMetrics(badge_font).horizontalAdvance(badge) - 8;
    if (room <= 0) return;
    const QString category =
        QFontMetrics(category_font).elidedText(category_, Qt::ElideRight, room);
    painter.setFont(category_font);
    painter.setPen(category_colour_);
    painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, category);
}

QColor TweakCard::_risk_colour() const {
    // The level's word stays; its colour is the theme's status colour of the same meaning.
    if (risk_.level == QLatin1String("HIGH")) return high_colour_;
    if (risk_.level == QLatin1String("ADMIN")) return admin_colour_;
    return safe_colour_;
}

void TweakCard::_set_status(const QString& text, const QString& colour) {
    status_source_ = text;
    status_lbl->setText(_shown_status());
    _name_switch();
    if (colour == status_colour_) {
        return;
    }
    status_colour_ = colour;
    const char* state = colour == QLatin1String(kAppliedColour)   ? "applied"
                        : colour == QLatin1String(kUnknownColour) ? "unknown"
                                                                  : "off";
    status_lbl->setProperty("state", QString::fromLatin1(state));
    // A changed property takes effect in the sheet only after the style is applied anew.
    status_lbl->style()->unpolish(status_lbl);
    status_lbl->style()->polish(status_lbl);
}

void TweakCard::_on_user_switch(bool on) {
    emit selection_changed(id_, on);
    emit toggled(id_, on);
    if (on) {
        emit apply_clicked(id_);
    } else if (meta().reversible) {
        emit restore_clicked(id_);
    }
}

}  // namespace keldo
