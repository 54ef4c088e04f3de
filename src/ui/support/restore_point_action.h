#pragma once

// Creating a System Restore point from a button: the check for administrator rights on the
// interface thread, the PowerShell run in the background, the answer back on the interface
// thread. Shared by every page that offers the action.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace keldo {

class TweakEngine;

// What the user is told when the process lacks the rights (nothing is run then).
QString restore_point_rights_message();

// The answer: whether a new point exists, and the text to show.
using RestorePointDone = std::function<void(bool ok, const QString& message)>;

// Without administrator rights nothing is started and the answer is (false,
// restore_point_rights_message()); otherwise the engine's RestorePointManager runs on a pool
// thread. `engine` keeps that manager alive for the run; without an engine a manager of its
// own is used. `on_done` is always called later, on the interface thread, never from inside
// this call, and not at all when `context` has been destroyed by then. Returns whether the
// creation was started.
bool create_restore_point_in_background(QObject* context, std::shared_ptr<TweakEngine> engine,
                                        RestorePointDone on_done);

}  // namespace keldo
