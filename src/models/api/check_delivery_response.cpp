/*
 * Maps the zone answer's keys to members. No field is marked required(), and courier_type goes
 * through enumeration() because its member is an enum, not text.
 */
#include "models/api/check_delivery_response.h"

namespace quelby {

const Fields<CheckDeliveryResponse> &CheckDeliveryResponse::fields()
{
    static const Fields<CheckDeliveryResponse> f {
        text("status", &CheckDeliveryResponse::status),
        text("msg", &CheckDeliveryResponse::msg),
        text("zone_name", &CheckDeliveryResponse::zoneName),
        text("zone_id", &CheckDeliveryResponse::zoneId),
        enumeration("courier_type", &CheckDeliveryResponse::courierType),
        real("price", &CheckDeliveryResponse::price),
    };
    return f;
}

} // namespace quelby
