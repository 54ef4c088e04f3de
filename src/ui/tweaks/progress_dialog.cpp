#include "ui/tweaks/progress_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace keldo {

ProgressDialog::ProgressDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Applying Optimizations"));
    setModal(false);
    setMinimumWidth(420);
    setWindowFlags(windowFlags() | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    status = new QLabel(QStringLiteral("Preparing..."), this);
    status->setWordWrap(true);
    bar = new QProgressBar(this);
    bar->setRange(0, 100);
    bar->setValue(0);
    auto* hint = new QLabel(QStringLiteral("Please wait — do not close the app."), this);
    hint->setObjectName(QStringLiteral("MutedLabel"));
    layout->addWidget(status);
    layout->addWidget(bar);
    layout->addWidget(hint);
}

void ProgressDialog::update_progress(const QString& message, int current, int total) {
    status->setText(message.isEmpty() ? QStringLiteral("Working...") : message);
    if (total > 0) {
        // Held within the bar before narrowing: a share far above 100 would not fit an int.
        const double share = static_cast<double>(current) / static_cast<double>(total) * 100.0;
        bar->setValue(static_cast<int>(std::clamp(share, 0.0, 100.0)));
    }
    if (message.startsWith(QStringLiteral("completed"), Qt::CaseInsensitive)) {
        bar->setValue(100);
    }
}

}  // namespace keldo
