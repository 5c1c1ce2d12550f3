/*
 * Binds the JSON keys of an outside-channel order's state to its members, through one table built
 * on the first call.
 */
#include "models/api/order_external_actions.h"

namespace quelby {

const Fields<OrderExternalActions> &OrderExternalActions::fields()
{
    using A = OrderExternalActions;
    static const Fields<A> f {
        boolean("ext_delivery", &A::extDelivery),
        boolean("order_paid", &A::orderPaid),
        list("actions", &A::actions),
    };
    return f;
}

} // namespace quelby
