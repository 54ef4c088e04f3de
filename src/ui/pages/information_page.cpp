#include "ui/pages/information_page.h"

#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

#include "core/tweak.h"
#include "core/tweak_engine.h"
#include "ui/pages/app_context.h"
#include "ui/support/retranslated.h"
#include "ui/widgets/glass_card.h"
#include "ui/widgets/page_scroll.h"
#include "ui/widgets/wrap_label.h"

namespace keldo {

namespace {

const QString kDash = QStringLiteral(" \u2014 ");

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

QList<std::pair<QString, QString>> information_cards(const TweakMeta& meta) {
    return {
        {QCoreApplication::translate("keldo::InformationPage", "What does it do?"),
         q(meta.description)},
        {QCoreApplication::translate("keldo::InformationPage", "Why use it?"),
         q(meta.why_it_exists)},
        {QCoreApplication::translate("keldo::InformationPage", "Expected benefit"),
         q(meta.expected_benefit)},
        {QCoreApplication::translate("keldo::InformationPage", "Potential downside"),
         q(meta.potential_downside)},
        {QCoreApplication::translate("keldo::InformationPage", "What does it modify?"),
         q(meta.what_it_changes)},
        {QCoreApplication::translate("keldo::InformationPage", "Administrator required?"),
         meta.requires_admin ? QCoreApplication::translate(
                                   "keldo::InformationPage",
                                   "Yes — This optimization requires administrator access because "
                                   "Windows restricts modifications to system settings, services, "
                                   "registry keys, or protected configuration areas.")
                             : QCoreApplication::translate(
                                   "keldo::InformationPage",
                                   "No — this change only affects the current user and does not "
                                   "require elevation.")},
        {QCoreApplication::translate("keldo::InformationPage", "Is it safe?"),
         QCoreApplication::translate(
             "keldo::InformationPage",
             "This tweak is designed to be non-destructive. It does not delete system "
             "files or disable critical security features. Always create a restore "
             "point if you are unsure.")},
        {QCoreApplication::translate("keldo::InformationPage", "Can it be reverted?"),
         meta.reversible
             ? QCoreApplication::translate("keldo::InformationPage",
                                           "Yes — a backup of the original values is created "
                                           "automatically and a Restore button is available.")
             : QCoreApplication::translate("keldo::InformationPage",
                                           "This tweak is not marked as fully reversible.")},
        {QCoreApplication::translate("keldo::InformationPage", "Does it require a restart?"),
         meta.restart_required ? QCoreApplication::translate(
                                     "keldo::InformationPage",
                                     "Yes — a restart is required for the change to take full "
                                     "effect.")
                               : QCoreApplication::translate(
                                     "keldo::InformationPage",
                                     "No — the change takes effect without a restart (you may need "
                                     "to restart Explorer or the related app).")},
    };
}

InformationPage::InformationPage(const AppContext& context, QWidget* parent)
    : InformationPage(context.engine, parent) {}

InformationPage::InformationPage(std::shared_ptr<const TweakEngine> engine, QWidget* parent)
    : Page(parent), engine_(std::move(engine)) {}

void InformationPage::_ensure_built() const {
    if (built_) return;
    // Made on first use, like a cache: what the page shows does not change by it.
    auto* self = const_cast<InformationPage*>(this);
    self->built_ = true;
    self->_build();
    if (tweak_box_->count() > 0) self->_show_tweak(tweak_box_->currentData().toString());
}

void InformationPage::showEvent(QShowEvent* event) {
    _ensure_built();
    Page::showEvent(event);
}

void InformationPage::_build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(28, 24, 28, 24);
    root->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("SectionTitle"));
    auto* subtitle = new QLabel(this);
    subtitle->setObjectName(QStringLiteral("SectionSubtitle"));
    subtitle->setWordWrap(true);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);

    tweak_box_ = new QComboBox(this);
    // Sized for a typical entry rather than the longest of 150, so the title keeps its room;
    // the open list is as wide as its entries need.
    tweak_box_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    tweak_box_->setMinimumContentsLength(34);
    tweak_box_->setMaxVisibleItems(16);
    // The items go into a model of their own before the box sees them: added one by one, the
    // box would update itself 150 times while the window opens.
    auto* items = new QStandardItemModel(tweak_box_);
    QString longest;
    if (engine_) {
        for (const BaseTweak* tweak : engine_->get_all()) {
            const QString text = q(tweak->meta.category) + kDash + q(tweak->meta.name);
            auto* item = new QStandardItem(text);
            item->setData(q(tweak->meta.id), Qt::UserRole);
            items->appendRow(item);
            if (text.size() > longest.size()) longest = text;
        }
    }
    tweak_box_->setModel(items);
    // 150 entries are many to scroll through: typing part of a name (or of a category) offers
    // the entries that contain it.
    tweak_box_->setEditable(true);
    tweak_box_->setInsertPolicy(QComboBox::NoInsert);
    auto* finder = new QCompleter(items, tweak_box_);
    finder->setCaseSensitivity(Qt::CaseInsensitive);
    finder->setFilterMode(Qt::MatchContains);
    finder->setCompletionMode(QCompleter::PopupCompletion);
    tweak_box_->setCompleter(finder);
    connect(finder, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& chosen) {
                const int row = tweak_box_->findData(chosen.data(Qt::UserRole), Qt::UserRole);
                if (row >= 0) tweak_box_->setCurrentIndex(row);
            });
    // Measured on the longest text, with room to spare: laying out all 150 texts to find the
    // widest is a noticeable part of opening the window. The list never opens wider than the
    // page (an entry too long for it is cut with "…").
    const QFontMetrics metrics = tweak_box_->view()->fontMetrics();
    list_width_ = metrics.horizontalAdvance(longest) * 11 / 10 + 40;
    tweak_box_->view()->setTextElideMode(Qt::ElideRight);
    _fit_list();
    header->addWidget(tweak_box_, 0, Qt::AlignTop);
    root->addLayout(header);

    const PageScroll scroll =
        make_page_scroll(this, QStringLiteral("InformationContent"), {0, 0, 8, kOverlayRoom}, 12);
    column_ = scroll.column;
    root->addWidget(scroll.area, 1);

    // Connected after the items are in, so building emits nothing.
    connect(tweak_box_, &QComboBox::currentIndexChanged, this, &InformationPage::_on_select);

    (new Retranslated(this))->add([this, title, subtitle] {
        title->setText(tr("Information"));
        subtitle->setText(tr("Detailed explanation of every available optimization"));
        tweak_box_->setAccessibleName(tr("Tweak to explain"));
        tweak_box_->lineEdit()->setPlaceholderText(tr("Type to find a tweak"));
        // The cards' headings and fixed answers; the catalog's own texts stay as written.
        if (column_->count() > 0) _show_tweak(tweak_box_->currentData().toString());
    });
}

