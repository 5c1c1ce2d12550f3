#pragma once

#include "models/api/order_item_out.h"
#include "models/api/order_out.h"
#include "models/api/order_total.h"
#include "models/pos_client.h"
#include "models/pos_client_address.h"

#include <optional>

namespace quelby {

// One server order with its lines, customer and totals. The header, the
// lines and the totals must be present.
struct OrderFull : JsonRecord<OrderFull>
{
    OrderOut item;
    QList<OrderItemOut> items;
    std::optional<PosClient> client;
    std::optional<PosClientAddress> clientAddress;
    OrderTotal totals;

    // The order's lines as local lines, discounts included (see OrderItemOut).
    QList<PosOrderItem> getPosOrderItems() const;
    ComponentLines getPosOrderMembers() const;
    OptionLines getPosOrderOptions() const;

    static const Fields<OrderFull> &fields();
    bool operator==(const OrderFull &) const = default;
};

} // namespace quelby
