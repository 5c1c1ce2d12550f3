#pragma once

#include "models/helpers/ordered_map.h"
#include "models/helpers/record.h"
#include "models/pos_order_item.h"

#include <QMap>

namespace quelby {

// The lines of one server order in the three shapes a print job takes them.
using ComponentLines = OrderedMap<QString, QList<PosOrderItem>>; // by component id
using OptionLines = QMap<qint64, QList<PosOrderItem>>; // by the parent line's id

// One order line as the server returns it.
struct OrderItemOut : JsonRecord<OrderItemOut>
{
    QString key;
    qint64 id = 0;
    qint64 index = 0;
    QString orderId;
    qint64 itemParentId = 0; // 0 or less: a top-level line
    QString menuId;
    QString plu;
    QString name;
    qint64 quantity = 0;
    qint64 split = 0; // guest of a split bill
    double price = 0;
    qint64 status = 0;
    double vat = 0;
    double vatAmount = 0;
    double discount = 0;
    double discountPromo = 0;
    QString componentId; // empty when the line is no component

    bool isTopLevel() const { return itemParentId <= 0; }

    // The conversions into local order lines, walking `lines` in the order
    // given. With `withDiscounts` the lines keep their discount and promotion
    // discount, otherwise both are 0.
    //
    // The top-level lines; a component line after the first of its group is
    // marked as a fragment of it.
    static QList<PosOrderItem> topLevelItems(const QList<OrderItemOut> &lines, bool withDiscounts);
    // The top-level component lines grouped by component id.
    static ComponentLines componentItems(const QList<OrderItemOut> &lines, bool withDiscounts);
    // The option lines grouped by their parent line's id.
    static OptionLines optionItems(const QList<OrderItemOut> &lines, bool withDiscounts);

    static const Fields<OrderItemOut> &fields();
    bool operator==(const OrderItemOut &) const = default;
};

} // namespace quelby
