#pragma once

#include <QString>

#include <optional>

namespace quelby {

// The tabs of the order screen. Never stored or sent.
enum class OrderTab { receipt, customer, delivery, takeout };

// "OrderTab." and the value's name.
inline QString orderTabText(OrderTab tab)
{
    switch (tab) {
    case OrderTab::receipt:
        return QStringLiteral("OrderTab.receipt");
    case OrderTab::customer:
        return QStringLiteral("OrderTab.customer");
    case OrderTab::delivery:
        return QStringLiteral("OrderTab.delivery");
    case OrderTab::takeout:
        return QStringLiteral("OrderTab.takeout");
    }
    return {};
}

// The argument of the route "/order": the order to open, its table (empty
// for an order without one) and the tab to show first (the receipt when
// absent).
struct OrderScreenArg
{
    QString id;
    QString tableId;
    std::optional<OrderTab> tab {};
    bool operator==(const OrderScreenArg &) const = default;
};

} // namespace quelby
