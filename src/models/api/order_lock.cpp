/*
 * Binds the JSON keys of an edit-lock event to its members; the expiry instant stays text and is
 * not parsed here.
 */
#include "models/api/order_lock.h"

namespace quelby {

const Fields<OrderLock> &OrderLock::fields()
{
    static const Fields<OrderLock> f {
        text("device_id", &OrderLock::deviceId),
        text("user_id", &OrderLock::userId),
        text("order_id", &OrderLock::orderId),
        text("event", &OrderLock::event),
        text("time", &OrderLock::time),
    };
    return f;
}

} // namespace quelby
