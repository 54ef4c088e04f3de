#include "ui/support/running_work.h"

#include <QPointer>

#include <vector>

namespace keldo {

namespace {

struct Entry {
    QPointer<QObject> owner;
    RunningWork::Probe probe;
};

std::vector<Entry>& entries() {
    static std::vector<Entry> list;
    return list;
}

struct Phrase {
    const char* running;  // what runs, as the sentence's subject
    const char* ending;   // what has to finish
};

Phrase phrase_of(WorkKind kind) {
    switch (kind) {
        case WorkKind::apply: return {"Tweaks are being applied", "the run"};
        case WorkKind::restore: return {"A tweak is being restored", "it"};
        case WorkKind::dns_change: return {"The DNS servers are being changed", "the change"};
        case WorkKind::restore_point: return {"A restore point is being created", "it"};
        case WorkKind::sign_in: return {"A sign-in is in progress", "it"};
    }
    return {"Work is running", "it"};
}

}  // namespace

void RunningWork::add(const QObject* owner, Probe probe) {
    auto& list = entries();
    // Entries whose owner is gone are dropped here rather than on destruction, so a probe never
    // runs against a destroyed owner and no signal connection is needed.
    std::erase_if(list, [](const Entry& e) { return e.owner.isNull(); });
    list.push_back({QPointer<QObject>(const_cast<QObject*>(owner)), std::move(probe)});
}

std::optional<WorkKind> RunningWork::current() {
    for (const Entry& e : entries()) {
        if (e.owner.isNull() || !e.probe) continue;
        if (const auto kind = e.probe()) return kind;
    }
    return std::nullopt;
}

QString refusal_text(WorkKind kind, CutOffAction action) {
    const Phrase p = phrase_of(kind);
    QString then;
    switch (action) {
        case CutOffAction::retry: then = QStringLiteral("try again"); break;
        case CutOffAction::restart: then = QStringLiteral("restart as Administrator"); break;
        case CutOffAction::close: then = QStringLiteral("the window can be closed"); break;
    }
    return QStringLiteral("%1 — %2 when %3 has finished.")
        .arg(QString::fromUtf8(p.running), then, QString::fromUtf8(p.ending));
}

}  // namespace keldo
