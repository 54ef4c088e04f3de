/*
 * Stacks a status line, a bar, an outcome list and a hint, which the caller feeds while the run
 * goes on. update_progress drives the status line and the bar; add_outcome turns one result into a
 * line that goes both to outcome_lines_ and to the list. The list starts hidden and
 * set_detailed_output only switches its visibility, so lines added before it is shown appear with
 * it.
 */
#include "ui/tweaks/progress_dialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace keldo {

ProgressDialog::ProgressDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Applying Optimizations"));
    setModal(false);
    setMinimumWidth(420);
    setWindowFlags(windowFlags() | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    status = new QLabel(tr("Preparing..."), this);
    status->setWordWrap(true);
    bar = new QProgressBar(this);
    bar->setRange(0, 100);
    bar->setValue(0);
    auto* hint = new QLabel(tr("Please wait — do not close the app."), this);
    hint->setObjectName(QStringLiteral("MutedLabel"));
    details = new QPlainTextEdit(this);
    details->setReadOnly(true);
    details->setAccessibleName(tr("Outcome of each tweak"));
    details->setFixedHeight(120);
    details->hide();
    layout->addWidget(status);
    layout->addWidget(bar);
    layout->addWidget(details);
    layout->addWidget(hint);
}

void ProgressDialog::set_detailed_output(bool on) {
    detailed_ = on;
    details->setVisible(on);
}

void ProgressDialog::add_outcome(const QString& name, const TweakResult& result) {
    QString line = (result.success ? QStringLiteral("\u2713 ") : QStringLiteral("\u2715 ")) + name;
    const QString message = QString::fromStdString(result.message);
    if (!message.isEmpty()) line += QStringLiteral(" \u2014 ") + message;
    // Only a failure shows its details, in the form "✕ name — message (details)".
    if (!result.success && !result.details.empty()) {
        line += QStringLiteral(" (") + QString::fromStdString(result.details) + QLatin1Char(')');
    }
    outcome_lines_ << line;
    details->appendPlainText(line);
}

void ProgressDialog::update_progress(const QString& message, int current, int total) {
    status->setText(message.isEmpty() ? tr("Working...") : message);
    // Without a total the bar keeps its last value. With 3 of 8 the share is 37.5, which the cast
    // cuts to 37.
    if (total > 0) {
        // Held within the bar before narrowing: a share far above 100 would not fit an int.
        const double share = static_cast<double>(current) / static_cast<double>(total) * 100.0;
        bar->setValue(static_cast<int>(std::clamp(share, 0.0, 100.0)));
    }
    // The start of the message alone decides this, whatever current and total say.
    if (message.startsWith(QStringLiteral("completed"), Qt::CaseInsensitive)) {
        bar->setValue(100);
    }
}

}  // namespace keldo
