// The extended catalog: one long list with short texts, built partly from row tables and
// templates. Its groups follow each other in a fixed order, which is also the order of the
// cards on the tweaks page.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tweaks/catalog.h"
#include "tweaks/powershell_tweak.h"

namespace keldo {

namespace {

// ---- building blocks -------------------------------------------------------------------

RegistryValue dword(std::string hive, std::string path, std::string name, std::uint32_t data) {
    // The data goes in as a JSON number with the kRegDword tag; text does the same with a string
    // and kRegSz. Building values through these two helpers keeps kind and tag in agreement. The
    // uint32_t parameter covers the full DWORD range, up to the 4294967295 used below. Paths start
    // below the hive, without a leading backslash.
    return {std::move(hive), std::move(path), std::move(name), Json(data), kRegDword};
}

RegistryValue text(std::string hive, std::string path, std::string name, std::string data) {
    // Digits passed here stay text: MenuShowDelay gets the string "20", not the number 20. The
    // registry stores the type with the value, so swapping this helper for dword changes more than
    // the spelling.
    return {std::move(hive), std::move(path), std::move(name), Json(std::move(data)), kRegSz};
}

// The five texts of an entry, in the order in which the information page shows them.
struct Texts {
    // The lists fill this struct by position and all five members are strings, so two texts in the
    // wrong order compile without a word and end up under the wrong heading.
    std::string description;
    // Often just the name of the registry value, such as HwSchMode, or a note that the entry is a
    // marker.
    std::string what_it_changes;
    std::string why_it_exists;
    std::string expected_benefit;
    std::string potential_downside;
};

// One row of a hand-written list; the list supplies the category.
struct Row {
    // A second entry with an id already taken is dropped when the catalog is assembled, as noted
    // at ui_show_hidden, so a new row needs an id that no other list uses. The group prefixes
    // (net_, inp_, stor_ and so on) help to keep them apart.
    std::string id;
    std::string name;
    Texts texts;
    // True for each row that writes to HKLM, which an ordinary account cannot change in these
    // places; rows that stay in HKCU pass false. hw_mmc_timeout writes to both hives and is
    // therefore true.
    bool admin;
    bool restart;
    // Empty for one row, stor_disable_defrag_task, which append_storage turns into a PowerShell
    // entry. A row can hold several values that belong together, such as the three mouse values of
    // inp_mouse_accel_off.
    std::vector<RegistryValue> writes;
};

// The registry entries of this list are all made here. _reg wants the description before the
// category and the other four texts after it, while this function takes the category first and the
// texts as one struct. These are all strings, so a slip in the order would compile and mix up the
// fields.
std::unique_ptr<RegistryTweak> reg(std::string id, std::string name, std::string category,
                                   Texts t, bool admin, bool restart,
                                   std::vector<RegistryValue> writes,
                                   std::vector<RegistryValue> defaults = {}) {
    // defaults stays empty except for the services group, which passes Start 3 as the value to go
    // back to when there is no backup.
    return _reg(std::move(id), std::move(name), std::move(t.description), std::move(category),
                std::move(t.what_it_changes), std::move(t.why_it_exists),
                std::move(t.expected_benefit), std::move(t.potential_downside), admin, restart,
                std::move(writes), std::move(defaults));
}

// Wraps three scripts into one entry. The state check must print APPLIED when the setting is in
// force, since that word goes to PowerShellTweak along with the scripts; the checks in this list
// print DEFAULT otherwise. checked_setting is optional, though all four callers pass one of the
// checked_settings constants.
std::unique_ptr<PowerShellTweak> powershell(std::string id, std::string name, std::string category,
                                            Texts t, bool admin, bool restart,
                                            std::string apply_script, std::string restore_script,
                                            std::string state_check_script,
                                            std::string checked_setting = {}) {
    // Filled by name, so the order of TweakMeta's members does not matter here, unlike in the
    // lists that are filled by position. The moves empty t, which is the function's own copy.
    TweakMeta meta;
    meta.id = std::move(id);
    meta.name = std::move(name);
    meta.description = std::move(t.description);
    meta.category = std::move(category);
    meta.what_it_changes = std::move(t.what_it_changes);
    meta.why_it_exists = std::move(t.why_it_exists);
    meta.expected_benefit = std::move(t.expected_benefit);
    meta.potential_downside = std::move(t.potential_downside);
    meta.requires_admin = admin;
    meta.restart_required = restart;
    return std::make_unique<PowerShellTweak>(
        std::move(meta), std::move(apply_script), std::move(restore_script),
        std::move(state_check_script), "APPLIED", std::move(checked_setting));
}

// Takes the rows by value, so it can move their texts and registry values out instead of copying
// them again. Row is plain data for a reason of the language: elements of a braced list can only
// be copied, so a vector of unique_ptr could not be written that way. The category is copied for
// each row, and entries go to the end of out in row order.
void append_rows(TweakList& out, const std::string& category, std::vector<Row> rows) {
    for (auto& row : rows) {
        out.push_back(reg(std::move(row.id), std::move(row.name), category, std::move(row.texts),
                          row.admin, row.restart, std::move(row.writes)));
    }
}

// Entries pass their two flags side by side, admin first and restart second. Both are bool, so
// kNoRestart in the admin place would compile; the names make a swap visible to the reader, not to
// the compiler.
constexpr bool kAdmin = true;
constexpr bool kUser = false;
constexpr bool kRestart = true;
constexpr bool kNoRestart = false;

// Keys that several groups write to.
const std::string kSystemProfile =
    R"(SOFTWARE\Microsoft\Windows NT\CurrentVersion\Multimedia\SystemProfile)";
// Built from kSystemProfile, so that string must stay above: globals of one file are set up from
// top to bottom, and using one before its turn is undefined. The added piece brings its own
// backslash. The GPU and CPU groups write GPU Priority, Scheduling Category and Priority below
// this key.
const std::string kGamesTask = kSystemProfile + R"(\Tasks\Games)";
// HwSchMode in this key is set to 2 by three entries: gpu_nv_hags, gpu_amd_hags and
// hw_gpu_scheduling. They describe one and the same registry value, so changing it through one of
// them changes what the other two find.
const std::string kGraphicsDrivers = R"(SYSTEM\CurrentControlSet\Control\GraphicsDrivers)";
// A path below HKCU in spite of its first word, so the entries that use it ask for no
// administrator rights.
const std::string kGameConfigStore = R"(System\GameConfigStore)";
const std::string kGameBar = R"(Software\Microsoft\GameBar)";
const std::string kFileSystem = R"(SYSTEM\CurrentControlSet\Control\FileSystem)";
const std::string kTcpipParameters = R"(SYSTEM\CurrentControlSet\Services\Tcpip\Parameters)";
// Used by two groups: the Debloat entries for tips, suggested apps and the lock screen, and the
// Windows UI entries for Start suggestions and the lock screen. Each of them writes value names of
// its own, so they do not overlap.
const std::string kContentDelivery =
    R"(Software\Microsoft\Windows\CurrentVersion\ContentDeliveryManager)";
const std::string kExplorer = R"(Software\Microsoft\Windows\CurrentVersion\Explorer)";
// Has to follow kExplorer, just as kGamesTask follows kSystemProfile. Some Windows UI rows append
// a further subkey to it, such as \People.
const std::string kExplorerAdvanced = kExplorer + R"(\Advanced)";
// The handler of the compact Windows 11 context menu; an empty default value of its
// InprocServer32 key under HKCU brings back the classic menu. The hand-written Windows UI list
// writes the same key.
const std::string kClassicContextMenuKey =
    R"(Software\Classes\CLSID\{86ca1aa0-34aa-4e8b-a509-50c905bae2a2}\InprocServer32)";

// The program's own keys: values here change nothing in Windows, they only record a choice.
const std::string kMarkerRootUser = R"(Software\VudavoReravuzid)";
// Used with HKLM. net_tcp_ack is the one entry that writes here, so that marker asks for
// administrator rights while the markers under HKCU do not.
const std::string kMarkerRootMachine = R"(SOFTWARE\VudavoReravuzid)";

// Changes just the letters A to Z and ignores the system's language, so an id comes out the same
// on every machine. It makes ids from mixed-case names: Intel becomes intel, and XblAuthManager
// becomes xblauthmanager. The argument is a copy, so the caller's string, which is still needed in
// its own spelling, stays as it is.
std::string lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// ---- group 1: Network ------------------------------------------------------------------

void append_network(TweakList& out) {
    // Real settings and markers stand side by side here. net_tcp_ack, net_disable_nagle_marker and
    // net_disable_netbios_tcp write below the program's own keys and leave Windows as it is.
    // net_max_conns and net_tcp_timed_wait share the Tcpip parameters key and ask for a restart.
    // The 4294967295 of net_throttle_off is 0xFFFFFFFF, the largest DWORD.
    append_rows(
        out, "Network",
        {
            {"net_tcp_nodelay",
             "TCP NoDelay (Nagle off marker)",
             {"Marks Nagle-related preference for lower latency apps.", "MSMQ TCPNoDelay",
              "Small packet batching adds latency.", "Lower latency for games/VoIP.",
              "Slight bulk-transfer overhead."},
             kAdmin,
             kNoRestart,
             {dword("HKLM", R"(SOFTWARE\Microsoft\MSMQ\Parameters)", "TCPNoDelay", 1)}},
            {"net_throttle_off",
             "Disable Network Throttling Index",
             {"Removes multimedia network throttle.", "NetworkThrottlingIndex",
              "Windows limits network for media.", "Higher throughput possible.",
              "Rare prioritization side effects."},
             kAdmin,
             kNoRestart,
             {dword("HKLM", kSystemProfile, "NetworkThrottlingIndex", 4294967295u)}},
            {"net_irp_stack",
             "Increase IRPStackSize",
             {"Raises network redirector IRP stack.", "IRPStackSize",
              "Low default can cause errors.", "Fixes some network errors.",
              "Minimal if healthy."},
             kAdmin,
             kRestart,
             {dword("HKLM", R"(SYSTEM\CurrentControlSet\Services\LanmanServer\Parameters)",
                    "IRPStackSize", 32)}},
            {"net_max_conns",
             "Increase MaxUserPort",
             {"Raises ephemeral port range high end.", "MaxUserPort",
              "Busy systems can exhaust ports.", "More concurrent connections.", "None typical."},
             kAdmin,
             kRestart,
             {dword("HKLM", kTcpipParameters, "MaxUserPort", 65534)}},
            {"net_tcp_timed_wait",
             "Reduce TcpTimedWaitDelay",
             {"Shortens TIME_WAIT reuse delay.", "TcpTimedWaitDelay", "Default 240s holds ports.",
              "Faster port reuse.", "Very rare connection glitches."},
             kAdmin,
             kRestart,
             {dword("HKLM", kTcpipParameters, "TcpTimedWaitDelay", 30)}},
            {"net_tcp_ack",
             "TcpAckFrequency preference",
             {"Stores preferred ACK frequency marker.", "TcpAckFrequency marker",
              "Delayed ACKs add latency.", "Lower ACK latency potential.",
              "Needs per-interface for full effect."},
             kAdmin,
             kNoRestart,
             {dword("HKLM", kMarkerRootMachine + R"(\Network)", "TcpAckFrequency", 1)}},
            {"net_disable_nagle_marker",
             "Disable Nagle preference",
             {"Stores Nagle-off preference.", "VudavoReravuzid marker",
              "Interactive traffic prefers no Nagle.", "Documented preference for tools.",
              "Marker only."},
             kUser,
             kNoRestart,
             {dword("HKCU", kMarkerRootUser + R"(\Network)", "DisableNagle", 1)}},
            {"net_dns_cache_ttl",
             "Lower DNS Cache TTL",
             {"Reduces max DNS cache TTL.", "MaxCacheTtl", "Stale DNS can stick around.",
              "Fresher DNS resolutions.", "Slightly more DNS queries."},
             kAdmin,
             kNoRestart,
             {dword("HKLM", R"(SYSTEM\CurrentControlSet\Services\Dnscache\Parameters)",
                    "MaxCacheTtl", 86400)}},
            {"net_disable_llmnr",
             "Disable LLMNR",
             {"Turns off Link-Local Multicast Name Resolution.", "EnableMulticast",
              "LLMNR is rarely needed and chatty.", "Less multicast noise.",
              "Local name resolve via LLMNR fails."},
             kAdmin,
             kNoRestart,
             {dword("HKLM", R"(SOFTWARE\Policies\Microsoft\Windows NT\DNSClient)",
                    "EnableMulticast", 0)}},
            {"net_disable_netbios_tcp",
             "Prefer NetBIOS off (interface policy marker)",
             {"Marks preference to disable NetBIOS over TCP.", "VudavoReravuzid marker",
              "NetBIOS is legacy.", "Less broadcast traffic.", "Old LAN apps may need it."},
             kUser,
             kNoRestart,
             {dword("HKCU", kMarkerRootUser + R"(\Network)", "DisableNetBIOS", 1)}},
        });
}

// ---- group 2: Input Delay (all per-user, no rights needed) -----------------------------

void append_input_delay(TweakList& out) {
    // These four paths are used below HKCU, which is why the group gets by without administrator
    // rights. The accessibility path is a parent: StickyKeys, ToggleKeys and Keyboard Response are
    // added to it in the rows.
    const std::string mouse = R"(Control Panel\Mouse)";
    const std::string desktop = R"(Control Panel\Desktop)";
    const std::string keyboard = R"(Control Panel\Keyboard)";
    const std::string accessibility = R"(Control Panel\Accessibility)";
    // The mouse, keyboard and accessibility settings are strings even where they hold digits, so
    // the rows use text for them: KeyboardSpeed is "31". ForegroundLockTimeout goes in as a
    // number. Pointer acceleration depends on three values, so inp_mouse_accel_off sets MouseSpeed
    // and both thresholds to "0" in one entry.
    append_rows(
        out, "Input Delay",
        {
            {"inp_mouse_accel_off",
             "Disable Mouse Acceleration",
             {"Turns off Enhance pointer precision.", "MouseSpeed/Thresholds",
              "Acceleration is non-linear.", "1:1 mouse feel.", "Desktop may feel slower."},
             kUser,
             kNoRestart,
             {text("HKCU", mouse, "MouseSpeed", "0"), text("HKCU", mouse, "MouseThreshold1", "0"),
              text("HKCU", mouse, "MouseThreshold2", "0")}},
            {"inp_menu_delay",
             "Reduce Menu Show Delay",
             {"Lowers MenuShowDelay to 20ms.", "MenuShowDelay", "Default 400ms feels sluggish.",
              "Snappier menus.", "Menus open very fast."},
             kUser,
             kNoRestart,
             {text("HKCU", desktop, "MenuShowDelay", "20")}},
            {"inp_keyboard_repeat",
             "Max Keyboard Repeat Rate",
             {"Fastest repeat, minimal delay.", "KeyboardDelay/Speed", "Default feels slow.",
              "Faster held-key repeat.", "May be too fast for some."},
             kUser,
             kNoRestart,
             {text("HKCU", keyboard, "KeyboardDelay", "0"),
              text("HKCU", keyboard, "KeyboardSpeed", "31")}},
            {"inp_sticky_keys",
             "Disable Sticky Keys Hotkey",
             {"Blocks 5x Shift Sticky Keys.", "StickyKeys Flags", "Accidental during games.",
              "No more popups.", "Harder accidental accessibility."},
             kUser,
             kNoRestart,
             {text("HKCU", accessibility + R"(\StickyKeys)", "Flags", "506")}},
            {"inp_filter_keys",
             "Disable Filter Keys Hotkey",
             {"Blocks Filter Keys hotkey.", "Keyboard Response Flags", "Accidental activation.",
              "No Filter Keys prompt.", "Accessibility harder to trigger."},
             kUser,
             kNoRestart,
             {text("HKCU", accessibility + R"(\Keyboard Response)", "Flags", "122")}},
            {"inp_toggle_keys",
             "Disable Toggle Keys",
             {"Disables Toggle Keys sound.", "ToggleKeys Flags", "Beeps on Caps/Num.",
              "Silent lock keys.", "No audio feedback."},
             kUser,
             kNoRestart,
             {text("HKCU", accessibility + R"(\ToggleKeys)", "Flags", "58")}},
            {"inp_mouse_hover_time",
             "Faster Mouse Hover",
             {"Reduces hover time for tooltips.", "MouseHoverTime", "Default hover is slow.",
              "Faster tooltips.", "May feel jumpy."},
             kUser,
             kNoRestart,
             {text("HKCU", mouse, "MouseHoverTime", "100")}},
            {"inp_foreground_lock",
             "Reduce Foreground Lock Timeout",
             {"Lowers focus steal delay.", "ForegroundLockTimeout", "Windows delays focus.",
              "Faster window focus.", "More focus stealing."},
             kUser,
             kNoRestart,
             {dword("HKCU", desktop, "ForegroundLockTimeout", 0)}},
            // A number, although MenuShowDelay in the same key is a string: Windows stores
            // the two differently.
            {"inp_caret_timeout",
             "Caret Blink Faster",
             {"Slightly faster caret blink marker.", "CursorBlinkRate", "Visual responsiveness.",
              "Snappier caret.", "Cosmetic only."},
             kUser,
             kNoRestart,
             {dword("HKCU", desktop, "CursorBlinkRate", 500)}},
            {"inp_raw_input_pref",
             "Raw Input Preference Marker",
             {"Stores preference for raw input apps.", "VudavoReravuzid marker",
              "Games use raw input.", "Documented preference.", "Marker only."},
             kUser,
             kNoRestart,
             {dword("HKCU", kMarkerRootUser + R"(\Input)", "PreferRawInput", 1)}},
        });
}

// ---- group 3: Storage ------------------------------------------------------------------

void append_storage(TweakList& out) {
    const std::string category = "Storage";
    // Used with HKCU, so Storage Sense is switched off for the current user alone; its row is the
    // one in this group that needs no administrator rights.
    const std::string storage_policy =
        R"(Software\Microsoft\Windows\CurrentVersion\StorageSense\Parameters\StoragePolicy)";
    // Two raw strings that the compiler joins into one path; the second brings the backslash
    // between them.
    const std::string prefetch_parameters =
        R"(SYSTEM\CurrentControlSet\Control\Session Manager\Memory Management)"
        R"(\PrefetchParameters)";
    // A named list and not a direct call of append_rows, because one row becomes a different kind
    // of entry. Keeping that row in the table holds its name and texts beside the others and fixes
    // its place as the last of the seven.
    std::vector<Row> rows = {
        {"stor_last_access",
         "Disable NTFS Last Access",
         {"Stops last-access timestamp updates.", "NtfsDisableLastAccessUpdate",
          "Extra disk writes.", "Less metadata I/O.", "Some tools lose last-access."},
         kAdmin,
         kRestart,
         {dword("HKLM", kFileSystem, "NtfsDisableLastAccessUpdate", 1)}},
        {"stor_8dot3",
         "Disable 8.3 Short Names",
         {"Stops 8.3 name generation.", "NtfsDisable8dot3NameCreation", "Overhead on large dirs.",
          "Faster file ops.", "Ancient apps may break."},
         kAdmin,
         kRestart,
         {dword("HKLM", kFileSystem, "NtfsDisable8dot3NameCreation", 1)}},
        {"stor_sense_off",
         "Disable Storage Sense",
         {"Turns off auto cleanup.", "StorageSense policy", "Can delete needed files.",
          "Full control over cleanup.", "Temp growth if ignored."},
         kUser,
         kNoRestart,
         {dword("HKCU", storage_policy, "01", 0)}},
        {"stor_prefetch_off",
         "Disable Prefetch",
         {"EnablePrefetcher = 0.", "EnablePrefetcher", "SSD benefit is small.",
          "Less background I/O.", "HDD cold starts slower."},
         kAdmin,
         kRestart,
         {dword("HKLM", prefetch_parameters, "EnablePrefetcher", 0)}},
        {"stor_superfetch_off",
         "Disable SysMain Service",
         {"Sets SysMain start = disabled.", "SysMain Start", "Can cause disk thrash.",
          "Less background I/O.", "App preload gone."},
         kAdmin,
         kNoRestart,
         {dword("HKLM", R"(SYSTEM\CurrentControlSet\Services\SysMain)", "Start", 4)}},
        {"stor_ntfs_memory",
         "NTFS Memory Usage Higher",
         {"NtfsMemoryUsage = 2.", "NtfsMemoryUsage", "More cache for NTFS.", "Better FS cache.",
          "Uses more RAM."},
         kAdmin,
         kRestart,
         {dword("HKLM", kFileSystem, "NtfsMemoryUsage", 2)}},
        // A scheduled task has no registry value to set, so this row runs PowerShell instead.
        {"stor_disable_defrag_task",
         "Disable Scheduled Defrag Task",
         {"Disables ScheduledDefrag task.", "ScheduledDefrag", "Wakes disks.",
          "Less background activity.", "Manual optimize needed."},
         kAdmin,
         kNoRestart,
         {}},
    };
    for (auto& row : rows) {
        // The test goes by id, so the spelling has to match the table. Renamed in one place only,
        // the row would fall to the else branch and become a registry entry without a single value
        // to write. Its admin and restart members are not read here; the call states both flags
        // itself.
        if (row.id == "stor_disable_defrag_task") {
            // The scripts address the task by name and path. The check asks for the task's state
            // and prints APPLIED for Disabled; a task that does not exist leaves $t empty and so
            // counts as DEFAULT. SilentlyContinue keeps the cmdlets' error text out of the output.
            out.push_back(powershell(
                std::move(row.id), std::move(row.name), category, std::move(row.texts), kAdmin,
                kNoRestart,
                R"ps(Disable-ScheduledTask -TaskName "ScheduledDefrag" -TaskPath "\Microsoft\Windows\Defrag\" -ErrorAction SilentlyContinue; "APPLIED")ps",
                R"ps(Enable-ScheduledTask -TaskName "ScheduledDefrag" -TaskPath "\Microsoft\Windows\Defrag\" -ErrorAction SilentlyContinue; "RESTORED")ps",
                R"ps($t=Get-ScheduledTask -TaskName ScheduledDefrag -TaskPath "\Microsoft\Windows\Defrag\" -EA SilentlyContinue; if($t -and $t.State -eq "Disabled"){"APPLIED"}else{"DEFAULT"})ps",
                checked_settings::kScheduledDefrag));
        } else {
            out.push_back(reg(std::move(row.id), std::move(row.name), category,
                              std::move(row.texts), row.admin, row.restart,
                              std::move(row.writes)));
        }
    }
}

// ---- group 4: NVIDIA -------------------------------------------------------------------

// What an NVIDIA row with a definition of its own adds to the row's name and description.
struct NvidiaDefinition {
    // The description is absent here because it comes from the row in append_nvidia. The four
    // texts are filled by position, in the same order as in Texts.
    std::string what_it_changes;
    std::string why_it_exists;
    std::string expected_benefit;
    std::string potential_downside;
    bool admin;
    bool restart;
    // gpu_nv_dvr_off holds two values, GameDVR_Enabled and AppCaptureEnabled, while the AMD
    // template for the same purpose writes just the first.
    std::vector<RegistryValue> writes;
};

// Looks up an id and fills def for the seven NVIDIA rows that set something in Windows. For
// another id it returns false and leaves def as it was, and append_nvidia then writes a marker. A
// misspelt id therefore raises no error and quietly turns a real setting into a marker, so a new
// branch and its row need the same spelling.
bool nvidia_definition(const std::string& id, NvidiaDefinition& def) {
    if (id == "gpu_nv_hags") {
        def = {"HwSchMode",
               "GPU manages scheduling.",
               "Lower latency potential.",
               "Old drivers may glitch.",
               kAdmin,
               kRestart,
               {dword("HKLM", kGraphicsDrivers, "HwSchMode", 2)}};
    } else if (id == "gpu_nv_game_mode") {
        def = {"AutoGameModeEnabled",
               "Prioritize games.",
               "Fewer interruptions.",
               "Rare edge cases.",
               kUser,
               kNoRestart,
               {dword("HKCU", kGameBar, "AutoGameModeEnabled", 1)}};
    } else if (id == "gpu_nv_dvr_off") {
        def = {"GameDVR_Enabled",
               "Capture uses GPU.",
               "Higher FPS headroom.",
               "No instant replay.",
               kUser,
               kNoRestart,
               {dword("HKCU", kGameConfigStore, "GameDVR_Enabled", 0),
                dword("HKCU", R"(Software\Microsoft\Windows\CurrentVersion\GameDVR)",
                      "AppCaptureEnabled", 0)}};
    } else if (id == "gpu_nv_fso_off") {
        def = {"GameDVR_FSEBehaviorMode",
               "FSO can hurt pacing.",
               "More exclusive FS feel.",
               "Alt-tab quirks.",
               kUser,
               kNoRestart,
               {dword("HKCU", kGameConfigStore, "GameDVR_FSEBehaviorMode", 2)}};
    } else if (id == "gpu_nv_gpu_prio") {
        // This branch and the two after it set three different values of one key, so these entries
        // do not get in each other's way. GPU Priority 8 and the High category return in the AMD
        // group, and Priority 6 is also what both game_priority entries of the CPU group write.
        def = {"GPU Priority",
               "Higher GPU priority for games.",
               "Better GPU time for games.",
               "BG GPU delayed.",
               kAdmin,
               kNoRestart,
               {dword("HKLM", kGamesTask, "GPU Priority", 8)}};
    } else if (id == "gpu_nv_sched_high") {
        def = {"Scheduling Category",
               "High category for games.",
               "Scheduler prefers games.",
               "BG tasks delayed.",
               kAdmin,
               kNoRestart,
               {text("HKLM", kGamesTask, "Scheduling Category", "High")}};
    } else if (id == "gpu_nv_priority_6") {
        def = {"Priority",
               "Higher task priority.",
               "More CPU focus.",
               "BG CPU delayed.",
               kAdmin,
               kNoRestart,
               {dword("HKLM", kGamesTask, "Priority", 6)}};
    } else {
        return false;
    }
    return true;
}

// Turns the table into entries in table order: a row with a definition becomes a real setting, and
// the rest become markers. Ten rows give seven settings and three markers (affinity, low latency
// and shader cache). The table holds plain C strings, from which the std::string arguments of reg
// are made.
void append_nvidia(TweakList& out) {
    const std::string category = "GPU NVIDIA";
    struct NvidiaRow {
        const char* id;
        const char* name;
        const char* description;
    };
    static const NvidiaRow rows[] = {
        {"gpu_nv_hags", "Enable HAGS (Hardware GPU Scheduling)",
         "HwSchMode = 2 for lower latency path."},
        {"gpu_nv_game_mode", "Game Mode On", "Enables Windows Game Mode."},
        {"gpu_nv_dvr_off", "Disable Game DVR", "Stops background capture overhead."},
        {"gpu_nv_fso_off", "Disable Fullscreen Optimizations (global)",
         "FSO behavior mode for exclusive-like FS."},
        {"gpu_nv_gpu_prio", "Games GPU Priority High",
         "Multimedia profile Games GPU Priority = 8."},
        {"gpu_nv_sched_high", "Games Scheduling Category High",
         "Scheduling Category High for Games task."},
        {"gpu_nv_priority_6", "Games CPU Priority Boost", "Priority = 6 under Games profile."},
        {"gpu_nv_affinity", "Games Affinity Preference Marker",
         "Stores preference for game affinity tools."},
        {"gpu_nv_ulow_latency_marker", "Ultra Low Latency Preference",
         "Marker for driver ULL preference."},
        {"gpu_nv_shader_cache_marker", "Shader Cache Preference",
         "Marker recommending large shader cache."},
    };
    for (const auto& row : rows) {
        // A new def for each round, because its texts and values are moved out below and a used
        // one would be left in an unspecified state.
        NvidiaDefinition def;
        if (nvidia_definition(row.id, def)) {
            // Puts the row's description in front of the definition's four texts, which makes up
            // the five of Texts.
            out.push_back(reg(row.id, row.name, category,
                              {row.description, std::move(def.what_it_changes),
                               std::move(def.why_it_exists), std::move(def.expected_benefit),
                               std::move(def.potential_downside)},
                              def.admin, def.restart, std::move(def.writes)));
        } else {
            // Driver settings the registry does not expose: the marker's value name is the
            // entry's own id, so every marker of the group is a distinct value.
            out.push_back(reg(row.id, row.name, category,
                              {row.description, "VudavoReravuzid marker",
                               "Driver preference documentation.", "Tracks user preference.",
                               "Marker only."},
                              kUser, kNoRestart,
                              {dword("HKCU", kMarkerRootUser + R"(\GPU\NVIDIA)", row.id, 1)}));
        }
    }
}

// ---- group 5: AMD ----------------------------------------------------------------------

void append_amd(TweakList& out) {
    const std::string category = "GPU AMD";
    struct AmdTemplate {
        const char* match;  // the first template whose text occurs in the id is taken
        Texts texts;
        bool admin;
        bool restart;
        std::vector<RegistryValue> writes;
    };
    // Order matters, as the first hit wins: an id that contained both dvr and sched would get the
    // dvr template. The match texts are pieces of ids, not whole ids, so a new row whose id
    // happens to contain one of them takes that template, even if it was meant as a marker.
    const std::vector<AmdTemplate> templates = {
        {"hags",
         {"Enable hardware-accelerated GPU scheduling.", "HwSchMode", "Lower latency path.",
          "Possible latency win.", "Driver dependent."},
         kAdmin,
         kRestart,
         {dword("HKLM", kGraphicsDrivers, "HwSchMode", 2)}},
        {"dvr",
         {"Disable Game DVR capture.", "GameDVR", "Capture overhead.", "FPS headroom.",
          "No capture."},
         kUser,
         kNoRestart,
         {dword("HKCU", kGameConfigStore, "GameDVR_Enabled", 0)}},
        {"game_mode",
         {"Enable Game Mode.", "Game Mode", "Prioritize games.", "Fewer stutters.", "Edge cases."},
         kUser,
         kNoRestart,
         {dword("HKCU", kGameBar, "AutoGameModeEnabled", 1)}},
        {"gpu_prio",
         {"High GPU priority for games.", "GPU Priority", "Games need GPU priority.",
          "More GPU time.", "BG delayed."},
         kAdmin,
         kNoRestart,
         {dword("HKLM", kGamesTask, "GPU Priority", 8)}},
        {"sched",
         {"High scheduling category.", "Scheduling Category", "Scheduler prefers games.",
          "Prefer games.", "BG delayed."},
         kAdmin,
         kNoRestart,
         {text("HKLM", kGamesTask, "Scheduling Category", "High")}},
    };
    struct AmdRow {
        const char* id;
        const char* name;
    };
    // Five of these ids contain a match text and become settings; the five that end in _marker
    // contain none and become markers. The suffix itself is not tested here.
    static const AmdRow rows[] = {
        {"gpu_amd_hags", "Enable HAGS (AMD)"},
        {"gpu_amd_anti_lag_marker", "Radeon Anti-Lag Preference"},
        {"gpu_amd_boost_marker", "Radeon Boost Preference"},
        {"gpu_amd_chill_off_marker", "Disable Radeon Chill Preference"},
        {"gpu_amd_image_sharpen_marker", "Image Sharpening Preference"},
        {"gpu_amd_enhanced_sync_marker", "Enhanced Sync Preference"},
        {"gpu_amd_dvr_off", "Disable Game DVR (AMD users)"},
        {"gpu_amd_game_mode", "Game Mode On (AMD)"},
        {"gpu_amd_gpu_prio", "Games GPU Priority (AMD)"},
        {"gpu_amd_sched", "Games Scheduling High (AMD)"},
    };
    for (const auto& row : rows) {
        const std::string id = row.id;
        const AmdTemplate* chosen = nullptr;
        // For gpu_amd_gpu_prio the texts hags, dvr and game_mode are not found, and gpu_prio is
        // found at position 8, so the fourth template is taken and the loop ends before sched.
        // chosen points into templates, which is const and lives until the function returns.
        for (const auto& t : templates) {
            if (id.find(t.match) != std::string::npos) {
                chosen = &t;
                break;
            }
        }
        if (chosen) {
            // The template is copied, not moved from: it is const, and a later row may match it
            // again.
            out.push_back(reg(id, row.name, category, chosen->texts, chosen->admin,
                              chosen->restart, chosen->writes));
        } else {
            // As in the NVIDIA group, the id doubles as the value name, so gpu_amd_boost_marker is
            // stored as a value of that name in the AMD key. Changing such an id also changes
            // which registry value records the choice.
            out.push_back(reg(id, row.name, category,
                              {"AMD driver preference marker.", "VudavoReravuzid marker",
                               "Document preference.", "Tracks choice.", "Marker only."},
                              kUser, kNoRestart,
                              {dword("HKCU", kMarkerRootUser + R"(\GPU\AMD)", id, 1)}));
        }
    }
}

// ---- group 6: CPU vendors --------------------------------------------------------------

void append_cpu_vendors(TweakList& out) {
    // Both vendors share this one key, so their markers are told apart by the value name, which
    // starts with the vendor: IntelBoost and AMDBoost.
    const std::string markers = kMarkerRootUser + R"(\CPU)";
    // Adds the same five entries for each vendor, ten in all, without looking at the processor
    // that is present. For Intel the category is "CPU Intel", the id prefix cpu_intel_ and the
    // name suffix " (Intel)". The category keeps the vendor's capitals, while the ids go through
    // lower. The loop variable is a std::string made from each literal, so that + joins text.
    for (const std::string vendor : {"Intel", "AMD"}) {
        const std::string category = "CPU " + vendor;
        const std::string prefix = "cpu_" + lower(vendor) + "_";
        const std::string suffix = " (" + vendor + ")";
        // Both vendors get the same write, SystemResponsiveness 0 in the shared profile key, so
        // the Intel and the AMD entry stand for one setting.
        out.push_back(reg(prefix + "responsiveness", "System Responsiveness 0" + suffix, category,
                          {"Reserve 0% for background in multimedia profile.",
                           "SystemResponsiveness", "Default reserves 20%.",
                           "More CPU for foreground.", "BG less priority."},
                          kAdmin, kNoRestart,
                          {dword("HKLM", kSystemProfile, "SystemResponsiveness", 0)}));
        // Records a wish and does not touch the power plan; cpu_high_perf_plan in the next group
        // switches it.
        out.push_back(reg(prefix + "power_high", "Prefer High Performance" + suffix, category,
                          {"Marker + attempt to note high performance preference.",
                           "Power preference", "Balanced throttles more.",
                           "Higher sustained clocks.", "More power/heat."},
                          kUser, kNoRestart, {dword("HKCU", markers, vendor + "HighPerf", 1)}));
        out.push_back(reg(prefix + "core_parking_marker", "Core Parking Preference" + suffix,
                          category,
                          {"Stores preference to minimize core parking.", "VudavoReravuzid marker",
                           "Parked cores add latency.", "More consistent latency.",
                           "Higher idle power."},
                          kUser, kNoRestart, {dword("HKCU", markers, vendor + "NoParking", 1)}));
        out.push_back(reg(prefix + "perf_boost_marker", "Performance Boost Preference" + suffix,
                          category,
                          {"Stores preference for aggressive boost behavior.",
                           "VudavoReravuzid marker", "Boost helps burst loads.",
                           "Tracks user intent.", "Marker only."},
                          kUser, kNoRestart, {dword("HKCU", markers, vendor + "Boost", 1)}));
        // The same value as in gpu_nv_priority_6, so three entries share it.
        out.push_back(reg(prefix + "game_priority", "Games Priority High" + suffix, category,
                          {"Multimedia Games priority elevated.", "Priority",
                           "Games need CPU time.", "Better game scheduling.", "BG delayed."},
                          kAdmin, kNoRestart, {dword("HKLM", kGamesTask, "Priority", 6)}));
    }
}

// ---- group 7: power plan ---------------------------------------------------------------

void append_power_plan(TweakList& out) {
    // 8c5e7fda-... is Windows' built-in High Performance scheme, 381b4222-... Balanced. On
    // editions that hide High Performance, the scheme is first duplicated from its GUID.
    out.push_back(powershell(
        "cpu_high_perf_plan", "Activate High Performance Plan", "CPU",
        {"Sets active power scheme to High Performance.", "powercfg active scheme",
         "Balanced throttles CPU.", "Higher sustained performance.", "More power and heat."},
        kUser, kNoRestart,
        R"ps(powercfg /setactive 8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c; if($LASTEXITCODE -ne 0){powercfg -duplicatescheme 8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c|Out-Null; powercfg /setactive 8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c}; "APPLIED")ps",
        R"ps(powercfg /setactive 381b4222-f694-41f0-9685-ff5bb260df2e; "RESTORED")ps",
        R"ps($a=powercfg /getactivescheme; if($a -match "8c5e7fda"){"APPLIED"}else{"DEFAULT"})ps",
        checked_settings::kHighPerformanceScheme));
}

// ---- group 8: Debloat services ---------------------------------------------------------

void append_debloat_services(TweakList& out) {
    struct ServiceRow {
        const char* service;  // the service's key name, case as Windows spells it
        const char* name;
        const char* description;
    };
    static const ServiceRow rows[] = {
        {"DiagTrack", "Disable Diagnostics Tracking", "Connected User Experiences and Telemetry."},
        {"dmwappushservice", "Disable WAP Push Service",
         "Device Management Wireless Application Protocol."},
        {"RetailDemo", "Disable Retail Demo Service", "Retail demo mode service."},
        {"RemoteRegistry", "Disable Remote Registry", "Remote registry access."},
        {"WSearch", "Disable Windows Search Service", "Indexing service (optional)."},
        {"XblAuthManager", "Disable Xbox Auth Manager", "Xbox Live auth (if unused)."},
        {"XblGameSave", "Disable Xbox Game Save", "Xbox cloud save service."},
        {"XboxNetApiSvc", "Disable Xbox Networking", "Xbox networking service."},
        {"WMPNetworkSvc", "Disable WMP Network Sharing", "Windows Media Player sharing."},
        {"Fax", "Disable Fax Service", "Fax service if unused."},
    };
    // Each row yields one registry entry that sets the service's Start value. For Fax the id is
    // debloat_fax, the key SYSTEM\CurrentControlSet\Services\Fax and the second text "Service Fax
    // Start=4". The group calls reg directly because Row has no place for a default value.
    for (const auto& row : rows) {
        const std::string service = row.service;
        // The raw string ends in a backslash, which an ordinary literal would have to double. The
        // name keeps its capitals here and is lowered just for the id.
        const std::string key = R"(SYSTEM\CurrentControlSet\Services\)" + service;
        // Start 4 is Disabled; without a backup the service goes back to 3, Manual, which is
        // safe for every service of the list whatever it was before.
        out.push_back(reg("debloat_" + lower(service), row.name, "Debloat",
                          {row.description, "Service " + service + " Start=4",
                           "Unused service overhead.", "Less background work.",
                           "Feature unavailable if needed."},
                          kAdmin, kNoRestart, {dword("HKLM", key, "Start", 4)},
                          {dword("HKLM", key, "Start", 3)}));
    }
}

// ---- group 9: single Debloat entries ---------------------------------------------------

void append_debloat_singles(TweakList& out) {
    // These entries share the category Debloat and the prefix debloat_ with the services above, so
    // the ids of both groups must stay apart. Telemetry and activity history are policies under
    // HKLM and need administrator rights; the other six write to the user's own hive. debloat_tips
    // is the one row with two values.
    append_rows(
        out, "Debloat",
        {
            {"debloat_telemetry",
             "Telemetry Security Level",
             {"AllowTelemetry = 0.", "AllowTelemetry", "Reduce diagnostic data.", "More privacy.",
              "Fewer diagnostics."},
             kAdmin,
             kNoRestart,
             {dword("HKLM", R"(SOFTWARE\Policies\Microsoft\Windows\DataCollection)",
                    "AllowTelemetry", 0)}},
            {"debloat_ads_id",
             "Disable Advertising ID",
             {"AdvertisingInfo Enabled = 0.", "AdvertisingInfo", "Cross-app ads tracking.",
              "Less tracking.", "Less personalized ads."},
             kUser,
             kNoRestart,
             {dword("HKCU", R"(Software\Microsoft\Windows\CurrentVersion\AdvertisingInfo)",
                    "Enabled", 0)}},
            {"debloat_activity",
             "Disable Activity History",
             {"Publish/Upload user activities off.", "PublishUserActivities",
              "Timeline data collection.", "More privacy.", "Timeline weaker."},
             kAdmin,
             kNoRestart,
             {dword("HKLM", R"(SOFTWARE\Policies\Microsoft\Windows\System)",
                    "PublishUserActivities", 0)}},
            {"debloat_bing_search",
             "Disable Bing in Start",
             {"BingSearchEnabled = 0.", "BingSearchEnabled", "Start sends web queries.",
              "Local-only search.", "No web results."},
             kUser,
             kNoRestart,
             {dword("HKCU", R"(Software\Microsoft\Windows\CurrentVersion\Search)",
                    "BingSearchEnabled", 0)}},
            {"debloat_feedback",
             "Disable Feedback Prompts",
             {"SIUF rules zeroed.", "SIUF Rules", "Feedback interruptions.", "Fewer prompts.",
              "Less feedback to MS."},
             kUser,
             kNoRestart,
             {dword("HKCU", R"(Software\Microsoft\Siuf\Rules)", "NumberOfSIUFInPeriod", 0)}},
            {"debloat_tips",
             "Disable Windows Tips",
             {"SoftLanding / tips off.", "ContentDeliveryManager tips", "Tip notifications.",
              "Fewer nags.", "Miss tips."},
             kUser,
             kNoRestart,
             {dword("HKCU", kContentDelivery, "SoftLandingEnabled", 0),
              dword("HKCU", kContentDelivery, "SubscribedContent-338389Enabled", 0)}},
            {"debloat_suggested",
             "Disable Suggested Apps",
             {"SilentInstalledAppsEnabled = 0.", "ContentDeliveryManager",
              "Suggested app installs.", "No suggestion installs.", "Miss suggestions."},
             kUser,
             kNoRestart,
             {dword("HKCU", kContentDelivery, "SilentInstalledAppsEnabled", 0)}},
            {"debloat_lock_tips",
             "Disable Lock Screen Tips",
             {"Rotating lock screen tips off.", "ContentDeliveryManager",
              "Lock screen ads/tips.", "Cleaner lock screen.", "None."},
             kUser,
             kNoRestart,
             {dword("HKCU", kContentDelivery, "RotatingLockScreenOverlayEnabled", 0)}},
        });
}

// ---- group 10: Hardware ----------------------------------------------------------------

void append_hardware(TweakList& out) {
    const std::string category = "Hardware";
    const std::string markers = kMarkerRootUser + R"(\Hardware)";
    // The same path as in append_input_delay, used here for the two per-user shutdown timeouts.
    const std::string desktop = R"(Control Panel\Desktop)";
    // The group is built in three steps, registry rows, the hibernation script and registry rows
    // again, which puts hw_disable_hibernate seventh of nine. Four of the six rows here are
    // markers in the program's Hardware key: PCI, storage controller, HPET and MSI.
    append_rows(
        out, category,
        {
            {"hw_usb_selective",
             "Disable USB Selective Suspend",
             {"DisableSelectiveSuspend.", "USB selective suspend", "Causes USB lag/disconnects.",
              "Stable peripherals.", "Slight power use."},
             kAdmin,
             kNoRestart,
             {dword("HKLM", R"(SYSTEM\CurrentControlSet\Services\USB)", "DisableSelectiveSuspend",
                    1)}},
            {"hw_pci_link_power_marker",
             "PCI Power Saving Preference Off",
             {"Marker against aggressive ASPM.", "VudavoReravuzid marker",
              "ASPM can add latency.", "Tracks preference.", "Marker only."},
             kUser,
             kNoRestart,
             {dword("HKCU", markers, "DisableASPMPref", 1)}},
            {"hw_mmc_storage_marker",
             "Storage Controller Preference",
             {"Marker for MMC/AHCI preference.", "VudavoReravuzid marker",
              "Controller mode matters.", "Tracks preference.", "Marker only."},
             kUser,
             kNoRestart,
             {dword("HKCU", markers, "PreferAHCI", 1)}},
            {"hw_hpet_marker",
             "HPET Preference Marker",
             {"Document HPET preference.", "VudavoReravuzid marker", "Timer source debates.",
              "Tracks choice.", "Marker only."},
             kUser,
             kNoRestart,
             {dword("HKCU", markers, "HPETPref", 1)}},
            {"hw_msi_mode_marker",
             "MSI Mode Preference",
             {"Marker for MSI interrupt preference.", "VudavoReravuzid marker",
              "MSI can reduce DPC latency.", "Tracks preference.", "Marker only."},
             kUser,
             kNoRestart,
             {dword("HKCU", markers, "PreferMSI", 1)}},
            {"hw_gpu_scheduling",
             "Hardware GPU Scheduling",
             {"HwSchMode = 2.", "HwSchMode", "GPU scheduling offload.", "Latency potential.",
              "Driver dependent."},
             kAdmin,
             kRestart,
             {dword("HKLM", kGraphicsDrivers, "HwSchMode", 2)}},
        });

    // The check reads HibernateEnabled from the registry: 0 means APPLIED, and a missing value or
    // any other number counts as DEFAULT. The work itself is left to powercfg, because it also
    // deletes or recreates hiberfil.sys, which a registry write alone would not do.
    out.push_back(powershell(
        "hw_disable_hibernate", "Disable Hibernate", category,
        {"Turns off hibernation and removes hiberfil.sys.", "powercfg /hibernate off",
         "Large hiberfil.sys.", "Frees disk space.", "No hibernate / hybrid sleep."},
        kAdmin, kNoRestart, R"ps(powercfg /hibernate off; "APPLIED")ps",
        R"ps(powercfg /hibernate on; "RESTORED")ps",
        R"ps($h=Get-ItemProperty HKLM:\SYSTEM\CurrentControlSet\Control\Power -Name HibernateEnabled -EA SilentlyContinue; if($h -and $h.HibernateEnabled -eq 0){"APPLIED"}else{"DEFAULT"})ps",
        checked_settings::kHibernation));

    // hw_mmc_timeout spans both hives: two timeouts for the user's programs in HKCU and one for
    // services in HKLM, and that last one is why it needs administrator rights. All three are
    // strings that hold milliseconds, so "2000" is two seconds.
    append_rows(
        out, category,
        {
            {"hw_mmc_timeout",
             "Faster Shutdown Timeouts",
             {"HungApp / WaitToKill shorter.", "WaitToKill timeouts", "Default waits long.",
              "Faster shutdown.", "Apps may not save."},
             kAdmin,
             kNoRestart,
             {text("HKCU", desktop, "WaitToKillAppTimeout", "2000"),
              text("HKCU", desktop, "HungAppTimeout", "1000"),
              text("HKLM", R"(SYSTEM\CurrentControlSet\Control)", "WaitToKillServiceTimeout",
                   "2000")}},
            {"hw_startup_delay",
             "Disable Startup Delay",
             {"StartupDelayInMSec = 0.", "Serialize StartupDelay", "Artificial startup wait.",
              "Faster startup apps.", "Rare races."},
             kUser,
             kNoRestart,
             {dword("HKCU", kExplorer + R"(\Serialize)", "StartupDelayInMSec", 0)}},
        });
}

// ---- group 11: Windows UI --------------------------------------------------------------

void append_windows_ui(TweakList& out) {
    // A smaller form of Row: the description serves as two texts, the last three texts are the
    // same for the whole group, and there is room for one registry value. An entry that needs two
    // values or a restart does not fit here and has to go through append_rows or reg.
    struct UiRow {
        const char* id;
        const char* name;
        const char* description;  // also the what-it-changes text
        // True for ui_verbose_status alone, the one row that writes to HKLM.
        bool admin;
        RegistryValue write;
    };
    const std::vector<UiRow> rows = {
        {"ui_show_ext", "Show File Extensions", "HideFileExt = 0.", kUser,
         dword("HKCU", kExplorerAdvanced, "HideFileExt", 0)},
        // Also defined, with fuller texts and defaults, by the hand-written Windows UI list;
        // that definition comes first and this one is dropped when the catalog is assembled.
        {"ui_show_hidden", "Show Hidden Files", "Hidden = 1.", kUser,
         dword("HKCU", kExplorerAdvanced, "Hidden", 1)},
        {"ui_show_system", "Show Super Hidden", "ShowSuperHidden = 1.", kUser,
         dword("HKCU", kExplorerAdvanced, "ShowSuperHidden", 1)},
        {"ui_no_transparency", "Disable Transparency", "EnableTransparency = 0.", kUser,
         dword("HKCU", R"(Software\Microsoft\Windows\CurrentVersion\Themes\Personalize)",
               "EnableTransparency", 0)},
        {"ui_classic_menu", "Classic Context Menu (Win11)", "CLSID InprocServer32 empty.", kUser,
         text("HKCU", kClassicContextMenuKey, "", "")},
        {"ui_end_task", "Taskbar End Task", "TaskbarEndTask = 1.", kUser,
         dword("HKCU", kExplorerAdvanced + R"(\TaskbarDeveloperSettings)", "TaskbarEndTask", 1)},
        {"ui_taskbar_small", "Smaller Taskbar Buttons Preference", "TaskbarSi related marker.",
         kUser, dword("HKCU", kExplorerAdvanced, "TaskbarSi", 0)},
        {"ui_snap_assist_off", "Disable Snap Assist", "SnapAssist = 0.", kUser,
         dword("HKCU", kExplorerAdvanced, "SnapAssist", 0)},
        {"ui_suggest_off", "Disable Start Suggestions", "SystemPaneSuggestions = 0.", kUser,
         dword("HKCU", kContentDelivery, "SystemPaneSuggestionsEnabled", 0)},
        {"ui_people_off", "Hide People Bar", "PeopleBand = 0.", kUser,
         dword("HKCU", kExplorerAdvanced + R"(\People)", "PeopleBand", 0)},
        {"ui_task_view_off", "Hide Task View Button", "ShowTaskViewButton = 0.", kUser,
         dword("HKCU", kExplorerAdvanced, "ShowTaskViewButton", 0)},
        {"ui_widgets_off", "Disable Widgets (TaskbarDa)", "TaskbarDa = 0.", kUser,
         dword("HKCU", kExplorerAdvanced, "TaskbarDa", 0)},
        {"ui_search_icon", "Search Icon Only", "SearchboxTaskbarMode = 1.", kUser,
         dword("HKCU", R"(Software\Microsoft\Windows\CurrentVersion\Search)",
               "SearchboxTaskbarMode", 1)},
        {"ui_verbose_status", "Verbose Boot/Shutdown Status", "VerboseStatus = 1.", kAdmin,
         dword("HKLM", R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Policies\System)",
               "VerboseStatus", 1)},
        {"ui_no_lock_tips", "No Lock Screen Slideshow",
         "NoLockScreen related tips off already covered.", kUser,
         dword("HKCU", kContentDelivery, "RotatingLockScreenEnabled", 0)},
        {"ui_alt_tab", "Alt-Tab Classic Preference", "MultiTasking AltTabSettings.", kUser,
         dword("HKCU", kExplorerAdvanced, "MultiTaskingAltTabFilter", 3)},
        {"ui_explorer_this_pc", "Open Explorer to This PC", "LaunchTo = 1.", kUser,
         dword("HKCU", kExplorerAdvanced, "LaunchTo", 1)},
        {"ui_compact_view", "Explorer Compact View", "UseCompactMode = 1.", kUser,
         dword("HKCU", kExplorerAdvanced, "UseCompactMode", 1)},
        {"ui_no_recent", "Hide Recent Files in Quick Access", "ShowRecent = 0.", kUser,
         dword("HKCU", kExplorer, "ShowRecent", 0)},
        {"ui_no_frequent", "Hide Frequent Folders", "ShowFrequent = 0.", kUser,
         dword("HKCU", kExplorer, "ShowFrequent", 0)},
    };
    for (const auto& row : rows) {
        // The description is passed twice, as the first and the second text. The braces around
        // write make a list of one value, which is copied because the rows are const.
        out.push_back(reg(row.id, row.name, "Windows UI",
                          {row.description, row.description, "UI preference.", "Cleaner UX.",
                           "Cosmetic."},
                          row.admin, kNoRestart, {row.write}));
    }
}

// ---- group 12: closing entries ---------------------------------------------------------

void append_closing(TweakList& out) {
    // The closing entries cover three categories, Performance, Privacy and System, and come to
    // nine. Performance takes two calls of append_rows with the PowerShell entry between them, so
    // that entry stands right after the marker it belongs to. Moving a row from one call to the
    // other changes the order of the cards.
    append_rows(out, "Performance",
                {
                    {"perf_visual_best",
                     "Visual Effects Best Performance",
                     {"VisualFXSetting = 2.", "VisualFXSetting", "Effects cost GPU/CPU.",
                      "Snappier UI.", "Less pretty."},
                     kUser,
                     kNoRestart,
                     {dword("HKCU", kExplorer + R"(\VisualEffects)", "VisualFXSetting", 2)}},
                    // Records the choice only; the PowerShell entry below does the work.
                    {"perf_mem_compress_marker",
                     "Memory Compression Preference",
                     {"Handled via separate PS if applied.", "MMAgent",
                      "CPU cost of compression.", "Preference tracked.", "Marker."},
                     kUser,
                     kNoRestart,
                     {dword("HKCU", kMarkerRootUser + R"(\Performance)", "DisableMemCompress",
                            1)}},
                });

    // Does what the marker above merely records; they are separate entries, and nothing here links
    // one to the other. The check compares with $false, so if Get-MMAgent returns nothing the
    // comparison does not hold and the state is DEFAULT.
    out.push_back(powershell(
        "perf_mem_compress_off", "Disable Memory Compression", "Performance",
        {"Disable-MMAgent -MemoryCompression", "Memory compression", "Uses CPU under pressure.",
         "Less CPU use when RAM tight.", "More paging if low RAM."},
        kAdmin, kNoRestart,
        R"ps(Disable-MMAgent -MemoryCompression -EA SilentlyContinue; 'APPLIED')ps",
        R"ps(Enable-MMAgent -MemoryCompression -EA SilentlyContinue; 'RESTORED')ps",
        R"ps(if((Get-MMAgent).MemoryCompression -eq $false){'APPLIED'}else{'DEFAULT'})ps",
        checked_settings::kMemoryCompression));

    append_rows(out, "Performance",
                {
                    {"perf_svc_host_split",
                     "Ensure Svchost Split Threshold High",
                     {"SvcHostSplitThresholdInKB large.", "SvcHostSplitThresholdInKB",
                      "Grouping services.", "Better isolation on modern RAM.", "More processes."},
                     kAdmin,
                     kRestart,
                     {dword("HKLM", R"(SYSTEM\CurrentControlSet\Control)",
                            "SvcHostSplitThresholdInKB", 4294967295u)}},
                });

    // The location, camera and microphone markers go into this one key of the program, so the
    // privacy settings of Windows itself stay as they were.
    const std::string privacy_markers = kMarkerRootUser + R"(\Privacy)";
    append_rows(out, "Privacy",
                {
                    {"priv_location_off",
                     "Disable Location (policy style marker)",
                     {"User preference against location.", "VudavoReravuzid marker",
                      "Location privacy.", "Tracks preference.", "Marker."},
                     kUser,
                     kNoRestart,
                     {dword("HKCU", privacy_markers, "DisableLocation", 1)}},
                    {"priv_camera_marker",
                     "Camera Access Preference",
                     {"Prefer deny for unused apps.", "VudavoReravuzid marker", "Camera privacy.",
                      "Tracks preference.", "Marker."},
                     kUser,
                     kNoRestart,
                     {dword("HKCU", privacy_markers, "RestrictCamera", 1)}},
                    {"priv_mic_marker",
                     "Microphone Access Preference",
                     {"Prefer deny for unused apps.", "VudavoReravuzid marker", "Mic privacy.",
                      "Tracks preference.", "Marker."},
                     kUser,
                     kNoRestart,
                     {dword("HKCU", privacy_markers, "RestrictMic", 1)}},
                });

    // Both rows write to HKLM and need administrator rights. Fast startup builds on hibernation,
    // so hw_disable_hibernate ends it as well, while sys_fast_startup_off leaves hibernation
    // itself available.
    append_rows(
        out, "System",
        {
            {"sys_no_auto_reboot",
             "No Auto Reboot with Logged On Users",
             {"NoAutoRebootWithLoggedOnUsers.", "WindowsUpdate AU", "Unexpected reboots.",
              "No forced reboot while logged on.", "Updates wait longer."},
             kAdmin,
             kNoRestart,
             {dword("HKLM", R"(SOFTWARE\Policies\Microsoft\Windows\WindowsUpdate\AU)",
                    "NoAutoRebootWithLoggedOnUsers", 1)}},
            {"sys_fast_startup_off",
             "Disable Fast Startup",
             {"HiberbootEnabled = 0.", "HiberbootEnabled", "Fast startup can cause driver issues.",
              "Cleaner boots.", "Slightly slower boot."},
             kAdmin,
             kNoRestart,
             {dword("HKLM", R"(SYSTEM\CurrentControlSet\Control\Session Manager\Power)",
                    "HiberbootEnabled", 0)}},
        });
}

}  // namespace

// Builds the whole list anew at each call and hands it to the caller; this function keeps nothing
// between calls. The groups read this file's global strings, so the call must not come from a
// static initialiser in another file, where those strings may not exist yet. The groups run no
// script and write no registry value themselves; they describe entries.
TweakList get_bulk_tweaks() {
    TweakList out;
    // The sum of the groups: 10 network, 10 input, 7 storage, 10 NVIDIA, 10 AMD, 10 CPU, 1 power
    // plan, 10 services, 8 single Debloat, 9 hardware, 20 Windows UI and 9 closing entries. It
    // just saves reallocations, so an outdated number costs a little time and changes nothing in
    // the result.
    out.reserve(114);
    append_network(out);
    append_input_delay(out);
    append_storage(out);
    append_nvidia(out);
    append_amd(out);
    append_cpu_vendors(out);
    // Adds its one entry under the plain category CPU, apart from CPU Intel and CPU AMD.
    append_power_plan(out);
    append_debloat_services(out);
    append_debloat_singles(out);
    append_hardware(out);
    // ui_show_hidden is still part of the 20 entries here, as this function drops no duplicates.
    append_windows_ui(out);
    append_closing(out);
    return out;
}

}  // namespace keldo
