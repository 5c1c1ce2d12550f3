#pragma once

#include "models/api/order_item_out.h"
#include "models/api/order_out.h"
#include "models/api/order_total.h"
#include "models/api/users_queue.h"

#include <QMap>

#include <optional>

namespace quelby {

// The server's order list: the order headers, the lines of all of them and
// their totals; the online waiter list also carries the wait list.
struct OrderFullList : JsonRecord<OrderFullList>
{
    QList<OrderOut> items;
    QList<OrderItemOut> subItems; // each names its order
    QMap<QString, OrderTotal> totals; // by order id
    std::optional<QList<UsersQueue>> userQueueItems; // none when not sent
    // Orders and wait-list entries the answer held past what this terminal
    // takes, left unread (no server key: counted by the reader of the answer).
    qsizetype itemsLeftOut = 0;
    qsizetype queueLeftOut = 0;

    // The lines of the order `orderId` as local lines; the list does not
    // carry line discounts, so they are 0 (see OrderItemOut).
    QList<PosOrderItem> getPosOrderItems(const QString &orderId) const;
    ComponentLines getPosOrderMembers(const QString &orderId) const;
    OptionLines getPosOrderOptions(const QString &orderId) const;

    static const Fields<OrderFullList> &fields();
    bool operator==(const OrderFullList &) const = default;

private:
    QList<OrderItemOut> linesOf(const QString &orderId) const;
};

} // namespace quelby
