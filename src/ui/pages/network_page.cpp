/*
 * Builds a card with an Apply button for each DNS preset and keeps a status card in step with two
 * background jobs, the adapter listing and a change. Each job hands its outcome to a handler,
 * which stores it in the page's fields and then redraws the labels from those fields. The same
 * redraws are registered for language changes, so a text that depends on state has to be derivable
 * from the fields at any moment. The listing and a change may overlap and end in either order;
 * flags decide whose server readings stay and when the buttons come back.
 */
#include "ui/pages/network_page.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <utility>

#include "core/admin_rights.h"
#include "ui/pages/app_context.h"
#include "ui/support/background.h"
#include "ui/support/retranslated.h"
#include "ui/widgets/glass_card.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/page_scroll.h"

namespace keldo {

namespace {

// A string_view need not end in a null character, so the length is passed along instead of letting
// Qt search for the end.
QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The presets' texts that are not names, for translation; the provider names stay as they are.
[[maybe_unused]] constexpr const char* kPresetTexts[] = {
    QT_TRANSLATE_NOOP("DnsPreset", "Automatic (DHCP)"),
    QT_TRANSLATE_NOOP("DnsPreset", "Let your router / ISP assign DNS automatically."),
    QT_TRANSLATE_NOOP("DnsPreset", "Fast, privacy-focused DNS by Cloudflare."),
    QT_TRANSLATE_NOOP("DnsPreset", "Reliable public DNS by Google."),
    QT_TRANSLATE_NOOP("DnsPreset", "Security-focused DNS with malware blocking."),
    QT_TRANSLATE_NOOP("DnsPreset", "DNS with ad & tracker filtering."),
    QT_TRANSLATE_NOOP("DnsPreset", "Cisco OpenDNS public resolvers."),
};

// translate() needs a null-terminated string, which a view does not promise; the temporary copy
// lives until the call is over. A text without a translation comes back unchanged.
QString preset_text(std::string_view text) {
    return QCoreApplication::translate("DnsPreset", std::string(text).c_str());
}

// The primary address decides: without one the line reads "Automatic", even if a secondary were
// set. With primary A and secondary B it reads "A  ·  B", with A alone just "A".
QString address_line(const dns::DnsPreset& preset) {
    if (!preset.primary) return QCoreApplication::translate("keldo::NetworkPage", "Automatic");
    QString line = q(*preset.primary);
    if (preset.secondary) line += QStringLiteral("  ·  ") + q(*preset.secondary);
    return line;
}

// The entry that describes every adapter at once (the resolver configuration on Linux).
const platform::AdapterDnsServers* shared_entry(const platform::DnsServerList& servers) {
    // An empty adapter name marks the shared entry. The pointer returned refers into the caller's
    // list, so it must not be kept beyond that list or across a change to it.
    for (const auto& entry : servers.adapters) {
        if (entry.adapter.empty()) return &entry;
    }
    return nullptr;
}

}  // namespace

NetworkPage::NetworkPage(const AppContext&, QWidget* parent) : NetworkPage(parent) {}

NetworkPage::NetworkPage(QWidget* parent) : Page(parent), admin_(is_admin()) {
    // The widgets have to exist before the listing starts, because its handlers write to the
    // labels and buttons made here.
    _build();
    _list_adapters();
}

// Work still running owns everything it uses; its result is dropped with the page.
NetworkPage::~NetworkPage() = default;

void NetworkPage::_build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(28, 24, 28, 24);
    root->setSpacing(16);

    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("SectionTitle"));
    auto* subtitle = new QLabel(this);
    subtitle->setObjectName(QStringLiteral("SectionSubtitle"));
    subtitle->setWordWrap(true);
    root->addWidget(title);
    root->addWidget(subtitle);

    const auto [scroll, holder, content] =
        make_page_scroll(this, QStringLiteral("NetworkContent"), {0, 0, 10, kOverlayRoom}, 14);
    scroll_ = scroll;
    root->addWidget(scroll, 1);

    // Texts set inside these callbacks follow a language change; a text set directly on a widget
    // would keep the old language until something sets it again.
    texts_ = new Retranslated(this);
    texts_->add([title, subtitle] {
        title->setText(tr("Network"));
        subtitle->setText(tr("DNS presets for lower latency and privacy. Admin required."));
    });

    auto muted = [holder](const QString& text) {
        auto* label = new QLabel(text, holder);
        label->setObjectName(QStringLiteral("MutedLabel"));
        label->setWordWrap(true);
        return label;
    };

    auto* status = new GlassCard(holder);
    admin_lbl_ = muted(QString());
    adapters_lbl_ = muted(QString());
    servers_lbl_ = muted(QString());
    servers_lbl_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Hidden until _show_servers() has at least one line to show, so the status card has no empty
    // row.
    servers_lbl_->hide();
    status->add_widget(admin_lbl_);
    status->add_widget(adapters_lbl_);
    status->add_widget(servers_lbl_);
    content->addWidget(status);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(14);
    // Equal stretch lets the two columns share the width evenly, whatever the length of the texts
    // in them.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    int index = 0;
    for (const dns::DnsPreset& preset : dns::DNS_PRESETS) {
        const QString id = q(preset.id);
        auto* card = new GlassCard(holder);
        auto* name = new QLabel(card);
        name->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
        name->setWordWrap(true);
        auto* description = new QLabel(card);
        description->setObjectName(QStringLiteral("MutedLabel"));
        description->setWordWrap(true);
        auto* addresses = new QLabel(card);
        addresses->setStyleSheet(QStringLiteral("font-size: 12px;"));
        addresses->setProperty("tone", QStringLiteral("secondary"));
        addresses->setWordWrap(true);
        auto* button = new ModernButton(QString(), card, true);
        // Before the listing has ended the rights alone decide; _on_listed() disables the buttons
        // again if no adapter can be set.
        button->setEnabled(admin_);
        // The preset is captured by reference and read again at each language change, so the
        // preset table must outlive the page. The id is captured as a copy.
        texts_->add([this, &preset, id, name, description, addresses, button] {
            name->setText(preset_text(preset.name));
            description->setText(preset_text(preset.description));
            addresses->setText(address_line(preset));
            // A language change in the middle of a change must not turn the running preset's
            // button back to "Apply", so the label is chosen from the current state.
            button->setText(applying_ && applying_id_ == id ? tr("Applying…") : tr("Apply"));
            button->setAccessibleName(tr("Apply %1").arg(preset_text(preset.name)));
        });
        connect(button, &QPushButton::clicked, this, [this, id] { _apply(id); });

        card->add_widget(name);
        card->add_widget(description);
        card->add_widget(addresses);
        // Cards of one row grow to the same height; the buttons stay on one line at the foot.
        card->card_layout()->addStretch(1);
        card->add_widget(button);
        // Fills two columns row by row: index 3 goes to row 1, column 1, and index 4 starts row 2.
        grid->addWidget(card, index / 2, index % 2);
        ++index;
        // Later code reaches the buttons only through this table, so preset ids must be unique: a
        // second insert under the same id would replace the first, and that button would no longer
        // be enabled or disabled with the others.
        buttons_.insert(id, button);
        address_lbls_.insert(id, addresses);
    }
    content->addLayout(grid);

    result_lbl_ = muted(QString());
    result_lbl_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    content->addWidget(result_lbl_);
    content->addStretch(1);
    texts_->add([this] {
        _show_status();
        _show_servers();
        // No result function exists until the first change starts, and calling an empty
        // std::function throws.
        result_lbl_->setText(result_ ? result_() : QString());
    });
}

