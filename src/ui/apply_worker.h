#pragma once

// Runs one apply of a list of tweaks on its own thread. Progress and the outcome leave it only
// as signals, which reach the interface thread as queued deliveries; it touches no widget.

#include <QMetaType>
#include <QObject>
#include <QString>

#include <string>
#include <vector>

#include "core/tweak.h"
#include "ui/state_loader.h"

namespace keldo {

class TweakEngine;

using TweakResults = std::vector<TweakResult>;

class ApplyWorker : public QObject {
    Q_OBJECT

public:
    ApplyWorker(TweakEngine* engine, std::vector<std::string> ids, bool restore_point, bool backup);

    const std::vector<std::string>& ids() const { return ids_; }
    bool restore_point() const { return restore_point_; }
    bool backup() const { return backup_; }

public slots:
    void run();

signals:
    void progress(const QString& message, int current, int total);
    // One result per id, in order. `states` holds the state read again, after the run, of
    // every tweak whose apply did not succeed, so the page can show what is true.
    void finished(const keldo::TweakResults& results, const keldo::TweakStates& states);
    void failed(const QString& error);

private:
    TweakEngine* engine_;
    std::vector<std::string> ids_;
    bool restore_point_;
    bool backup_;
};

}  // namespace keldo

Q_DECLARE_METATYPE(keldo::TweakResults)
Q_DECLARE_METATYPE(keldo::TweakStates)
