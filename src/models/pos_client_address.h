#pragma once

#include "models/helpers/item_id.h"
#include "models/helpers/record.h"

namespace quelby {

// A customer's delivery address (table pos_client_address). Addressed by the
// server's `id` when it is at least 1, otherwise by the terminal's `syncId`.
struct PosClientAddress : PosRecord<PosClientAddress>
{
    qint64 id = 0;
    QString restaurantId;
    QString clientId;
    QString syncId;
    QString address1;
    QString address2;
    QString zip;
    QString city;
    QString country;
    QString state;
    QString comment;
    double latitude = 0;
    double longitude = 0;
    QString deliveryRate;
    QString created;
    bool isDeleted = false;
    qint64 syncDate = 0;

    Row toJsonDB() const override { return toJsonDB(false); }
    // With `withoutId` the row leaves out "id", so that updating an edited
    // address keeps the stored id.
    Row toJsonDB(bool withoutId) const;

    // The same address as the one named by the server id `id` (when above 0)
    // or by the terminal's `syncId` (when not empty).
    bool isSame(qint64 id, const QString &syncId) const;
    // The row's identity and the column that holds it.
    ItemId rowId() const;
    QString rowIdColumn() const;

    // One-line forms. A country of fewer than 3 characters (a country code)
    // is never shown.
    QString addressString(bool withRate = false) const;
    QString addressStringReverse() const;
    // The receipt form: nothing trimmed, `address1` first even when empty.
    QString deliveryAddressString() const;

    static const Fields<PosClientAddress> &fields();
    bool operator==(const PosClientAddress &) const = default;

private:
    QString countryPart() const;
};

} // namespace quelby
