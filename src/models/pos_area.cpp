/*
 * Maps an area's members to named fields, all marked required, in one table built on first use and
 * then shared.
 */
#include "models/pos_area.h"

namespace quelby {

const Fields<PosArea> &PosArea::fields()
{
    using M = PosArea;
    static const Fields<PosArea> f {
        text("id", &M::id).required(),
        text("restaurant_id", &M::restaurantId).required(),
        text("code", &M::code).required(),
        integer("num", &M::num).required(),
        text("name", &M::name).required(),
    };
    return f;
}

} // namespace quelby
