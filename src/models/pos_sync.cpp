/*
 * Describes a synchronisation mark's fields in one shared table; id is an optional integer, so a
 * mark not yet stored differs from id 0.
 */
#include "models/pos_sync.h"

#include "models/helpers/optional_fields.h"

namespace quelby {

const Fields<PosSync> &PosSync::fields()
{
    static const Fields<PosSync> f {
        optionalInteger("id", &PosSync::id),
        integer("sync_type", &PosSync::syncType).required(),
        text("restaurant_id", &PosSync::restaurantId).required(),
        text("user_id", &PosSync::userId).required(),
        integer("sync_date", &PosSync::syncDate).required(),
    };
    return f;
}

} // namespace quelby
