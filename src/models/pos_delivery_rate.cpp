/*
 * Binds the JSON keys of a delivery rate to its members and marks name, rate and delivery time as
 * required; the table is built once, on first use.
 */
#include "models/pos_delivery_rate.h"

#include "models/helpers/scaled_integer.h"

namespace quelby {

const Fields<PosDeliveryRate> &PosDeliveryRate::fields()
{
    using M = PosDeliveryRate;
    static const Fields<PosDeliveryRate> f {
        text("name", &M::name).required(),
        real("rate", &M::rate).required(),
        real("base_price", &M::basePrice),
        scaledInteger("delivery_time", &M::deliveryTime).required(),
        enumeration("courier_type", &M::courierType),
        text("area_id", &M::areaId),
    };
    return f;
}

} // namespace quelby
