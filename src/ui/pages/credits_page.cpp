#include "ui/pages/credits_page.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

#include "ui/widgets/glass_card.h"
#include "ui/widgets/page_scroll.h"

namespace keldo {

namespace {

QString lines(const QStringList& parts) {
    return parts.join(QLatin1Char('\n'));
}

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
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

CreditsPage::CreditsPage(const AppContext&, QWidget* parent) : CreditsPage(parent) {}

CreditsPage::CreditsPage(QWidget* parent) : Page(parent) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(28, 24, 28, 24);
    root->setSpacing(16);
    auto* title = new QLabel(QStringLiteral("Credits"), this);
    title->setObjectName(QStringLiteral("SectionTitle"));
    root->addWidget(title);

    const auto [scroll, content, column] =
        make_page_scroll(this, QStringLiteral("CreditsContent"), {0, 0, 8, kOverlayRoom}, 14);
    root->addWidget(scroll, 1);

    auto add_card = [&](std::initializer_list<QLabel*> labels) {
        auto* card = new GlassCard(content);
        for (QLabel* label : labels) card->add_widget(label);
        column->addWidget(card);
    };

    QLabel* product = centred(QStringLiteral("KELDO'S OPTIMIZER"), "SectionTitle");
    product->setWordWrap(true);
    add_card(
        {product, centred(QStringLiteral("Owner / Creator"), "MutedLabel"),
         centred(QStringLiteral("Keldo"), "CardValue"),
         _p(lines({QStringLiteral("Created and maintained by Keldo."), QString(),
                   QStringLiteral("Special thanks to everyone who tested, provided "
                                  "feedback, and helped improve the project."),
                   QString(),
                   QStringLiteral("Built with C++20, the Qt 6 Widgets toolkit, and modern "
                                  "Windows technologies."),
                   QStringLiteral("Designed for safety, transparency, and reversibility.")}))});
    add_card({_h(QStringLiteral("Technology")),
              _p(lines({QStringLiteral("• C++20 or later"),
                        QStringLiteral("• Qt 6 Widgets (6.2 or later) — user interface"),
                        QStringLiteral("• Win32 API, IP Helper & WMI — system information"),
                        QStringLiteral("• Windows Registry & PowerShell — safe system tweaks"),
                        QStringLiteral("• Discord OAuth2 + PKCE — optional sign-in")}))});
    add_card({_h(QStringLiteral("Safety philosophy")),
              _p(lines({QStringLiteral("Every optimization is designed to be non-destructive."),
                        QStringLiteral("Value backups are created before changes."),
                        QStringLiteral("System Restore Points can be created when running as "
                                       "Administrator."),
                        QStringLiteral("Review the Information page before applying any "
                                       "tweak.")}))});
    add_card({_h(QStringLiteral("Thanks")),
              _p(lines({QStringLiteral("Thank you to early testers and the community for "
                                       "feedback."),
                        QStringLiteral("Fonts: Inter (optional) / Segoe UI."),
                        QStringLiteral("Icons and UI patterns inspired by modern SaaS "
                                       "dashboards.")}))});
    add_card({_h(QStringLiteral("Version")), _p(QStringLiteral("KELDO'S OPTIMIZER 1.1.0"))});
    column->addStretch();
}

}  // namespace keldo
