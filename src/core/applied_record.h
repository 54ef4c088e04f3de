#pragma once

// What the program changed: the tweaks applied through it and not restored since, shared by
// the window and the command-line tool in config/applied_tweaks.json.
//
// The file lies in a folder the user can write while the program may run elevated, so it is
// outside input: it is read through the size- and depth-limited loader without following
// links, entries of the wrong shape are dropped, and the engine ignores ids it does not know.
// What a restore writes always comes from the tweak's own backups, never from this file.
//
// Every method may be called from any thread; the class holds no state but its path.

#include <filesystem>
#include <string>
#include <vector>

#include "core/json.h"

namespace keldo {

struct AppliedEntry {
    std::string id;
    // The SID of the account whose values the apply changed.
    std::string account;
    // Local time of the latest apply, ISO 8601 ("2026-12-21T11:30:05").
    std::string applied_at;
    // The tweak's state just before the program first applied it ("default", "applied", ...);
    // "unknown" for an entry rebuilt from the backups.
    std::string state_before = "unknown";
    // The backup file (a name in backups/) holding the values from before that first apply;
    // empty when none was written.
    std::string backup;
    // What the apply set: for a registry tweak each value key with its value, otherwise
    // {"state": "applied"}.
    Json set = Json::object();
    // Taken from the backups because the record was missing or damaged.
    bool rebuilt = false;

    friend bool operator==(const AppliedEntry&, const AppliedEntry&) = default;
};

enum class AppliedRecordStatus {
    Ok,
    Missing,  // no file yet
    Damaged,  // unreadable, a link, too large, not JSON or not of the record's shape
};

struct AppliedRecordFile {
    AppliedRecordStatus status = AppliedRecordStatus::Missing;
    // The entries in the order they were last applied, oldest first.
    std::vector<AppliedEntry> entries;
    bool rebuilt = false;
    std::string error;  // why the file is damaged
};

class AppliedRecord {
public:
    AppliedRecord();  // <program folder>/config/applied_tweaks.json
    explicit AppliedRecord(std::filesystem::path file);

    AppliedRecordFile load() const;
    // Replaces the file atomically; false (logged) when it cannot be written.
    bool save(const std::vector<AppliedEntry>& entries, bool rebuilt = false) const;

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
};

// The account whose values the program changes and whose entries `check` and undo act on:
// the user the program acts for, or the account it runs as.
std::string record_account();

// Local time now in the record's form.
std::string record_time_now();

}  // namespace keldo
