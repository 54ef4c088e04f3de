#pragma once

// A reader for the catalog: the user picks a tweak from a drop-down of all of them and the page
// explains it on nine cards, five from the tweak's own texts and four answering fixed questions
// from its flags. It changes nothing on the system.

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

#include "ui/pages/page.h"

class QComboBox;
class QVBoxLayout;

namespace keldo {

class TweakEngine;
struct AppContext;
struct TweakMeta;

class InformationPage : public Page {
    Q_OBJECT

public:
    InformationPage(const AppContext& context, QWidget* parent = nullptr);
    explicit InformationPage(std::shared_ptr<const TweakEngine> engine, QWidget* parent = nullptr);

    // The drop-down and the first tweak's cards are made when the page is first shown or first
    // asked about: not while the window opens on another page.
    bool built() const { return built_; }

    QComboBox* tweak_box() const {
        _ensure_built();
        return tweak_box_;
    }
    // The column of cards: the cards of the shown tweak, then a stretch.
    QVBoxLayout* content_column() const {
        _ensure_built();
        return column_;
    }
    // Title and body of each card shown, in order ("title\nbody").
    QStringList card_texts() const;

    void _on_select();
    void _show_tweak(const QString& tid);

    void build_ahead() override { _ensure_built(); }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _ensure_built() const;
    void _build();
    void _add_card(const QString& title, const QString& body);
    void _fit_list();

    std::shared_ptr<const TweakEngine> engine_;
    bool built_ = false;
    QComboBox* tweak_box_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    int list_width_ = 0;  // what the open list would need for its longest entry
};

// The texts of the nine cards for one tweak, as (title, body) in display order.
QList<std::pair<QString, QString>> information_cards(const TweakMeta& meta);

}  // namespace keldo
