/*
 * Turns the state of the open order into print tasks and hands them to the synchronisation
 * provider. Pre-bills, final receipts and kitchen tickets share one builder that fills in the
 * order, customer and totals; each caller then sets the lines its paper carries. Kitchen lines are
 * first grouped by printer through the stations of their categories, and tickets are then made
 * from that grouping. Drawer tasks need only an order id and a printer. Where a caller wants to
 * continue afterwards, its callback rides on the last task queued.
 */
#include "screens/order/order_printing.h"

#include "helpers/log_helper.h"
#include "models/helpers/print_task.h"
#include "models/helpers/round_double.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "sync/sync_provider.h"

#include <QSet>

#include <memory>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Dereferences the order unchecked, so a caller must first make sure the engine has one. The
// task's items are left for the caller to set, since a receipt carries the whole order and a
// kitchen ticket only a part.
std::shared_ptr<PrintTask> taskOf(
    ProviderTree &providers, OrderProvider &engine, PrintTaskType type, qint64 printerNum, bool prebill)
{
    const auto &order = engine.order();
    const auto &restaurant = providers.restaurant().restaurant();
    // A local copy, so adding the addresses here leaves the engine's own client as it was.
    std::optional<PosClient> customer = engine.client();
    if (customer)
        customer->addresses = engine.addresses();
    auto task = std::make_shared<PrintTask>(order->id, type,
        PrintTaskOptions {.printerNum = printerNum,
            .address = engine.clientAddress(),
            .customer = customer,
            .enableTbai = !prebill && restaurant && restaurant->enableTbai,
            .noPayment = prebill});
    task->order = *order;
    for (const auto &[key, lines] : engine.members())
        task->members.insert(key, lines);
    for (const auto &[key, lines] : engine.options())
        task->options.insert(key, lines);
    task->total = engine.total();
    task->subtotal = engine.subtotal();
    task->discounts = engine.discounts();
    task->discountsPromo = engine.discountsPromo();
    task->serviceCharge = engine.serviceCharge();
    task->taxData = engine.taxData();
    // Kitchen tickets pass false for `prebill` too, so they also carry the invoices and tips; only
    // a pre-bill goes without them.
    if (!prebill) {
        const ReceivedMoney received = ReceivedMoney::of(engine.invoices());
        task->invoices = received.invoices;
        task->tips = received.tips;
    }
    return task;
}

} // namespace

QString OrderPrinting::lineKey(const PosOrderItem &line)
{
    return line.id != 0 ? QString::number(line.id) : line.localId;
}

qint64 OrderPrinting::stationOf(const RestaurantProvider &restaurant, const PosOrderItem &line)
{
    return restaurant.categoryStations().value(line.menuParentId, 0);
}

QList<PrinterSettings> OrderPrinting::enabledPrinters(RestaurantProvider &restaurant)
{
    QList<PrinterSettings> on;
    for (const PrinterSettings &p : restaurant.printers()) {
        if (p.printer)
            on.append(p);
    }
    return on;
}

QList<PrinterSettings> OrderPrinting::receiptPrinters(RestaurantProvider &restaurant)
{
    QList<PrinterSettings> receipt;
    for (const PrinterSettings &p : enabledPrinters(restaurant)) {
        if (!p.isKitchen)
            receipt.append(p);
    }
    return receipt;
}

int OrderPrinting::queuePrebill(ProviderTree &providers, OrderProvider &engine)
{
    if (!engine.order())
        return 0;
    int queued = 0;
    for (const PrinterSettings &printer : receiptPrinters(providers.restaurant())) {
        auto task = taskOf(providers, engine, PrintTaskType::receipt, printer.id.value_or(0), true);
        task->items = engine.items();
        providers.sync().addOrderToPrint(task);
        ++queued;
    }
    return queued;
}

// With no open order or an empty printer list no task is made, yet `then` still runs, so the
// caller's flow does not stall.
void OrderPrinting::queueFinalReceipts(ProviderTree &providers, OrderProvider &engine,
    const QList<PrinterSettings> &printers, std::function<void()> then)
{
    const auto &restaurant = providers.restaurant().restaurant();
    const bool tbai = restaurant && restaurant->enableTbai;
    QList<std::shared_ptr<PrintTask>> tasks;
    if (engine.order()) {
        for (const PrinterSettings &printer : printers) {
            auto task = taskOf(providers, engine, PrintTaskType::receipt, printer.id.value_or(0), false);
            task->items = engine.items();
            tasks.append(task);
        }
    }
    // Attached before the loop below queues anything, so the callback is in place by the time the
    // task can be handled.
    if (!tbai && !tasks.isEmpty())
        tasks.last()->callback = std::move(then);
    for (const auto &task : std::as_const(tasks))
        providers.sync().addOrderToPrint(task);
    // The exact opposite of the condition above: `then` was either moved into the last task or is
    // called here, never both.
    if ((tbai || tasks.isEmpty()) && then)
        then();
}

