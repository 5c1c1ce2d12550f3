#include "models/api/order_full_list.h"

#include "models/api/api_fields.h"

namespace quelby {

namespace {
constexpr bool kWithDiscounts = false;
} // namespace

QList<OrderItemOut> OrderFullList::linesOf(const QString &orderId) const
{
    QList<OrderItemOut> out;
    for (const OrderItemOut &line : subItems) {
        if (line.orderId == orderId)
            out.append(line);
    }
    return out;
}

QList<PosOrderItem> OrderFullList::getPosOrderItems(const QString &orderId) const
{
    return OrderItemOut::topLevelItems(linesOf(orderId), kWithDiscounts);
}

ComponentLines OrderFullList::getPosOrderMembers(const QString &orderId) const
{
    return OrderItemOut::componentItems(linesOf(orderId), kWithDiscounts);
}

OptionLines OrderFullList::getPosOrderOptions(const QString &orderId) const
{
    return OrderItemOut::optionItems(linesOf(orderId), kWithDiscounts);
}

const Fields<OrderFullList> &OrderFullList::fields()
{
    using L = OrderFullList;
    static const Fields<L> f {
        list("items", &L::items),
        list("sub_items", &L::subItems),
        recordsById("totals", &L::totals),
        optionalList("user_queue_items", &L::userQueueItems),
    };
    return f;
}

} // namespace quelby