void InformationPage::resizeEvent(QResizeEvent* event) {
    Page::resizeEvent(event);
    if (built_) _fit_list();
}

void InformationPage::_fit_list() {
    const int room = std::max(tweak_box_->width(), width() - 56);
    tweak_box_->view()->setMinimumWidth(std::min(list_width_, room));
}

void InformationPage::_on_select() {
    _ensure_built();
    const QString id = tweak_box_->currentData().toString();
    if (!id.isEmpty()) _show_tweak(id);
}

void InformationPage::_show_tweak(const QString& tid) {
    _ensure_built();
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Out of sight at once; deleted once the event that led here is over.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const BaseTweak* tweak = engine_ ? engine_->get(tid.toStdString()) : nullptr;
    if (tweak == nullptr) return;
    for (const auto& [title, body] : information_cards(tweak->meta)) _add_card(title, body);
    column_->addStretch();
}

void InformationPage::_add_card(const QString& title, const QString& body) {
    auto* card = new GlassCard(column_->parentWidget());
    auto* heading = new QLabel(title, card);
    heading->setObjectName(QStringLiteral("CardTitle"));
    auto* text = new WrapLabel(body, card);
    text->setObjectName(QStringLiteral("SectionSubtitle"));
    // Catalog texts are shown as written ("<5 ms" is no markup) and can be copied.
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    card->add_widget(heading);
    card->add_widget(text);
    column_->addWidget(card);
}

QStringList InformationPage::card_texts() const {
    _ensure_built();
    QStringList out;
    for (int i = 0; i < column_->count(); ++i) {
        auto* card = qobject_cast<GlassCard*>(column_->itemAt(i)->widget());
        if (card == nullptr) continue;
        const QList<QLabel*> labels = card->findChildren<QLabel*>();
        QStringList parts;
        for (const QLabel* label : labels) parts << label->text();
        out << parts.join(QLatin1Char('\n'));
    }
    return out;
}

}  // namespace keldo
