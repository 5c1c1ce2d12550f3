#include "models/api/sync_lock.h"

#include "models/api/api_fields.h"

namespace quelby {

namespace {

QMap<QString, OrderLock> readLocks(const JsonValue &value, const QString &key)
{
    QMap<QString, OrderLock> out;
    const JsonObject object = json::toObject(value, key);
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString orderId = json::toText(it.key(), key);
        out.insert(orderId, OrderLock::fromJson(json::toObject(it.value(), key + u'.' + orderId)));
    }
    return out;
}

JsonValue writeLocks(const QMap<QString, OrderLock> &locks)
{
    JsonObject out;
    for (auto it = locks.constBegin(); it != locks.constEnd(); ++it)
        out.insert(it.key(), it->toJson());
    return out;
}

} // namespace

const Fields<SyncLock> &SyncLock::fields()
{
    static const Fields<SyncLock> f {
        optionalText("status", &SyncLock::status),
        custom<SyncLock, QMap<QString, OrderLock>>("items", &SyncLock::items, readLocks, writeLocks),
    };
    return f;
}

} // namespace quelby
