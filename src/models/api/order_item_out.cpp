/*
 * Converts the flat list of server lines into local order lines, in three independent passes built
 * on one shared base conversion. The parent id decides the pass: zero or less is a top-level line,
 * above zero an option of the line with that id. Component lines turn up twice, once among the
 * top-level lines and once in their group, so the two results must not be added together.
 */
#include "models/api/order_item_out.h"

#include <QSet>

namespace quelby {

namespace {

// The members every conversion takes; the callers add what differs.
PosOrderItem baseItem(const OrderItemOut &line, bool withDiscounts)
{
    PosOrderItem item;
    item.id = line.id;
    item.price = line.price;
    item.name = line.name;
    item.quantity = line.quantity;
    item.split = line.split;
    item.menuId = line.menuId;
    if (withDiscounts) {
        item.discount = line.discount;
        item.discountPromo = line.discountPromo;
    }
    return item;
}

} // namespace

QList<PosOrderItem> OrderItemOut::topLevelItems(const QList<OrderItemOut> &lines, bool withDiscounts)
{
    QList<PosOrderItem> out;
    QSet<QString> groupsSeen;
    for (const OrderItemOut &line : lines) {
        if (!line.isTopLevel())
            continue;
        // The parent id is not carried over here, unlike in the other two conversions.
        PosOrderItem item = baseItem(line, withDiscounts);
        item.componentId = line.componentId;
        if (!line.componentId.isEmpty()) {
            // Asked before the id is inserted, so the first line of a group is no fragment.
            // Component ids A, B, A give false, false, true: the lines of a group need not stand
            // together.
            item.isFragment = groupsSeen.contains(line.componentId);
            groupsSeen.insert(line.componentId);
        }
        out.append(item);
    }
    return out;
}

ComponentLines OrderItemOut::componentItems(const QList<OrderItemOut> &lines, bool withDiscounts)
{
    ComponentLines out;
    for (const OrderItemOut &line : lines) {
        if (!line.isTopLevel() || line.componentId.isEmpty())
            continue;
        PosOrderItem item = baseItem(line, withDiscounts);
        // Can be zero or negative, as only top-level lines get this far.
        item.itemParentId = line.itemParentId;
        item.componentId = line.componentId;
        out[line.componentId].append(item);
    }
    return out;
}

OptionLines OrderItemOut::optionItems(const QList<OrderItemOut> &lines, bool withDiscounts)
{
    OptionLines out;
    for (const OrderItemOut &line : lines) {
        // A negative parent id marks a top-level line too, so it is no option.
        if (line.isTopLevel())
            continue;
        PosOrderItem item = baseItem(line, withDiscounts);
        item.itemParentId = line.itemParentId;
        // QMap sorts its keys, so options with the parents 7, 3, 7 come out as group 3 with one
        // line and then group 7 with two, those in list order.
        out[line.itemParentId].append(item);
    }
    return out;
}

const Fields<OrderItemOut> &OrderItemOut::fields()
{
    using L = OrderItemOut;
    static const Fields<L> f {
        text("key", &L::key),
        integer("id", &L::id),
        integer("index", &L::index),
        text("order_id", &L::orderId),
        integer("item_parent_id", &L::itemParentId),
        text("menu_id", &L::menuId),
        text("plu", &L::plu),
        text("name", &L::name),
        integer("quantity", &L::quantity),
        integer("split", &L::split),
        real("price", &L::price),
        integer("status", &L::status),
        real("vat", &L::vat),
        real("vat_amount", &L::vatAmount),
        real("discount", &L::discount),
        real("discount_promo", &L::discountPromo),
        uuid("component_id", &L::componentId),
    };
    return f;
}

} // namespace quelby
