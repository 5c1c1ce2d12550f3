/*
 * Holds one order line as plain values and describes in fields() how its members map to columns.
 * That table pairs a column name with a pointer to the member, and the helper used (integer, real,
 * text, uuid or flag) sets the kind of value. The struct passes itself to PosRecord as template
 * argument, which lets the shared code find the table at compile time. Equality over the members
 * lets a test compare one record with another.
 */
#pragma once

#include "models/helpers/record.h"

namespace quelby::test {

// A stand-in for the order line entity with every column of pos_order_item,
// written through the record machinery as the entity writes it.
struct OrderLineRecord : PosRecord<OrderLineRecord>
{
    qint64 id = 0;
    // This default and the one of orderId put records that leave them unset in the same restaurant
    // and order.
    QString restaurantId = QStringLiteral("r-1");
    QString localId;
    QString orderId = QStringLiteral("o-1");
    qint64 itemParentId = 0;
    QString localParentId;
    double price = 0;
    QString name;
    qint64 quantity = 1;
    qint64 split = 1;
    // Held as JSON text, like taxData and promoRelated, with an empty array as default. Such
    // columns compare by character: "[1,2]" and "[1, 2]" differ.
    QString parts = QStringLiteral("[]");
    double inclusiveTax = 0;
    double exclusiveTax = 0;
    QString taxData = QStringLiteral("[]");
    qint64 status = 0;
    qint64 statusKitchen = 0;
    QString kitchenStartDate;
    QString kitchenEndDate;
    qint64 kitchenFeed = 0;
    bool printed = false;
    bool sentToPrint = false;
    double markup = 0;
    double discount = 0;
    double discountPromo = 0;
    QString menuId;
    QString menuSubId;
    qint64 promoId = 0;
    double promoBonus = 0;
    QString promoRelated = QStringLiteral("[]");
    QString comment;
    qint64 grouping = 0;
    QString componentId;
    qint64 weight = 0;
    QString created;

    static const Fields<OrderLineRecord> &fields()
    {
        // Built on the first call and shared by later ones. A new member needs an entry here too,
        // otherwise no column is tied to it although equality still compares it.
        static const Fields<OrderLineRecord> f {
            integer("id", &OrderLineRecord::id),
            text("restaurant_id", &OrderLineRecord::restaurantId),
            uuid("local_id", &OrderLineRecord::localId),
            text("order_id", &OrderLineRecord::orderId),
            integer("item_parent_id", &OrderLineRecord::itemParentId),
            uuid("local_parent_id", &OrderLineRecord::localParentId),
            real("price", &OrderLineRecord::price),
            text("name", &OrderLineRecord::name),
            integer("quantity", &OrderLineRecord::quantity),
            integer("split", &OrderLineRecord::split),
            text("parts", &OrderLineRecord::parts),
            real("inclusive_tax", &OrderLineRecord::inclusiveTax),
            real("exclusive_tax", &OrderLineRecord::exclusiveTax),
            text("tax_data", &OrderLineRecord::taxData),
            integer("status", &OrderLineRecord::status),
            integer("status_kitchen", &OrderLineRecord::statusKitchen),
            text("kitchen_start_date", &OrderLineRecord::kitchenStartDate),
            text("kitchen_end_date", &OrderLineRecord::kitchenEndDate),
            integer("kitchen_feed", &OrderLineRecord::kitchenFeed),
            flag("printed", &OrderLineRecord::printed),
            flag("sent_to_print", &OrderLineRecord::sentToPrint),
            real("markup", &OrderLineRecord::markup),
            real("discount", &OrderLineRecord::discount),
            real("discount_promo", &OrderLineRecord::discountPromo),
            text("menu_id", &OrderLineRecord::menuId),
            text("menu_sub_id", &OrderLineRecord::menuSubId),
            integer("promo_id", &OrderLineRecord::promoId),
            real("promo_bonus", &OrderLineRecord::promoBonus),
            text("promo_related", &OrderLineRecord::promoRelated),
            text("comment", &OrderLineRecord::comment),
            integer("grouping", &OrderLineRecord::grouping),
            uuid("component_id", &OrderLineRecord::componentId),
            integer("weight", &OrderLineRecord::weight),
            text("created", &OrderLineRecord::created),
        };
        return f;
    }
    // Reals are compared exactly, so 0.1 + 0.2 does not equal 0.3. A null QString equals an empty
    // one, so this check cannot tell those two apart.
    bool operator==(const OrderLineRecord &) const = default;
};

} // namespace quelby::test
