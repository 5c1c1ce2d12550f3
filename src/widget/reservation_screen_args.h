#pragma once

#include <QString>

namespace quelby {

// The argument of "/reservation-add": the table of a new reservation, or the
// reservation to edit (server id, local id). The defaults make a new
// reservation without a table.
struct ReservationAddScreenArg
{
    QString tableId {};
    qint64 id = 0;
    QString localId {};
    bool operator==(const ReservationAddScreenArg &) const = default;
};

// The argument of "/reservation-details": the reservation by server id, or by
// local id when that is not empty.
struct ReservationDetailsScreenArg
{
    qint64 id = 0;
    QString localId {};
    bool operator==(const ReservationDetailsScreenArg &) const = default;
};

} // namespace quelby
