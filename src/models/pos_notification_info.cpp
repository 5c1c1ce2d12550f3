/*
 * Maps the details shown with a notification to field names; being a JsonRecord rather than a
 * PosRecord, it describes no table row.
 */
#include "models/pos_notification_info.h"

namespace quelby {

const Fields<PosNotificationInfo> &PosNotificationInfo::fields()
{
    using R = PosNotificationInfo;
    static const Fields<R> f {
        text("user_id", &R::userId),
        text("order_id", &R::orderId),
        text("table_id", &R::tableId),
        integer("order_type", &R::orderType),
        text("order_code", &R::orderCode),
        integer("order_item_id", &R::orderItemId),
        text("order_item_name", &R::orderItemName),
    };
    return f;
}

} // namespace quelby
