/*
 * Keeps a widget's text-setting steps and replays them in the order added when the widget's
 * language changes.
 */
#include "ui/support/retranslated.h"

#include <QEvent>
#include <QWidget>

#include <utility>

namespace keldo {

Retranslated::Retranslated(QWidget* owner) : QObject(owner) {
    owner->installEventFilter(this);
}

void Retranslated::add(std::function<void()> set_texts) {
    set_texts();
    steps_.push_back(std::move(set_texts));
}

void Retranslated::refresh() {
    for (const auto& step : steps_) step();
}

bool Retranslated::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::LanguageChange) refresh();
    // The event is passed on, so the owner still handles the language change itself.
    return false;
}

}  // namespace keldo
