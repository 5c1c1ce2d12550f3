#pragma once

#include "models/pos_order_item.h"
#include "models/pos_user.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace quelby {

// What a refresh of the order lists covers.
enum class OrderListRefresh {
    afterChange, // the list and the counts per tab
    leaving, // also the counts per order type
    closing, // the list emptied first, the counts per tab and per type, the occupied tables
};

// The order operations the order screen needs beyond what the order engine
// and the order lists offer today: each is wired by the application root once
// its provider has it. An absent operation leaves its control doing nothing
// (logged), never pretending success.
struct OrderCalls
{
    // Removes a line (answers whether it was removed).
    std::function<QCoro::Task<bool>(PosOrderItem line)> clcDismiss {};
    // Sets the order's customer; answers the customer id set (empty: none).
    std::function<QCoro::Task<QString>(QString clientId)> updateOrderClientId {};
    std::function<QCoro::Task<>()> readyOrder {};
    std::function<QCoro::Task<>(PosUser courier)> deliverOrder {};
    std::function<QCoro::Task<>()> deliveredOrder {};
    // Hands the order to the outside courier service; false when nothing was
    // sent (no connection).
    std::function<QCoro::Task<bool>()> sendToExternal {};
    std::function<QCoro::Task<>()> closeOrder {};
    // Creates an order of that type at that table; answers its id.
    std::function<QCoro::Task<QString>(qint64 orderType, QString tableId)> createOrder {};
    // Refreshes the open-order lists and counts (not awaited), as much as
    // the occasion calls for.
    std::function<void(OrderListRefresh what)> refreshOrders {};
};

} // namespace quelby
