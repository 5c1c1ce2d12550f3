#pragma once

#include "models/pos_reservation.h"

#include <QString>

#include <optional>

namespace quelby {

// The argument of the route "/tables": an order to move (empty for none),
// the table shown as selected, the order type of an order made or moved on a
// tapped table, whether the screen was opened to pick a table, a reservation
// to seat and whether several tables are chosen for it.
struct TablesScreenArg
{
    QString orderId {};
    QString tableId {};
    qint64 orderType = 0;
    bool pickMode = false;
    std::optional<PosReservation> reservation {};
    bool multiSelect = false;
};

} // namespace quelby
