/*
 * Fills three labels from the store's order once, in the constructor, and paints its own
 * background. It does not follow later changes; on the board KitchenPage includes each line's
 * order in the card signature, so a changed order leads to a new card.
 */
#include "screens/kitchen/order_header.h"

#include "providers/kitchen_provider.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace quelby {

OrderHeader::OrderHeader(KitchenContext context, const QString &orderId, QWidget *parent)
    : QWidget(parent)
    , _place(Theme::label({}, 15, Theme::text, QFont::DemiBold))
    , _customer(Theme::label({}, 14, Theme::darkGrey, QFont::Light))
    , _waiter(Theme::label({}, 14, Theme::darkGrey))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    row->addWidget(_place);
    // The stretch sits on the customer label even when it is empty, which pushes the waiter to the
    // right edge.
    row->addWidget(_customer, 1);
    row->addWidget(_waiter);
    setMinimumHeight(34);
    const auto it = context.store->ordersById().constFind(orderId);
    // Leaving here keeps the three labels empty, while the strip holds its minimum height.
    if (it == context.store->ordersById().constEnd())
        return;
    _place->setText(kitchenPlace(*context.providers, *it));
    if (it->orderType == 1 || it->orderType == 2)
        _customer->setText(it->clientName);
    _waiter->setText(kitchenWaiterName(*context.providers, it->userId));
}

QString OrderHeader::placeText() const
{
    return _place->text();
}

QString OrderHeader::customerText() const
{
    return _customer->text();
}

QString OrderHeader::waiterText() const
{
    return _waiter->text();
}

void OrderHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The white fill comes first, or it would cover the lines. At a height of 34 they lie at y 0
    // and y 33.
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, 0, width(), 1), Theme::grey);
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::grey);
}

} // namespace quelby
