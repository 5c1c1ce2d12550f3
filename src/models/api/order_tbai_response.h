#pragma once

#include "models/helpers/record.h"

namespace quelby {

// The server's answer to a TicketBAI registration of an order's receipt.
struct OrderTbaiResponse : JsonRecord<OrderTbaiResponse>
{
    QString status;
    QString orderId;
    QString tbaiId; // empty when the fiscal service gave none
    QString tbaiQrUrl;

    static const Fields<OrderTbaiResponse> &fields();
    bool operator==(const OrderTbaiResponse &) const = default;
};

} // namespace quelby
