/*
 * Creates a System Restore point off the interface thread and reports through one callback,
 * reached by one of three routes: a queued refusal when rights are missing, the result of the run,
 * or the text of an error raised by it.
 */
#include "ui/support/restore_point_action.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <string>
#include <utility>

#include "core/admin_rights.h"
#include "core/restore_point_manager.h"
#include "core/tweak_engine.h"
#include "ui/support/background.h"

namespace keldo {

QString restore_point_rights_message() {
    return QStringLiteral(
        "Administrator privileges are required to create a System Restore Point.");
}

bool create_restore_point_in_background(QObject* context, std::shared_ptr<TweakEngine> engine,
                                        RestorePointDone on_done) {
    // Shared because both the result and the error handler need the callback, and a moved
    // std::function could live in only one of them.
    auto done = std::make_shared<RestorePointDone>(std::move(on_done));
    if (!is_admin()) {
        // Queued, so a caller that sets its busy state after this call still sees the answer
        // arrive after it.
        QMetaObject::invokeMethod(
            context, [done] { (*done)(false, restore_point_rights_message()); },
            Qt::QueuedConnection);
        return false;
    }
    run_in_background(
        context,
        [engine = std::move(engine)] {
            if (engine) return engine->restore_point().create_restore_point();
            return RestorePointManager().create_restore_point();
        },
        [done](const std::pair<bool, std::string>& answer) {
            (*done)(answer.first, QString::fromStdString(answer.second));
        },
        [done](const QString& error) {
            (*done)(false,
                    QCoreApplication::translate("RestorePoint", "Error creating restore point: %1")
                        .arg(error));
        });
    // True says only that the run was started; whether a point exists is known when the callback
    // arrives.
    return true;
}

}  // namespace keldo
