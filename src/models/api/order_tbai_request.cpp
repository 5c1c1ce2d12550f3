/*
 * Binds the JSON keys of a TicketBAI registration request, with the order lines as a nested list
 * and the fiscal data as a nested object.
 */
#include "models/api/order_tbai_request.h"

namespace quelby {

const Fields<OrderTbaiRequest> &OrderTbaiRequest::fields()
{
    using R = OrderTbaiRequest;
    static const Fields<R> f {
        text("order_id", &R::orderId),
        list("order_items", &R::orderItems),
        object("fiscal_data", &R::fiscalData),
        boolean("extended_tba", &R::extendedTba),
    };
    return f;
}

} // namespace quelby
