/*
 * Shows what an apply run would change and lets the user pick the tweaks to go on with.
 * make_apply_preview turns ids and the caller's applied marks into a plan, and the dialog keeps
 * its own copy of that request. items_ runs parallel to request_.plan.tweaks, so index i means the
 * same tweak in both. The ticks in the tree are the record of the choice: chosen_ids, the count
 * and the copied text read them back. planned_change_lines words the changes for the rows, the
 * copied text and a card's HTML alike.
 */
#include "ui/tweaks/apply_preview_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace keldo {

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// A missing value is a word of the window; a value itself is data and shown as it is stored.
QString shown_text(const Json& value) {
    return value.is_null() ? QCoreApplication::translate("keldo::ApplyPreviewDialog", "absent")
                           : q(shown_value(value));
}

QString twin_list(const std::vector<PlannedTwin>& twins) {
    QStringList names;
    // Two tweaks of the catalog may share a name (the same setting offered in two
    // categories): the category says which one is meant.
    for (const PlannedTwin& twin : twins) {
        // Name and category go into one arg call, so a "%1" inside either is not taken for a
        // placeholder. Name "A" in category "B" gives "A (B)"; without a category it is just "A".
        names << (twin.category.empty()
                      ? q(twin.name)
                      : QStringLiteral("%1 (%2)").arg(q(twin.name), q(twin.category)));
    }
    return names.join(QStringLiteral(", "));
}

}  // namespace

// Order of the lines: values, start type, script or note, then the tweaks switched along. A value
// going from 0 to 1 reads "key: 0 → 1 (type)"; a deleted one has no type and ends in "→ deleted".
QStringList planned_change_lines(const PlannedTweak& tweak) {
    QStringList lines;
    for (const PlannedValue& value : tweak.values) {
        const QString now = shown_text(value.now);
        lines << (value.deleted
                      ? QCoreApplication::translate("keldo::ApplyPreviewDialog", "%1: %2 → deleted")
                            .arg(q(value.key), now)
                      : QCoreApplication::translate("keldo::ApplyPreviewDialog", "%1: %2 → %3 (%4)")
                            .arg(q(value.key), now, shown_text(value.after), q(value.type)));
    }
    // An empty start_type_after means the plan leaves the start type alone.
    if (!tweak.start_type_after.empty()) {
        lines << QCoreApplication::translate("keldo::ApplyPreviewDialog", "start type: %1 → %2")
                     .arg(q(tweak.start_type_now), q(tweak.start_type_after));
    }
    if (!tweak.script.empty()) {
        lines << QCoreApplication::translate("keldo::ApplyPreviewDialog", "runs PowerShell:");
        // The split keeps empty parts, so blank lines of the script stay where they are.
        for (const QString& line : q(tweak.script).split(QLatin1Char('\n'))) {
            lines << QStringLiteral("    ") + line;
        }
    } else if (tweak.values.empty() && tweak.start_type_after.empty() && !tweak.note.empty()) {
        // The note stands in when there is no script, value or start type to show.
        // change_plan_text tests the same condition to decide whether it must add the note itself,
        // so both have to change together or the note is shown twice or not at all.
        lines << q(tweak.note);
    }
    if (!tweak.turns_on.empty()) {
        lines << QCoreApplication::translate("keldo::ApplyPreviewDialog", "also turns on: %1")
                     .arg(twin_list(tweak.turns_on));
    }
    if (!tweak.turns_off.empty()) {
        lines << QCoreApplication::translate("keldo::ApplyPreviewDialog", "also turns off: %1")
                     .arg(twin_list(tweak.turns_off));
    }
    return lines;
}

ApplyPreviewRequest make_apply_preview(const TweakEngine& engine,
                                       const std::vector<std::string>& ids,
                                       const QStringList& applied, bool restore_point,
                                       bool value_backup, const QString& title,
                                       const QStringList& unknown_ids) {
    TweakStates shown;
    for (const std::string& id : ids) {
        // The plan gets one of two states: an id missing from applied counts as DEFAULT, whatever
        // else its card may know about it.
        shown[id] =
            StateReading{applied.contains(q(id)) ? TweakStatus::APPLIED : TweakStatus::DEFAULT, {}};
    }
    ApplyPreviewRequest request;
    request.plan = plan_apply(engine, ids, restore_point, shown);
    request.unknown_ids = unknown_ids;
    request.title = title;
    QStringList notes;
    notes << QCoreApplication::translate("keldo::ApplyPreviewDialog",
                                         "Nothing is changed until you go on.");
    if (value_backup)
        notes << QCoreApplication::translate("keldo::ApplyPreviewDialog",
                                             "A backup will be created automatically.");
    notes << QCoreApplication::translate("keldo::ApplyPreviewDialog",
                                         "Some changes may require a restart.");
    // Two sentences, or three with a value backup, joined into one paragraph for the label.
    request.intro = notes.join(QLatin1Char(' '));
    return request;
}

