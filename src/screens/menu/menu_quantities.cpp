/*
 * Adds up order lines per product in one pass, so several lines of the same product share one
 * total.
 */
#include "screens/menu/menu_quantities.h"

namespace quelby {

QHash<QString, MenuQuantity> menuQuantities(const QList<PosOrderItem> &lines)
{
    QHash<QString, MenuQuantity> quantities;
    for (const PosOrderItem &line : lines) {
        if (line.isFragment || line.menuId.isEmpty())
            continue;
        // The lookup inserts a zeroed entry, so a product with only printed lines is still listed,
        // with open at 0.
        MenuQuantity &quantity = quantities[line.menuId];
        quantity.ordered += line.quantity;
        const auto kitchen = line.statusKitchen;
        const bool finished = kitchen == OrderItemStatusKitchen::delivered
            || kitchen == OrderItemStatusKitchen::cancelled || kitchen == OrderItemStatusKitchen::removed;
        if (!line.printed && !line.sentToPrint && !finished && line.promoId == 0)
            quantity.open += line.quantity;
    }
    return quantities;
}

} // namespace quelby
