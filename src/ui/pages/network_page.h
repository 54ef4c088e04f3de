#pragma once

// The page on which the user switches the DNS servers of every active network adapter to one
// of the presets, or back to DHCP, and sees which servers each adapter uses. The adapter
// listing and every change run in the background (each netsh call may take up to 25 s); one
// change at a time.

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

#include "core/dns_presets.h"
#include "platform/dns_servers.h"
#include "ui/pages/page.h"

class QLabel;
class QScrollArea;

namespace keldo {

class ModernButton;
class Retranslated;
struct AppContext;

// What the adapters line says where no adapter can be set.
inline constexpr const char* kNoSettableAdapter = QT_TRANSLATE_NOOP(
    "keldo::NetworkPage",
    "DNS cannot be changed on this system: the network tools find no adapter to set.");

class NetworkPage : public Page {
    Q_OBJECT

public:
    NetworkPage(const AppContext& context, QWidget* parent = nullptr);
    // Asks for the rights once and starts listing the adapters.
    explicit NetworkPage(QWidget* parent = nullptr);
    ~NetworkPage() override;

    // A DNS change half done would leave adapters with mixed servers: the window waits for it.
    std::optional<WorkKind> running_work() const override {
        return applying_ ? std::optional(WorkKind::dns_change) : std::nullopt;
    }

    // Sets the preset on every active adapter, in the background; ignored while a change runs.
    void _apply(const QString& preset_id);

    bool is_elevated() const { return admin_; }
    bool applying() const { return applying_; }
    bool adapters_known() const { return adapters_known_; }
    // The adapters found when the page was built.
    const QStringList& adapters() const { return adapters_; }
    ModernButton* apply_button(const QString& preset_id) const { return buttons_.value(preset_id); }
    QString admin_text() const;
    QString adapters_text() const;
    QString servers_text() const;
    QString result_text() const;
    // The address line of a preset's card.
    QString address_text(const QString& preset_id) const;

signals:
    // The adapter listing has ended and the status card shows it.
    void adapters_listed();
    // A change has ended and the page shows its outcome.
    void apply_done();

private:
    struct Listing {
        std::vector<std::string> adapters;
        std::string adapters_problem;  // a listing tool that did not answer
        platform::DnsServerList servers;
    };
    struct Change {
        dns::ApplyReport report;
        platform::DnsServerList servers;
        std::vector<dns::AdapterCheck> checks;
    };

    void _build();
    void _list_adapters();
    void _on_listed(const Listing& listing);
    void _on_applied(const Change& change);
    void _on_apply_failed(const QString& error);
    void _end_apply();
    void _show_servers();
    void _set_buttons_enabled(bool enabled);
    // The elevation and adapter lines, from what the page knows.
    void _show_status();
    // Shows the result line; `text` makes it again after a language change.
    void _show_result(std::function<QString()> text);
    void _reveal_result();

    bool admin_ = false;
    bool adapters_known_ = false;
    bool no_settable_adapter_ = false;  // listed, and none can be set
    bool applying_ = false;
    QStringList adapters_;
    QString adapters_problem_;
    std::function<QString()> result_;
    Retranslated* texts_ = nullptr;
    // The servers last read, and how the adapters of the last change compare with its preset.
    platform::DnsServerList servers_;
    std::vector<dns::AdapterCheck> checks_;
    // A change has read the servers since the page was built (newer than the listing's).
    bool changed_ = false;
    // The preset being applied, while a change runs.
    QString applying_id_;

    QScrollArea* scroll_ = nullptr;
    QLabel* admin_lbl_ = nullptr;
    QLabel* adapters_lbl_ = nullptr;
    QLabel* servers_lbl_ = nullptr;
    QLabel* result_lbl_ = nullptr;
    QHash<QString, ModernButton*> buttons_;
    QHash<QString, QLabel*> address_lbls_;
};

}  // namespace keldo
