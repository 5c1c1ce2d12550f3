/*
 * Binds the stored keys of a street row to its members, none marked required; the table is built
 * on the first call and then shared.
 */
#include "models/pos_delivery_street_area.h"

namespace quelby {

const Fields<PosDeliveryStreetArea> &PosDeliveryStreetArea::fields()
{
    using M = PosDeliveryStreetArea;
    static const Fields<PosDeliveryStreetArea> f {
        integer("id", &M::id),
        text("restaurant_id", &M::restaurantId),
        text("area_id", &M::areaId),
        text("area_name", &M::areaName),
        text("street", &M::street),
    };
    return f;
}

} // namespace quelby
