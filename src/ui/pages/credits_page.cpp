/*
 * Builds a scrolling column of text cards and keeps their wording in step with the interface
 * language. The constructor first creates the labels, mostly empty, and groups them into cards. A
 * callback handed to Retranslated then writes the translated texts into those same labels, so a
 * language change needs no new widgets. Product name, maker name and version string are set once
 * and stay outside that callback.
 */
#include "ui/pages/credits_page.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

#include "ui/support/retranslated.h"
#include "ui/widgets/glass_card.h"
#include "ui/widgets/page_scroll.h"

namespace keldo {

namespace {

// Joins with line breaks; an empty part leaves a blank line, so {"a", "", "b"} gives "a\n\nb".
QString lines(const QStringList& parts) {
    return parts.join(QLatin1Char('\n'));
}

// The label has no parent yet: the caller has to put it into a card or layout, which then takes it
// over.
QLabel* centred(const QString& text, const char* object_name) {
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(object_name));
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

}  // namespace

QLabel* CreditsPage::_h(const QString& text) {
    return centred(text, "CardTitle");
}

QLabel* CreditsPage::_p(const QString& text) {
    QLabel* label = centred(text, "SectionSubtitle");
    // Without wrapping, the longest line would set the label's minimum width.
    label->setWordWrap(true);
    // Plain text keeps the line breaks made by lines(). With Qt's automatic detection, a
    // translation that looks like markup would be laid out as rich text and lose them.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The context is not used; this form exists beside the other so that the page can be built from
// either argument list.
CreditsPage::CreditsPage(const AppContext&, QWidget* parent) : CreditsPage(parent) {}

CreditsPage::CreditsPage(QWidget* parent) : Page(parent) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(28, 24, 28, 24);
    root->setSpacing(16);
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("SectionTitle"));
    root->addWidget(title);

    const auto [scroll, content, column] =
        make_page_scroll(this, QStringLiteral("CreditsContent"), {0, 0, 8, kOverlayRoom}, 14);
    // The stretch factor gives the scroll area the height left under the title.
    root->addWidget(scroll, 1);

    // Cards appear in the order of these calls, and labels in the order of each list. The
    // reference captures are good only while the constructor runs.
    auto add_card = [&](std::initializer_list<QLabel*> labels) {
        auto* card = new GlassCard(content);
        for (QLabel* label : labels) card->add_widget(label);
        column->addWidget(card);
    };

    QLabel* product = centred(QStringLiteral("KELDO'S OPTIMIZER"), "SectionTitle");
    product->setWordWrap(true);
    QLabel* owner = centred(QString(), "MutedLabel");
    QLabel* about = _p(QString());
    add_card({product, owner, centred(QStringLiteral("Keldo"), "CardValue"), about});
    QLabel* technology_title = _h(QString());
    QLabel* technology = _p(QString());
    add_card({technology_title, technology});
    QLabel* safety_title = _h(QString());
    QLabel* safety = _p(QString());
    add_card({safety_title, safety});
    QLabel* thanks_title = _h(QString());
    QLabel* thanks = _p(QString());
    add_card({thanks_title, thanks});
    QLabel* version_title = _h(QString());
    add_card({version_title, _p(QStringLiteral("KELDO'S OPTIMIZER 1.1.0"))});
    // Takes up spare height, so the cards stay together at the top of a tall window.
    column->addStretch();

    (new Retranslated(this))->add([=] {
        // This runs after the constructor's locals are gone, so the lambda holds copies of the
        // label pointers, not references.
        title->setText(tr("Credits"));
        owner->setText(tr("Owner / Creator"));
        about->setText(lines(
            {tr("Created and maintained by Keldo."), QString(),
             tr("Special thanks to everyone who tested, provided feedback, and helped improve "
                "the project."),
             QString(),
             tr("Built with C++20, the Qt 6 Widgets toolkit, and modern Windows technologies."),
             tr("Designed for safety, transparency, and reversibility.")}));
        technology_title->setText(tr("Technology"));
        technology->setText(
            lines({tr("• C++20 or later"), tr("• Qt 6 Widgets (6.2 or later) — user interface"),
                   tr("• Win32 API, IP Helper & WMI — system information"),
                   tr("• Windows Registry & PowerShell — safe system tweaks"),
                   tr("• Discord OAuth2 + PKCE — optional sign-in")}));
        safety_title->setText(tr("Safety philosophy"));
        safety->setText(
            lines({tr("Every optimization is designed to be non-destructive."),
                   tr("Value backups are created before changes."),
                   tr("System Restore Points can be created when running as Administrator."),
                   tr("Review the Information page before applying any tweak.")}));
        thanks_title->setText(tr("Thanks"));
        thanks->setText(lines({tr("Thank you to early testers and the community for feedback."),
                               tr("Fonts: Inter (optional) / Segoe UI."),
                               tr("Icons and UI patterns inspired by modern SaaS dashboards.")}));
        version_title->setText(tr("Version"));
    });
}

}  // namespace keldo