QString planned_change_html(const TweakEngine& engine, const std::string& id, bool applied) {
    const TweakStates shown = {
        {id, StateReading{applied ? TweakStatus::APPLIED : TweakStatus::DEFAULT, {}}}};
    // The plan is made for this single id and without a restore point; the lines below come from
    // the tweak alone.
    const ChangePlan plan = plan_apply(engine, {id}, false, shown);
    // Without a planned tweak the result is empty, so the card's details do not end in a heading
    // with nothing under it.
    if (plan.tweaks.empty()) return {};
    const PlannedTweak& planned = plan.tweaks.front();
    QStringList lines;
    if (planned.already_applied) {
        lines << QCoreApplication::translate(
            "keldo::ApplyPreviewDialog", "It is applied: switching it on again changes nothing.");
    }
    // Each line is escaped before the join: a "<" or "&" in a key or script stays text, while the
    // <br> between the lines stays markup.
    for (const QString& line : planned_change_lines(planned)) lines << line.toHtmlEscaped();
    return QStringLiteral("<br><br><b>%1</b><br>%2")
        .arg(QCoreApplication::translate("keldo::ApplyPreviewDialog", "What it will change:")
                 .toHtmlEscaped(),
             lines.join(QStringLiteral("<br>")));
}

// The request is copied because ticks and "Copy as text" read the plan long after the constructor
// has returned. The widgets are children of the dialog and go with it.
ApplyPreviewDialog::ApplyPreviewDialog(const ApplyPreviewRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    setObjectName(QStringLiteral("ApplyPreviewDialog"));
    setWindowTitle(request.title);
    setModal(true);
    // Small enough for a 900 × 600 window at a 1.5 scale factor; the list scrolls.
    setMinimumSize(440, 320);
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);

    intro = new QLabel(request.intro, this);
    intro->setWordWrap(true);
    intro->setTextFormat(Qt::PlainText);
    layout->addWidget(intro);

    unknown_label = new QLabel(this);
    unknown_label->setWordWrap(true);
    unknown_label->setTextFormat(Qt::PlainText);  // ids from a file: never read as markup
    unknown_label->setProperty("tone", QStringLiteral("warning"));
    if (!request.unknown_ids.isEmpty()) {
        unknown_label->setText(tr("Not in this program's catalog, skipped: %1")
                                   .arg(request.unknown_ids.join(QStringLiteral(", "))));
    }
    unknown_label->setVisible(!request.unknown_ids.isEmpty());
    layout->addWidget(unknown_label);

    tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("ApplyPreviewList"));
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    // Value keys are longer than the dialog is wide: the list scrolls sideways, so every key
    // can be read whole.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree->setAccessibleName(tr("Tweaks to apply"));
    tree->setAccessibleDescription(
        tr("Tick a tweak to apply it; expand it to see the values it changes."));
    for (const PlannedTweak& planned : request.plan.tweaks) {
        auto* item = new QTreeWidgetItem(tree);
        QString caption = q(planned.name);
        if (planned.already_applied) caption += tr(" — already applied");
        item->setText(0, caption);
        item->setToolTip(0, q(planned.id));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Applied tweaks start unticked, which matches the unticked include_applied box below.
        item->setCheckState(0, planned.already_applied ? Qt::Unchecked : Qt::Checked);
        for (const QString& line : planned_change_lines(planned)) {
            auto* child = new QTreeWidgetItem(item);
            child->setText(0, line);
            child->setToolTip(0, line);
            // The lines under a tweak can be selected but carry no box; a tweak is taken or left
            // as a whole.
            child->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
        // One push per planned tweak keeps the indexes in step. The tree owns the items, so these
        // pointers hold as long as no row is removed.
        items_.push_back(item);
    }
    if (!items_.empty()) tree->setCurrentItem(items_.front());
    // Connected after the rows are filled: _update_count uses count_label and confirm_button,
    // which do not exist yet at this point.
    connect(tree, &QTreeWidget::itemChanged, this, [this] { _update_count(); });
    layout->addWidget(tree, 1);

    int applied = 0;
    // Each bool adds 0 or 1, so three tweaks with one already applied give 1.
    for (const PlannedTweak& planned : request.plan.tweaks) applied += planned.already_applied;
    include_applied =
        new QCheckBox(tr("Include the %n tweak(s) already applied", nullptr, applied), this);
    include_applied->setVisible(applied > 0);
    connect(include_applied, &QCheckBox::toggled, this, &ApplyPreviewDialog::_include_applied);
    layout->addWidget(include_applied);

    count_label = new QLabel(this);
    count_label->setObjectName(QStringLiteral("ApplyPreviewCount"));
    count_label->setWordWrap(true);
    layout->addWidget(count_label);

    auto* buttons = new QDialogButtonBox(this);
    // The action role triggers neither accepted nor rejected, so copying leaves the dialog open.
    copy_button = buttons->addButton(tr("Copy as text"), QDialogButtonBox::ActionRole);
    // Without auto-default, moving the focus here does not take the default away from Apply.
    copy_button->setAutoDefault(false);
    copy_button->setAccessibleName(tr("Copy the plan as text"));
    confirm_button = buttons->addButton(tr("Apply"), QDialogButtonBox::AcceptRole);
    cancel_button = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel_button->setAutoDefault(false);
    confirm_button->setDefault(true);  // Enter goes on; Escape cancels
    connect(copy_button, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(plan_text()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    setTabOrder(tree, include_applied);
    setTabOrder(include_applied, copy_button);
    // Filling the rows sent no signal to this dialog, so the first count and the state of Apply
    // are set by hand.
    _update_count();
}

std::vector<std::string> ApplyPreviewDialog::chosen_ids() const {
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // With a, b and c planned and b already applied, the untouched dialog gives a and c.
        if (items_[i]->checkState(0) == Qt::Checked) ids.push_back(request_.plan.tweaks[i].id);
    }
    return ids;
}

QString ApplyPreviewDialog::count_text() const {
    return count_label->text();
}

// Sets every applied row to the state of the box, also one the user ticked by hand, and leaves the
// other rows as they are. Each box that changes emits itemChanged, which brings the count up to
// date.
void ApplyPreviewDialog::_include_applied(bool include) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (request_.plan.tweaks[i].already_applied) {
            items_[i]->setCheckState(0, include ? Qt::Checked : Qt::Unchecked);
        }
    }
}

