#pragma once

// Statements and tests on order lines shared by the engine's line operations.
#include "models/helpers/item_id.h"
#include "models/helpers/json.h"
#include "models/helpers/restaurant_rows.h"
#include "models/pos_order_item.h"
#include "models/pos_promotion.h"
#include "orders/order_batch.h"

#include <QString>
#include <QVariantList>

namespace quelby::order_rows {

inline const QString kLineTable = QStringLiteral("pos_order_item");

inline QString partsText(const PosOrderItem &line)
{
    return PosOrderItemPart::listText(line.parts);
}

// The line's parts as a bound value of a batch, written as their text when
// the statement runs.
inline QVariant partsValue(const PosOrderItem &line)
{
    return QVariant::fromValue(line.parts);
}

// " WHERE <key column> = ? AND <its restaurant>": a line is addressed by its
// usable local id, else by the server's id, within the restaurant it belongs
// to; its arguments are `keyValues`'.
inline QString keyCondition(const PosOrderItem &line)
{
    return restaurant_rows::whereKey(line.getItemIdName());
}

inline QVariantList keyValues(const PosOrderItem &line)
{
    return restaurant_rows::keyArgs(itemIdToVariant(line.getItemId()), line.restaurantId);
}

// The line's row, as `keyCondition` and `keyValues` address it.
inline RowKey lineKey(const PosOrderItem &line)
{
    return {line.getItemIdName(), itemIdToVariant(line.getItemId()), line.restaurantId};
}

// The quantity update of one line, with its promotion fields.
inline void quantityUpdate(OrderBatch &batch, const PosOrderItem &line)
{
    batch.set(kLineTable, lineKey(line),
        {QStringLiteral("quantity"), QStringLiteral("discount"), QStringLiteral("promo_id"),
            QStringLiteral("discount_promo"), QStringLiteral("promo_bonus"), QStringLiteral("inclusive_tax"),
            QStringLiteral("exclusive_tax"), QStringLiteral("parts")},
        {line.quantity, line.discount, line.promoId, line.discountPromo, line.promoBonus, line.inclusiveTax,
            line.exclusiveTax, partsValue(line)});
}

// The quantity update of a line whose promotion fields stay as they are.
inline void plainQuantityUpdate(OrderBatch &batch, const PosOrderItem &line)
{
    batch.execute(QStringLiteral("UPDATE pos_order_item SET quantity = ?, discount = ?, inclusive_tax = ?, "
                                 "exclusive_tax = ?, parts = ?")
            + keyCondition(line),
        QVariantList {line.quantity, line.discount, line.inclusiveTax, line.exclusiveTax, partsText(line)}
            + keyValues(line));
}

inline void priceUpdate(OrderBatch &batch, const PosOrderItem &line)
{
    batch.execute(QStringLiteral("UPDATE pos_order_item SET price = ?, discount = ?, promo_id = ?, "
                                 "discount_promo = ?, promo_bonus = ?, inclusive_tax = ?, exclusive_tax = ?")
            + keyCondition(line),
        QVariantList {line.price, line.discount, line.promoId, line.discountPromo, line.promoBonus,
            line.inclusiveTax, line.exclusiveTax}
            + keyValues(line));
}

inline void deletion(OrderBatch &batch, const PosOrderItem &line)
{
    batch.execute(QStringLiteral("DELETE FROM pos_order_item") + keyCondition(line), keyValues(line));
}

inline bool isTopLevel(const PosOrderItem &line)
{
    return line.itemParentId == 0 && line.localParentId.isEmpty();
}

// A line bound to a promotion that no longer applies, or one that triggered
// promotions: its price, weight and units stay as they are.
inline bool isBlocked(const PosOrderItem &line, const PosPromotion *promotion)
{
    return (promotion && (promotion->unavailable || promotion->outsideHours || promotion->notApplicable))
        || !line.promoRelated.isEmpty();
}

// The option properties two lines must share to be one line; the units are
// the quantities of the lines the options hang under.
inline bool sameOption(const PosOrderItem &a, qint64 aUnits, const PosOrderItem &b, qint64 bUnits)
{
    return a.menuId == b.menuId && a.printed == b.printed && a.sentToPrint == b.sentToPrint
        && a.statusKitchen == b.statusKitchen && a.status == b.status && a.price == b.price
        && a.weight == b.weight && aUnits > 0 && bUnits > 0 && a.quantity / aUnits == b.quantity / bUnits;
}

} // namespace quelby::order_rows