void OrderPrinting::queueCashDrawers(ProviderTree &providers, const QList<PrinterSettings> &printers,
    const QString &orderId, std::function<void()> then)
{
    QList<std::shared_ptr<PrintTask>> tasks;
    for (const PrinterSettings &printer : printers) {
        if (printer.openCashBox)
            tasks.append(std::make_shared<PrintTask>(
                orderId, PrintTaskType::cashDrawer, PrintTaskOptions {.printerNum = printer.id.value_or(0)}));
    }
    if (tasks.isEmpty()) {
        // No drawer among them (a kitchen printer's does not count): the
        // caller goes on as after the drawer.
        if (then)
            then();
        return;
    }
    tasks.last()->callback = std::move(then);
    for (const auto &task : std::as_const(tasks))
        providers.sync().addOrderToPrint(task);
}

// A line goes to each printer that serves its station, so it may appear under several. With lines
// A and C of station 1 and B of station 2, a printer serving station 1 gets A and C, and one
// serving both gets all three, in their given order.
QMap<qint64, QList<PosOrderItem>> OrderPrinting::routeKitchenLines(
    RestaurantProvider &restaurant, const QList<PosOrderItem> &lines)
{
    // Each station is asked for once, however many lines share it. Lines whose category has no
    // station count as station 0 and are looked up like the rest.
    QList<qint64> stations;
    for (const PosOrderItem &line : lines) {
        const qint64 station = stationOf(restaurant, line);
        if (!stations.contains(station))
            stations.append(station);
    }
    const QMap<qint64, QList<qint64>> byPrinter = restaurant.getPrinterStations(stations);
    QMap<qint64, QList<PosOrderItem>> routed;
    for (auto it = byPrinter.cbegin(); it != byPrinter.cend(); ++it) {
        QList<PosOrderItem> &own = routed[it.key()];
        for (const PosOrderItem &line : lines) {
            if (it.value().contains(stationOf(restaurant, line)))
                own.append(line);
        }
    }
    return routed;
}

QList<std::shared_ptr<PrintTask>> OrderPrinting::kitchenTickets(
    ProviderTree &providers, OrderProvider &engine, const QList<PosOrderItem> &lines, bool isAll)
{
    QList<std::shared_ptr<PrintTask>> tickets;
    if (!engine.order() || lines.isEmpty())
        return tickets;
    RestaurantProvider &restaurant = providers.restaurant();
    const QMap<qint64, QList<PosOrderItem>> routed = routeKitchenLines(restaurant, lines);
    const auto &config = restaurant.posConfig();
    const bool allStations = config && config->kitchenReceiptAllStations;
    // Walks the configured printers because the routing map is sorted by printer id. The kitchen
    // flag is not tested here: an enabled receipt printer that serves one of the stations gets a
    // ticket as well.
    for (const PrinterSettings &printer : enabledPrinters(restaurant)) {
        const qint64 id = printer.id.value_or(0);
        const auto found = routed.constFind(id);
        // The routing makes an entry for a printer before looking for its lines, so an entry can
        // be empty and must be skipped like a missing one.
        if (found == routed.cend() || found->isEmpty())
            continue;
        auto task = taskOf(providers, engine, PrintTaskType::kitchen, id, false);
        task->items = *found;
        // Lines the printer does not serve go along separately in `others`. Given A, B and C with
        // only A routed here, the items hold A and the others B and C. Lines are matched by
        // `lineKey`, so two with the same key count as one.
        if (allStations) {
            QSet<QString> own;
            for (const PosOrderItem &line : *found)
                own.insert(lineKey(line));
            for (const PosOrderItem &line : lines) {
                if (!own.contains(lineKey(line)))
                    task->others.append(line);
            }
        }
        task->isAll = isAll;
        tickets.append(task);
    }
    return tickets;
}

int OrderPrinting::queueKitchenTickets(
    ProviderTree &providers, OrderProvider &engine, const QList<PosOrderItem> &lines, bool isAll)
{
    const QList<std::shared_ptr<PrintTask>> tickets = kitchenTickets(providers, engine, lines, isAll);
    for (const auto &task : tickets)
        providers.sync().addOrderToPrint(task);
    const int queued = int(tickets.size());
    logi(u"OrderPrinting kitchen tickets: "_s + QString::number(queued));
    return queued;
}

// Needs to finish before tasks are made: while the record is absent, `taskOf` and
// `queueFinalReceipts` take TicketBAI as switched off.
QCoro::Task<> OrderPrinting::ensureRestaurant(ProviderTree &providers)
{
    if (providers.restaurant().restaurant())
        co_return;
    auto loading = providers.restaurant().getRestaurant();
    co_await std::move(loading);
}

} // namespace quelby