// Derives both lines from the fields alone, so it can run at any time: before the listing has
// ended, after it, or on a language change.
void NetworkPage::_show_status() {
    if (admin_) {
        // The promise that changes can be applied is dropped only once the listing has ended
        // without a settable adapter; while it still runs, the longer text stays.
        admin_lbl_->setText(adapters_known_ && no_settable_adapter_
                                ? tr("Running as Administrator.")
                                : tr("Running as Administrator — DNS changes can be applied."));
    } else {
        admin_lbl_->setText(
            can_request_elevation()
                ? tr("Not elevated — restart as Administrator to apply DNS.")
                : tr("Not elevated — start the program with administrator rights to apply DNS."));
    }
    // The order of these cases matters. An empty adapter list means nothing until the listing has
    // ended, and found names win over a reported problem, which is shown only when there are no
    // names.
    if (!adapters_known_) {
        adapters_lbl_->setText(tr("Active adapters: detecting…"));
    } else if (!adapters_.isEmpty()) {
        adapters_lbl_->setText(tr("Active adapters: %1").arg(adapters_.join(", ")));
    } else if (no_settable_adapter_) {
        adapters_lbl_->setText(tr(kNoSettableAdapter));
    } else {
        adapters_lbl_->setText(tr("Active adapters: unknown (%1)").arg(adapters_problem_));
    }
}

