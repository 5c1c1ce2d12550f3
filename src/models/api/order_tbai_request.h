#pragma once

#include "models/fiscal_data.h"
#include "models/helpers/record.h"
#include "models/pos_order_item.h"

#include <optional>

namespace quelby {

// Asks the server to register an order's receipt with the TicketBAI fiscal
// service. An extended invoice carries the customer's fiscal identity.
struct OrderTbaiRequest : JsonRecord<OrderTbaiRequest>
{
    QString orderId;
    QList<PosOrderItem> orderItems; // the order's lines as stored
    std::optional<FiscalData> fiscalData; // none (written as null) for a plain receipt
    bool extendedTba = false;

    static const Fields<OrderTbaiRequest> &fields();
    bool operator==(const OrderTbaiRequest &) const = default;
};

} // namespace quelby
