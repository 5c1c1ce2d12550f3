/*
 * Binds the JSON keys of the answer to a status change, none of them marked required. The key
 * "mergeID" is spelled unlike its snake-case neighbours.
 */
#include "models/api/order_item_update_response.h"

namespace quelby {

const Fields<OrderItemUpdateResponse> &OrderItemUpdateResponse::fields()
{
    static const Fields<OrderItemUpdateResponse> f {
        text("status", &OrderItemUpdateResponse::status),
        text("mergeID", &OrderItemUpdateResponse::mergeID),
        text("merge_code", &OrderItemUpdateResponse::mergeCode),
        textList("merge_list", &OrderItemUpdateResponse::mergeList),
        textList("errors", &OrderItemUpdateResponse::errors),
    };
    return f;
}

} // namespace quelby
