/*
 * Holds the help texts as string constants and hands one out by command word. The constants are
 * private to the unnamed namespace, so help_text() is the way to reach them; run_dns and run_info,
 * for example, print its result as it stands when help is asked for. Line breaks and column
 * alignment in the literals are therefore part of the output. Nothing here is derived from the
 * option lists given to the parser or from the catalog, so a change there has to be carried over
 * by hand.
 */
#include "cli/commands.h"

namespace keldo::cli {

namespace {

// Raw literals start right after the opening parenthesis, so no blank line comes first, and end
// with a line break, so the caller adds none. A closing parenthesis directly followed by a double
// quote would end the text early. The command summaries repeat the usage lines of the texts below,
// and the exit codes are plain digits that have to agree with kExitOk, kExitFailed and the status
// for usage errors.
constexpr const char* kOverview = R"(Usage: keldos-optimizer-cli COMMAND [OPTIONS]

Lists, checks, applies and restores the tweaks of KELDO'S OPTIMIZER.

Commands:
  list [--category NAME] [--json]   the catalog, in order
  show ID [--json]                  one tweak with its texts and what it writes
  status [ID...] [--for-user WHO] [--json]
                                    whether each tweak is in effect
  apply [--recommended] [--profile FILE] [ID...] [--no-backup] [--no-restore-point]
        [--dry-run] [--for-user WHO] [--json]
                                    apply tweaks, after a value backup of each
  restore ID... [--for-user WHO] [--json]
                                    restore tweaks from their latest value backup
  backups [ID] [--json]             the value backups, newest first
  dns [--json]                      the DNS presets, the active adapters and the
                                    DNS servers each of them uses now
  dns apply PRESET [--adapter NAME] [--json]
                                    switch the adapters' DNS servers to a preset
  info [--json]                     this machine: Windows, processor, memory, drives
  profile export FILE [ID...] [--name TEXT] [--description TEXT] [--for-user WHO]
                                    keep tweaks (the applied ones when no id is
                                    given) as a profile file
  profile show FILE [--for-user WHO] [--json]
                                    what a profile holds, and each tweak's state now

Run 'keldos-optimizer-cli COMMAND --help' for the details of a command.

Per-user settings are those of the person signed in at this desktop, also when
another account approved the elevation (the tool then says so on standard error);
--for-user self changes those of the account the tool runs as instead.

Exit status: 0 when everything asked for succeeded, 1 when an operation failed
(or the user --for-user names cannot be acted for), 2 for a usage error, an unknown tweak id or an unknown DNS preset.
)";

// The category is described as exact and case-sensitive, in contrast to the adapter name of 'dns
// apply', where letter case does not matter.
constexpr const char* kList = R"(Usage: keldos-optimizer-cli list [--category NAME] [--json]

Lists the tweaks in catalog order: id, category, kind, the rights they need, name.

Options:
  --category NAME   only the tweaks of this category (exact, case-sensitive)
  --json            a JSON array with one object per tweak
  -h, --help        this text
)";

// ID stands without brackets because it is required; the usage lines put square brackets around
// what may be left out.
constexpr const char* kShow = R"(Usage: keldos-optimizer-cli show ID [--json]

Shows one tweak: its flags, its texts and the registry values it writes (or the
scripts it runs).

Options:
  --json       the tweak as a JSON object
  -h, --help   this text
)";

// The words 'interactive' and 'self' and the SID form are those that CommandContext::act_for_user
// accepts. The paragraph on --for-user appears again in the apply and restore texts, so a new
// choice has to be added in all three.
constexpr const char* kStatus =
    R"(Usage: keldos-optimizer-cli status [ID...] [--for-user WHO] [--json]

Reads the system and tells, for each tweak (all of them when no id is given),
whether it is "applied", "default" or "unknown".

Options:
  --json           a JSON array of objects with id, name, category and status
  --for-user WHO   whose per-user settings: 'interactive' (the default), the
                   user signed in at this desktop; 'self', the account the tool
                   runs as; or that user's SID (S-1-5-21-...), who must be signed in
  -h, --help       this text
)";

// The size of the Quick Optimize set, 18, is written out as text and does not follow the set if
// that changes. The text also draws a line that is easy to miss: an unknown id inside a profile
// file is skipped and gives status 1, while the general help promises status 2 for an unknown
// tweak id.
constexpr const char* kApply =
    R"(Usage: keldos-optimizer-cli apply [--recommended] [ID...] [options]

Applies the tweaks in the order given, each id once. Before each tweak its current
values are saved as a value backup; with administrator rights a System Restore point
is created first. Progress goes to standard error.

Options:
  --recommended        the Quick Optimize set (the first 18 recommended tweaks),
                       before any ids given
  --profile FILE       the tweaks a profile file lists (see 'profile'); ids the
                       catalog does not hold are named and skipped, and the
                       status is then 1
  --no-backup          write no value backups
  --no-restore-point   create no System Restore point
  --dry-run            change nothing; show for each registry write the value key,
                       the current value (or "absent"), the new value and its type,
                       and for a PowerShell tweak the script it would run
  --json               the results (or the dry-run plan) as JSON
  --for-user WHO       whose per-user settings: 'interactive' (the default), the
                       user signed in at this desktop; 'self', the account the
                       tool runs as; or that user's SID (S-1-5-21-...), who must
                       be signed in
  -h, --help           this text
)";

