/*
 * Looks up interface texts by key in one fixed table and keeps the process-wide language as a
 * single flag, English until something else is set. A lookup reads the flag at the moment of the
 * call, so a text already handed out does not follow a later change. Setting the language stores
 * the flag first and then calls the one registered listener, which therefore finds the new
 * language already in force.
 */
#include "core/strings.h"

#include <array>
#include <atomic>
#include <utility>

namespace keldo {

namespace {

struct Entry {
    std::string_view key;
    std::string_view en;
    std::string_view de;
};

// The size is part of the type: a row beyond it does not compile, and a missing one leaves an
// empty entry at the end, so change it together with the rows.
constexpr std::array<Entry, 30> kStrings{{
    {"dashboard", "Dashboard", "Dashboard"},
    {"dashboard_sub", "System overview and optimization status",
     "System\u00fcbersicht und Optimierungsstatus"},
    {"tweaks", "Apply Tweaks", "Tweaks anwenden"},
    {"network", "Network", "Netzwerk"},
    {"network_sub", "DNS presets for lower latency and privacy. Admin required.",
     "DNS-Presets f\u00fcr Latenz und Privatsph\u00e4re. Admin erforderlich."},
    {"information", "Information", "Information"},
    {"settings", "Settings", "Einstellungen"},
    {"settings_sub", "Customize appearance, language, and behaviour",
     "Erscheinungsbild, Sprache und Verhalten"},
    {"profile", "Profile", "Profil"},
    {"credits", "Credits", "Credits"},
    {"os", "Operating System", "Betriebssystem"},
    {"cpu", "Processor", "Prozessor"},
    {"gpu", "Graphics", "Grafik"},
    {"ram", "Memory", "Arbeitsspeicher"},
    {"storage", "Storage", "Speicher"},
    {"admin", "Privileges", "Rechte"},
    {"tweaks_status", "Tweaks loaded", "Tweaks geladen"},
    {"boot", "Uptime", "Laufzeit"},
    {"net", "Network adapters", "Netzwerkadapter"},
    {"quick_actions", "Quick actions", "Schnellaktionen"},
    {"open_tweaks", "Open tweaks", "Tweaks \u00f6ffnen"},
    {"create_restore", "Create restore point", "Wiederherstellungspunkt"},
    {"refresh", "Refresh", "Aktualisieren"},
    {"language", "Language", "Sprache"},
    {"language_hint", "UI language for labels and messages",
     "UI-Sprache f\u00fcr Beschriftungen und Meldungen"},
    {"admin_yes", "Administrator", "Administrator"},
    {"admin_no", "Standard user", "Standardbenutzer"},
    {"guest", "Guest", "Gast"},
    {"not_signed_in", "Not signed in", "Nicht angemeldet"},
    {"signed_in", "Signed in", "Angemeldet"},
}};

// Read and written by the interface thread only; atomic so a stray read elsewhere is harmless.
std::atomic<bool> german{false};

// A function-local static is built on first use, so the listener exists even for a call made
// during static initialization.
std::function<void(const std::string&)>& language_listener() {
    static std::function<void(const std::string&)> listener;
    return listener;
}

}  // namespace

void set_language(std::string_view code) {
    // Only the first two letters count: "de", "DE" and "de-AT" give German, anything else, an
    // empty code included, gives English. The size test must come before the indexing.
    german = code.size() >= 2 && (code[0] == 'd' || code[0] == 'D') &&
             (code[1] == 'e' || code[1] == 'E');
    if (language_listener()) language_listener()(get_language());
}

void set_language_listener(std::function<void(const std::string&)> listener) {
    // Replaces the earlier listener; the new one first hears of the language at the next
    // set_language.
    language_listener() = std::move(listener);
}

std::string get_language() {
    return german ? "de" : "en";
}

std::string t(std::string_view key) {
    for (const auto& entry : kStrings) {
        if (entry.key != key) continue;
        // An empty German text falls back to the English one, and an empty English text to the
        // key.
        const std::string_view text = german && !entry.de.empty() ? entry.de : entry.en;
        return std::string(text.empty() ? key : text);
    }
    return std::string(key);
}

}  // namespace keldo
