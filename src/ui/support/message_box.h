#pragma once

// The message boxes the interface asks or informs with. They go through one replaceable
// backend so that tests can answer them without a real modal dialog.

#include <memory>

#include <QMessageBox>
#include <QString>

#include "platform/replaceable.h"

class QWidget;

namespace keldo {

class MessageBoxBackend {
public:
    virtual ~MessageBoxBackend() = default;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void critical(QWidget* parent, const QString& title, const QString& text) = 0;
    // Yes and No buttons; true only for Yes.
    virtual bool question(QWidget* parent, const QString& title, const QString& text) = 0;
};

// The box the real backend shows, built but not yet shown: the window's look, no stock
// picture beside the text and no icons on the buttons, `question` with Yes and No.
std::unique_ptr<QMessageBox> make_message_box(QWidget* parent, const QString& title,
                                              const QString& text, bool question);

platform::Replaceable<MessageBoxBackend>& message_box_slot();

// The backend in use: real QMessageBox dialogs unless a test installed another. Shared, so a
// box still open while a test swaps the backend keeps its own.
std::shared_ptr<MessageBoxBackend> message_boxes();
std::shared_ptr<MessageBoxBackend> install_message_box_backend(
    std::shared_ptr<MessageBoxBackend> backend);

using ScopedMessageBoxBackend = platform::ScopedBackend<MessageBoxBackend, &message_box_slot>;

}  // namespace keldo
