/*
 * Maps a customer group's members to named fields, each marked required; the discount type has an
 * enumeration field of its own rather than a plain integer.
 */
#include "models/pos_client_group.h"

namespace quelby {

const Fields<PosClientGroup> &PosClientGroup::fields()
{
    using R = PosClientGroup;
    static const Fields<R> f {
        integer("id", &R::id).required(),
        text("restaurant_id", &R::restaurantId).required(),
        text("name", &R::name).required(),
        text("description", &R::description).required(),
        enumeration("discount_type", &R::discountType).required(),
        real("discount", &R::discount).required(),
    };
    return f;
}

} // namespace quelby
