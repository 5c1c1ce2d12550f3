#pragma once

#include "models/api/order_item.h"

#include <QList>
#include <QMap>

namespace quelby {

// A print job of server order lines: the top-level lines, headers and summary
// lines in print order, and the option lines of each top-level line by its id.
struct OrderPrint
{
    QList<OrderItem> items;
    QMap<qint64, QList<OrderItem>> options;

    // The job with the lines a guest would read as the same dish merged into
    // one. Works on copies: this job and its lines are left as they are.
    OrderPrint modifyItems() const;

    bool operator==(const OrderPrint &) const = default;
};

} // namespace quelby
