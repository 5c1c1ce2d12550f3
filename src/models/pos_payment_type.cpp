/*
 * Maps a payment type's serialised names to its members through one table, built on the first call
 * and shared by reference afterwards; the two flags are not marked required.
 */
#include "models/pos_payment_type.h"

namespace quelby {

const Fields<PosPaymentType> &PosPaymentType::fields()
{
    using M = PosPaymentType;
    static const Fields<PosPaymentType> f {
        integer("id", &M::id).required(),
        text("restaurant_id", &M::restaurantId).required(),
        integer("payment_method", &M::paymentMethod).required(),
        text("name", &M::name).required(),
        real("fee", &M::fee).required(),
        flag("display_pos", &M::displayPos),
        flag("no_delete", &M::noDelete),
    };
    return f;
}

} // namespace quelby
