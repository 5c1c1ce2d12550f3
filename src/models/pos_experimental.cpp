/*
 * Binds the keys of the experimental switches to their members, none marked required; a new switch
 * needs both a member and a row here, or its key stays unbound.
 */
#include "models/pos_experimental.h"

namespace quelby {

const Fields<PosExperimental> &PosExperimental::fields()
{
    using M = PosExperimental;
    static const Fields<PosExperimental> f {
        boolean("delivery", &M::delivery),
        boolean("pickup", &M::pickup),
        boolean("queue", &M::queue),
        boolean("app_online", &M::appOnline),
        boolean("salary", &M::salary),
        boolean("qr_payment_enabled", &M::qrPaymentEnabled),
        boolean("special_discount", &M::specialDiscount),
        boolean("no_final_receipt", &M::noFinalReceipt),
    };
    return f;
}

} // namespace quelby
