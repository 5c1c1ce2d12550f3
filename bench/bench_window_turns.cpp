// The window thread's longest turn while the stores of a large restaurant (a
// 20,000-entry menu, 5,000 customers, 2,000 open orders of five lines and an
// open order of 300 lines) read what the screens show:
//  - orders refresh: the orders list with its totals, dish names and kitchen
//    alerts, both counters and the occupied tables, as after a sync round;
//  - order open: the 300-line order opened by the engine, which held a small
//    order before;
//  - order reload: the same order read again, as after a sync round.
// Each is measured in rounds; its floor is the longest turn of the same loop
// over the same time with nothing to do, in the same round. The value and the
// floor are the medians of the rounds. The goal: no turn over 50 ms.
#include "bench_median.h"
#include "db/db.h"
#include "goal_line.h"
#include "large_restaurant.h"
#include "longest_turn.h"
#include "models/pos_client.h"
#include "models/pos_invoice.h"
#include "orders/order_provider.h"
#include "providers/orders_provider.h"
#include "run_task.h"
#include "standin_hosts.h"
#include "test_db_env.h"
#include "turn_rounds.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

using test::runTask;
namespace large = bench::large;

constexpr int kMenuEntries = 20000;
constexpr int kClients = 5000;
constexpr int kOpenOrders = 2000;
constexpr int kLinesPerOrder = 5;
constexpr int kBigOrderLines = 300;
constexpr int kRounds = 7;
constexpr double kGoalMs = 50;

QString dish(int n)
{
    return large::idText("7e000000", large::kCategories + n % (kMenuEntries - large::kCategories) + 1);
}

QString clientId(int n)
{
    return large::idText("c1000000", n % kClients + 1);
}

QList<Row> clientRows()
{
    QList<Row> rows;
    for (int c = 0; c < kClients; ++c) {
        PosClient client;
        client.id = clientId(c);
        client.restaurantId = large::kRestaurant;
        client.firstName = u"Customer %1"_s.arg(c);
        client.lastName = u"Family name"_s;
        client.phone = u"+34600%1"_s.arg(c, 6, 10, QChar(u'0'));
        rows.append(client.toJsonDB());
    }
    return rows;
}

PosOrderItem lineOf(const PosOrder &order, int n, int quantity)
{
    PosOrderItem line(dish(n), u"Dish number %1 with a longer name"_s.arg(n), 5 + n % 30, quantity, 1);
    line.orderId = order.id;
    line.restaurantId = large::kRestaurant;
    line.localId = newTimeUuid();
    line.created = order.created;
    line.printed = true;
    line.statusKitchen = OrderItemStatusKitchen::processing;
    line.prepareQtyParts();
    return line;
}

// Open orders of every type, some of earlier days, some with a customer, and
// lines that the kitchen has made ready or cancelled here and there.
void addOpenOrders(const QDateTime &now)
{
    QList<Row> orders;
    QList<Row> lines;
    for (int o = 0; o < kOpenOrders; ++o) {
        PosOrder order(newTimeUuid());
        order.restaurantId = large::kRestaurant;
        order.orderType = o % 4 == 1 ? 1 : o % 4 == 2 ? 2 : 0;
        order.tableId = order.orderType == 0 ? large::idText("7a000000", o % large::kTables + 1) : QString();
        order.code = u"O-%1"_s.arg(o + 1);
        order.clientId = o % 3 == 0 ? clientId(o * 7) : QString();
        order.created = now.addSecs(-60 * (kOpenOrders - o) - (o % 10 == 0 ? 2 * 86400 : 0))
                            .toString(u"yyyy-MM-dd HH:mm:ss"_s);
        order.updated = order.created;
        order.syncDate = 1;
        orders.append(order.toJsonDB());
        for (int l = 0; l < kLinesPerOrder; ++l) {
            PosOrderItem line = lineOf(order, o * kLinesPerOrder + l, 1 + l % 2);
            if (o % 9 == 0 && l == 0)
                line.statusKitchen = OrderItemStatusKitchen::ready;
            if (o % 13 == 0 && l == 1)
                line.statusKitchen = OrderItemStatusKitchen::cancelled;
            lines.append(line.toJsonDB());
        }
    }
    runTask(DB::insertRows(u"pos_order"_s, orders));
    runTask(DB::insertRows(u"pos_order_item"_s, lines));
}

