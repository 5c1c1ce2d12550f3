// The open-order store on a private database: which orders each tab lists and
// counts, the totals and dish names of the list, previous-day orders, kitchen
// alerts, what the update rule reloads, order creation, closing empty bar
// orders, and the occupied and reserved tables.
#include "db/db.h"
#include "db/db_worker.h"
#include "fake_clock.h"
#include "helpers/exceptions.h"
#include "models/pos_cash_shift.h"
#include "models/pos_delivery_config.h"
#include "models/pos_menu.h"
#include "models/pos_order_item.h"
#include "models/pos_restaurant.h"
#include "providers/orders_provider.h"
#include "providers/restaurant_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "sync/sync_provider.h"
#include "test_db_env.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

// The tabsAndCounters table has a column of each enum, and Qt Test keeps its cells as typed
// variants, so both types are declared to the meta-type system. The macro specialises a Qt
// template, so it has to stay outside the namespaces and use the qualified names.
Q_DECLARE_METATYPE(quelby::OrderStatus)
Q_DECLARE_METATYPE(quelby::OrderStatusKitchen)

namespace {

// The restaurant that makeOrder, line, deliveryConfig and start all use, so records built by these
// helpers are visible to the session unless a test moves one of them to "r2".
const QString kOrdersRestaurant = u"r1"_s;

// Pairs each tab with the name that the expected lists of tabsAndCounters use. A misspelt name
// there would not fail to compile; it would just never match, and the tab would be expected empty.
const QList<std::pair<OrdersTab, QString>> kTabs {{OrdersTab::all, u"all"_s}, {OrdersTab::isNew, u"isNew"_s},
    {OrdersTab::ready, u"ready"_s}, {OrdersTab::enRoute, u"enRoute"_s},
    {OrdersTab::delivered, u"delivered"_s}, {OrdersTab::external, u"external"_s}};

// Only builds the order; the caller stores it. The default creation time is noon of the day on
// which init sets the clock to 13:00, so such an order is from today. Fields not set here keep the
// model's defaults, and tests lean on two of them: the status is new, and the type is not pick-up.
PosOrder makeOrder(const QString &id, const QString &created = u"2024-05-01 12:00:00"_s)
{
    PosOrder o(id);
    o.restaurantId = kOrdersRestaurant;
    o.created = created;
    o.updated = created;
    // Not zero on purpose: closing an empty bar order is expected to set this field to 0, which
    // could not be told apart if the order started there.
    o.syncDate = 1;
    return o;
}

// A line with no discount, tax or menu entry, so it amounts to price times quantity until a test
// changes it: 5.00 and 2 give 10.00 in totalsAndDishes.
PosOrderItem line(const QString &orderId, const QString &localId, double price, qint64 quantity)
{
    PosOrderItem l;
    l.restaurantId = kOrdersRestaurant;
    l.orderId = orderId;
    l.localId = localId;
    l.price = price;
    l.quantity = quantity;
    l.split = 1;
    // The name is just the local id, so a dish name such as "Soup" in an expected result can only
    // have come from the menu entry.
    l.name = localId;
    l.printed = true;
    return l;
}

// Writes past the store and waits for the write to finish. The store is not told, so a row stored
// after start() shows up only with the next load. Storing a restaurant under an id that is already
// there puts the new record in place of the old one, which is how tests change the row made by
// init.
void store(const PosModel &record, const QString &table)
{
    runTask(DB::insert(table, record.toJsonDB()));
}

// Two doubles stand side by side here: the first becomes the rate charged, the second the base
// price. Swapping them compiles and shows up only in createOrderByType.
PosDeliveryRate rate(const QString &name, double price, double base, qint64 minutes, CourierType courier)
{
    PosDeliveryRate r;
    r.name = name;
    r.rate = price;
    r.basePrice = base;
    r.deliveryTime = minutes;
    r.courierType = courier;
    return r;
}

// Call it before start(), so that the first loads of the session find the record. The two flags
// are the switches that decide whether ready and delivered orders leave the "new" tab for tabs of
// their own.
void deliveryConfig(bool statusReady, bool statusDelivered, QList<PosDeliveryRate> rates = {})
{
    PosDeliveryConfig c;
    c.id = u"dc1"_s;
    c.restaurantId = kOrdersRestaurant;
    c.active = true;
    c.activePickup = true;
    c.statusReady = statusReady;
    c.statusDelivered = statusDelivered;
    // An empty list leaves the model's own default rates in place instead of wiping them.
    if (!rates.isEmpty())
        c.rates = rates;
    store(c, u"pos_delivery_config"_s);
}

} // namespace

// Each test stores its rows, calls start() and then drives the store in one of two ways: it awaits
// a task with runTask, or it calls a setter and lets the loads this sets off finish with
// drainLoads. Checking a result before one of these has run would look at the state before the
// load. Qt Test runs init and cleanup around each row of a data table, so rows share neither
// database nor store.
class TestOrdersProvider : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDbEnv> _env;
    // The store is built on a reference to this clock and sees later changes to it. Being declared
    // first, the clock is also destroyed after the store.
    std::unique_ptr<FakeClock> _clock;
    // Null until start() or the test itself creates it, since most tests have to store their rows
    // first.
    std::unique_ptr<OrdersProvider> _store;

    // A store with a session on the restaurant, whose first loads have run.
    void start()
    {
        // Replaces any earlier store, so the session below begins with no tab, type or reservation
        // left over.
        _store = std::make_unique<OrdersProvider>(*_clock);
        _store->setSession(sessionFor(kOrdersRestaurant));
        drainLoads();
        // An awaited load on top of those set off by the session, so orders() reflects the rows
        // stored before start() when this returns.
        runTask(_store->getOrders());
        // The kitchen alerts follow each list load.
        drainLoads();
    }

    // Restaurant "r2", whose order codes take the series "B".
    static void storeSecondRestaurant()
    {
        PosRestaurant second;
        second.id = u"r2"_s;
        // Differs from the "A" that init gives to "r1", so the first letter of a code tells which
        // restaurant's series was used.
        second.orderSeries = u"B"_s;
        store(second, u"pos_restaurant"_s);
    }

    // Returns the ids in list order, so a comparison also checks the sorting. The tab stays
    // selected afterwards, and a type filter set earlier still applies.
    QStringList listed(OrdersTab tab)
    {
        _store->setTab(tab);
        drainLoads();
        QStringList ids;
        for (const PosOrder &o : _store->orders())
            ids << o.id;
        return ids;
    }

