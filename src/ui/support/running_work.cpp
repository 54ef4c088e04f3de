#include "ui/support/running_work.h"

#include <QCoreApplication>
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

// Marked for translation here, translated where the sentence is made.
Phrase phrase_of(WorkKind kind) {
    switch (kind) {
        case WorkKind::apply:
            return {QT_TRANSLATE_NOOP("RunningWork", "Tweaks are being applied"),
                    QT_TRANSLATE_NOOP("RunningWork", "the run")};
        case WorkKind::restore:
            return {QT_TRANSLATE_NOOP("RunningWork", "A tweak is being restored"),
                    QT_TRANSLATE_NOOP("RunningWork", "it")};
        case WorkKind::dns_change:
            return {QT_TRANSLATE_NOOP("RunningWork", "The DNS servers are being changed"),
                    QT_TRANSLATE_NOOP("RunningWork", "the change")};
        case WorkKind::restore_point:
            return {QT_TRANSLATE_NOOP("RunningWork", "A restore point is being created"),
                    QT_TRANSLATE_NOOP("RunningWork", "it")};
        case WorkKind::sign_in:
            return {QT_TRANSLATE_NOOP("RunningWork", "A sign-in is in progress"),
                    QT_TRANSLATE_NOOP("RunningWork", "it")};
    }
    return {QT_TRANSLATE_NOOP("RunningWork", "Work is running"),
            QT_TRANSLATE_NOOP("RunningWork", "it")};
}

QString translated(const char* text) {
    return QCoreApplication::translate("RunningWork", text);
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
    // Whole sentences, so a language can place the parts where its grammar wants them.
    QString sentence;
    switch (action) {
        case CutOffAction::retry:
            sentence = translated(
                QT_TRANSLATE_NOOP("RunningWork", "%1 — try again when %2 has finished."));
            break;
        case CutOffAction::restart:
            sentence = translated(QT_TRANSLATE_NOOP(
                "RunningWork", "%1 — restart as Administrator when %2 has finished."));
            break;
        case CutOffAction::close:
            sentence = translated(QT_TRANSLATE_NOOP(
                "RunningWork", "%1 — the window can be closed when %2 has finished."));
            break;
    }
    return sentence.arg(translated(p.running), translated(p.ending));
}

}  // namespace keldo
