// The online waiter mode on the real main window against the stand-in
// server. A guest orders at table 4 from the restaurant's own menu; a waiter
// switches her terminal to the online mode, adds a water to the order and
// confirms it; the server holds the confirmed order at once, and the till,
// at its next synchronisation, lists it with the waiter's quantities.
//
// The till and the waiter's terminal are two terminals of the restaurant,
// each with its own files; the database is one per process, so they take
// turns and meet only through the server, as two machines do.
#include "db/db.h"
#include "e2e_terminal.h"
#include "navigator_fixture.h"
#include "run_task.h"
#include "screens/online/order_app_bar.h"
#include "screens/queue/queue_api_screen.h"
#include "screen_probes.h"
#include "screens/online/online_cart_controls.h"
#include "screens/online/online_controls.h"
#include "screens/online/orders_api_screen.h"
#include "screens/online/tables_api_screen.h"
#include "screens/orders/order_list_item.h"
#include "screens/orders/orders_screen.h"
#include "standin_restaurants.h"
#include "widget/bar_menu.h"
#include "widget/count_badge.h"
#include "widget/route_names.h"

#include <QJsonArray>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;
using namespace quelby;
using namespace quelby::test;

namespace {

const QString kGuestOrder = u"7d000000-0000-4000-8000-003000000401"_s;
const QString kTable4 = u"7a000000-0000-4000-8000-003000000004"_s;
constexpr qint64 kCroquettes = 3001;
constexpr qint64 kWater = 3002;

QJsonObject guestLine(qint64 id, const QString &menuId, const QString &name, double price)
{
    return QJsonObject {{u"key"_s, QString()}, {u"id"_s, id}, {u"index"_s, id}, {u"order_id"_s, kGuestOrder},
        {u"item_parent_id"_s, 0}, {u"menu_id"_s, menuId}, {u"plu"_s, QString()}, {u"name"_s, name},
        {u"quantity"_s, 1}, {u"split"_s, 0}, {u"price"_s, price}, {u"status"_s, 0}, {u"vat"_s, 10},
        {u"vat_amount"_s, 0}, {u"discount"_s, 0}, {u"discount_promo"_s, 0},
        {u"component_id"_s, u"00000000-0000-0000-0000-000000000000"_s}};
}

// The quantity of a line of an order, as a record list holds it.
qint64 quantityOf(const QJsonArray &lines, qint64 lineId)
{
    for (const QJsonValue &line : lines) {
        if (line[u"id"_s].toInteger() == lineId)
            return line[u"quantity"_s].toInteger();
    }
    return -1;
}

} // namespace

class TestRoleOnline : public QObject
{
    Q_OBJECT

    std::unique_ptr<E2eService> _service;

    standin::StandinRestaurants &server() { return _service->hosts.balancer().state().restaurants(); }

    // A guest's order at table 4: croquettes and a water, new.
    void guestOrders()
    {
        const QJsonObject header {{u"id"_s, kGuestOrder}, {u"table_id"_s, kTable4}, {u"user_id"_s, QString()},
            {u"status"_s, 0}, {u"status_kitchen"_s, 0}, {u"payment_method"_s, 0}, {u"code"_s, u"Q-0401"_s},
            {u"comment"_s, QString()}, {u"ready_to_pay"_s, false}, {u"copy"_s, false},
            {u"delivery_rate"_s, QString()}, {u"delivery_price"_s, 0}, {u"order_type"_s, 0},
            {u"order_number"_s, 401}, {u"order_number_str"_s, u"401"_s}, {u"courier_type"_s, 0},
            {u"external_system"_s, QString()}};
        server().placeOrder(kDemoRestaurant, header,
            {guestLine(kCroquettes, u"7e000000-0000-4000-8000-003000000002"_s, u"Croquettes"_s, 7.5),
                guestLine(kWater, u"7e000000-0000-4000-8000-003000000033"_s, u"Water"_s, 2)});
    }

    // From the main bar to the online mode's pending orders, to the guest's
    // order; one more water, saved, then confirmed.
    void takeTheOrderOnline(E2eTerminal &waiter)
    {
        waiter.openTab(u"Online mode"_s);
        QTRY_COMPARE_WITH_TIMEOUT(waiter.route(), routes::ordersApi, kServerWaitMs);
        auto *list = waiter.page<OrdersApiScreen>();
        QVERIFY(list);
        const auto cardOf = [list]() -> OnlineOrderCard * {
            for (OnlineOrderCard *card : list->cards()) {
                if (card->order().id == kGuestOrder)
                    return card;
            }
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading() && cardOf(), kServerWaitMs);
        QVERIFY2(cardOf()->texts().title.contains(u"T4"_s), qPrintable(cardOf()->texts().title));
        tap(cardOf());
        QTRY_COMPARE(waiter.route(), routes::tablesApi);
        auto *detail = waiter.page<TablesApiScreen>();
        QVERIFY(detail);
        QTRY_VERIFY_WITH_TIMEOUT(detail->detail().order && !detail->editButton()->isHidden(), kServerWaitMs);

        tap(detail->editButton());
        QTRY_VERIFY(detail->detail().editMode);
        OnlineCartItem *water = nullptr;
        for (OnlineCartItem *line : detail->findChildren<OnlineCartItem *>()) {
            if (line->property("rowId").toLongLong() == kWater)
                water = line;
        }
        QVERIFY(water);
        tap(water->plusButton());
        tap(detail->saveButton());
        QTRY_VERIFY_WITH_TIMEOUT(!detail->isBusy() && !detail->detail().editMode, kServerWaitMs);
        // The saved quantity is on the server before the order is confirmed.
        QCOMPARE(quantityOf(server().order(accountOf(), kGuestOrder).value(u"items"_s).toArray(), kWater), 2);

        QTRY_VERIFY(!detail->confirmButton()->isHidden());
        tap(detail->confirmButton());
        // No printer on this terminal: the detail closes once the server has
        // the order confirmed.
        QTRY_COMPARE_WITH_TIMEOUT(waiter.route(), routes::ordersApi, kServerWaitMs);
    }

