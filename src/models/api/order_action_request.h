#pragma once

#include "models/api/order_action.h"

namespace quelby {

// The action chosen for an outside-channel order.
struct OrderActionRequest : JsonRecord<OrderActionRequest>
{
    static inline const QString kCancel = QStringLiteral("CANCEL");

    QString restaurantId;
    QString orderId;
    QString token; // of the chosen offer
    QString actionType; // of the chosen offer
    QString cancellationComment; // empty unless cancelling
    OrderCloseReason closeReason = OrderCloseReason::none; // none unless cancelling

    // The request for `action`. The comment and the close reason go only
    // with a cancellation; any other action sends them empty.
    static OrderActionRequest of(const QString &restaurantId, const QString &orderId,
        const OrderAction &action, const QString &cancellationComment = QString(),
        OrderCloseReason closeReason = OrderCloseReason::none);

    static const Fields<OrderActionRequest> &fields();
    bool operator==(const OrderActionRequest &) const = default;
};

} // namespace quelby
