/*
 * Turns the online detail into print tasks. A merge is applied to the cart first, then each line
 * is given a kitchen station and the stations are matched to the enabled printers; each printer
 * that serves one of them gets a ticket with its rows. Receipts follow only when the integration,
 * the config switch and the detail allow them, and they are built from the detail's orders rather
 * than from the cart. The helpers above the main function decide which rows and options count as
 * cookable and fill one receipt at a time.
 */
#include "screens/online/online_print.h"

#include "helpers/log_helper.h"
#include "models/helpers/model_error.h"
#include "models/helpers/print_task.h"
#include "models/helpers/print_task_online.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// The cart list mixes order headers, info rows and real lines; only the last kind has a station
// and a count to cook.
bool isLine(const OrderItem &row)
{
    return !row.isOrder && !row.isInfo;
}

// A dish or an option the waiter took down to 0 stays in the cart (a save
// sends its 0), but a kitchen must not cook it.
bool toCook(const OrderItem &row)
{
    return isLine(row) && row.count > 0;
}

// The options still to cook, by their line.
QMap<qint64, QList<OrderItem>> optionsToCook(const QMap<qint64, QList<OrderItem>> &options)
{
    QMap<qint64, QList<OrderItem>> out;
    for (auto it = options.cbegin(); it != options.cend(); ++it) {
        QList<OrderItem> kept;
        for (const OrderItem &option : it.value()) {
            if (option.count > 0)
                kept.append(option);
        }
        if (!kept.isEmpty())
            out.insert(it.key(), kept);
    }
    return out;
}

// Builds one receipt for one printer, or returns null when the order cannot be converted; the
// caller's `add` drops the null, so one unreadable order does not stop the other receipts.
std::shared_ptr<PrintTask> receiptOf(const OrderOut &h, QList<PosOrderItem> items,
    const ComponentLines &members, const OptionLines &options, const std::optional<OrderTotal> &totals,
    const PrinterSettings &printer, bool enableTbai, std::optional<PosClient> customer,
    std::optional<PosClientAddress> address)
{
    auto task = std::make_shared<PrintTask>(h.id, PrintTaskType::receipt,
        PrintTaskOptions {.printerNum = printer.id.value_or(0),
            .address = std::move(address),
            .customer = std::move(customer),
            .enableTbai = enableTbai,
            .isOnline = true});
    try {
        task->order = h.getPosOrder();
    } catch (const ModelError &) {
        loge(u"TablesApiScreen _print: the order's dates cannot be read: "_s + h.id, {}, {});
        return {};
    }
    task->items = std::move(items);
    for (const auto &[componentId, lines] : members)
        task->members.insert(componentId, lines);
    for (auto it = options.cbegin(); it != options.cend(); ++it)
        task->options.insert(ItemId(it.key()), it.value());
    // Without totals the task keeps the values it was constructed with.
    if (totals) {
        task->total = totals->total;
        task->subtotal = totals->sub;
        task->discounts = totals->discounts;
        task->serviceCharge = totals->serviceCharges;
        task->tips = totals->tips;
        task->taxData = totals->taxData;
    }
    return task;
}

} // namespace

