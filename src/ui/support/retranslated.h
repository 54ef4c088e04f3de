#pragma once

// The shown texts of a widget, each set by a step that looks it up again (tr(), t()): the
// steps run once when added and again on every language change of the widget, so nothing on
// screen keeps an old language.

#include <QObject>

#include <functional>
#include <vector>

class QWidget;

namespace keldo {

class Retranslated : public QObject {
public:
    // A child of `owner`, gone with it; listens to the owner's QEvent::LanguageChange.
    explicit Retranslated(QWidget* owner);

    // Runs `set_texts` now and after every language change.
    void add(std::function<void()> set_texts);

    // Runs every step again, as a language change does.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<std::function<void()>> steps_;
};

}  // namespace keldo