void NetworkPage::_list_adapters() {
    run_in_background(
        this,
        [] {
            // The work uses only its own locals and captures nothing of the page, so it can go on
            // after the page is gone.
            Listing listing;
            dns::AdapterListing adapters = dns::read_adapters();
            listing.adapters = std::move(adapters.names);
            listing.adapters_problem = std::move(adapters.problem);
            listing.servers = platform::read_dns_servers();
            return listing;
        },
        [this](const Listing& listing) { _on_listed(listing); },
        [this](const QString& error) {
            Listing listing;
            listing.servers.error = error.toStdString();
            _on_listed(listing);
        });
}

void NetworkPage::_on_listed(const Listing& listing) {
    adapters_.clear();
    for (const std::string& name : listing.adapters) adapters_ << QString::fromStdString(name);
    adapters_known_ = true;
    // Without an adapter the network tools can set there is nothing an Apply could change (on
    // a system without them, none ever): the page says so instead of offering the buttons,
    // and does not contradict the connections the dashboard lists. A tool that did not answer
    // tells nothing about the adapters: unknown, not none, and Apply may try again.
    const bool none = adapters_.isEmpty() && listing.adapters_problem.empty();
    adapters_problem_ = QString::fromStdString(listing.adapters_problem);
    no_settable_adapter_ = none;
    _show_status();
    // While a change runs the buttons stay disabled; _end_apply() enables them later from the flag
    // stored just above.
    if (!applying_) _set_buttons_enabled(admin_ && !none);
    // A change that ended first has read the servers after this listing did.
    if (!changed_) servers_ = listing.servers;
    _show_servers();
    emit adapters_listed();
}

// Makes one line per adapter, preferring the last change's check to the plain reading. With listed
// adapters A and B and checks for B and C, the order is A, B, C: A shows the servers read, B and C
// show their check lines.
void NetworkPage::_show_servers() {
    const platform::DnsServerList& servers = servers_;
    const std::vector<dns::AdapterCheck>& checks = checks_;
    // The adapters of the listing, then any that the change found beside them.
    std::vector<std::string> names;
    for (const QString& name : adapters_) names.push_back(name.toStdString());
    for (const dns::AdapterCheck& check : checks) {
        // Skips adapters already listed, so that none gets two lines.
        if (std::find(names.begin(), names.end(), check.adapter) == names.end()) {
            names.push_back(check.adapter);
        }
    }

    QStringList lines;
    // It starts as true without any names because there is then no check line to explain a failed
    // reading, and the error below is the only thing left to show.
    bool read_here = names.empty();  // some line shows the servers read, not a check's
    for (const std::string& name : names) {
        auto check =
            std::find_if(checks.begin(), checks.end(),
                         [&name](const dns::AdapterCheck& c) { return c.adapter == name; });
        if (check != checks.end()) {
            lines << QString::fromStdString(check->line);
        } else {
            // After a failed reading no entry is looked up, and the description is made from a
            // null pointer instead.
            const platform::AdapterDnsServers* entry = servers.ok ? servers.find(name) : nullptr;
            lines << QString::fromStdString(name + ": " + dns::describe_dns_servers(entry));
            read_here = true;
        }
    }
    const platform::AdapterDnsServers* shared = servers.ok ? shared_entry(servers) : nullptr;
    // The shared entry is used only when no adapter is known by name; otherwise the named lines
    // stand alone.
    if (names.empty() && shared != nullptr) {
        lines << tr("Every adapter: %1")
                     .arg(QString::fromStdString(dns::describe_dns_servers(shared)));
    }
    // A check's line already says why its adapter's servers are unknown.
    if (!servers.ok && read_here) {
        lines << tr("They could not be read: %1").arg(QString::fromStdString(servers.error));
    }
    servers_lbl_->setText(lines.isEmpty()
                              ? QString()
                              : tr("DNS servers in use:") + QLatin1Char('\n') + lines.join('\n'));
    servers_lbl_->setVisible(!lines.isEmpty());
}

