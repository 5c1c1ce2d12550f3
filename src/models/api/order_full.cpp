/*
 * Turns a complete server order into local order lines by handing its lines to the OrderItemOut
 * conversions with discounts kept. It also binds the JSON keys; the customer and the address are
 * the two not marked required.
 */
#include "models/api/order_full.h"

namespace quelby {

namespace {
constexpr bool kWithDiscounts = true;
} // namespace

QList<PosOrderItem> OrderFull::getPosOrderItems() const
{
    return OrderItemOut::topLevelItems(items, kWithDiscounts);
}

ComponentLines OrderFull::getPosOrderMembers() const
{
    return OrderItemOut::componentItems(items, kWithDiscounts);
}

OptionLines OrderFull::getPosOrderOptions() const
{
    return OrderItemOut::optionItems(items, kWithDiscounts);
}

const Fields<OrderFull> &OrderFull::fields()
{
    using O = OrderFull;
    static const Fields<O> f {
        object("item", &O::item).required(),
        list("items", &O::items).required(),
        object("client", &O::client),
        object("client_address", &O::clientAddress),
        object("totals", &O::totals).required(),
    };
    return f;
}

} // namespace quelby
