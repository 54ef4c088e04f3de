/*
 * Shows one tweak as a card with its risk, texts, status and a switch. Both constructors build the
 * widgets first and then show a state, either read on the spot or passed in by the caller. Changes
 * made by code go to the switch with its signals blocked, while the user's own click goes through
 * _on_user_switch and leaves the card as signals carrying the tweak's id. The card applies and
 * restores nothing itself: whoever handles those signals reports the result back through
 * mark_applied or a new state.
 */
#include "ui/widgets/tweak_card.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace keldo {

namespace {

constexpr const char* kOffColour = "#737373";
constexpr const char* kAppliedColour = "#22C55E";
constexpr const char* kUnknownColour = "#F59E0B";

// `extra` goes in after the last semicolon as it stands, so it has to be complete declarations of
// its own.
QString label_sheet(int px, int weight, const char* colour, const char* extra = "") {
    return QStringLiteral("font-size: %1px; font-weight: %2; color: %3; background: transparent;%4")
        .arg(px)
        .arg(weight)
        .arg(QLatin1String(colour), QLatin1String(extra));
}

}  // namespace

// The case with both flags has to be tested first, or the admin case would catch it. A restart
// without admin rights does not raise the level: it falls through to SAFE.
RiskLevel risk_level(const TweakMeta& meta) {
    if (meta.requires_admin && meta.restart_required) {
        return {QStringLiteral("HIGH"), QStringLiteral("#EF4444")};
    }
    if (meta.requires_admin) {
        return {QStringLiteral("ADMIN"), QStringLiteral("#F59E0B")};
    }
    return {QStringLiteral("SAFE"), QStringLiteral("#22C55E")};
}

// The tweak is dereferenced already in the initialiser list, so it must not be null. This form
// reads the tweak's state during construction; the other one takes a reading the caller already
// has.
TweakCard::TweakCard(const BaseTweak* tweak, QWidget* parent)
    : GlassCard(parent, false), tweak_(tweak), id_(QString::fromStdString(tweak->meta.id)) {
    _build();
    refresh_state();
}

TweakCard::TweakCard(const BaseTweak* tweak, const StateReading& state, QWidget* parent)
    : GlassCard(parent, false), tweak_(tweak), id_(QString::fromStdString(tweak->meta.id)) {
    _build();
    show_state(state);
}

// Has to run once, before any state is shown: show_state and set_selected use the status label and
// the switch without checking that they exist.
void TweakCard::_build() {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(108);

    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(4, 2, 4, 2);
    inner->setSpacing(10);

    const RiskLevel risk = risk_level(meta());
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    badge_lbl_ = new QLabel(QStringLiteral("●  ") + risk.level, this);
    badge_lbl_->setStyleSheet(
        QStringLiteral("font-size: 11px; font-weight: 700; letter-spacing: 0.5px; color: %1; "
                       "background: transparent;")
            .arg(risk.colour));
    auto* category = new QLabel(QString::fromStdString(meta().category), this);
    category->setStyleSheet(label_sheet(11, 600, "#737373"));
    top->addWidget(badge_lbl_);
    top->addStretch();
    top->addWidget(category);
    inner->addLayout(top);

    title_lbl = new QLabel(QString::fromStdString(meta().name), this);
    title_lbl->setWordWrap(true);
    title_lbl->setStyleSheet(label_sheet(15, 650, "#F5F5F5"));
    inner->addWidget(title_lbl);

    desc_lbl = new QLabel(QString::fromStdString(meta().description), this);
    desc_lbl->setWordWrap(true);
    desc_lbl->setStyleSheet(
        QStringLiteral("font-size: 12px; color: #A3A3A3; background: transparent;"));
    inner->addWidget(desc_lbl);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 4, 0, 0);
    status_lbl = new QLabel(this);
    // Gives the label a colour from the start. If the first reading is an error, only the text
    // changes, so a new card then shows "Error" in the off colour.
    _set_status(QStringLiteral("Off"), QLatin1String(kOffColour));
    info_btn = new QLabel(QStringLiteral("Details"), this);
    info_btn->setStyleSheet(QStringLiteral(
        "font-size: 12px; color: #A3A3A3; text-decoration: underline; background: transparent;"));
    info_btn->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the card watches the label's mouse events in eventFilter.
    info_btn->installEventFilter(this);

    toggle = new QCheckBox(this);
    toggle->setObjectName(QStringLiteral("ToggleSwitch"));
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->setStyleSheet(QStringLiteral(
        "QCheckBox#ToggleSwitch { background: transparent; spacing: 0px; }"
        "QCheckBox#ToggleSwitch::indicator { width: 44px; height: 24px; border-radius: 12px;"
        " background: #2A2A2A; border: 1px solid rgba(255, 255, 255, 0.1); }"
        "QCheckBox#ToggleSwitch::indicator:checked { background: #F5F5F5;"
        " border: 1px solid #F5F5F5; }"));
    // clicked() is emitted for the user's own switching only; setChecked() does not emit it.
    connect(toggle, &QCheckBox::clicked, this, &TweakCard::_on_user_switch);

    bottom->addWidget(status_lbl);
    bottom->addStretch();
    bottom->addWidget(info_btn);
    bottom->addWidget(toggle);
    inner->addLayout(bottom);

    add_layout(inner);
}

