#pragma once

#include <QString>

namespace quelby {

// One printable line of the server orders of a table: a dish, an option of a
// dish, an order header or a summary line.
struct OrderItem
{
    qint64 id = 0; // server line id; 0 for header and summary lines
    QString orderId;
    QString title;
    double price = 0;
    qint64 count = 0; // quantity as shown and edited
    qint64 countStore = 0; // quantity as last stored on the server
    qint64 split = 0; // guest of a split bill
    bool isOrder = false; // header line of an order
    qint64 itemParentId = 0;
    QString menuId; // empty for header and summary lines
    double discount = 0;
    double discountPromo = 0;
    bool isInfo = false; // summary line
    QString componentId;
    bool isFragment = false; // continues a component group begun earlier

    OrderItem copy() const { return *this; }
    // Every member by name, one per line, for the log.
    QString toString() const;

    bool operator==(const OrderItem &) const = default;
};

} // namespace quelby
