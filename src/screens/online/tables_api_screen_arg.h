#pragma once

#include <QString>

namespace quelby {

// The argument of "/tables-api": one server order (both ids given), or the
// open orders of a table (no order id, or no table id).
struct TablesApiScreenArg
{
    QString orderId {};
    QString tableId {};

    bool operator==(const TablesApiScreenArg &) const = default;
};

} // namespace quelby