bool TweakCard::is_selected() const { return toggle->isChecked(); }

// Moves the switch without telling its listeners. The status text stays as it was; mark_applied
// changes both.
void TweakCard::set_selected(bool selected) {
    const QSignalBlocker block(toggle);
    toggle->setChecked(selected);
}

void TweakCard::refresh_state() { show_state(read_state(*tweak_)); }

void TweakCard::show_state(const StateReading& state) {
    // Held until the function returns, so none of the branches below can make the switch emit.
    const QSignalBlocker block(toggle);
    if (!state.status) {
        // The colour stays: an error says nothing about whether the tweak is in effect.
        status_lbl->setText(QStringLiteral("Error"));
        // A failed reading also leaves the switch where it was.
        return;
    }
    switch (*state.status) {
        case TweakStatus::APPLIED:
            _set_status(QStringLiteral("Applied"), QLatin1String(kAppliedColour));
            toggle->setChecked(true);
            break;
        case TweakStatus::DEFAULT:
            _set_status(QStringLiteral("Off"), QLatin1String(kOffColour));
            toggle->setChecked(false);
            break;
        // With an unknown status the switch keeps its last position, since neither side would be
        // known to be right.
        default:
            _set_status(QStringLiteral("Unknown"), QLatin1String(kUnknownColour));
            break;
    }
}

// For an outcome the caller already knows: the tweak's state is not read again, so the card shows
// what it is told.
void TweakCard::mark_applied(bool applied) {
    set_selected(applied);
    if (applied) {
        _set_status(QStringLiteral("Applied"), QLatin1String(kAppliedColour));
    } else {
        _set_status(QStringLiteral("Off"), QLatin1String(kOffColour));
    }
}

QString TweakCard::status_text() const { return status_lbl->text(); }

QString TweakCard::badge_text() const { return badge_lbl_->text(); }

// The colour is stored beside the sheet, so the two change together; setting the label's text
// directly, as the error case does, leaves both alone.
void TweakCard::_set_status(const QString& text, const QString& colour) {
    status_colour_ = colour;
    status_lbl->setText(text);
    status_lbl->setStyleSheet(
        QStringLiteral("font-size: 12px; font-weight: 600; color: %1; background: transparent;")
            .arg(colour));
}

// Listeners hear of the new selection before the request to apply or restore. Switching off a
// tweak that is not reversible sends the first two signals and no restore request. The status
// label is not touched here, so it shows the old state until a result is reported.
void TweakCard::_on_user_switch(bool on) {
    emit selection_changed(id_, on);
    emit toggled(id_, on);
    if (on) {
        emit apply_clicked(id_);
    } else if (meta().reversible) {
        emit restore_clicked(id_);
    }
}

// Acts on the release, and only while the pointer is still over the label, so dragging off it
// cancels the click. A handled release is consumed; other events go on to the base class.
bool TweakCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == info_btn && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && info_btn->rect().contains(mouse->pos())) {
            emit info_clicked(id_);
            return true;
        }
    }
    return GlassCard::eventFilter(watched, event);
}

}  // namespace keldo
