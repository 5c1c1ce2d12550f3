#pragma once

#include "models/api/order_lock.h"

#include <QMap>

#include <optional>

namespace quelby {

// The server's answer to a lock event: the locks it holds, by order id.
struct SyncLock : JsonRecord<SyncLock>
{
    std::optional<QString> status;
    QMap<QString, OrderLock> items;

    static const Fields<SyncLock> &fields();
    bool operator==(const SyncLock &) const = default;
};

} // namespace quelby
