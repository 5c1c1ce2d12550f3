/*
 * Binds the JSON keys of the TicketBAI answer. All four are marked required, the identifier too,
 * although its text may be empty.
 */
#include "models/api/order_tbai_response.h"

namespace quelby {

const Fields<OrderTbaiResponse> &OrderTbaiResponse::fields()
{
    static const Fields<OrderTbaiResponse> f {
        text("status", &OrderTbaiResponse::status).required(),
        text("order_id", &OrderTbaiResponse::orderId).required(),
        text("tbai_id", &OrderTbaiResponse::tbaiId).required(),
        text("tbai_qr_url", &OrderTbaiResponse::tbaiQrUrl).required(),
    };
    return f;
}

} // namespace quelby
