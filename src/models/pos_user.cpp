/*
 * Carries a staff record between its struct and its JSON and row forms through one field table,
 * and answers two questions about a user from the filled struct. Most fields use stock readers and
 * writers; the `stations` map is nested, so the table is given its own pair of functions for it.
 * The two queries only read, so they keep no state and need no order of calls.
 */
#include "models/pos_user.h"

namespace quelby {

namespace {

// Turns {"r1": [3, 5]} into "r1" → [3, 5], keeping the order of the ids. The field's own `key`
// goes into every nested conversion, not the restaurant id. An empty array still gives an entry
// with an empty list.
QMap<QString, QList<qint64>> readStations(const JsonValue &value, const QString &key)
{
    QMap<QString, QList<qint64>> out;
    const JsonObject object = json::toObject(value, key);
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        QList<qint64> ids;
        for (const JsonValue &id : json::toArray(it.value(), key))
            ids.append(json::toInteger(id, key));
        out.insert(it.key().toString(), ids);
    }
    return out;
}

// Mirrors readStations, so both must change together. A restaurant without stations is written as
// an empty array, not dropped, which keeps the map's entries the same after reading back.
JsonValue writeStations(const QMap<QString, QList<qint64>> &stations)
{
    JsonObject out;
    for (auto it = stations.constBegin(); it != stations.constEnd(); ++it) {
        JsonArray ids;
        for (qint64 id : it.value())
            ids.append(id);
        out.insert(it.key(), ids);
    }
    return out;
}

} // namespace

PosUser::PosUser(QString id, QString name, Role roleId, qint64 status)
    : id(std::move(id))
    , roleId(roleId)
    , status(status)
    , name(std::move(name))
{ }

const Fields<PosUser> &PosUser::fields()
{
    using R = PosUser;
    using StationMap = QMap<QString, QList<qint64>>;
    // Built on the first call and shared by all users afterwards. The four required fields are the
    // ones the constructor takes.
    static const Fields<R> f {
        text("id", &R::id).required(),
        text("company_id", &R::companyId),
        uuids("restaurant_ids", &R::restaurantIds),
        enumeration("role_id", &R::roleId).required(),
        integer("status", &R::status).required(),
        text("name", &R::name).required(),
        text("email", &R::email),
        flag("email_confirmed", &R::emailConfirmed),
        text("phone", &R::phone),
        text("pin", &R::pin),
        text("language", &R::language),
        flag("block_user", &R::blockUser),
        enumeration("courier_type", &R::courierType),
        text("commentary", &R::commentary),
        list("notification_config", &R::notificationConfig),
        custom<R, StationMap>("stations", &R::stations, readStations, writeStations, RowForm::JsonText),
        integer("sync_date", &R::syncDate),
    };
    return f;
}

QList<qint64> PosUser::getAvailableStations(const QString &restaurantId) const
{
    // An unknown restaurant gives an empty list and adds no entry, so callers cannot tell it from
    // a restaurant stored without stations.
    return stations.value(restaurantId);
}

bool PosUser::isChanged(const std::optional<PosUser> &a, const std::optional<PosUser> &b)
{
    if (!a && !b)
        return false;
    if (!a || !b)
        return true;
    // Both are set from here on, so they may be dereferenced. The same id with a new name or PIN
    // gives false.
    return a->id != b->id || a->roleId != b->roleId;
}

} // namespace quelby
