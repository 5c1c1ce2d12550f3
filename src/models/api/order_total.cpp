/*
 * Ties the totals of one order to their JSON keys through a single table of member pointers. The
 * table is built on the first call and shared by later ones.
 */
#include "models/api/order_total.h"

namespace quelby {

const Fields<OrderTotal> &OrderTotal::fields()
{
    using T = OrderTotal;
    // Counts are mapped as whole numbers, amounts and percentages as reals, and the tax entries as
    // a nested list of records.
    static const Fields<T> f {
        text("restaurant_id", &T::restaurantId),
        text("order_id", &T::orderId),
        real("total", &T::total),
        real("sub", &T::sub),
        integer("items", &T::items),
        integer("combos", &T::combos),
        real("paid", &T::paid),
        real("paid_bonus", &T::paidBonus),
        real("delivery_rate", &T::deliveryRate),
        real("due", &T::due),
        real("discounts_percent", &T::discountsPercent),
        real("discounts", &T::discounts),
        real("other_charges", &T::otherCharges),
        real("service_charges_percent", &T::serviceChargesPercent),
        real("service_charges", &T::serviceCharges),
        real("inclusive_tax", &T::inclusiveTax),
        real("exclusive_tax", &T::exclusiveTax),
        list("tax_data", &T::taxData),
        real("tips", &T::tips),
    };
    return f;
}

} // namespace quelby
