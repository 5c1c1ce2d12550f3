/*
 * Binds the three keys of a reservation length to its members; none is marked required.
 */
#include "models/pos_duration.h"

namespace quelby {

const Fields<PosDuration> &PosDuration::fields()
{
    using M = PosDuration;
    static const Fields<PosDuration> f {
        integer("id", &M::id),
        text("restaurant_id", &M::restaurantId),
        integer("value", &M::value),
    };
    return f;
}

} // namespace quelby
