#pragma once

#include "models/pos_order_item.h"
#include "models/printer_settings.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>

namespace quelby {

class OrderProvider;
class PrintTask;
class ProviderTree;
class RestaurantProvider;

// The print tasks the order screen makes of the open order: pre-bills on the
// receipt printers and kitchen tickets routed to the printers of the lines'
// stations. Nothing here prints; every task goes to the synchronisation
// engine's print-task queue.
class OrderPrinting
{
public:
    // A line's key in the kitchen selection: its server id as text when it has
    // one, else its local id.
    static QString lineKey(const PosOrderItem &line);
    // The kitchen station of the line's top-level category; 0 when none.
    static qint64 stationOf(const RestaurantProvider &restaurant, const PosOrderItem &line);

    // The switched-on printers, and of them those that are not kitchen
    // printers, in configured order.
    static QList<PrinterSettings> enabledPrinters(RestaurantProvider &restaurant);
    static QList<PrinterSettings> receiptPrinters(RestaurantProvider &restaurant);

    // One pre-bill of the whole order per receipt printer; the number queued.
    static int queuePrebill(ProviderTree &providers, OrderProvider &engine);

    // One receipt of the whole paid order, its invoices and tips, per printer
    // given; with TicketBAI `then` runs at once (the receipts wait for their
    // identifier in the queue), otherwise once the last receipt was handled.
    static void queueFinalReceipts(ProviderTree &providers, OrderProvider &engine,
        const QList<PrinterSettings> &printers, std::function<void()> then);
    // Opens the drawer of each given printer that has one; `then` runs once
    // the last was handled, or at once when none of them has a drawer.
    static void queueCashDrawers(ProviderTree &providers, const QList<PrinterSettings> &printers,
        const QString &orderId, std::function<void()> then);
    // Printer id to the lines its kitchen ticket carries, for every enabled
    // printer that serves a station of `lines`.
    static QMap<qint64, QList<PosOrderItem>> routeKitchenLines(
        RestaurantProvider &restaurant, const QList<PosOrderItem> &lines);
    // One kitchen ticket per printer of the routing, in configured order; with
    // `isAll` the ticket prints every line given even when printed before.
    // The number queued.
    static int queueKitchenTickets(
        ProviderTree &providers, OrderProvider &engine, const QList<PosOrderItem> &lines, bool isAll);
    // The same tickets, made but not queued, for a caller that has a step
    // to take before each one goes (each task's items are its own lines).
    static QList<std::shared_ptr<PrintTask>> kitchenTickets(
        ProviderTree &providers, OrderProvider &engine, const QList<PosOrderItem> &lines, bool isAll);

    // Loads the restaurant record when it is not cached yet.
    static QCoro::Task<> ensureRestaurant(ProviderTree &providers);

    OrderPrinting() = delete;
};

} // namespace quelby
