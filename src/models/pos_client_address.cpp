/*
 * Maps a delivery address to its fields, tells which id names its row and joins its parts into
 * one-line texts. `rowId` and `rowIdColumn` choose by the same test and belong together in a
 * query, so a change to one must be made in the other.
 */
#include "models/pos_client_address.h"

namespace quelby {

namespace {

// Parts that are empty after trimming add no separator: "Main St", " " and "Rome" give "Main St,
// Rome".
QString joinTrimmed(std::initializer_list<QString> parts)
{
    QStringList kept;
    for (const QString &part : parts) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    return kept.join(QStringLiteral(", "));
}

} // namespace

const Fields<PosClientAddress> &PosClientAddress::fields()
{
    using R = PosClientAddress;
    static const Fields<R> f {
        integer("id", &R::id),
        text("restaurant_id", &R::restaurantId),
        text("client_id", &R::clientId),
        text("sync_id", &R::syncId),
        text("address1", &R::address1),
        text("address2", &R::address2),
        text("zip", &R::zip),
        text("city", &R::city),
        text("country", &R::country),
        text("state", &R::state),
        text("comment", &R::comment),
        real("latitude", &R::latitude),
        real("longitude", &R::longitude),
        text("delivery_rate", &R::deliveryRate),
        date("created", &R::created),
        flag("is_deleted", &R::isDeleted),
        integer("sync_date", &R::syncDate),
    };
    return f;
}

Row PosClientAddress::toJsonDB(bool withoutId) const
{
    Row row = writeRow(*this);
    if (withoutId)
        row.remove(QStringLiteral("id"));
    return row;
}

bool PosClientAddress::isSame(qint64 otherId, const QString &otherSyncId) const
{
    // A matching server id settles it, but a different one does not: the sync ids are still
    // compared.
    if (otherId > 0 && otherId == id)
        return true;
    // Two empty sync ids would be equal and make unrelated addresses the same, so an empty one
    // matches nothing.
    if (otherSyncId.isEmpty())
        return false;
    return otherSyncId == syncId;
}

ItemId PosClientAddress::rowId() const
{
    return id >= 1 ? ItemId(id) : ItemId(syncId);
}

QString PosClientAddress::rowIdColumn() const
{
    return id >= 1 ? QStringLiteral("id") : QStringLiteral("sync_id");
}

QString PosClientAddress::countryPart() const
{
    return country.size() >= 3 ? country : QString();
}

QString PosClientAddress::addressString(bool withRate) const
{
    // Without the rate an empty text takes its place, which `joinTrimmed` drops.
    return joinTrimmed(
        {zip, countryPart(), state, city, address1, address2, withRate ? deliveryRate : QString()});
}

QString PosClientAddress::addressStringReverse() const
{
    return joinTrimmed({address1, address2, city, state, countryPart(), zip});
}

QString PosClientAddress::deliveryAddressString() const
{
    QString out = address1;
    for (const QString &part : {address2, city, state, countryPart(), zip}) {
        // Only empty parts are skipped; one made of spaces still gets its comma.
        if (!part.isEmpty())
            out += QStringLiteral(", ") + part;
    }
    return out;
}

} // namespace quelby