OnlinePrintTasks onlinePrintTasks(OnlineDetail &detail, const OnlinePrintContext &context,
    const OnlineMerge &merge, PrintTaskCallback callback)
{
    OnlinePrintTasks out;
    OnlineCart &cart = detail.cart;
    QString orderId = context.orderId;
    // A merge counts only when it leads to another order: with "A" open and a merge into "B" the
    // tickets bear "B", while a merge into "A" itself changes nothing. With no order id, as for a
    // whole table, a merge id is enough. This must come before the rows are read, because the
    // grouping below goes by their orderId.
    if (!merge.mergeId.isEmpty() && (context.orderId.isEmpty() || merge.mergeId != context.orderId)) {
        orderId = merge.mergeId;
        cart.merge(merge.mergeId, merge.mergeCode, merge.mergedIds);
    }

    // The station of each line, and the printers serving them.
    QHash<qint64, qint64> lineStation;
    QList<qint64> stations;
    for (const OrderItem &row : std::as_const(cart.items)) {
        if (!toCook(row))
            continue;
        // Without a lookup all lines fall to station 0, which a printer must then serve to get
        // them.
        const qint64 station = context.stationOf ? context.stationOf(row.menuId) : 0;
        lineStation.insert(row.id, station);
        if (!stations.contains(station))
            stations.append(station);
    }
    // With nothing to cook the lookup is not asked and the map stays empty, so no printer gets a
    // kitchen ticket, though receipts may still follow.
    const QMap<qint64, QList<qint64>> printerStations = stations.isEmpty() || !context.printerStations
        ? QMap<qint64, QList<qint64>> {}
        : context.printerStations(stations);
    QList<PrinterSettings> enabled;
    for (const PrinterSettings &printer : context.printers) {
        if (printer.printer)
            enabled.append(printer);
    }
    std::optional<qint64> callbackPrinter;
    for (const PrinterSettings &printer : std::as_const(enabled)) {
        // Later matches overwrite earlier ones, so the callback goes with the last serving printer
        // and not with each ticket. If printers 1 and 2 serve stations and 3 does not, it travels
        // with 2.
        if (!printerStations.value(printer.id.value_or(0)).isEmpty())
            callbackPrinter = printer.id;
    }

    const QMap<qint64, QList<OrderItem>> cookedOptions = optionsToCook(cart.options);
    const bool allStations = context.posConfig && context.posConfig->kitchenReceiptAllStations;
    const QString tableName = context.tables && context.tables->contains(context.tableId)
        ? context.tables->value(context.tableId).name
        : QString();
    const std::optional<PosClientAddress> singleAddress
        = detail.order ? detail.order->clientAddress : std::optional<PosClientAddress> {};
    for (const PrinterSettings &printer : std::as_const(enabled)) {
        const QList<qint64> own = printerStations.value(printer.id.value_or(0));
        if (own.isEmpty())
            continue;
        const auto stationOfRow = [&](const OrderItem &row) { return lineStation.value(row.id, 0); };
        // Collected before the rows are copied, because a header is printed only where its order
        // has a line. An order can be in both sets: with a dish at station 1 and another at
        // station 2, a printer serving only 1 shows the header in `items` and, with allStations
        // on, again in `others`.
        QSet<QString> ownOrders;
        QSet<QString> foreignOrders;
        for (const OrderItem &row : std::as_const(cart.items)) {
            if (!toCook(row))
                continue;
            if (own.contains(stationOfRow(row)))
                ownOrders.insert(row.orderId);
            else if (allStations)
                foreignOrders.insert(row.orderId);
        }
        auto task = std::make_shared<PrintTaskOnline>(PrintTaskOptions {
            .callback = callbackPrinter && printer.id == callbackPrinter ? callback : PrintTaskCallback {},
            .printerNum = printer.id.value_or(0),
            .address = singleAddress,
            .customer = detail.client});
        for (const OrderItem &row : std::as_const(cart.items)) {
            // Lines at 0 are dropped here, while headers and info rows go on to the tests below.
            if (isLine(row) && !toCook(row))
                continue;
            // An info row belongs to each ticket, except that with allStations on it stays out of
            // `items` unless the printer serves station 0; it is then found in `others`.
            const bool mine = row.isInfo ? (!allStations || own.contains(0))
                : row.isOrder            ? ownOrders.contains(row.orderId)
                                         : own.contains(stationOfRow(row));
            if (mine)
                task->items.append(row);
            if (!allStations)
                continue;
            const bool theirs = row.isInfo ? true
                : row.isOrder              ? foreignOrders.contains(row.orderId)
                                           : !own.contains(stationOfRow(row));
            if (theirs)
                task->others.append(row);
        }
        task->wholeTable = detail.tableMode;
        task->orderId = orderId;
        if (!detail.tableMode && detail.order)
            task->order = detail.order->item;
        // The options of the whole cart go along, not only those of this printer's lines; they are
        // keyed by line id.
        task->options = cookedOptions;
        task->restaurantName = context.restaurant ? context.restaurant->name : QString();
        task->tableName = tableName;
        task->itemsCount = detail.itemsCountText();
        task->orderTime = detail.time;
        task->timeAgo = detail.waitingText();
        task->orderType = detail.orderType;
        task->orderNumber = detail.orderNumber;
        task->comment = detail.comment;
        // An empty callback does not count as queued, even when a ticket was made for the chosen
        // printer.
        out.callbackQueued = out.callbackQueued || bool(task->callback);
        out.tasks.append(task);
    }

    // Receipts, where the restaurant takes payments online.
    const std::optional<RestaurantIntegration> integration
        = context.restaurant ? std::optional(context.restaurant->integration) : std::nullopt;
    // With menuOrder only order types 1 and 2, pick-up and delivery, get a receipt;
    // onlinePaymentWithPOS gives one for all types.
    const bool receipts = integration == RestaurantIntegration::onlinePaymentWithPOS
        || (integration == RestaurantIntegration::menuOrder
            && (detail.orderType == 1 || detail.orderType == 2));
    const bool onlineReceipt = context.posConfig && context.posConfig->onlineReceipt;
    if (!receipts || !onlineReceipt || detail.noReceipt)
        return out;
    const bool enableTbai = context.restaurant && context.restaurant->enableTbai;
    QList<PrinterSettings> receiptPrinters;
    // Stations play no part here, so an enabled printer not marked as kitchen can get both a
    // ticket and a receipt.
    for (const PrinterSettings &printer : std::as_const(enabled)) {
        if (!printer.isKitchen)
            receiptPrinters.append(printer);
    }
    const auto add = [&out](std::shared_ptr<PrintTask> task) {
        if (task)
            out.tasks.append(std::move(task));
    };
    // The route's order id decides here, not the merged one chosen for the tickets.
    if (!context.orderId.isEmpty() && detail.order) {
        const OrderFull &o = *detail.order;
        for (const PrinterSettings &printer : std::as_const(receiptPrinters)) {
            add(receiptOf(o.item, o.getPosOrderItems(), o.getPosOrderMembers(), o.getPosOrderOptions(),
                o.totals, printer, enableTbai, o.client, o.clientAddress));
        }
    }
    if (!context.tableId.isEmpty() && detail.tableOrders) {
        const OrderFullList &list = *detail.tableOrders;
        for (const OrderOut &h : list.items) {
            const std::optional<OrderTotal> totals
                = list.totals.contains(h.id) ? std::optional(list.totals.value(h.id)) : std::nullopt;
            // One receipt for each order and printer: three orders on two printers make up to six.
            // The client and address stay empty for these.
            for (const PrinterSettings &printer : std::as_const(receiptPrinters)) {
                add(receiptOf(h, list.getPosOrderItems(h.id), list.getPosOrderMembers(h.id),
                    list.getPosOrderOptions(h.id), totals, printer, enableTbai, {}, {}));
            }
        }
    }
    return out;
}

} // namespace quelby
