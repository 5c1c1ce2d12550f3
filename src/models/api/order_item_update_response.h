#pragma once

#include "models/helpers/record.h"

#include <QStringList>

namespace quelby {

// The answer to a status change of a server order. When confirming made the
// server merge the table's orders into one, `mergeID` names that order.
struct OrderItemUpdateResponse : JsonRecord<OrderItemUpdateResponse>
{
    QString status;
    QString mergeID;
    QString mergeCode;
    QStringList mergeList; // ids of the orders merged into it
    QStringList errors;

    static const Fields<OrderItemUpdateResponse> &fields();
    bool operator==(const OrderItemUpdateResponse &) const = default;
};

} // namespace quelby
