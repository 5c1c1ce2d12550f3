/*
 * Builds the request that answers an outside channel's offer and maps it to its JSON keys. of()
 * takes token and action type from the same OrderAction, so the two cannot come from different
 * offers.
 */
#include "models/api/order_action_request.h"

namespace quelby {

OrderActionRequest OrderActionRequest::of(const QString &restaurantId, const QString &orderId,
    const OrderAction &action, const QString &cancellationComment, OrderCloseReason closeReason)
{
    OrderActionRequest out;
    out.restaurantId = restaurantId;
    out.orderId = orderId;
    out.token = action.token;
    out.actionType = action.actionType;
    // Comment and reason belong to a cancellation; for other types both arguments are ignored and
    // the members keep their initial values.
    if (action.actionType == kCancel) {
        out.cancellationComment = cancellationComment;
        out.closeReason = closeReason;
    }
    return out;
}

const Fields<OrderActionRequest> &OrderActionRequest::fields()
{
    using R = OrderActionRequest;
    static const Fields<R> f {
        text("restaurant_id", &R::restaurantId),
        text("order_id", &R::orderId),
        text("token", &R::token),
        text("action_type", &R::actionType),
        text("cancellation_comment", &R::cancellationComment),
        enumeration("close_reason", &R::closeReason),
    };
    return f;
}

} // namespace quelby
