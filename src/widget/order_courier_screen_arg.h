#pragma once

#include <QString>

namespace quelby {

// The argument of the courier's order route "/courier-order".
struct OrderCourierScreenArg
{
    QString orderId {};
    bool isHistory = false; // opened from the history: read only
    bool operator==(const OrderCourierScreenArg &) const = default;
};

} // namespace quelby