private slots:
    void init()
    {
        // The database comes first because the restaurant is written to it a few lines further
        // down.
        _env = std::make_unique<TestDbEnv>();
        // The tests' dates are laid out around this moment: orders of 12:00 to 12:30 are earlier
        // today, a reservation at 20:00 is still to come, and a new order is stamped 13:00:00.
        _clock = std::make_unique<FakeClock>(QDateTime(QDate(2024, 5, 1), QTime(13, 0, 0)));
        PosRestaurant r;
        r.id = kOrdersRestaurant;
        r.orderSeries = u"A"_s;
        store(r, u"pos_restaurant"_s);
    }

    // The order matters. The store goes first so that it starts no more work, then loads still
    // under way are finished while the database exists, and only then is the database taken down.
    void cleanup()
    {
        _store.reset();
        drainLoads();
        _env.reset();
    }

    // Which tabs list an order, and which counters count it, by its status,
    // kitchen status, outside channel and the two delivery switches.
    void tabsAndCounters_data()
    {
        // The cells of each row must follow the order of these columns, and QFETCH must repeat
        // their names and types exactly. Listed and counted are separate columns because a tab can
        // list an order that its counter leaves out.
        QTest::addColumn<bool>("statusReady");
        QTest::addColumn<bool>("statusDelivered");
        QTest::addColumn<OrderStatus>("status");
        QTest::addColumn<OrderStatusKitchen>("kitchen");
        QTest::addColumn<QString>("external");
        QTest::addColumn<QStringList>("listedIn");
        QTest::addColumn<QStringList>("countedIn");

        using S = OrderStatus;
        using K = OrderStatusKitchen;
        // Stands for an order that is closed: it is missing even from the "all" tab.
        const QStringList none;
        QTest::newRow("paid, kitchen new: still open")
            << false << false << S::paid << K::isNew << QString() << QStringList {u"all"_s, u"isNew"_s}
            << QStringList {u"all"_s, u"isNew"_s};
        QTest::newRow("paid, kitchen processing: still open")
            << false << false << S::paid << K::processing << QString() << QStringList {u"all"_s, u"isNew"_s}
            << QStringList {u"all"_s, u"isNew"_s};
        // Payment alone does not close an order; the kitchen must be done with it as well. The
        // same kitchen status on an unpaid order, two rows below, leaves it open.
        QTest::newRow("paid, kitchen processed: gone")
            << false << false << S::paid << K::processed << QString() << none << none;
        QTest::newRow("paid, kitchen removed: gone")
            << false << false << S::paid << K::removed << QString() << none << none;
        QTest::newRow("unpaid, kitchen processed: still open")
            << false << false << S::isNew << K::processed << QString() << QStringList {u"all"_s, u"isNew"_s}
            << QStringList {u"all"_s, u"isNew"_s};
        QTest::newRow("paid outside channel delivered: gone")
            << false << false << S::paid << K::delivered << u"glovo"_s << none << none;
        // With the delivered switch off the order stays under new and en route. The delivered tab
        // lists it all the same, but its counter stays at 0, while the external counter does count
        // it because its status is still new.
        QTest::newRow("unpaid outside channel delivered: open")
            << false << false << S::isNew << K::delivered << u"glovo"_s
            << QStringList {u"all"_s, u"isNew"_s, u"enRoute"_s, u"delivered"_s, u"external"_s}
            << QStringList {u"all"_s, u"isNew"_s, u"enRoute"_s, u"external"_s};
        QTest::newRow("outside channel, not new: listed, not counted as external")
            << false << false << S::processed << K::isNew << u"glovo"_s
            << QStringList {u"all"_s, u"isNew"_s, u"external"_s} << QStringList {u"all"_s, u"isNew"_s};
        // (The Delivered tab is not offered then.)
        QTest::newRow("delivered, switch off: new and en route")
            << false << false << S::isNew << K::delivered << QString()
            << QStringList {u"all"_s, u"isNew"_s, u"enRoute"_s, u"delivered"_s}
            << QStringList {u"all"_s, u"isNew"_s, u"enRoute"_s};
        // Same order as in the row above with only the switch turned: it leaves new and en route,
        // and the delivered counter goes from 0 to 1.
        QTest::newRow("delivered, switch on: delivered only")
            << false << true << S::isNew << K::delivered << QString()
            << QStringList {u"all"_s, u"delivered"_s} << QStringList {u"all"_s, u"delivered"_s};
        // The ready tab lists the order even with the switch off, but only "all" and "new" count
        // it, so it is not counted as new and ready at once.
        QTest::newRow("ready, switch off: under new")
            << false << false << S::isNew << K::ready << QString()
            << QStringList {u"all"_s, u"isNew"_s, u"ready"_s} << QStringList {u"all"_s, u"isNew"_s};
        QTest::newRow("ready, switch on: ready only")
            << true << false << S::isNew << K::ready << QString() << QStringList {u"all"_s, u"ready"_s}
            << QStringList {u"all"_s, u"ready"_s};
        // Both switches are on, which shows that neither of them draws in an order that is still
        // on its way.
        QTest::newRow("en route") << true << true << S::isNew << K::delivery << QString()
                                  << QStringList {u"all"_s, u"enRoute"_s}
                                  << QStringList {u"all"_s, u"enRoute"_s};
    }

    // Puts one order in the restaurant, looks through the tabs one by one, and then checks both
    // kinds of counters against the same row of the table.
    void tabsAndCounters()
    {
        QFETCH(bool, statusReady);
        QFETCH(bool, statusDelivered);
        QFETCH(OrderStatus, status);
        QFETCH(OrderStatusKitchen, kitchen);
        QFETCH(QString, external);
        QFETCH(QStringList, listedIn);
        QFETCH(QStringList, countedIn);

        deliveryConfig(statusReady, statusDelivered);
        PosOrder o = makeOrder(u"o1"_s);
        // Type 2 is delivery, and it is also the key expected in the counters by type at the end.
        o.orderType = 2;
        o.status = status;
        o.statusKitchen = kitchen;
        o.externalSystem = external;
        store(o, u"pos_order"_s);
        // Another restaurant's order is never shown.
        PosOrder other = makeOrder(u"elsewhere"_s);
        other.restaurantId = u"r2"_s;
        store(other, u"pos_order"_s);
        start();
        // The switches come from this record, so the test stops here if it was not loaded rather
        // than comparing tabs without them.
        QVERIFY(_store->deliveryConfig());

        for (const auto &[tab, name] : kTabs)
            QCOMPARE(listed(tab), listedIn.contains(name) ? QStringList {u"o1"_s} : QStringList {});

        // The loop above leaves the last tab, "external", selected. The counters are expected to
        // cover all six tabs whatever tab is shown.
        runTask(_store->getOrdersCounts());
        runTask(_store->getOrdersCountsByType());
        for (const auto &[tab, name] : kTabs) {
            // A missing key also reads as 0 here; noOpenOrdersGiveZeroCounters is the test that
            // insists on the keys being there. The tab's name goes into the failure message, as
            // the comparison alone would not tell which tab it was.
            QVERIFY2(_store->counts().value(tab) == (countedIn.contains(name) ? 1 : 0), qPrintable(name));
        }
        const int open = countedIn.isEmpty() ? 0 : 1;
        // The key -1 stands for all types together, the same value that setType takes to lift the
        // filter. It is present even at 0, while a type without open orders has no key, so a
        // closed order must give exactly {-1: 0} and an open one {-1: 1, 2: 1}.
        QMap<qint64, int> byType {{-1, open}};
        if (open)
            byType.insert(2, 1);
        QCOMPARE(_store->countsType(), byType);
    }

    // With no orders the counters must still be filled in: a key for each tab and the overall key
    // by type, all at 0, rather than empty maps.
    void noOpenOrdersGiveZeroCounters()
    {
        start();
        runTask(_store->getOrdersCounts());
        runTask(_store->getOrdersCountsByType());
        QCOMPARE(_store->counts().size(), 6);
        // The default of -1 makes a missing tab fail instead of passing as 0.
        for (const auto &[tab, name] : kTabs)
            QCOMPARE(_store->counts().value(tab, -1), 0);
        QCOMPARE(_store->countsType(), (QMap<qint64, int> {{-1, 0}}));
    }

    void typeFilterListsOneType()
    {
        // Keeps the default type, so the filter for type 1 has to leave it out.
        PosOrder dineIn = makeOrder(u"d"_s);
        PosOrder pickUp = makeOrder(u"p"_s, u"2024-05-01 12:30:00"_s);
        pickUp.orderType = 1;
        store(dineIn, u"pos_order"_s);
        store(pickUp, u"pos_order"_s);
        start();
        _store->setType(1);
        drainLoads();
        QCOMPARE(_store->orders().size(), 1);
        QCOMPARE(_store->orders().first().id, u"p"_s);
        // Lifting the filter must bring the other order back, which shows that the filter hid it
        // and did not lose it.
        _store->setType(-1);
        drainLoads();
        QCOMPARE(_store->orders().size(), 2);
    }

    // The computed total: menu prices unless the line is custom-priced or
    // weighed, the option's price, discounts, exclusive tax, the service
    // charge (not on outside-channel orders) and the delivery charge.
    void totalsAndDishes()
    {
        PosRestaurant r;
        r.id = kOrdersRestaurant;
        r.serviceCharge = 10;
        // Takes the place of the row stored by init, now with a service charge of 10 percent.
        store(r, u"pos_restaurant"_s);
        // The charge is read through a static method, so it has to be loaded by a provider of its
        // own. This happens before start(), because the totals are checked as the list load leaves
        // them.
        RestaurantProvider restaurant(*_clock);
        restaurant.setSession(sessionFor(kOrdersRestaurant));
        runTask(restaurant.getRestaurant());
        QCOMPARE(RestaurantProvider::serviceCharge(), 10.0);

        PosMenu soup;
        soup.id = u"m-soup"_s;
        soup.name = u"Soup"_s;
        soup.price = 4;
        PosMenu fish = soup;
        fish.id = u"m-fish"_s;
        fish.name = u"Fish"_s;
        // A price that must not turn up: the line sells at its own 12.00, and a total built on 99
        // would miss the expected 20.00 by far.
        fish.price = 99;
        fish.isCustomPrice = true;
        store(soup, u"pos_menu"_s);
        store(fish, u"pos_menu"_s);

        PosOrder dineIn = makeOrder(u"o-dine"_s);
        store(dineIn, u"pos_order"_s);
        // 2 x 3.00 (the line's own price, which its discount and taxes
        // were made from, not the menu's 4.00 of today) - 0.50 discount
        PosOrderItem a = line(u"o-dine"_s, u"a"_s, 3, 2);
        a.menuId = u"m-soup"_s;
        a.discount = 0.5;
        // 1 x 12.00 custom price + 0.70 exclusive tax
        PosOrderItem b = line(u"o-dine"_s, u"b"_s, 12, 1);
        b.menuId = u"m-fish"_s;
        b.exclusiveTax = 0.7;
        store(a, u"pos_order_item"_s);
        store(b, u"pos_order_item"_s);

        // The creation times rise by ten minutes from order to order, which fixes the positions 0,
        // 1 and 2 used in the checks.
        PosOrder delivery = makeOrder(u"o-del"_s, u"2024-05-01 12:10:00"_s);
        delivery.orderType = 2;
        delivery.deliveryPrice = 3;
        // Set only to be left out: if it were added, the total would be 13.21 instead of 13.00.
        delivery.deliveryExclusiveTax = 0.21;
        delivery.externalSystem = u"glovo"_s;
        store(delivery, u"pos_order"_s);
        // Has no menu entry, so its own price is all there is to go by: 2 x 5.00 = 10.00.
        store(line(u"o-del"_s, u"c"_s, 5, 2), u"pos_order_item"_s);

        PosOrder empty = makeOrder(u"o-empty"_s, u"2024-05-01 12:20:00"_s);
        empty.orderType = 2;
        empty.deliveryPrice = 3;
        store(empty, u"pos_order"_s);

        start();
        QCOMPARE(_store->orders().size(), 3);
        // (6 * 1.1 - 0.5) + (12 * 1.1 + 0.7) = 6.1 + 13.9
        QCOMPARE(qRound(_store->orders()[0].total * 100), 2000);
        // The lines themselves are called "a" and "b", so these names are looked up in the menu
        // through the menu id.
        QCOMPARE(_store->orders()[0].getDishes(), u"Soup, Fish"_s);
        // An outside channel pays no service charge, nor the delivery tax
        // unless it went to the outside courier: 10 + 3.
        QCOMPARE(qRound(_store->orders()[1].total * 100), 1300);
        // No line, no total, whatever the delivery charge.
        QCOMPARE(_store->orders()[2].total, 0.0);
        QVERIFY(_store->orders()[2].dishes.isEmpty());
    }

    void previousDayOrdersComeFirstAndAreCounted()
    {
        // One second into the day, and stored before the older order, so neither the day boundary
        // nor the list order can come out right by chance.
        store(makeOrder(u"today"_s, u"2024-05-01 00:00:01"_s), u"pos_order"_s);
        store(makeOrder(u"yesterday"_s, u"2024-04-30 23:59:00"_s), u"pos_order"_s);
        start();
        QCOMPARE(_store->previousCount(), 1);
        QCOMPARE(_store->orders()[0].id, u"yesterday"_s);
        QVERIFY(_store->orders()[0].fromPreviousDay);
        QVERIFY(!_store->orders()[1].fromPreviousDay);
        // Midnight changes nothing until the next load.
        _clock->set(QDateTime(QDate(2024, 5, 2), QTime(0, 0, 1)));
        // The count belongs to the loaded list and is not worked out from the clock on each call.
        QCOMPARE(_store->previousCount(), 1);
        // This load runs on 2 May, so both orders are now from an earlier day and the count goes
        // from 1 to 2.
        runTask(_store->getOrders());
        QCOMPARE(_store->previousCount(), 2);
    }

    // An order gives at most one alert, taken from the kitchen status of its lines. Cancelled
    // beats ready, and a line still being processed raises none.
    void cancelledLineOutweighsReady()
    {
        store(makeOrder(u"both"_s), u"pos_order"_s);
        store(makeOrder(u"ready"_s, u"2024-05-01 12:01:00"_s), u"pos_order"_s);
        store(makeOrder(u"quiet"_s, u"2024-05-01 12:02:00"_s), u"pos_order"_s);
        PosOrderItem r1 = line(u"both"_s, u"l1"_s, 1, 1);
        r1.statusKitchen = OrderItemStatusKitchen::ready;
        PosOrderItem c1 = line(u"both"_s, u"l2"_s, 1, 1);
        c1.statusKitchen = OrderItemStatusKitchen::cancelled;
        PosOrderItem r2 = line(u"ready"_s, u"l3"_s, 1, 1);
        r2.statusKitchen = OrderItemStatusKitchen::ready;
        PosOrderItem q = line(u"quiet"_s, u"l4"_s, 1, 1);
        q.statusKitchen = OrderItemStatusKitchen::processing;
        // The cancelled line of "both" is stored before its ready one, so an alert that simply
        // took the last line would come out as ready and fail.
        for (const PosOrderItem &l : {c1, r1, r2, q})
            store(l, u"pos_order_item"_s);
        start();
        // The whole map is compared, so an entry for "quiet" would fail the test too.
        QCOMPARE(_store->alerts(),
            (QMap<QString, OrderItemStatusKitchen> {{u"both"_s, OrderItemStatusKitchen::cancelled},
                {u"ready"_s, OrderItemStatusKitchen::ready}}));
    }

    // A list load swaps the orders and their kitchen alerts in together and
    // tells the screens once: no notification shows a new list beside the
    // alerts of the one before.
    void aListLoadBringsItsAlertsInOneNotification()
    {
        store(makeOrder(u"o1"_s), u"pos_order"_s);
        start();
        QVERIFY(_store->alerts().isEmpty());
        // Stored after the first load, together with a ready line, so the next load has both a new
        // order and a new alert to bring.
        store(makeOrder(u"o2"_s, u"2024-05-01 12:05:00"_s), u"pos_order"_s);
        PosOrderItem ready = line(u"o2"_s, u"l1"_s, 1, 1);
        ready.statusKitchen = OrderItemStatusKitchen::ready;
        store(ready, u"pos_order_item"_s);
        // Orders and alerts as each notification finds them.
        QStringList seen;
        // Connected only after start(), so the notifications of the first loads are not recorded.
        connect(_store.get(), &OrdersProvider::changed, this, [this, &seen] {
            seen << u"%1 orders, %2 alerts"_s.arg(_store->orders().size()).arg(_store->alerts().size());
        });
        runTask(_store->getOrders());
        drainLoads();
        // Separate notifications would give two entries, the first of them perhaps "2 orders, 0
        // alerts", which is the mixed state that must not be seen.
        QCOMPARE(seen, QStringList {u"2 orders, 1 alerts"_s});
        QVERIFY(_store->alerts().value(u"o2"_s) == OrderItemStatusKitchen::ready);
    }

    // What the tree's rule reloads: a repeated order synchronisation nothing,
    // a settings record is not an order synchronisation, a kitchen terminal
    // stores but does not reload.
    void updateRuleReloadsOnlyOnNews()
    {
        store(makeOrder(u"o1"_s), u"pos_order"_s);
        // Does not use start(): here update() has to bring the session and the synchronisation
        // mark together, as the rule under test decides from both.
        _store = std::make_unique<OrdersProvider>(*_clock);
        _store->update(sessionFor(kOrdersRestaurant), syncMark(100, PosSync::kOrders), std::nullopt);
        drainLoads();
        QCOMPARE(_store->orders().size(), 1);
        QCOMPARE(_store->lastSync()->syncDate, 100);

        // Gives a reload something to find. The list staying at one order shows that the repeated
        // mark 100 did not cause one.
        store(makeOrder(u"o2"_s, u"2024-05-01 12:05:00"_s), u"pos_order"_s);
        QSignalSpy spy(_store.get(), &OrdersProvider::changed);
        _store->update(sessionFor(kOrdersRestaurant), syncMark(100, PosSync::kOrders), std::nullopt);
        drainLoads();
        QCOMPARE(spy.count(), 0);
        QCOMPARE(_store->orders().size(), 1);

        // A mark of the orders kind handed to the settings setter is turned away, even though its
        // date is newer.
        _store->setLastSyncSettings(syncMark(200, PosSync::kOrders));
        QVERIFY(!_store->lastSyncSettings());

        // One step newer than the mark held, which is enough to reload and bring in the second
        // order.
        _store->update(sessionFor(kOrdersRestaurant), syncMark(101, PosSync::kOrders), std::nullopt);
        drainLoads();
        QCOMPARE(_store->orders().size(), 2);

        // A kitchen waiter: the record is stored, nothing reloads.
        PosUser cook(u"cook"_s, u"Cook"_s, Role::kitchen, 1);
        // Signs the cook in with the mark already known, so the change of user is settled before
        // the newer mark 102 arrives and only that mark is tested.
        _store->update(sessionFor(kOrdersRestaurant), syncMark(101, PosSync::kOrders), cook);
        drainLoads();
        store(makeOrder(u"o3"_s, u"2024-05-01 12:06:00"_s), u"pos_order"_s);
        _store->update(sessionFor(kOrdersRestaurant), syncMark(102, PosSync::kOrders), cook);
        drainLoads();
        // The mark moves on to 102 while the list stays at two orders: the third order is in the
        // database but not loaded.
        QCOMPARE(_store->lastSync()->syncDate, 102);
        QCOMPARE(_store->orders().size(), 2);
    }

    // A load that returns after the session moved to another restaurant
    // must not bring the previous restaurant's orders back.
    void lateLoadOfPreviousRestaurantIsDropped()
    {
        store(makeOrder(u"o1"_s), u"pos_order"_s);
        start();
        QCOMPARE(_store->orders().size(), 1);
        store(makeOrder(u"o2"_s, u"2024-05-01 12:30:00"_s), u"pos_order"_s);
        {
            // The load is started for "r1" while the gate is shut, and the session moves before it
            // opens. The result therefore comes back under "r2", where it has to be thrown away.
            DbGate gate;
            _store->startGetOrders();
            _store->setSession(sessionFor(u"r2"_s));
            gate.open();
        }
        drainLoads();
        QVERIFY(_store->orders().isEmpty());
        // A fresh load for "r2" is empty as well, since both orders belong to "r1".
        runTask(_store->getOrders());
        QVERIFY(_store->orders().isEmpty());
    }

    // Signed in to another restaurant, straight or after a sign-out: the
    // previous one's orders are no longer listed, the reservation being
    // seated is let go (it would be seated at the new one's tables) and the
    // list starts on the "all" tab and every order type, which every
    // restaurant offers (the previous one's order type would hide the new
    // one's open orders of other types).
    void anotherRestaurantStartsClean_data()
    {
        QTest::addColumn<bool>("signOutBetween");
        QTest::newRow("straight") << false;
        QTest::newRow("signed out between") << true;
    }

    void anotherRestaurantStartsClean()
    {
        QFETCH(bool, signOutBetween);
        PosOrder mine = makeOrder(u"o1"_s);
        // Matches the type filter set below, so the order is still listed just before the move and
        // its disappearance can be put down to the move.
        mine.orderType = 1;
        store(mine, u"pos_order"_s);
        PosOrder theirs = makeOrder(u"o2"_s);
        theirs.restaurantId = u"r2"_s;
        store(theirs, u"pos_order"_s);
        PosReservation placed;
        placed.localId = u"placed"_s;
        placed.restaurantId = kOrdersRestaurant;
        start();
        _store->setTab(OrdersTab::isNew);
        _store->setType(1);
        _store->setTypeId(4);
        _store->setReservation(placed);
        drainLoads();
        QCOMPARE(_store->orders().size(), 1);
        // Created after the setup has settled, so it sees only what the change of session
        // announces.
        QSignalSpy changes(_store.get(), &OrdersProvider::changed);

        if (signOutBetween)
            _store->setSession(std::nullopt);
        _store->setSession(sessionFor(u"r2"_s));
        // This and the checks below come before drainLoads(): the old state has to be gone as soon
        // as setSession returns, not when the first load for the new restaurant arrives.
        QVERIFY(_store->orders().isEmpty());
        QVERIFY(!_store->reservation());
        QCOMPARE(_store->tab(), OrdersTab::all);
        QCOMPARE(_store->type(), -1);
        QCOMPARE(_store->typeId(), -1);
        QVERIFY(!changes.isEmpty());
        drainLoads();
        runTask(_store->getOrders());
        QCOMPARE(_store->orders().size(), 1);
        // This order is not of type 1, so a filter left over from the previous restaurant would
        // have hidden it.
        QCOMPARE(_store->orders().first().id, theirs.id);
    }

    // --- order creation ---------------------------------------------------------

    void createOrderByType_data()
    {
        // The cells of this column are written as qint64(0) and so on because Qt Test checks that
        // a value has exactly the column's type; a plain 0 would be an int.
        QTest::addColumn<qint64>("type");
        QTest::addColumn<QString>("table");
        QTest::addColumn<qint64>("guests");
        QTest::newRow("dine-in at a table") << qint64(0) << u"t4"_s << qint64(4);
        QTest::newRow("pick-up") << qint64(1) << QString() << qint64(0);
        QTest::newRow("delivery") << qint64(2) << QString() << qint64(0);
        QTest::newRow("another code is dine-in") << qint64(5) << QString() << qint64(0);
    }

    void createOrderByType()
    {
        QFETCH(qint64, type);
        QFETCH(QString, table);
        QFETCH(qint64, guests);
        // "Near" has the lowest rate, base price and time alike, and it stands in the middle, so
        // picking simply the first or the last rate would fail.
        deliveryConfig(false, false,
            {rate(u"Far"_s, 5, 4, 60, CourierType::car), rate(u"Near"_s, 3.5, 2, 20, CourierType::bicycle),
                rate(u"Mid"_s, 4, 3, 40, CourierType::onFoot)});
        PosCashShift shift;
        shift.id = 7;
        shift.lid = u"shift-lid"_s;
        shift.restaurantId = kOrdersRestaurant;
        // An open shift: its id and its local id must both end up on the new order.
        shift.isOpen = true;
        shift.startDate = u"2024-05-01 08:00:00"_s;
        store(shift, u"pos_cash_shift"_s);
        start();

        const QString id = runTask(_store->createOrder(type, table, guests));
        // The new order must be on the list of skipped orders in SyncProvider, as must those
        // closed by closeEmptyBarOrders.
        QVERIFY(SyncProvider::skippedOrders().contains(id));
        // Read back from the database and not from the store's list, so what is checked is what
        // was written.
        const QList<Row> rows = runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {id}}));
        QCOMPARE(rows.size(), 1);
        const PosOrder o = PosOrder::fromJsonDB(rows.first());
        QCOMPARE(o.orderType, type);
        QCOMPARE(o.tableId, table);
        QCOMPARE(o.guestCount, guests);
        QCOMPARE(o.userId, u"u1"_s);
        QCOMPARE(o.shiftId, 7);
        QCOMPARE(o.shiftLid, u"shift-lid"_s);
        QCOMPARE(o.created, u"2024-05-01 13:00:00"_s);
        QCOMPARE(o.syncDate, 0);
        QVERIFY(o.code.startsWith(u"A-"_s));
        const qint64 number = o.code.mid(2).toLongLong();
        // Skipping the two characters of "A-" leaves the number, which runs from 999999 to
        // 99999998, so it has six to eight digits.
        QVERIFY(number >= 999999 && number < 99000000 + 999999);
        if (type == 1) {
            // Half an hour after the clock's 13:00. A delivery instead adds the time of the chosen
            // rate: 13:00 and 20 minutes give 13:20.
            QCOMPARE(o.deliveryDate, u"2024-05-01 13:30:00"_s);
        } else if (type == 2) {
            QCOMPARE(o.deliveryRate, u"Near"_s);
            QCOMPARE(o.deliveryPrice, 3.5);
            QCOMPARE(o.deliveryBasePrice, 2.0);
            QCOMPARE(o.courierType, CourierType::bicycle);
            QCOMPARE(o.deliveryDate, u"2024-05-01 13:20:00"_s);
        } else {
            // Type 5 ends up here too. It keeps its code in the order, as checked above, but gets
            // no delivery data, just like a dine-in order.
            QVERIFY(o.deliveryDate.isEmpty());
            QVERIFY(o.deliveryRate.isEmpty());
        }
    }

    void createOrderWithoutSessionOrSeries()
    {
        // A store that was never given a session: creating an order must fail with an exception,
        // which runTask passes on to the caller.
        OrdersProvider bare(*_clock);
        bool refused = false;
        try {
            runTask(bare.createOrder(0));
        } catch (const HandledException &e) {
            refused = e.code == u"session_expired"_s;
        }
        QVERIFY(refused);

        PosRestaurant noSeries;
        noSeries.id = kOrdersRestaurant;
        // Takes the place of init's row before start(), so the session finds a restaurant without
        // a series.
        store(noSeries, u"pos_restaurant"_s);
        start();
        const QString id = runTask(_store->createOrder(0, u"t1"_s));
        const QList<Row> rows = runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {id}}));
        // Without a series the code stays empty altogether; there is no bare number or lone dash.
        // The shift id is 0 because no shift was stored.
        QVERIFY(PosOrder::fromJsonDB(rows.first()).code.isEmpty());
        QCOMPARE(PosOrder::fromJsonDB(rows.first()).shiftId, 0);
    }

    // The series is the restaurant's: after a move to another restaurant
    // new orders carry that restaurant's series.
    void seriesFollowsTheRestaurant()
    {
        storeSecondRestaurant();
        start();
        const QString first = runTask(_store->createOrder(0));
        _store->setSession(sessionFor(u"r2"_s));
        // Lets the loads for "r2" finish first, so that the second order is created with that
        // restaurant's data in place.
        drainLoads();
        const QString next = runTask(_store->createOrder(0));
        const auto codeOf = [](const QString &id) {
            return PosOrder::fromJsonDB(
                runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {id}})).first())
                .code;
        };
        QVERIFY(codeOf(first).startsWith(u"A-"_s));
        QVERIFY(codeOf(next).startsWith(u"B-"_s));
    }

    // An order asked for in one restaurant whose reads are still under way
    // when the till signs in to another is not created: it would belong to
    // the restaurant left, open in the new one's session, with a code of the
    // new one's series.
    void anOrderAskedForBeforeASignInElsewhereIsNotCreated()
    {
        storeSecondRestaurant();
        start();
        // Declared outside the block because the task has to start while the gate is shut but be
        // awaited after it has opened.
        std::optional<QCoro::Task<QString>> creating;
        {
            DbGate gate;
            // A QCoro task runs at once up to its first wait, so by the next line the order has
            // been asked for under "r1" and its reads are pending.
            creating.emplace(_store->createOrder(0, u"t1"_s));
            _store->setSession(sessionFor(u"r2"_s));
            gate.open();
        }
        QString refusal;
        try {
            runTask(std::move(*creating));
        } catch (const HandledException &e) {
            refusal = e.code;
        }
        QCOMPARE(refusal, u"session_expired"_s);
        // Asks for orders without any condition, so an order written for either restaurant would
        // be found.
        QVERIFY(runTask(DB::query(u"pos_order"_s, {})).isEmpty());
    }

    void closeEmptyBarOrdersClosesOnlyEmptyOnes()
    {
        PosOrder empty = makeOrder(u"empty"_s);
        empty.tableId = u"bar1"_s;
        PosOrder paidEmpty = makeOrder(u"paid-empty"_s);
        paidEmpty.tableId = u"bar2"_s;
        // Paid, but its kitchen status is left at the default, so it still counts as open and has
        // to be closed like the unpaid one.
        paidEmpty.status = OrderStatus::paid;
        PosOrder withLine = makeOrder(u"with-line"_s);
        withLine.tableId = u"bar1"_s;
        PosOrder elsewhere = makeOrder(u"other-table"_s);
        // Empty as well, but its table is not among those passed in, so it must be left alone.
        elsewhere.tableId = u"t9"_s;
        for (const PosOrder &o : {empty, paidEmpty, withLine, elsewhere})
            store(o, u"pos_order"_s);
        store(line(u"with-line"_s, u"l1"_s, 2, 1), u"pos_order_item"_s);
        start();

        runTask(_store->closeEmptyBarOrders({u"bar1"_s, u"bar2"_s}));
        drainLoads();
        const auto statusOf = [](const QString &id) {
            return PosOrder::fromJsonDB(
                runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {id}})).first());
        };
        for (const QString &id : {u"empty"_s, u"paid-empty"_s}) {
            const PosOrder o = statusOf(id);
            QCOMPARE(o.status, OrderStatus::removed);
            QCOMPARE(o.statusKitchen, OrderStatusKitchen::removed);
            QCOMPARE(o.closeReason, OrderCloseReason::shiftClosed);
            QCOMPARE(o.syncDate, 0);
            // Closing is a change made here: the sync date goes from 1 back to 0 and the order
            // joins the skipped ones, as with a newly created order.
            QVERIFY(SyncProvider::skippedOrders().contains(id));
        }
        QCOMPARE(statusOf(u"with-line"_s).status, OrderStatus::isNew);
        QCOMPARE(statusOf(u"other-table"_s).status, OrderStatus::isNew);
        // Of the four orders, the one with a line and the one at the other table remain, and the
        // list has been reloaded without an explicit call.
        QCOMPARE(_store->orders().size(), 2);

        // Nothing to close: nothing written, nothing refreshed.
        QSignalSpy spy(_store.get(), &OrdersProvider::changed);
        // The only open order left at this table has a line.
        runTask(_store->closeEmptyBarOrders({u"bar1"_s}));
        drainLoads();
        QCOMPARE(spy.count(), 0);

        // A line that lands after the empty orders were read keeps its order.
        PosOrder late = makeOrder(u"late-line"_s);
        late.tableId = u"bar1"_s;
        store(late, u"pos_order"_s);
        // The worker is held until both the read and the line are queued, so
        // the line always lands between the read and the write.
        QSemaphore held;
        QFuture<void> holding = DbWorker::instance().submit([&held] { held.acquire(); });
        // The task starts at once, so its read is already waiting in the worker's queue when the
        // insert below is queued behind it. Its write can only be queued after the read has
        // returned, and so runs after the insert.
        QCoro::Task<> closing = _store->closeEmptyBarOrders({u"bar1"_s});
        QCoro::Task<qint64> adding
            = DB::insert(u"pos_order_item"_s, line(u"late-line"_s, u"l2"_s, 2, 1).toJsonDB());
        // Must come after both tasks have been created; released earlier, the read and the write
        // could both be over before the line arrives.
        held.release();
        holding.waitForFinished();
        runTask(std::move(closing));
        runTask(std::move(adding));
        drainLoads();
        // The read still saw the order as empty, so this holds only if the write checks for lines
        // again by itself.
        QCOMPARE(statusOf(u"late-line"_s).status, OrderStatus::isNew);
    }

    // --- occupied and reserved tables --------------------------------------------

    void occupiedTablesAreOpenDineInOrders()
    {
        start();
        // With no occupied table the map is not empty but holds a single placeholder key.
        QCOMPARE(_store->occupied().keys(), QStringList {OrdersProvider::kEmpty});
        drainLoads();
        // The placeholder keeps the getter from loading again.
        QSignalSpy spy(_store.get(), &OrdersProvider::changed);
        _store->occupied();
        drainLoads();
        QCOMPARE(spy.count(), 0);

        PosOrder dineIn = makeOrder(u"d"_s);
        dineIn.tableId = u"t1"_s;
        PosOrder pickUp = makeOrder(u"p"_s);
        pickUp.tableId = u"t2"_s;
        pickUp.orderType = 1;
        PosOrder closed = makeOrder(u"c"_s);
        closed.tableId = u"t3"_s;
        // Paid and processed by the kitchen means closed, so its table is free again. The pick-up
        // order is open but does not occupy a table either.
        closed.status = OrderStatus::paid;
        closed.statusKitchen = OrderStatusKitchen::processed;
        for (const PosOrder &o : {dineIn, pickUp, closed})
            store(o, u"pos_order"_s);
        runTask(_store->getTablesOccupied());
        // The placeholder has gone now that there is a real entry.
        QCOMPARE(_store->occupied().keys(), QStringList {u"t1"_s});
        QCOMPARE(_store->occupied().value(u"t1"_s).id, u"d"_s);
    }

    void reservedTables_data()
    {
        // Times of day on 3 May for the other reservation, set against the fixed 12:00 to 14:00 of
        // the one being placed. The rows "earlier" and "later" miss that span by one minute, while
        // the two before them only touch its ends.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("until");
        QTest::addColumn<bool>("found");
        QTest::newRow("starts inside") << u"13:00"_s << u"15:00"_s << true;
        QTest::newRow("ends inside") << u"11:00"_s << u"12:30"_s << true;
        QTest::newRow("covers it") << u"11:00"_s << u"15:00"_s << true;
        QTest::newRow("inside it") << u"12:30"_s << u"13:30"_s << true;
        QTest::newRow("ends as it starts") << u"10:00"_s << u"12:00"_s << true;
        QTest::newRow("starts as it ends") << u"14:00"_s << u"16:00"_s << true;
        QTest::newRow("earlier") << u"09:00"_s << u"11:59"_s << false;
        QTest::newRow("later") << u"14:01"_s << u"16:00"_s << false;
    }

    // While a reservation from 12:00 to 14:00 is being placed, a table is
    // reserved by every other reservation that shares a moment with it, its
    // ends included.
    void reservedTables()
    {
        QFETCH(QString, from);
        QFETCH(QString, until);
        QFETCH(bool, found);
        PosReservation other;
        other.localId = u"other"_s;
        other.restaurantId = kOrdersRestaurant;
        other.tableId = u"t5"_s;
        other.status = ReservationStatus::success;
        other.eventDate = u"2024-05-03 "_s + from + u":00"_s;
        other.endDate = u"2024-05-03 "_s + until + u":00"_s;
        store(other, u"pos_reservation"_s);
        // A copy, so restaurant and status are the same for both and the outcome depends only on
        // the times, the local id and the table.
        PosReservation placed = other;
        placed.localId = u"placed"_s;
        placed.tableId = u"t6"_s;
        placed.eventDate = u"2024-05-03 12:00:00"_s;
        placed.endDate = u"2024-05-03 14:00:00"_s;
        store(placed, u"pos_reservation"_s);

        start();
        // From here on the period of this reservation decides which tables are reserved, not the
        // current day, which is two days earlier.
        _store->setReservation(placed);
        drainLoads();
        QCOMPARE(_store->reserved().contains(u"t5"_s), found);
        // The reservation being placed never reserves its own table.
        QVERIFY(!_store->reserved().contains(u"t6"_s));
        // Unlike in the occupied tables, the placeholder stays here even next to real entries.
        QVERIFY(_store->reserved().contains(OrdersProvider::kEmpty));
    }

    void reservedTodayWithoutPlacing()
    {
        PosReservation tonight;
        tonight.localId = u"tonight"_s;
        tonight.restaurantId = kOrdersRestaurant;
        tonight.tableId = u"t7"_s;
        // A reservation that is still new holds its table too; reservedTables covers the status
        // success.
        tonight.status = ReservationStatus::isNew;
        tonight.eventDate = u"2024-05-01 20:00:00"_s;
        tonight.endDate = u"2024-05-01 22:00:00"_s;
        PosReservation tomorrow = tonight;
        tomorrow.localId = u"tomorrow"_s;
        tomorrow.tableId = u"t8"_s;
        tomorrow.eventDate = u"2024-05-02 20:00:00"_s;
        tomorrow.endDate = u"2024-05-02 22:00:00"_s;
        PosReservation over = tonight;
        over.localId = u"over"_s;
        over.tableId = u"t9"_s;
        over.eventDate = u"2024-05-01 10:00:00"_s;
        // Ended an hour before the clock's 13:00, so although it is from today its table is free
        // again.
        over.endDate = u"2024-05-01 12:00:00"_s;
        for (const PosReservation &r : {tonight, tomorrow, over})
            store(r, u"pos_reservation"_s);
        start();
        runTask(_store->getTablesReserved());
        // Only tonight's table is left: tomorrow's is on another day and the third reservation is
        // over.
        QCOMPARE(_store->reserved().keys(), (QStringList {OrdersProvider::kEmpty, u"t7"_s}));
    }
};

// Runs the tests with an event loop but no graphical interface. The generated file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOrdersProvider)
#include "tst_orders_provider.moc"
