#pragma once

#include "models/helpers/record.h"

namespace quelby {

// One action an outside channel offers for an order (keys in the server's
// camelCase). Several offers of one kind may come at once, for instance
// several pick-up times.
struct OrderAction : JsonRecord<OrderAction>
{
    QString token; // sent back when the action is chosen
    QString callToAction; // the offer's text
    QString color;
    // "ACCEPT", "IN_PREPARATION", "READY", "DELIVERING", "DELIVERED",
    // "FINISH" or "CANCEL"
    QString actionType;
    QString orderType;
    QString executionTime;
    double businessCost = 0;
    double delayMinutes = 0;
    QString pickupTime;
    QString transportType;

    static const Fields<OrderAction> &fields();
    bool operator==(const OrderAction &) const = default;
};

} // namespace quelby
