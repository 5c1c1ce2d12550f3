#pragma once

#include <QString>

#include <optional>

namespace quelby {

// The tabs of the order screen; held only in memory.
enum class OrderTab { receipt, customer, delivery, takeout };

// The argument of the route "/order": the order to open, its table (empty
// for none) and the tab to show first (none: the receipt).
struct OrderScreenArg
{
    QString id {};
    QString tableId {};
    std::optional<OrderTab> tab {};
    bool operator==(const OrderScreenArg &) const = default;
};

} // namespace quelby
