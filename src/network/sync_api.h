#pragma once

#include "models/api/base_response.h"
#include "models/api/order_lock.h"
#include "models/api/sync_lock.h"
#include "models/sync_orders.h"
#include "models/sync_settings.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace quelby {

// The synchronisation calls: the order edit lock, the settings download, the
// orders upload and the log upload. All carry the session's token.
//
// The lock and the orders upload are upserts on the server, and the settings
// download is a read, so after a failure on the load-balanced host each may be
// sent once more on the direct host. The log upload is not repeated that way.
class SyncApi
{
public:
    // Takes, renews, gives back or (with an empty event) queries the lock of
    // one order. `timeout` in seconds; the default when none.
    static QCoro::Task<SyncLock> syncPosLock(
        QString restaurantId, OrderLock lock, std::optional<int> timeout = std::nullopt);
    // The restaurant's settings as a whole; `reset` asks the server to send
    // everything anew.
    static QCoro::Task<SyncSettings> syncPosSettings(QString restaurantId, QString deviceId, bool reset);
    // Uploads the terminal's unsynchronised records and returns the server's.
    static QCoro::Task<SyncOrders> syncPosOrders(QString restaurantId, SyncOrders orders);
    // Uploads the file gzip-compressed, named after it with ".gz" added.
    static QCoro::Task<BaseResponse> sendLogFile(QString restaurantId, QString deviceId, QString file);
};

} // namespace quelby
