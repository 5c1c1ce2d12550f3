#pragma once

#include "models/pos_enums.h"

#include <QString>

namespace quelby {

// The summary of one server order on the online lists. It is built from the
// server's order header and never travels on its own.
struct Order
{
    QString title; // table name, or the order-type label in the history
    QString startTime;
    QString timeText; // minutes since the start, or the order's day
    qint64 itemsCount = 0;
    OrderStatus status = OrderStatus::isNew;
    PosPaymentMethod paymentMethod = PosPaymentMethod::none;
    qint64 ordersCount = 1; // orders of the table summed into this one
    QString id;
    QString tableId;
    qint64 section = 0; // history: 1 first order of today, 2 first earlier order
    QString code;
    qint64 orderType = 0; // 0 table, 1 pick-up, 2 delivery
    qint64 orderNumber = 0;

    // The last two digits of the order number, as shown after the order-type
    // label of pick-up and delivery orders.
    QString formatOrderNumber() const;

    bool operator==(const Order &) const = default;
};

} // namespace quelby