// An open order of `count` lines in three courses, every third line with an
// option, with a customer and two invoices, one of them paid.
QString addOrder(const QDateTime &now, int count, const QString &tableId)
{
    PosOrder order(newTimeUuid());
    order.restaurantId = large::kRestaurant;
    order.tableId = tableId;
    order.code = u"B-%1"_s.arg(count);
    order.clientId = clientId(count);
    order.created = now.addSecs(-3600).toString(u"yyyy-MM-dd HH:mm:ss"_s);
    order.updated = order.created;
    order.syncDate = 1;
    runTask(DB::insert(u"pos_order"_s, order.toJsonDB()));
    QList<Row> rows;
    int made = 0;
    for (int i = 0; made < count; ++i) {
        PosOrderItem line = lineOf(order, i * 11, 1 + i % 3);
        line.grouping = 1 + i % 3;
        rows.append(line.toJsonDB());
        ++made;
        if (i % 3 == 0 && made < count) {
            PosOrderItem option = lineOf(order, i * 11 + 1, line.quantity);
            option.name = u"Extra sauce"_s;
            option.price = 0.5;
            option.localParentId = line.localId;
            option.grouping = line.grouping;
            rows.append(option.toJsonDB());
            ++made;
        }
    }
    runTask(DB::insertRows(u"pos_order_item"_s, rows));
    for (int i = 0; i < 2; ++i) {
        PosInvoice invoice
            = PosInvoice::makeNew(large::kRestaurant, tableId, order.id, large::kOwner, 0, order.created);
        invoice.amount = 10 + i;
        invoice.paymentMethod = PosPaymentMethod::cash;
        invoice.status = i == 0 ? InvoiceStatus::paid : InvoiceStatus::isNew;
        runTask(DB::insert(u"pos_invoice"_s, invoice.toJsonDB()));
    }
    return order.id;
}

struct Fixture
{
    test::StandinHosts hosts;
    test::TestDbEnv env;
    OrdersProvider orders;
    OrderProvider engine;
    QString bigOrder;
    QString smallOrder;

    Fixture()
    {
        hosts.signIn(u"bench-token"_s);
        const QDateTime now = QDateTime::currentDateTime();
        QList<Row> tables;
        const QList<Row> areas = large::floorRows(tables);
        runTask(DB::insertRows(u"pos_restaurant"_s, large::restaurantRows()));
        runTask(DB::insertRows(u"pos_menu"_s, large::menuRows(kMenuEntries)));
        runTask(DB::insertRows(u"pos_area"_s, areas));
        runTask(DB::insertRows(u"pos_table"_s, tables));
        runTask(DB::insertRows(u"pos_user"_s, large::staffRows()));
        runTask(DB::insertRows(u"pos_client"_s, clientRows()));
        addOpenOrders(now);
        bigOrder = addOrder(now, kBigOrderLines, large::idText("7a000000", 1));
        smallOrder = addOrder(now, 1, large::idText("7a000000", 2));

        PosSession session;
        session.id = large::kOwner;
        session.roleId = Role::owner;
        session.token = u"bench-token"_s;
        session.restaurantId = large::kRestaurant;
        session.deviceId = u"bench-device"_s;
        orders.setSession(session);
        engine.setSession(session);
        refreshOrders();
        if (orders.orders().size() != kOpenOrders + 2)
            throw std::runtime_error("the orders list did not load");
        openBig();
        if (engine.items().isEmpty() || engine.options().empty())
            throw std::runtime_error("the order did not load");
    }

    void refreshOrders()
    {
        runTask([](OrdersProvider &store) -> QCoro::Task<> {
            auto list = store.getOrders();
            auto counts = store.getOrdersCounts();
            auto byType = store.getOrdersCountsByType();
            auto occupied = store.getTablesOccupied();
            co_await std::move(list);
            co_await std::move(counts);
            co_await std::move(byType);
            co_await std::move(occupied);
        }(orders));
        // What the list started without waiting (the kitchen alerts) ends
        // behind one more job of the worker.
        runTask(DB::rawQuery({}, u"SELECT 1"_s));
        QCoreApplication::sendPostedEvents();
    }

    void openBig()
    {
        runTask(engine.getOrder(smallOrder, RestaurantIntegration::menuOrder, false, {}));
        // Measured from here: the small order is open, the waiter taps the
        // big one.
        runTask(engine.getOrder(bigOrder, RestaurantIntegration::menuOrder, false, {}));
    }
};

using bench::measureTurns;
using bench::TurnRounds;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Fixture f;
    TurnRounds refresh {"longest window turn, orders refresh (2,000 open orders)"};
    TurnRounds open {"longest window turn, 300-line order open"};
    TurnRounds reload {"longest window turn, 300-line order reload"};
    for (int round = 0; round < kRounds; ++round) {
        measureTurns(refresh, [&f] { f.refreshOrders(); });
        runTask(f.engine.getOrder(f.smallOrder, RestaurantIntegration::menuOrder, false, {}));
        measureTurns(open,
            [&f] { runTask(f.engine.getOrder(f.bigOrder, RestaurantIntegration::menuOrder, false, {})); });
        measureTurns(reload,
            [&f] { runTask(f.engine.getOrder(f.bigOrder, RestaurantIntegration::menuOrder, true, {})); });
    }
    std::printf("%d menu entries, %d customers, %d open orders of %d lines, an order of %d lines; "
                "medians of %d rounds\n",
        kMenuEntries, kClients, kOpenOrders, kLinesPerOrder, kBigOrderLines, kRounds);
    for (const TurnRounds *m : {&refresh, &open, &reload})
        bench::printTurnRounds(*m, "the whole load", kGoalMs);
    return 0;
}
