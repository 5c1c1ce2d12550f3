#pragma once

#include "models/helpers/record.h"

#include <QMap>

namespace quelby {

// A change to a server order: new quantities of its lines and/or a new status.
struct OrderItemUpdate : JsonRecord<OrderItemUpdate>
{
    QString restaurantId;
    QString orderId;
    QString tableId; // empty from the courier
    QMap<qint64, qint64> data; // line id -> quantity; keys travel as decimal text
    qint64 status = 0; // OrderStatus code, 0 for no change
    qint64 statusKitchen = 0; // OrderStatusKitchen code, 0 for no change

    static const Fields<OrderItemUpdate> &fields();
    bool operator==(const OrderItemUpdate &) const = default;
};

} // namespace quelby
