/*
 * Pairs a station's serialised names with its members in one shared table; the two flags are not
 * marked required.
 */
#include "models/pos_station.h"

namespace quelby {

const Fields<PosStation> &PosStation::fields()
{
    using M = PosStation;
    static const Fields<PosStation> f {
        integer("id", &M::id).required(),
        text("restaurant_id", &M::restaurantId).required(),
        text("name", &M::name).required(),
        flag("print", &M::print),
        flag("barmod", &M::barmod),
    };
    return f;
}

} // namespace quelby
