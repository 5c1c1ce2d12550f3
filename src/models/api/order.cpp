/*
 * Shortens an order number for display.
 */
#include "models/api/order.h"

namespace quelby {

QString Order::formatOrderNumber() const
{
    // 1234 gives "34" and 105 gives "05", but 7 stays "7" without padding.
    return QString::number(orderNumber).right(2);
}

} // namespace quelby
