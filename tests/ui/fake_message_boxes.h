/*
 * Stands in for the real message boxes in tests: a call adds an entry to a list and returns at
 * once, so nothing waits for a click. The test reads the list afterwards, in the order the boxes
 * were raised.
 */
#pragma once

// Message boxes answered by the test: every box is recorded, questions get a set answer.

#include <QString>
#include <QStringList>

#include "ui/support/message_box.h"

namespace keldo::testing {

class FakeMessageBoxes : public MessageBoxBackend {
public:
    struct Box {
        QString kind;  // "warning", "information", "critical", "question"
        QString title;
        QString text;
    };

    explicit FakeMessageBoxes(bool answer_yes = true) : answer_yes(answer_yes) {}

    void warning(QWidget*, const QString& title, const QString& text) override {
        boxes.push_back({QStringLiteral("warning"), title, text});
    }
    void information(QWidget*, const QString& title, const QString& text) override {
        boxes.push_back({QStringLiteral("information"), title, text});
    }
    void critical(QWidget*, const QString& title, const QString& text) override {
        boxes.push_back({QStringLiteral("critical"), title, text});
    }
    // Recorded like the others, then answered with the value set at that moment.
    bool question(QWidget*, const QString& title, const QString& text) override {
        boxes.push_back({QStringLiteral("question"), title, text});
        return answer_yes;
    }

    QStringList titles() const {
        QStringList out;
        for (const Box& box : boxes) {
            out << box.title;
        }
        return out;
    }

    // Public and not const, so a test can change the answer between two questions.
    bool answer_yes;
    std::vector<Box> boxes;
};

}  // namespace keldo::testing
