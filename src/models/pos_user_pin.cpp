/*
 * Binds a user's id, PIN and sync date to the keys they are written under.
 */
#include "models/pos_user_pin.h"

namespace quelby {

const Fields<PosUserPin> &PosUserPin::fields()
{
    static const Fields<PosUserPin> f {
        text("id", &PosUserPin::id),
        text("pin", &PosUserPin::pin),
        integer("sync_date", &PosUserPin::syncDate),
    };
    return f;
}

} // namespace quelby
