/*
 * Maps an offer's keys to members of the same names in one static table. businessCost and
 * delayMinutes are real numbers; the rest, executionTime and pickupTime included, are text.
 */
#include "models/api/order_action.h"

namespace quelby {

const Fields<OrderAction> &OrderAction::fields()
{
    using A = OrderAction;
    static const Fields<A> f {
        text("token", &A::token),
        text("callToAction", &A::callToAction),
        text("color", &A::color),
        text("actionType", &A::actionType),
        text("orderType", &A::orderType),
        text("executionTime", &A::executionTime),
        real("businessCost", &A::businessCost),
        real("delayMinutes", &A::delayMinutes),
        text("pickupTime", &A::pickupTime),
        text("transportType", &A::transportType),
    };
    return f;
}

} // namespace quelby
