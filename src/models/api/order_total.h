#pragma once

#include "models/helpers/record.h"
#include "models/pos_tax_data.h"

namespace quelby {

// The server's totals of one order.
struct OrderTotal : JsonRecord<OrderTotal>
{
    QString restaurantId;
    QString orderId;
    double total = 0;
    double sub = 0;
    qint64 items = 0;
    qint64 combos = 0;
    double paid = 0;
    double paidBonus = 0;
    double deliveryRate = 0; // the delivery charge (a name in the order header)
    double due = 0;
    double discountsPercent = 0;
    double discounts = 0;
    double otherCharges = 0;
    double serviceChargesPercent = 0;
    double serviceCharges = 0;
    double inclusiveTax = 0;
    double exclusiveTax = 0;
    QList<PosTaxData> taxData;
    double tips = 0;

    static const Fields<OrderTotal> &fields();
    bool operator==(const OrderTotal &) const = default;
};

} // namespace quelby
