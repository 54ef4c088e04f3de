#include "ui/tweaks/change_plan_dialog.h"

#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <sstream>

namespace keldo {

QString change_plan_text(const ChangePlan& plan) {
    std::ostringstream text;
    print_plan(text, plan);
    return QString::fromStdString(text.str()).trimmed();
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
    plan_view->setAccessibleName(QStringLiteral("What will change"));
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