// The order of the fallbacks matters to the reader: the latest backup comes first, and the Windows
// defaults or the restore script are used when there is none. "ID..." without brackets means at
// least one id.
constexpr const char* kRestore =
    R"(Usage: keldos-optimizer-cli restore ID... [--for-user WHO] [--json]

Restores each tweak from its latest value backup, or to the Windows defaults or by
its restore script when there is no backup. The backup files stay in place. A backup
of another user's per-user settings is restored only for that user.

Options:
  --json           a JSON array with one result per tweak
  --for-user WHO   whose per-user settings: 'interactive' (the default), the
                   user signed in at this desktop; 'self', the account the tool
                   runs as; or that user's SID (S-1-5-21-...), who must be signed in
  -h, --help       this text
)";

// ID is optional here and stands for a single tweak, hence the brackets and no dots, unlike the id
// list of 'status'.
constexpr const char* kBackups = R"(Usage: keldos-optimizer-cli backups [ID] [--json]

Lists the value backups, newest first: all of them, or those of one tweak.

Options:
  --json       a JSON array with the file, the tweak, the time and the saved values
  -h, --help   this text
)";

// The preset ids are spelled out here, while the usage errors in the dns command build theirs from
// dns::DNS_PRESETS, so a preset added to that table has to be added to this text too. The promise
// about --adapter rests on listed_adapter(): a name it can't find ends the command with
// kExitFailed before anything is applied.
constexpr const char* kDns = R"(Usage: keldos-optimizer-cli dns [--json]
       keldos-optimizer-cli dns apply PRESET [--adapter NAME] [--json]

Without 'apply': lists the DNS presets, the active network adapters (as netsh
shows them) and the IPv4 DNS servers each adapter uses now.

'dns apply' needs administrator rights. It sets the preset's servers on every
active adapter (PRESET 'dhcp' returns them to the servers DHCP assigns), flushes
the DNS cache, prints one line per adapter and then, for each adapter that was
changed, the servers it uses afterwards, so a change that did not take effect
shows. Presets: dhcp, cloudflare, google, quad9, adguard, opendns.

Options:
  --adapter NAME   change only this adapter. NAME must be one of the active
                   adapters that 'dns' lists (letter case does not matter);
                   for any other name nothing is changed and the status is 1
  --json           the listing, or the results of 'dns apply', as JSON
  -h, --help       this text

Exit status of 'dns apply': 0 when at least one adapter was changed, 1 when
none was (no rights, no active adapter, every change failed), 2 for a usage
error or an unknown preset.
)";

// The facts named here are those that print_record() shows in its table, so a row added there
// belongs in this list as well. The 0.1 seconds are a fixed part of the text, not read from the
// code that measures.
constexpr const char* kInfo = R"(Usage: keldos-optimizer-cli info [--json]

Shows the facts about this machine that the program's dashboard shows: the Windows
version, build and edition, the processor, graphics, memory, drives and network
adapters, whether the tool runs with administrator rights, and the last start of
the system. The processor use is measured over 0.1 seconds.

Options:
  --json       the facts as one JSON object, the drives and adapters as arrays
  -h, --help   this text
)";

// Covers two forms under one command word, so options that fit just one of them say which. For
// --for-user it points to 'status' instead of repeating the paragraph, which means the status text
// has to keep that explanation.
constexpr const char* kProfile =
    R"(Usage: keldos-optimizer-cli profile export FILE [ID...] [--name TEXT] [--description TEXT]
       keldos-optimizer-cli profile show FILE [--json]
       (both also take --for-user WHO, as 'status' does)

A profile is a small JSON file that lists tweaks by id, to carry a selection to
another machine: apply it there with 'apply --profile FILE'. It names tweaks
only; what each one changes comes from this program's own catalog.

'profile export' writes the tweaks given, or, without ids, the tweaks that are
applied now. 'profile show' lists each tweak of the file with its name and its
state now, and names the ids this program does not know.

Options:
  --name TEXT          a name for the profile (export)
  --description TEXT   a line about it (export)
  --json               what 'show' finds, as JSON
  -h, --help           this text

Exit status: 0 on success, 1 when the file could not be written or the system
not read, 2 for a usage error, an unknown tweak id given to 'export', or a file
that is not a profile, is too large or too deep, or is of a newer version.
)";

}  // namespace

// Compares whole words with letter case, so "dns" finds its text and "DNS" does not. A new command
// needs its own line here, or asking for its help yields an empty string.
std::string help_text(const std::string& command) {
    if (command.empty()) return kOverview;
    if (command == "list") return kList;
    if (command == "show") return kShow;
    if (command == "status") return kStatus;
    if (command == "apply") return kApply;
    if (command == "restore") return kRestore;
    if (command == "backups") return kBackups;
    if (command == "dns") return kDns;
    if (command == "info") return kInfo;
    if (command == "profile") return kProfile;
    // None of the texts above is empty, so an empty result is a clear sign of an unknown command.
    return {};
}

}  // namespace keldo::cli