    static standin::StandinRestaurants::Account accountOf()
    {
        standin::StandinRestaurants::Account manager;
        manager.id = kDemoManager;
        manager.roleId = 2;
        manager.restaurantIds = {kDemoRestaurant};
        return manager;
    }

private slots:
    void initTestCase() { NavigatorFixture themed; }

    void init() { _service = std::make_unique<E2eService>(); }

    void cleanup() { _service.reset(); }

    void orderTakenOnlineReachesTheTill()
    {
        // The till is set up before the guest orders.
        auto till = std::make_unique<E2eTerminal>();
        till->signInFresh(u"manager@quelby.test"_s, u"manager-secret"_s, routes::orders);
        till->end();
        guestOrders();

        auto waiter = std::make_unique<E2eTerminal>();
        waiter->signInFresh(u"cashier@quelby.test"_s, u"cashier-secret"_s, routes::orders);
        takeTheOrderOnline(*waiter);
        if (QTest::currentTestFailed())
            return;
        // On the server at once: confirmed, with the waiter's water.
        const std::optional<QJsonObject> held = server().orderHeader(kGuestOrder);
        QVERIFY(held);
        QCOMPARE(held->value(u"status"_s).toInt(), enumCode(OrderStatus::processed));
        const QJsonArray lines = server().order(accountOf(), kGuestOrder).value(u"items"_s).toArray();
        QCOMPARE(quantityOf(lines, kWater), 2);
        QCOMPARE(quantityOf(lines, kCroquettes), 1);
        waiter->end();

        // The till's next synchronisation brings it to its orders list.
        till->signInAgain(kDemoManager, routes::orders);
        auto *list = till->page<OrdersScreen>();
        QVERIFY(list);
        const auto rowOf = [list]() -> OrderListItem * {
            for (OrderListItem *row : list->rows()) {
                if (row->order().id == kGuestOrder)
                    return row;
            }
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(), kSyncWaitMs);
        QCOMPARE(rowOf()->order().status, OrderStatus::processed);
        QCOMPARE(rowOf()->order().tableId, kTable4);
        const QList<Row> stored = runTask(DB::query(u"pos_order_item"_s,
            {.where = u"order_id = ?"_s, .whereArgs = {kGuestOrder}, .order = u"id ASC"_s}));
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(0).value(u"name"_s).toString(), u"Croquettes"_s);
        QCOMPARE(stored.at(0).value(u"quantity"_s).toLongLong(), 1);
        QCOMPARE(stored.at(1).value(u"name"_s).toString(), u"Water"_s);
        QCOMPARE(stored.at(1).value(u"quantity"_s).toLongLong(), 2);

        // The till keeps watching the server's open orders: its main bar
        // counts the one taken online.
        auto *bar = shownChild<BarMenu>(till->window());
        QVERIFY(bar);
        QTRY_VERIFY_WITH_TIMEOUT(bar->badge(0)->isVisible(), kServerWaitMs);
        QCOMPARE(bar->badge(0)->text(), u"1"_s);
    }

    // The waiter signs in for the wait list from the main bar: the wait
    // list's bar shows it as the entry on show, and "Orders" leads to the
    // online orders.
    void waitListWaiterReachesTheOrdersFromTheBar()
    {
        auto waiter = std::make_unique<E2eTerminal>();
        waiter->signInFresh(u"cashier@quelby.test"_s, u"cashier-secret"_s, routes::orders);
        waiter->openTab(u"Wait list"_s);
        QTRY_COMPARE_WITH_TIMEOUT(waiter->route(), routes::queueApi, kServerWaitMs);
        auto *queue = waiter->page<QueueApiScreen>();
        QVERIFY(queue);
        QueueAppBar *bar = queue->appBar();
        QVERIFY(bar->queueButton()->button()->isActive());
        QVERIFY(!bar->ordersButton()->isActive());
        tap(bar->ordersButton());
        QTRY_COMPARE_WITH_TIMEOUT(waiter->route(), routes::ordersApi, kServerWaitMs);
        auto *orders = waiter->page<OrdersApiScreen>();
        QVERIFY(orders);
        QVERIFY(orders->appBar()->ordersButton()->isActive());
    }
};

QTEST_MAIN(TestRoleOnline)
#include "tst_role_online.moc"
