#pragma once

// The colour choice the interface asks for. It goes through one replaceable backend so that
// tests can answer it without a real modal dialog.

#include <QColor>
#include <QString>

#include <memory>
#include <optional>

#include "platform/replaceable.h"

class QColorDialog;
class QWidget;

namespace keldo {

class ColorDialogBackend {
public:
    virtual ~ColorDialogBackend() = default;
    // A modal colour dialog over `parent`; the chosen colour, or nothing when cancelled.
    virtual std::optional<QColor> choose(QWidget* parent, const QColor& initial,
                                         const QString& title) = 0;
};

// The dialog the real backend shows, built but not yet shown.
std::unique_ptr<QColorDialog> make_color_dialog(QWidget* parent, const QColor& initial,
                                                const QString& title);

platform::Replaceable<ColorDialogBackend>& color_dialog_slot();

// The backend in use: the standard Qt colour dialog unless a test installed another.
std::shared_ptr<ColorDialogBackend> color_dialogs();

using ScopedColorDialogBackend = platform::ScopedBackend<ColorDialogBackend, &color_dialog_slot>;

}  // namespace keldo
