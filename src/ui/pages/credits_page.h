#pragma once

// A static, scrollable column of five cards: the product and its maker, the technology, the
// safety approach, thanks and the version.

#include "ui/pages/page.h"

class QLabel;

namespace keldo {

struct AppContext;

class CreditsPage : public Page {
    Q_OBJECT

public:
    CreditsPage(const AppContext& context, QWidget* parent = nullptr);
    explicit CreditsPage(QWidget* parent = nullptr);

    // A centred card heading.
    static QLabel* _h(const QString& text);
    // A centred, wrapped card body.
    static QLabel* _p(const QString& text);
};

}  // namespace keldo
