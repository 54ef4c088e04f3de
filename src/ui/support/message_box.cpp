/*
 * Shows the interface's modal message boxes through a replaceable backend. Callers take the
 * current backend from the slot; the real one sends every kind of message through ask(), which
 * builds a box with make_message_box, runs it and returns the button pressed. Warning, information
 * and critical boxes therefore look alike, and only question() reads the answer.
 */
#include "ui/support/message_box.h"

#include <QAbstractButton>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>

namespace keldo {

namespace {

// Wide enough for a tweak's details in a few lines rather than a tall narrow column.
constexpr int kTextWidth = 460;

QMessageBox::StandardButton ask(QWidget* parent, const QString& title, const QString& text,
                                bool question) {
    // Owned by this scope: exec() blocks in its own event loop until the box is closed, and the
    // box is destroyed on return.
    const auto box = make_message_box(parent, title, text, question);
    return static_cast<QMessageBox::StandardButton>(box->exec());
}

class QtMessageBoxes final : public MessageBoxBackend {
public:
    void warning(QWidget* parent, const QString& title, const QString& text) override {
        ask(parent, title, text, false);
    }
    void information(QWidget* parent, const QString& title, const QString& text) override {
        ask(parent, title, text, false);
    }
    void critical(QWidget* parent, const QString& title, const QString& text) override {
        ask(parent, title, text, false);
    }
    bool question(QWidget* parent, const QString& title, const QString& text) override {
        // Escape gives No, the only button with a refusing role, so dismissing the box counts as a
        // refusal.
        return ask(parent, title, text, true) == QMessageBox::Yes;
    }
};

}  // namespace

std::unique_ptr<QMessageBox> make_message_box(QWidget* parent, const QString& title,
                                              const QString& text, bool question) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(title);
    box->setText(text);
    box->setIcon(QMessageBox::NoIcon);
    box->setStandardButtons(question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    box->setDefaultButton(question ? QMessageBox::Yes : QMessageBox::Ok);
    // Has to follow setStandardButtons, which creates the buttons this loop restyles.
    for (QAbstractButton* button : box->buttons()) {
        button->setIcon(QIcon());
        button->setCursor(Qt::PointingHandCursor);
    }
    // The name is the one Qt gives its own text label internally; if it is not found, the box just
    // keeps Qt's default width.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        label->setWordWrap(true);
        label->setMinimumWidth(kTextWidth);
    }
    return box;
}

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
