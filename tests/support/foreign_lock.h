#pragma once

#include "db/db.h"
#include "orders/order_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "standin_hosts.h"
#include "standin_server.h"

#include <QDateTime>
#include <QJsonObject>

namespace quelby::test {

// Makes the stand-in answer every edit-lock request of the restaurant with a
// lock of another device on the order, valid for five minutes, and turns the
// restaurant's edit locks on; the engine sees the order locked elsewhere at
// its next lock check. Call it before the engine opens the order.
inline void holdForeignLock(StandinHosts &hosts, OrderProvider &engine, const QString &restaurantId,
    const QString &orderId, const QDateTime &now)
{
    runTask(DB::rawUpdate(
        QStringLiteral("UPDATE pos_restaurant SET wait_lock_time = 5 WHERE id = ?"), {restaurantId}));
    // A new settings mark makes the engine read the lock time again.
    engine.setLastSyncSettings(syncMark(now.toMSecsSinceEpoch()));
    drainLoads();
    const QJsonObject foreign {{QStringLiteral("device_id"), QStringLiteral("dev-b")},
        {QStringLiteral("user_id"), QStringLiteral("u-other")}, {QStringLiteral("order_id"), orderId},
        {QStringLiteral("event"), QStringLiteral("edit")},
        {QStringLiteral("time"), now.toUTC().addSecs(300).toString(Qt::ISODateWithMs)}};
    hosts.balancer().setFault(QStringLiteral("/pos/sync-pos-lock/") + restaurantId,
        standin::Fault::jsonAnswer({{QStringLiteral("status"), QStringLiteral("ok")},
            {QStringLiteral("items"), QJsonObject {{orderId, foreign}}}}));
}

} // namespace quelby::test
