#pragma once

#include "models/helpers/record.h"

namespace quelby {

// One edit-lock event on one order: sent by the terminal to take, renew, give
// back or query a lock, and returned by the server for each lock it holds.
struct OrderLock : JsonRecord<OrderLock>
{
    QString deviceId;
    QString userId;
    QString orderId;
    QString event; // "open", "edit", "close", or empty for a plain query
    QString time; // expiry instant, ISO-8601 in UTC; empty in a request

    static const Fields<OrderLock> &fields();
    bool operator==(const OrderLock &) const = default;
};

} // namespace quelby