// Counts from scratch on each change. Five rows with two already applied start as 3 to apply and 2
// left out; with those two included it is 5, and the second sentence goes away.
void ApplyPreviewDialog::_update_count() {
    const int chosen = static_cast<int>(chosen_ids().size());
    int left_out = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        left_out += items_[i]->checkState(0) != Qt::Checked;
    }
    QString text = tr("%n tweak(s) will be applied.", nullptr, chosen);
    if (left_out > 0) text += QLatin1Char(' ') + tr("%n left out.", nullptr, left_out);
    // The plan may ask for a restore point, but with nothing ticked there is no run to create it
    // for.
    if (request_.plan.restore_point && chosen > 0) {
        text += QLatin1Char(' ') + tr("A System Restore point is created first.");
    }
    count_label->setText(text);
    // Apply needs at least one tick, so an empty choice cannot be confirmed with it.
    confirm_button->setEnabled(chosen > 0);
}

// Follows the ticks at the moment of the call, and lists tweaks left out too, with an empty box.
QString ApplyPreviewDialog::plan_text() const {
    QStringList lines;
    lines << request_.title;
    if (!request_.unknown_ids.isEmpty()) lines << unknown_label->text();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const PlannedTweak& planned = request_.plan.tweaks[i];
        lines << QString();
        // A ticked row reads "[x] id: name". The name comes from the row, so it keeps the "already
        // applied" mark.
        lines << QStringLiteral("[%1] %2: %3")
                     .arg(items_[i]->checkState(0) == Qt::Checked ? QStringLiteral("x")
                                                                  : QStringLiteral(" "),
                          q(planned.id), items_[i]->text(0));
        for (const QString& line : planned_change_lines(planned)) {
            lines << QStringLiteral("  ") + line;
        }
    }
    lines << QString() << count_label->text();
    return lines.join(QLatin1Char('\n'));
}

namespace {

class DialogApplyPreview final : public ApplyPreview {
public:
    std::optional<std::vector<std::string>> choose(QWidget* parent,
                                                   const ApplyPreviewRequest& request) override {
        ApplyPreviewDialog dialog(request, parent);
        // Cancelling gives nullopt, which callers can tell apart from a list. The choice is read
        // while the dialog still exists, since the ids come from its rows.
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.chosen_ids();
    }
};

}  // namespace

// The slot is a function static, built on the first call and returned by reference, so callers and
// ScopedApplyPreview work on the same one.
platform::Replaceable<ApplyPreview>& apply_preview_slot() {
    static platform::Replaceable<ApplyPreview> slot(
        [] { return std::make_shared<DialogApplyPreview>(); });
    return slot;
}

// Asks the slot on each call and keeps nothing here, so a backend put in its place takes effect.
std::shared_ptr<ApplyPreview> apply_preview() {
    return apply_preview_slot().current();
}

}  // namespace keldo
