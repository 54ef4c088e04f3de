#include "ui/tweaks/change_plan_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/tweaks/apply_preview_dialog.h"

namespace keldo {

QString change_plan_text(const ChangePlan& plan) {
    // The command line's layout, in the window's language: one paragraph per tweak, its id and
    // name, then a line per value. Ids, names, keys and values are data and stay as they are.
    QStringList lines;
    if (plan.restore_point) {
        lines << QCoreApplication::translate("keldo::ChangePlanDialog",
                                             "A System Restore point is created first.");
    }
    for (const PlannedTweak& tweak : plan.tweaks) {
        if (!lines.isEmpty()) lines << QString();
        lines << QStringLiteral("%1: %2").arg(QString::fromStdString(tweak.id),
                                              QString::fromStdString(tweak.name));
        if (tweak.already_applied) {
            lines << QStringLiteral("  ") +
                         QCoreApplication::translate(
                             "keldo::ChangePlanDialog",
                             "already applied: applying it again changes nothing");
        }
        // The change lines carry the note only when nothing else says what happens.
        const bool note_in_changes =
            tweak.values.empty() && tweak.start_type_after.empty() && tweak.script.empty();
        if (!tweak.note.empty() && !note_in_changes) {
            lines << QStringLiteral("  ") + QString::fromStdString(tweak.note);
        }
        for (const QString& line : planned_change_lines(tweak)) {
            lines << QStringLiteral("  ") + line;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

ChangePlanDialog::ChangePlanDialog(const ChangePlan& plan, const QString& title,
                                   const QString& intro_text, const QString& confirm_caption,
                                   QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    setModal(true);
    setMinimumSize(560, 420);
    auto* layout = new QVBoxLayout(this);
    intro = new QLabel(intro_text, this);
    intro->setWordWrap(true);
    plan_view = new QPlainTextEdit(change_plan_text(plan), this);
    plan_view->setReadOnly(true);
    // Value keys are longer than the dialog is wide: wrapped, every key can be read whole.
    plan_view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    plan_view->setAccessibleName(
        QCoreApplication::translate("keldo::ChangePlanDialog", "What will change"));
    auto* buttons = new QDialogButtonBox(this);
    confirm_button = buttons->addButton(confirm_caption, QDialogButtonBox::AcceptRole);
    cancel_button = buttons->addButton(QDialogButtonBox::Cancel);
    cancel_button->setDefault(true);  // Enter alone never changes the system
    cancel_button->setIcon(QIcon());  // the window's buttons carry words, not stock icons
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(intro);
    layout->addWidget(plan_view, 1);
    layout->addWidget(buttons);
}

namespace {

class DialogConfirmation final : public PlanConfirmation {
public:
    bool confirm(QWidget* parent, const ChangePlan& plan, const QString& title,
                 const QString& intro, const QString& confirm_caption) override {
        ChangePlanDialog dialog(plan, title, intro, confirm_caption, parent);
        return dialog.exec() == QDialog::Accepted;
    }
};

}  // namespace

platform::Replaceable<PlanConfirmation>& plan_confirmation_slot() {
    static platform::Replaceable<PlanConfirmation> slot(
        [] { return std::make_shared<DialogConfirmation>(); });
    return slot;
}

std::shared_ptr<PlanConfirmation> plan_confirmation() {
    return plan_confirmation_slot().current();
}

}  // namespace keldo
