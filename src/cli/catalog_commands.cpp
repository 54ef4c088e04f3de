// list and show: the catalog as data. Neither reads nor changes the system.

#include <algorithm>

#include "cli/commands.h"
#include "cli/text_table.h"
#include "cli/tweak_json.h"
#include "cli/usage_error.h"
#include "tweaks/powershell_tweak.h"
#include "tweaks/registry_tweak.h"
#include "tweaks/service_tweak.h"
#include "tweaks/tweak_facts.h"

namespace keldo::cli {

namespace {

// One word for the table's rights column; a tweak that needs neither gets "-", so the cell is not
// blank.
std::string rights_word(const TweakMeta& m) {
    if (m.requires_admin && m.restart_required) return "admin,restart";
    if (m.requires_admin) return "admin";
    if (m.restart_required) return "restart";
    return "-";
}

std::string yes_no(bool b) {
    return b ? "yes" : "no";
}

// Prints a titled block with one "key = value (type)" line for each value. An empty list prints
// "none", which shows that the tweak has no such values.
void print_registry_values(std::ostream& out, const std::string& title,
                           const std::vector<RegistryValue>& values) {
    out << '\n' << title << ":\n";
    if (values.empty()) {
        out << "  none\n";
        return;
    }
    for (const auto& v : values) {
        out << "  " << v.value_key() << " = " << display_value(v.value) << " ("
            << reg_type_name(v.reg_type) << ")\n";
    }
}

// An empty script prints "none", like an empty list in print_registry_values, so the title does
// not stand alone.
void print_script(std::ostream& out, const std::string& title, const std::string& script) {
    out << '\n' << title << ":\n";
    print_indented(out, script.empty() ? "none" : script, "  ");
}

}  // namespace

// Selects tweaks from the catalog, all of them or one category, and prints them as a JSON array or
// as a table. It calls no connect_system, so it works without access to the registry or the system
// tools.
int run_list(CommandContext& ctx, const std::vector<std::string>& args) {
    const auto parsed =
        ParsedArguments::parse("list", args, {{"--category", true}, {"--json", false}});
    if (parsed.help()) {
        ctx.out << help_text("list");
        return kExitOk;
    }
    if (!parsed.positionals().empty()) {
        throw UsageError("unexpected argument '" + parsed.positionals().front() + "' for 'list'");
    }

    std::vector<const BaseTweak*> tweaks;
    if (const auto category = parsed.value("--category")) {
        const auto categories = ctx.engine().get_categories();
        // The name has to match exactly, upper and lower case included. An unknown category is a
        // usage error, so a typing mistake is not taken for an empty category.
        if (std::find(categories.begin(), categories.end(), *category) == categories.end()) {
            throw UsageError("unknown category '" + *category + "'");
        }
        tweaks = ctx.engine().get_by_category(*category);
    } else {
        tweaks = ctx.engine().get_all();
    }

    // Returns before the table is built, so the closing sentence about preferences does not get
    // into the JSON.
    if (parsed.flag("--json")) {
        Json list = Json::array();
        for (const auto* t : tweaks) {
            list.push_back(tweak_to_json(*t));
        }
        ctx.print_json(list);
        return kExitOk;
    }
    TextTable table;
    int preferences = 0;
    for (const auto* t : tweaks) {
        // Such a row gets a sixth cell with the note in brackets, while the other rows have five,
        // so the table has to accept rows of different lengths.
        if (records_preference_only(*t)) {
            ++preferences;
            table.add_row({t->meta.id, t->meta.category, kind_name(*t), rights_word(t->meta),
                           t->meta.name, std::string("[") + kPreferenceOnlyNote + "]"});
        } else {
            table.add_row(
                {t->meta.id, t->meta.category, kind_name(*t), rights_word(t->meta), t->meta.name});
        }
    }
    table.print(ctx.out);
    // Left out when no listed tweak is of that kind. Both numbers count the listed tweaks, so with
    // --category they describe that category and not the whole catalog.
    if (preferences > 0) {
        ctx.out << '\n'
                << tweaks.size() << " tweaks, " << preferences
                << " of them record a preference only and change nothing in Windows.\n";
    }
    return kExitOk;
}

// Prints one tweak in full: its facts, the explanatory texts and then what its kind writes or
// runs. Like run_list, it only prints catalog data and does not look at the current state of the
// system.
int run_show(CommandContext& ctx, const std::vector<std::string>& args) {
    const auto parsed = ParsedArguments::parse("show", args, {{"--json", false}});
    if (parsed.help()) {
        ctx.out << help_text("show");
        return kExitOk;
    }
    if (parsed.positionals().empty()) {
        throw UsageError("'show' needs a tweak id");
    }
    // Exactly one id is accepted; the error names the first surplus argument.
    if (parsed.positionals().size() > 1) {
        throw UsageError("unexpected argument '" + parsed.positionals()[1] + "' for 'show'");
    }
    // The result is used without a check, so an unknown id has to end in an exception inside
    // require_tweak.
    const BaseTweak& tweak = ctx.require_tweak(parsed.positionals().front());
    if (parsed.flag("--json")) {
        ctx.print_json(tweak_to_json(tweak));
        return kExitOk;
    }

    const TweakMeta& m = tweak.meta;
    std::ostream& out = ctx.out;
    out << m.id << ": " << m.name << '\n';
    TextTable facts;
    facts.add_row({"Category:", m.category});
    facts.add_row({"Kind:", kind_name(tweak)});
    facts.add_row({"Requires admin:", yes_no(m.requires_admin)});
    facts.add_row({"Restart required:", yes_no(m.restart_required)});
    facts.add_row({"Reversible:", yes_no(m.reversible)});
    facts.add_row({"Backup available:", yes_no(m.backup_available)});
    facts.add_row({"Recommended:", yes_no(m.recommended)});
    facts.add_row({"Preference only:", yes_no(records_preference_only(tweak))});
    facts.print(out);
    if (records_preference_only(tweak)) {
        out << "\nRecords a preference only: it changes nothing in Windows.\n";
    }

    // Holds pointers to the texts in the tweak's own metadata, which avoids copying them; they are
    // valid as long as the tweak is.
    const std::pair<const char*, const std::string*> texts[] = {
        {"What does it do?", &m.description},
        {"What does it modify?", &m.what_it_changes},
        {"Why use it?", &m.why_it_exists},
        {"Expected benefit", &m.expected_benefit},
        {"Potential downside", &m.potential_downside},
    };
    for (const auto& [title, text] : texts) {
        out << '\n' << title << '\n';
        print_indented(out, *text, "  ");
    }

    // The three kinds exclude each other. A tweak of another kind ends after the texts above, so a
    // new kind needs its own branch here to show what it does.
    if (const auto* reg = tweak_as<RegistryTweak>(tweak)) {
        print_registry_values(out, "Writes", reg->values_to_set);
        print_registry_values(out, "Defaults", reg->default_values);
    } else if (const auto* ps = tweak_as<PowerShellTweak>(tweak)) {
        print_script(out, "Apply script", ps->apply_script);
        print_script(out, "Restore script", ps->restore_script);
        print_script(out, "State check script", ps->state_check_script);
        // This is the text to compare with the output of the state check script printed just
        // above.
        out << "\nApplied when the state check prints: " << ps->applied_indicator << '\n';
    } else if (const auto* svc = tweak_as<ServiceTweak>(tweak)) {
        out << "\nService: " << svc->service_name << " (start type " << svc->desired_start_type
            << ", " << svc->desired_state << ")\n";
    }
    return kExitOk;
}

}  // namespace keldo::cli
