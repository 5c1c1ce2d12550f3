#pragma once

#include "models/helpers/record.h"

namespace quelby {

// The details shown with a notification, looked up locally (the ready order
// line with its order, or the waiter shift). Never stored.
struct PosNotificationInfo : JsonRecord<PosNotificationInfo>
{
    QString userId;
    QString orderId;
    QString tableId;
    qint64 orderType = 0;
    QString orderCode;
    qint64 orderItemId = 0;
    QString orderItemName;

    static const Fields<PosNotificationInfo> &fields();
    bool operator==(const PosNotificationInfo &) const = default;
};

} // namespace quelby
