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

std::shared_ptr<MessageBoxBackend>& current() {
    static std::shared_ptr<MessageBoxBackend> backend = std::make_shared<QtMessageBoxes>();
    return backend;
}

}  // namespace

MessageBoxBackend& message_boxes() {
    return *current();
}

std::shared_ptr<MessageBoxBackend> install_message_box_backend(
    std::shared_ptr<MessageBoxBackend> backend) {
    if (!backend) {
        backend = std::make_shared<QtMessageBoxes>();
    }
    return std::exchange(current(), std::move(backend));
}

}  // namespace keldo
