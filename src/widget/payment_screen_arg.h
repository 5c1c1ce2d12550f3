#pragma once

#include <QString>

namespace quelby {

// The argument of the route "/payment": the order, its table, the part of a
// split bill (0 for the whole order) and a draft invoice id (empty for none).
struct PaymentScreenArg
{
    QString orderId {};
    QString tableId {};
    qint64 part = 0;
    QString invoiceId {};
    bool operator==(const PaymentScreenArg &) const = default;
};

} // namespace quelby
