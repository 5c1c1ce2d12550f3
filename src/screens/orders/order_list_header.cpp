#include "screens/orders/order_list_header.h"

#include "widget/follow_language.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quelby {

OrderListHeader::OrderListHeader(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    // The rows' margins and spacing, so the titles stand over their cells.
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(12);
    const int stretch[] = {1, 1, 4, 1, 2, 1};
    for (int i = 0; i < 6; ++i) {
        auto *title = Theme::label(QString(), 13, Theme::darkGrey, QFont::DemiBold, this);
        if (i == 5)
            title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        title->setWordWrap(true);
        row->addWidget(title, stretch[i]);
        _titles.append(title);
    }
    followLanguage(this, [this] {
        _titles[0]->setText(tr("Created"));
        _titles[1]->setText(tr("Delivery time"));
        _titles[2]->setText(tr("Order"));
        _titles[3]->setText(tr("Status"));
        _titles[5]->setText(tr("Total"));
    });
}

QStringList OrderListHeader::titles() const
{
    QStringList out;
    for (const QLabel *t : _titles)
        out << t->text();
    return out;
}

} // namespace quelby
