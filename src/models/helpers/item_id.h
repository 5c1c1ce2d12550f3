#pragma once

#include <QString>
#include <QVariant>

#include <variant>

namespace quelby {

// The identity of a line-like record: the server's integer id or the local
// UUID. A text never equals an integer.
using ItemId = std::variant<qint64, QString>;

inline QVariant itemIdToVariant(const ItemId &id)
{
    return std::visit([](const auto &v) { return QVariant::fromValue(v); }, id);
}

inline QString itemIdToString(const ItemId &id)
{
    if (const auto *n = std::get_if<qint64>(&id))
        return QString::number(*n);
    return std::get<QString>(id);
}

} // namespace quelby

#include "models/helpers/uuid_gen.h"

namespace quelby {

// The identity rule of records that carry both a local UUID and a server id:
// preferring the local id, a usable UUID wins, else the integer id (even 0);
// otherwise a non-zero id wins, else the local id (even empty).
inline ItemId chooseItemId(const QString &localId, qint64 id, bool preferLocal = true)
{
    if (preferLocal)
        return isUsableUuid(localId) ? ItemId(localId) : ItemId(id);
    return id != 0 ? ItemId(id) : ItemId(localId);
}

// The column that matches chooseItemId(localId, id).
inline QString itemIdColumn(const QString &localId)
{
    return isUsableUuid(localId) ? QStringLiteral("local_id") : QStringLiteral("id");
}

} // namespace quelby
