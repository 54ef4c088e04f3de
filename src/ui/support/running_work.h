#pragma once

// The one answer to "is work running that must not be cut off": closing the window,
// restarting elevated and the administrator prompt all ask here, and the refusal they show
// names what runs. Whoever runs such work adds a probe for as long as it lives; the main
// window adds one for each of its pages, the start-up screens add their own.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace keldo {

enum class WorkKind { apply, restore, dns_change, restore_point, sign_in };

// What the refused action was.
enum class CutOffAction { retry, restart, close };

class RunningWork {
public:
    using Probe = std::function<std::optional<WorkKind>()>;

    // Asks `probe` from now until `owner` is destroyed. Only on the interface thread.
    static void add(const QObject* owner, Probe probe);
    // The work that runs now, if any: the first probe that answers.
    static std::optional<WorkKind> current();
};

// "Tweaks are being applied — restart as Administrator when the run has finished."
QString refusal_text(WorkKind kind, CutOffAction action);

}  // namespace keldo
