#pragma once

// The message boxes the interface asks or informs with. They go through one replaceable
// backend so that tests can answer them without a real modal dialog.

#include <memory>

#include <QString>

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

// The backend in use: real QMessageBox dialogs unless a test installed another.
MessageBoxBackend& message_boxes();
std::shared_ptr<MessageBoxBackend> install_message_box_backend(
    std::shared_ptr<MessageBoxBackend> backend);

class ScopedMessageBoxBackend {
public:
    explicit ScopedMessageBoxBackend(std::shared_ptr<MessageBoxBackend> backend)
        : previous_(install_message_box_backend(std::move(backend))) {}
    ~ScopedMessageBoxBackend() { install_message_box_backend(std::move(previous_)); }
    ScopedMessageBoxBackend(const ScopedMessageBoxBackend&) = delete;
    ScopedMessageBoxBackend& operator=(const ScopedMessageBoxBackend&) = delete;

private:
    std::shared_ptr<MessageBoxBackend> previous_;
};

}  // namespace keldo
