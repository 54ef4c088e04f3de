#include "ui/apply_worker.h"

#include <exception>

#include "core/logging.h"
#include "core/tweak_engine.h"

namespace keldo {

ApplyWorker::ApplyWorker(TweakEngine* engine, std::vector<std::string> ids, bool restore_point,
                         bool backup)
    : engine_(engine), ids_(std::move(ids)), restore_point_(restore_point), backup_(backup) {
    qRegisterMetaType<keldo::TweakResults>();
    qRegisterMetaType<keldo::TweakStates>();
}

void ApplyWorker::run() {
    TweakResults results;
    engine_->set_progress_callback([this](const std::string& message, int current, int total) {
        try {
            emit progress(QString::fromStdString(message), current, total);
        } catch (...) {
            // A progress report must never end the run.
        }
    });
    try {
        results = engine_->apply_tweaks(ids_, restore_point_, backup_);
    } catch (const std::exception& e) {
        emit failed(QString::fromUtf8(e.what()));
        results.clear();
    } catch (...) {
        emit failed(QStringLiteral("unknown error"));
        results.clear();
    }
    engine_->set_progress_callback({});

    // What did not apply is read again here, off the interface thread: a PowerShell check
    // takes a while, and the card should show the system's state, not a guess.
    std::vector<const BaseTweak*> to_read;
    for (std::size_t i = 0; i < ids_.size(); ++i) {
        if (results.size() == ids_.size() && results[i].success) {
            continue;
        }
        if (const BaseTweak* tweak = engine_->get(ids_[i])) {
            to_read.push_back(tweak);
        }
    }
    TweakStates states;
    try {
        states = read_states_in_parallel(to_read);
    } catch (const std::exception& e) {
        get_logger("TweaksPage")->warn("Could not read states after apply: {}", e.what());
    }
    emit finished(results, states);
}

}  // namespace keldo
