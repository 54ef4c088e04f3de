#include "ui/support/color_dialog.h"

#include <QColorDialog>
#include <QIcon>
#include <QPushButton>

namespace keldo {

namespace {

class QtColorDialog final : public ColorDialogBackend {
public:
    std::optional<QColor> choose(QWidget* parent, const QColor& initial,
                                 const QString& title) override {
        const auto dialog = make_color_dialog(parent, initial, title);
        if (dialog->exec() != QDialog::Accepted) return std::nullopt;
        const QColor chosen = dialog->selectedColor();
        if (!chosen.isValid()) return std::nullopt;
        return chosen;
    }
};

}  // namespace

std::unique_ptr<QColorDialog> make_color_dialog(QWidget* parent, const QColor& initial,
                                                const QString& title) {
    // Qt's own dialog rather than the platform's, styled by the window's sheet; the
    // platform's pictures on OK and Cancel would be the only things in it that are not.
    auto dialog = std::make_unique<QColorDialog>(initial, parent);
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    dialog->setWindowTitle(title);
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) button->setIcon(QIcon());
    return dialog;
}

platform::Replaceable<ColorDialogBackend>& color_dialog_slot() {
    static platform::Replaceable<ColorDialogBackend> slot(
        [] { return std::make_shared<QtColorDialog>(); });
    return slot;
}

std::shared_ptr<ColorDialogBackend> color_dialogs() {
    return color_dialog_slot().current();
}

}  // namespace keldo
