#include "ui/support/message_box.h"

#include <QMessageBox>

namespace keldo {

namespace {

class QtMessageBoxes final : public MessageBoxBackend {
public:
    void warning(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::warning(parent, title, text);
    }
    void information(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::information(parent, title, text);
    }
    void critical(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::critical(parent, title, text);
    }
    bool question(QWidget* parent, const QString& title, const QString& text) override {
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    }
};

}  // namespace

platform::Replaceable<MessageBoxBackend>& message_box_slot() {
    static platform::Replaceable<MessageBoxBackend> slot(
        [] { return std::make_shared<QtMessageBoxes>(); });
    return slot;
}

std::shared_ptr<MessageBoxBackend> message_boxes() {
    return message_box_slot().current();
}

std::shared_ptr<MessageBoxBackend> install_message_box_backend(
    std::shared_ptr<MessageBoxBackend> backend) {
    return message_box_slot().install(std::move(backend));
}

}  // namespace keldo
