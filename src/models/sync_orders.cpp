/*
 * Defines the wire form of the orders exchange, one table serving both the upload and the answer.
 * Plain lists carry whole records, while order lines and splits travel beside the orders, grouped
 * by order id, so a receiver has to join them through that id.
 */
#include "models/sync_orders.h"

#include "models/helpers/scaled_integer.h"

#include "models/api/api_fields.h"

namespace quelby {

const Fields<SyncOrders> &SyncOrders::fields()
{
    using S = SyncOrders;
    // The table alone decides what travels: `uploaded` has no entry and therefore stays on the
    // terminal. The sync mark is text here, unlike the integer `sync_date` of the user and shift
    // records.
    static const Fields<S> f {
        optionalText("status", &S::status),
        optionalText("sync_date", &S::syncDate),
        optionalText("restaurant_id", &S::restaurantId),
        optionalText("device_id", &S::deviceId),
        optionalText("user_id", &S::userId),
        optionalText("version", &S::version),
        optionalText("device_name", &S::deviceName),
        list("cash_shifts", &S::cashShifts),
        list("clients", &S::clients),
        list("client_address", &S::clientAddress),
        list("orders", &S::orders),
        listsById("order_items", &S::orderItems),
        list("invoices", &S::invoices),
        listsById("order_splits", &S::orderSplits),
        list("users", &S::users),
        list("transactions", &S::transactions),
        list("user_shifts", &S::userShifts),
        list("reservations", &S::reservations),
        list("notifications", &S::notifications),
        boolean("forced_sync", &S::forcedSync),
        boolean("forced_log", &S::forcedLog),
        scaledInteger("printer_disconnect_delay", &S::printerDisconnectDelay),
    };
    return f;
}

} // namespace quelby
