#pragma once

#include "models/api/order_action.h"

#include <QList>

namespace quelby {

// The state of an outside-channel order: how it is delivered, whether the
// channel took the payment, and the actions allowed now.
struct OrderExternalActions : JsonRecord<OrderExternalActions>
{
    bool extDelivery = false; // delivered by an outside delivery service
    bool orderPaid = false; // paid through the channel
    QList<OrderAction> actions; // in the server's order

    static const Fields<OrderExternalActions> &fields();
    bool operator==(const OrderExternalActions &) const = default;
};

} // namespace quelby
