/*
 * Ties the members of an order type to their field names; the two flags are the only entries not
 * marked as required.
 */
#include "models/pos_order_type.h"

namespace quelby {

const Fields<PosOrderType> &PosOrderType::fields()
{
    using M = PosOrderType;
    static const Fields<PosOrderType> f {
        integer("id", &M::id).required(),
        text("restaurant_id", &M::restaurantId).required(),
        integer("order_type", &M::orderType).required(),
        text("name", &M::name).required(),
        flag("display_pos", &M::displayPos),
        flag("no_delete", &M::noDelete),
    };
    return f;
}

} // namespace quelby
