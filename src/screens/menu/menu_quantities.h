#pragma once

#include "models/pos_order_item.h"

#include <QHash>
#include <QList>
#include <QString>

namespace quelby {

// How much of each product the open order holds, over its lines that are
// not fragments of a multi-component product: the ordered quantity (every
// such line) and the open quantity (lines not printed or sent, not finished
// in the kitchen, without a promotion), by menu id.
struct MenuQuantity
{
    qint64 ordered = 0;
    qint64 open = 0;
    bool operator==(const MenuQuantity &) const = default;
};

QHash<QString, MenuQuantity> menuQuantities(const QList<PosOrderItem> &lines);

} // namespace quelby
