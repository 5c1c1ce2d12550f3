#pragma once

#include "screens/kitchen/kitchen_context.h"

#include <QWidget>

class QLabel;

namespace quelby {

// The strip that names a line's order on the status board: where it is
// served (with the customer of a pick-up or delivery order) at the left and
// its waiter at the right. An order the store does not hold gives an empty
// strip.
class OrderHeader : public QWidget
{
    Q_OBJECT
public:
    OrderHeader(KitchenContext context, const QString &orderId, QWidget *parent = nullptr);

    QString placeText() const;
    QString customerText() const;
    QString waiterText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *_place;
    QLabel *_customer;
    QLabel *_waiter;
};

} // namespace quelby
