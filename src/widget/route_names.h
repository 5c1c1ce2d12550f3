/*
 * Holds the route names as shared string constants, so that pages are opened and compared by the
 * same spelling. Names are compared whole: "/orders" and "/orders-api" are two separate routes.
 * The list at the end repeats the constants in the order they are declared.
 */
#pragma once

#include <QString>
#include <QStringList>

namespace quelby::routes {

// The application's named routes.
inline const QString start = QStringLiteral("/");
// PrintQueueControl holds its notes back on this route, as on start, restore, shiftAdd and
// shiftUserAdd. Another page shown before a person has signed in has to be named there too, or
// notes would open over it.
inline const QString login = QStringLiteral("/login");
inline const QString restore = QStringLiteral("/restore");
inline const QString shiftAdd = QStringLiteral("/shift-add");
inline const QString shiftClose = QStringLiteral("/shift-close");
inline const QString orders = QStringLiteral("/orders");
inline const QString tables = QStringLiteral("/tables");
inline const QString history = QStringLiteral("/history");
// PrintQueueControl opens this one with an OrderScreenArg when a note is answered with "Send
// again".
inline const QString order = QStringLiteral("/order");
inline const QString payment = QStringLiteral("/payment");
inline const QString menu = QStringLiteral("/menu");
inline const QString menuAdd = QStringLiteral("/menu-add");
inline const QString promo = QStringLiteral("/promo");
inline const QString orderItem = QStringLiteral("/order-item");
inline const QString functions = QStringLiteral("/functions");
inline const QString ordersApi = QStringLiteral("/orders-api");
inline const QString tablesApi = QStringLiteral("/tables-api");
inline const QString menuApi = QStringLiteral("/menu-api");
inline const QString historyApi = QStringLiteral("/history-api");
inline const QString settings = QStringLiteral("/settings");
inline const QString settingsPrinter = QStringLiteral("/settings-printer");
inline const QString transaction = QStringLiteral("/transaction");
inline const QString about = QStringLiteral("/about");
inline const QString shiftUserAdd = QStringLiteral("/shift-user-add");
inline const QString shiftUserClose = QStringLiteral("/shift-user-close");
inline const QString kitchenOrders = QStringLiteral("/kitchen-orders");
inline const QString kitchenHistory = QStringLiteral("/kitchen-history");
// Goes with ReservationAddScreenArg, whose defaults mean a new reservation without a table.
inline const QString reservationAdd = QStringLiteral("/reservation-add");
// Goes with ReservationDetailsScreenArg, where a local id that is not empty takes precedence over
// the server id.
inline const QString reservationDetails = QStringLiteral("/reservation-details");
inline const QString reservations = QStringLiteral("/reservations");
inline const QString queueApi = QStringLiteral("/queue-api");
inline const QString queueAddApi = QStringLiteral("/queue-add-api");
inline const QString courierOrders = QStringLiteral("/courier-orders");
inline const QString courierHistory = QStringLiteral("/courier-history");
inline const QString courierOrder = QStringLiteral("/courier-order");
inline const QString courierFinish = QStringLiteral("/courier-finish");

// All 36, in the order of the route table.
inline QStringList all()
{
    // Nothing ties this list to the constants above: a new route has to be added here by hand, in
    // its place, and the count corrected. Each call builds a new list, which the caller may change
    // freely.
    return {start, login, restore, shiftAdd, shiftClose, orders, tables, history, order, payment, menu, menuAdd,
        promo, orderItem, functions, ordersApi, tablesApi, menuApi, historyApi, settings, settingsPrinter,
        transaction, about, shiftUserAdd, shiftUserClose, kitchenOrders, kitchenHistory, reservationAdd,
        reservationDetails, reservations, queueApi, queueAddApi, courierOrders, courierHistory, courierOrder,
        courierFinish};
}

} // namespace quelby::routes