void NetworkPage::_apply(const QString& preset_id) {
    if (applying_) return;  // the buttons are disabled meanwhile; one change at a time
    applying_ = true;
    applying_id_ = preset_id;
    // All the buttons are disabled, not just the one clicked, since a second preset must not start
    // while this one is being set.
    _set_buttons_enabled(false);
    const dns::DnsPreset* preset = dns::find_dns_preset(preset_id.toStdString());
    // Registered texts are not run again by a change of state, so the label is set by hand here
    // and set back in _end_apply(). An unknown id yields a null button and is skipped.
    if (ModernButton* button = buttons_.value(preset_id)) button->setText(tr("Applying…"));
    // The function stays in result_ until the next result replaces it, so the preset it points to
    // must remain valid that long. A null preset gets the general wording.
    _show_result([preset] {
        return preset != nullptr
                   ? tr("Applying %1 to the active adapters…").arg(preset_text(preset->name))
                   : tr("Applying…");
    });

    const std::string id = preset_id.toStdString();
    run_in_background(
        this,
        [id] {
            Change change;
            // The order is fixed: the servers must be read after the change, and the check
            // compares that reading with the report.
            change.report = dns::apply_dns_report(id);
            // Read back what the adapters use now, so the status card shows the change (or
            // that it did not take).
            change.servers = platform::read_dns_servers();
            change.checks = dns::check_dns_applied(id, change.report, change.servers);
            return change;
        },
        [this](const Change& change) { _on_applied(change); },
        [this](const QString& error) { _on_apply_failed(error); });
}

void NetworkPage::_on_applied(const Change& change) {
    // Ends the change first, so whoever receives apply_done() finds applying() false and the
    // buttons already restored.
    _end_apply();
    const QString message = QString::fromStdString(change.report.message);
    // The message is captured as finished text and stays as it is after a language change, unlike
    // the failure text, whose frame is translated anew around the error.
    _show_result([message] { return message; });
    servers_ = change.servers;
    checks_ = change.checks;
    // Never reset: from here on, a listing that ends late may still update the adapters but not
    // overwrite these newer servers.
    changed_ = true;
    _show_servers();
    _reveal_result();
    emit notify(message,
                change.report.success ? QStringLiteral("success") : QStringLiteral("error"));
    emit apply_done();
}

// The servers, the checks and changed_ are left alone, because a failed job brought no new
// reading; a listing still under way may fill in the servers.
void NetworkPage::_on_apply_failed(const QString& error) {
    _end_apply();
    _show_result([error] { return tr("DNS change failed: %1").arg(error); });
    // The label already holds the translated sentence with the error in it, so the notification
    // says the same as the page.
    const QString message = result_lbl_->text();
    _reveal_result();
    emit notify(message, QStringLiteral("error"));
    emit apply_done();
}

void NetworkPage::_end_apply() {
    // Has to come before applying_id_ is cleared, since the id is the key to the button whose
    // label is set back.
    if (ModernButton* button = buttons_.value(applying_id_)) button->setText(tr("Apply"));
    applying_ = false;
    applying_id_.clear();
    // If the change ends before the listing, the flag is still false and the rights alone decide;
    // the listing then corrects the buttons.
    _set_buttons_enabled(admin_ && !no_settable_adapter_);
}

// The function must not be empty, as it is called at once, and it must own what it captures, as it
// is called again on each language change.
void NetworkPage::_show_result(std::function<QString()> text) {
    result_ = std::move(text);
    result_lbl_->setText(result_());
}

void NetworkPage::_set_buttons_enabled(bool enabled) {
    // as_const keeps the loop from detaching the hash, which would copy it if its data were
    // shared.
    for (ModernButton* button : std::as_const(buttons_)) button->setEnabled(enabled);
}

// The result lies below the cards, where a small window hides it: scroll it clear of the
// floating bottom bar.
void NetworkPage::_reveal_result() {
    // The new text may have changed the label's height and place. Activating the layout first
    // applies the pending geometry; otherwise the scroll would aim at the old position.
    if (QLayout* layout = scroll_->widget()->layout()) layout->activate();
    scroll_->ensureWidgetVisible(result_lbl_, 0, kOverlayRoom + 10);
}

// This and the next three read the labels themselves, so they return what the page shows at the
// moment, in its current language.
QString NetworkPage::admin_text() const {
    return admin_lbl_->text();
}
QString NetworkPage::adapters_text() const {
    return adapters_lbl_->text();
}
QString NetworkPage::servers_text() const {
    return servers_lbl_->text();
}
QString NetworkPage::result_text() const {
    return result_lbl_->text();
}
QString NetworkPage::address_text(const QString& preset_id) const {
    // value() gives a null pointer for an unknown id, which becomes an empty string below.
    QLabel* label = address_lbls_.value(preset_id);
    return label != nullptr ? label->text() : QString();
}

}  // namespace keldo
