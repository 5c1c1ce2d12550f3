// The order engine on a private database, with the stand-in server holding
// the edit locks: adding lines, the edit lock, the money arithmetic, unit
// parts, bill splits and courses, loading, and memory matching the database
// after every change.
#include "console_capture.h"
#include "db/db.h"
#include "fake_clock.h"
#include "helpers/async.h"
#include "helpers/exceptions.h"
#include "models/helpers/json.h"
#include "models/helpers/round_double.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_order_split.h"
#include "models/pos_promotion.h"
#include "models/pos_restaurant.h"
#include "network/network.h"
#include "order_fixture.h"
#include "orders/order_provider.h"
#include "refusal.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "standin_hosts.h"
#include "sync/sync_provider.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// Ties the test data together: the menu, clients, addresses and configs stored below carry this
// id, and the fixture is built with it. A row stored under another restaurant's id stands for
// foreign data, as in the address and sign-in tests.
const QString kEngineRestaurant = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
const QString kToken = u"orders-token"_s;
const QString kDevice = OrderFixture::kDevice;
// The key under which a plain product, one without components, goes into both maps of
// addItemWithOptions(). Multi-component products use the component's menu id as the key instead,
// see addMulti().
const QString kZero = QStringView(kZeroUuid).toString();

PosMenu posMenuEntry(const QString &id, const QString &name, double price, QList<PosTaxData> taxes = {})
{
    return test::menuEntry(kEngineRestaurant, id, name, price, std::move(taxes));
}

// Reads the table straight from the database, past the engine's memory, so a test can compare the
// two. With no condition given it is used to count or compare the whole table.
QList<Row> rows(const QString &table, const QString &where = {}, const QVariantList &args = {})
{
    return tableRows(table, where, args);
}

} // namespace

// Lets a data table carry a step to run on the engine as a column, which QFETCH then takes out by
// this exact type.
Q_DECLARE_METATYPE(std::function<void(quelby::OrderProvider &)>)

class TestOrderProvider : public QObject
{
    Q_OBJECT

    OrderFixture _f {kEngineRestaurant, kToken};
    // These references are bound to the fixture's own members, so whatever the fixture puts there
    // later is seen here as well. _f has to stay declared above them, because members are
    // initialised in the order of declaration.
    std::unique_ptr<StandinHosts> &_hosts = _f.hosts;
    std::unique_ptr<FakeClock> &_clock = _f.clock;
    std::unique_ptr<OrderProvider> &_engine = _f.engine;
    // Also a reference: a test that assigns _f.orderId changes this value too. A test that needs
    // the first order's id after that has to keep its own copy.
    QString &_orderId = _f.orderId;
    QList<PosMenu> _menu;

    PosSession session() const { return _f.session(); }

    // The id must be one that open() has put into _menu, for the result of the search is used as
    // it is. The reference points into the list and ends when open() fills it again.
    const PosMenu &menu(const QString &id) const
    {
        return *std::find_if(_menu.cbegin(), _menu.cend(), [&](const PosMenu &m) { return m.id == id; });
    }

    // A restaurant, its menu and one open order, opened by the engine.
    void open(qint64 waitLockTime, const QString &clientId = {}, qint64 orderType = 0)
    {
        // The length of an edit lock in minutes. With 5, a lock has 2 minutes 30 seconds left
        // after the clock moves on 150 seconds; with 0 the engine neither asks for locks nor keeps
        // one.
        _f.storeRestaurant([&](PosRestaurant &restaurant) { restaurant.waitLockTime = waitLockTime; });

        // The prices and taxes are the base of the sums expected further down: a coffee is 2.50
        // with value added tax inside the price, a burger 9.75 with 7 % sales tax on top. The
        // soup, the steak and the lunch menu carry no tax.
        _menu = {posMenuEntry(u"m1"_s, u"Coffee"_s, 2.5, {tax(1, TaxType::valueAdded, 10)}),
            posMenuEntry(u"m2"_s, u"Burger"_s, 9.75, {tax(2, TaxType::sales, 7)}),
            posMenuEntry(u"w1"_s, u"Prawns"_s, 12.0, {tax(1, TaxType::valueAdded, 10)}),
            posMenuEntry(u"c1"_s, u"Market fish"_s, 0, {tax(1, TaxType::valueAdded, 10)}),
            posMenuEntry(u"o1"_s, u"Extra cheese"_s, 0.5, {tax(1, TaxType::valueAdded, 10)}),
            posMenuEntry(u"o2"_s, u"Bacon"_s, 1.25, {tax(2, TaxType::sales, 7)}),
            posMenuEntry(u"p1"_s, u"Lunch menu"_s, 12.0), posMenuEntry(u"k1"_s, u"Soup"_s, 4.0),
            posMenuEntry(u"k2"_s, u"Steak"_s, 8.0)};
        // The flags are set by position, so the prawns must stay third and the fish fourth in the
        // list above.
        _menu[2].isWeight = true;
        _menu[3].isCustomPrice = true;
        for (const PosMenu &m : std::as_const(_menu))
            runTask(DB::insert(u"pos_menu"_s, m.toJsonDB()));

        // The order has to be in the database before the engine opens, because opening loads it.
        // For the same reason a test that needs a client's discount stores the client before it
        // calls open().
        _orderId = _f.storeOrder(orderType, [&](PosOrder &order) { order.clientId = clientId; });
        _f.openEngine();
        // A failed check in a helper returns from the helper only. The calling test goes on and
        // fails at its own checks.
        QVERIFY(_engine->order());
    }

    // What a second terminal start would load from the database.
    QStringList reloadedState() { return _f.reloadedState(); }

    // Builds a line as a screen would hand it over: it has no order and no local id yet. Tests
    // that insert it into the database themselves must set both and call prepareQtyParts();
    // addItemWithOptions() takes it as it is.
    PosOrderItem productLine(const QString &menuId, qint64 quantity = 1) const
    {
        PosOrderItem line = menu(menuId).generateItem();
        line.quantity = quantity;
        return line;
    }

    // The quantity is the total for the whole line, not for one unit. Two burgers with
    // optionLine("o1", 4) have two portions of cheese each, and raising the line to three burgers
    // makes it 6.
    PosOrderItem optionLine(const QString &menuId, qint64 quantity) const
    {
        PosOrderItem option = menu(menuId).generateItem();
        option.quantity = quantity;
        return option;
    }

    // The line belongs to the lunch menu and names one of its components. The price is set by
    // hand, so that two otherwise equal lunch menus can differ in one component and must then stay
    // apart.
    PosOrderItem componentLine(const QString &componentId, double price) const
    {
        PosOrderItem line = menu(u"p1"_s).generateItem(&menu(componentId));
        line.price = price;
        return line;
    }

    // The product and its options are filed under the same key, which is how the engine knows
    // whose options they are.
    void addWithOptions(const QString &menuId, qint64 quantity, QList<PosOrderItem> options)
    {
        QVERIFY(runTask(_engine->addItemWithOptions(
            {{kZero, productLine(menuId, quantity)}}, {{kZero, std::move(options)}})));
    }

    // Adds a lunch menu of soup and steak, with one bacon on the steak only. Called twice with the
    // same soup price it raises the product already there; with another price it makes a new one.
    void addMulti(double soupPrice = 4.0)
    {
        QVERIFY(runTask(_engine->addItemWithOptions(
            {{u"k1"_s, componentLine(u"k1"_s, soupPrice)}, {u"k2"_s, componentLine(u"k2"_s, 8.0)}},
            {{u"k2"_s, {optionLine(u"o2"_s, 1)}}})));
    }

    // Reads the row anew at each call, so a value kept from before a change can be compared with a
    // later call.
    QList<Row> orderRow() { return rows(u"pos_order"_s, u"id = ?"_s, {_orderId}); }

private slots:
    // Qt Test calls init() and cleanup() around each test function and, where there is a data
    // table, around each of its rows. Every row therefore gets its own start() and stop().
    void init() { _f.start(); }

    void cleanup() { _f.stop(); }

    // --- adding lines ------------------------------------------------------------

    void addingTwiceRaisesOneLineAndMarksTheOrder()
    {
        open(5);
        // The call returns the quantity the line has afterwards, not the number added: 1 for the
        // new line, then 2 when the second coffee joins it.
        QCOMPARE(runTask(_engine->addMenuItem(menu(u"m1"_s))), 1);
        QCOMPARE(runTask(_engine->addMenuItem(menu(u"m1"_s))), 2);

        QCOMPARE(_engine->items().size(), 1);
        QCOMPARE(_engine->items().first().quantity, 2);
        const QList<Row> lines = rows(u"pos_order_item"_s, u"order_id = ?"_s, {_orderId});
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().value(u"quantity"_s).toLongLong(), 2);
        // A sync_date of 0 marks the order as changed here and not yet sent. The id among the
        // skipped orders is the second mark, the one that is set before the write, as the next
        // test shows.
        QCOMPARE(orderRow().first().value(u"sync_date"_s).toLongLong(), 0);
        QVERIFY(SyncProvider::skippedOrders().contains(_orderId));
        // The first change takes the lock with "edit"; the second finds this
        // terminal's fresh lock and sends nothing.
        QTRY_COMPARE(_f.lockEvents().count(u"edit"_s), 1);
        // The lock is requested beside the write and may be answered after addMenuItem() has
        // returned. The third add must not start earlier, or it would find no lock held and could
        // send a second "edit".
        QTRY_VERIFY(_engine->orderLock() && _engine->orderLock()->deviceId == kDevice);
        QCOMPARE(runTask(_engine->addMenuItem(menu(u"m1"_s))), 3);
        QCOMPARE(_f.lockEvents().count(u"edit"_s), 1);
        QVERIFY(!_engine->locked());
    }

    void theOrderIsMarkedBeforeItsTransactionRuns()
    {
        // Locks are off, so the only thing the change can be waiting for is the database.
        open(0);
        std::optional<QCoro::Task<qint64>> adding;
        {
            DbGate gate;
            // A QCoro task starts running as soon as it is made and goes on to its first wait. The
            // mark can therefore appear while the gate still holds back the database, and the task
            // is only awaited after the gate has opened.
            adding.emplace(_engine->addMenuItem(menu(u"m2"_s)));
            // The write waits for the database; the order must be marked already,
            // while nothing of the change is visible yet.
            QTRY_VERIFY(SyncProvider::skippedOrders().contains(_orderId));
            // Memory follows the write and does not run ahead of it: a burger shown here would be
            // one that a failed transaction had never stored.
            QVERIFY(_engine->items().isEmpty());
            gate.open();
        }
        QCOMPARE(runTask(std::move(*adding)), 1);
        QCOMPARE(_engine->items().size(), 1);
    }

    void sameLineRules_data()
    {
        // "before" is what happens to the first burger before the second one is added; an empty
        // function means nothing happens. "lines" is the number of lines afterwards: 1 if the
        // second burger joined the first, 2 if it had to start a line of its own.
        QTest::addColumn<std::function<void(OrderProvider &)>>("before");
        QTest::addColumn<int>("lines");

        QTest::newRow("plain product again") << std::function<void(OrderProvider &)>() << 1;
        QTest::newRow("after the line was printed") << std::function<void(OrderProvider &)>(
            [](OrderProvider &) { runTask(DB::rawUpdate(u"UPDATE pos_order_item SET printed = 1"_s)); })
                                                    << 2;
        QTest::newRow("after the line went to print") << std::function<void(OrderProvider &)>(
            [](OrderProvider &) { runTask(DB::rawUpdate(u"UPDATE pos_order_item SET sent_to_print = 1"_s)); })
                                                      << 2;
        QTest::newRow("after the line was paid") << std::function<void(OrderProvider &)>([](OrderProvider &) {
            runTask(DB::rawUpdate(u"UPDATE pos_order_item SET status = 2"_s));
        }) << 2;
        // The first addGroup() puts the existing line into course 1 and selects course 2, as
        // courses() shows. The second burger belongs to the other course and cannot join.
        QTest::newRow("after the order got courses")
            << std::function<void(OrderProvider &)>([](OrderProvider &e) { runTask(e.addGroup()); }) << 2;
    }

    void sameLineRules()
    {
        QFETCH(std::function<void(OrderProvider &)>, before);
        QFETCH(int, lines);
        open(0);
        runTask(_engine->addMenuItem(menu(u"m2"_s)));
        if (before) {
            before(*_engine);
            // Most of these steps write to the database behind the engine's back. Without this
            // load the engine would still judge the line by its old state in memory and join the
            // two burgers.
            runTask(_engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        }
        runTask(_engine->addMenuItem(menu(u"m2"_s)));
        QCOMPARE(_engine->items().size(), lines);
        QCOMPARE(rows(u"pos_order_item"_s).size(), lines);
    }

    void weighedAndCustomPricedProducts()
    {
        open(0);
        // The weight takes part in the price: 12.00 is the price of 100, so 250 cost 12.00 * 250 /
        // 100 = 30.00. The line is one unit at that price, and a second portion of the very same
        // weight still becomes a line of its own.
        runTask(_engine->addMenuItem(menu(u"w1"_s), 250));
        runTask(_engine->addMenuItem(menu(u"w1"_s), 250));
        QCOMPARE(_engine->items().size(), 2);
        QCOMPARE(_engine->items().first().price, 30.0);
        QCOMPARE(_engine->items().first().quantity, 1);
        QCOMPARE(_engine->items().first().weight, 250);

        // Lines with a custom price join when the price is equal. The prices 5, 6 and 5 give two
        // lines, the first with quantity 2; after the two weighed lines they stand at positions 2
        // and 3.
        runTask(_engine->addMenuItem(menu(u"c1"_s), 0, 5.0));
        runTask(_engine->addMenuItem(menu(u"c1"_s), 0, 6.0));
        runTask(_engine->addMenuItem(menu(u"c1"_s), 0, 5.0));
        QCOMPARE(_engine->items().size(), 4);
        QCOMPARE(_engine->items().at(2).price, 5.0);
        QCOMPARE(_engine->items().at(2).quantity, 2);
    }

    void raisingALineRaisesItsOptions()
    {
        open(0);
        // Four portions of cheese on two burgers are two for each burger. Raising the line to 3
        // must give 3 * 2 = 6, and the option gets one part for each burger, which makes 3 parts
        // and not 6.
        addWithOptions(u"m2"_s, 2, {optionLine(u"o1"_s, 4)});
        const PosOrderItem line = _engine->items().first();
        QCOMPARE(runTask(_engine->clcPlus(line)), 3);
        QCOMPARE(_engine->items().first().quantity, 3);
        QCOMPARE(_engine->getItemOptions(_engine->items().first()).first().quantity, 6);
        QCOMPARE(_engine->getItemOptions(_engine->items().first()).first().parts.size(), 3);
        // An option line is never raised by itself.
        const PosOrderItem option = _engine->getItemOptions(line).first();
        // The call returns the option's quantity as it was, 6, and changes nothing.
        QCOMPARE(runTask(_engine->clcPlus(option)), 6);
        // The state built from a fresh load has to equal the one in memory. This catches a change
        // that reached only one of the two, which the checks on memory above would not notice.
        QCOMPARE(reloadedState(), stateOf(*_engine));
    }

    void productsWithOptionsJoinOnlyAnEqualLine_data()
    {
        QTest::addColumn<int>("lines");
        QTest::newRow("same options") << 1;
        QTest::newRow("other option") << 2;
        QTest::newRow("extra option") << 2;
        QTest::newRow("missing option") << 2;
    }

    void productsWithOptionsJoinOnlyAnEqualLine()
    {
        QFETCH(int, lines);
        open(0);
        addWithOptions(u"m2"_s, 1, {optionLine(u"o1"_s, 2)});
        // The row's name decides which options the second burger gets, so the names in the data
        // table and the strings compared here must be changed together. "same options" has no
        // branch and keeps the list as it is.
        const QString row = QString::fromUtf8(QTest::currentDataTag());
        QList<PosOrderItem> second {optionLine(u"o1"_s, 2)};
        if (row == u"other option")
            second = {optionLine(u"o2"_s, 2)};
        else if (row == u"extra option")
            second.append(optionLine(u"o2"_s, 1));
        else if (row == u"missing option")
            second.clear();
        addWithOptions(u"m2"_s, 1, second);
        QCOMPARE(_engine->items().size(), lines);
        if (lines == 1) {
            // Joining adds up the options too: one burger with 2 portions of cheese twice gives
            // two burgers with 4, which is still 2 for each.
            QCOMPARE(_engine->items().first().quantity, 2);
            QCOMPARE(_engine->getItemOptions(_engine->items().first()).first().quantity, 4);
        }
    }

    void multiComponentProducts()
    {
        open(0);
        addMulti();
        QCOMPARE(_engine->items().size(), 2);
        // The components of one product share a componentId made for that product, and members()
        // files the lines under it. Only the first line is not a fragment, so it can stand for the
        // product where a single line is wanted.
        const QString component = _engine->items().first().componentId;
        QVERIFY(!component.isEmpty());
        QCOMPARE(_engine->items().at(1).componentId, component);
        QVERIFY(!_engine->items().first().isFragment);
        QVERIFY(_engine->items().at(1).isFragment);
        QCOMPARE(_engine->members().at(component).size(), 2);

        addMulti(); // the same components: every component is raised
        QCOMPARE(_engine->items().size(), 2);
        // The steak is raised along with the soup, and its bacon from 1 to 2. A product whose
        // components had different quantities could not be split or copied as a whole.
        QCOMPARE(_engine->items().at(1).quantity, 2);
        QCOMPARE(_engine->getItemOptions(_engine->items().at(1)).first().quantity, 2);

        // The soup costs 5.00 instead of 4.00. That one difference is enough to make two new lines
        // with a componentId of their own, although the steak and its bacon are equal.
        addMulti(5.0); // one component differs: a new product
        QCOMPARE(_engine->items().size(), 4);
        QVERIFY(_engine->items().at(2).componentId != component);
        QCOMPARE(reloadedState(), stateOf(*_engine));
    }

    void copiesStartAsNewUnsentLines()
    {
        open(0);
        addWithOptions(u"m2"_s, 3, {optionLine(u"o1"_s, 6)});
        // An unsent line is raised in place, never copied.
        QCOMPARE(runTask(_engine->clcCopy(_engine->items().first())), 0);
        // Sets the marks a line gets on its way to the kitchen directly in the database, so the
        // next line loads the order again. Both marks are set because the copy must start without
        // either of them.
        runTask(DB::rawUpdate(u"UPDATE pos_order_item SET sent_to_print = 1, status_kitchen = 2"_s));
        runTask(_engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true));

        QCOMPARE(runTask(_engine->clcPlus(_engine->items().first())), 4);
        QCOMPARE(_engine->items().size(), 1); // a sent line is raised in place too
        QCOMPARE(_engine->items().first().quantity, 4);

        // By now the line has 4 burgers and 8 portions of cheese. The copy is a single unit, so it
        // takes 8 / 4 = 2 portions, and its option has to point to the copy's new local id, not to
        // the line it was taken from.
        QCOMPARE(runTask(_engine->clcCopy(_engine->items().first())), 1);
        QCOMPARE(_engine->items().size(), 2);
        const PosOrderItem copy = _engine->items().at(1);
        QCOMPARE(copy.quantity, 1);
        QCOMPARE(copy.statusKitchen, OrderItemStatusKitchen::none);
        QVERIFY(!copy.sentToPrint);
        QVERIFY(copy.localId != _engine->items().first().localId);
        const QList<PosOrderItem> options = _engine->getItemOptions(copy);
        QCOMPARE(options.size(), 1);
        QCOMPARE(options.first().quantity, 2);
        QCOMPARE(options.first().localParentId, copy.localId);
        QCOMPARE(reloadedState(), stateOf(*_engine));
    }

    void aLineMadeHereIsInWholeUnits()
    {
        open(0);
        PosOrderItem prepared = productLine(u"m2"_s, 2);
        // With a split of 0 the line could not be taken apart into units. The engine has to store
        // 1, and the two burgers then come out of singleOutItems() as two units.
        prepared.split = 0; // as a record starts
        QVERIFY(runTask(_engine->addItemWithOptions({{kZero, prepared}}, {})));
        QCOMPARE(_engine->items().first().split, 1);
        // Both units can be given to a person or paid.
        QCOMPARE(_engine->singleOutItems().size(), 2);
    }

    void aSplitWaitsForTheCartWriteRunning()
    {
        open(0);
        runTask(_engine->addMenuItem(menu(u"m1"_s)));
        // The list names the units that exist now, which is the one coffee. The burger is added
        // afterwards and on purpose gets no person.
        QList<std::pair<QString, qint64>> assignment;
        for (const PosOrderItem &unit : _engine->singleOutItems())
            assignment.append({OrderProvider::unitKey(unit, false), 1});
        std::optional<QCoro::Task<qint64>> adding;
        std::optional<QCoro::Task<bool>> splitting;
        {
            DbGate gate;
            adding.emplace(_engine->addMenuItem(menu(u"m2"_s)));
            // Waiting for the mark makes sure that the add is already under way when the split is
            // asked for. The gate keeps it unfinished until both are started, which fixes the
            // order of the two.
            QTRY_VERIFY(SyncProvider::skippedOrders().contains(_orderId));
            splitting.emplace(_engine->splitOrder(2, SplitType::person, assignment));
            gate.open();
        }
        QCOMPARE(runTask(std::move(*adding)), 1);
        // The split ran after the burger was added: its unit has no person.
        QCOMPARE(refusal([&] { runTask(std::move(*splitting)); }), u"item_unassigned"_s);
        QCOMPARE(orderRow().first().value(u"split_person"_s).toLongLong(), 0);
    }

    void aClientDiscountGoesOnNewLines()
    {
        PosClient client;
        client.id = u"client-1"_s;
        client.restaurantId = kEngineRestaurant;
        client.bonus = 10;
        // The client must be stored before the order is opened, because the percentage is taken
        // over when the order is loaded.
        runTask(DB::insert(u"pos_client"_s, client.toJsonDB()));
        open(0, client.id);
        QCOMPARE(_engine->discountPercent(), 10.0);
        runTask(_engine->addMenuItem(posMenuEntry(u"m30"_s, u"Salad"_s, 8)));
        // 10 % of 8.00 is 0.80. The discount is written on the line itself as an amount, not kept
        // as a percentage of the order.
        QCOMPARE(_engine->items().first().discount, 0.80);
    }

    // --- the edit lock ---------------------------------------------------------

    void aForeignLockRefusesEveryChange_data()
    {
        // Each row is one kind of change, run on an order that holds exactly one line; that is why
        // the steps may use items().first(). A new method that changes the order should get a row
        // here.
        QTest::addColumn<std::function<void(OrderProvider &)>>("change");
        const auto row = [](const char *name, std::function<void(OrderProvider &)> f) {
            QTest::newRow(name) << std::move(f);
        };
        row("add a product", [this](OrderProvider &e) { runTask(e.addMenuItem(menu(u"m1"_s))); });
        row("add with options", [this](OrderProvider &e) {
            runTask(e.addItemWithOptions({{kZero, productLine(u"m2"_s)}}, {}));
        });
        row("raise a line", [](OrderProvider &e) { runTask(e.clcPlus(e.items().first())); });
        row("split equally", [](OrderProvider &e) { runTask(e.splitOrder(2, SplitType::equal)); });
        row("cancel the split", [](OrderProvider &e) { runTask(e.cancelSplitOrder()); });
        row("add a course", [](OrderProvider &e) { runTask(e.addGroup()); });
        row("move to a table",
            [](OrderProvider &e) { runTask(e.updateOrderTableId(e.orderId(), u"t9"_s, 0)); });
        row("change the comment",
            [](OrderProvider &e) { runTask(e.updateOrderComment(e.orderId(), u"x"_s)); });
        row("change the waiter",
            [](OrderProvider &e) { runTask(e.updateOrderWaiter(e.orderId(), u"u2"_s)); });
        row("change the guests", [](OrderProvider &e) { runTask(e.updateOrderGuestCount(e.orderId(), 6)); });
        // The lines to send are named by their item id as text, each with the number of units.
        row("send to the kitchen", [](OrderProvider &e) {
            runTask(e.sendToKitchen({{itemIdToString(e.items().first().getItemId()), 1}}));
        });
    }

    void aForeignLockRefusesEveryChange()
    {
        QFETCH(std::function<void(OrderProvider &)>, change);
        open(5);
        // The line goes straight into the database and is loaded from there. Adding it through the
        // engine would send an "edit" and claim the order for this terminal before the test
        // begins.
        PosOrderItem line = productLine(u"m1"_s);
        line.localId = newTimeUuid();
        line.orderId = _orderId;
        line.prepareQtyParts();
        runTask(DB::insert(u"pos_order_item"_s, line.toJsonDB()));
        runTask(_engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        QCOMPARE(_engine->items().size(), 1);
        // Another terminal holds the order once this terminal's lock has run out.
        _clock->advanceSecs(3600);
        // The user is this terminal's own; only the device differs, and that alone makes the lock
        // foreign. The end time is taken after the clock was moved, so the lock has 300 seconds
        // left when the change is tried.
        const QJsonObject foreign {{u"device_id"_s, u"dev-b"_s}, {u"user_id"_s, u"u-owner"_s},
            {u"order_id"_s, _orderId}, {u"event"_s, u"edit"_s},
            {u"time"_s, _clock->now().toUTC().addSecs(300).toString(Qt::ISODateWithMs)}};
        // The server's answer lists locks by order id, so the entry has to stand under _orderId to
        // be found.
        _hosts->balancer().setFault(_f.lockPath(),
            standin::Fault::jsonAnswer(
                {{u"status"_s, u"ok"_s}, {u"items"_s, QJsonObject {{_orderId, foreign}}}}));
        // Taken after the set-up and right before the change, so any difference found below comes
        // from the refused change itself. Memory is compared as well, since a change could be
        // shown on screen and then fail to be stored.
        const QList<Row> linesBefore = rows(u"pos_order_item"_s);
        const QList<Row> orderBefore = orderRow();
        const QList<Row> splitsBefore = rows(u"pos_order_split"_s);
        const QStringList memoryBefore = stateOf(*_engine);

        QCOMPARE(refusal([&] { change(*_engine); }), u"order_locked"_s);
        QVERIFY(_engine->locked());
        QCOMPARE(rows(u"pos_order_item"_s), linesBefore);
        QCOMPARE(orderRow(), orderBefore);
        QCOMPARE(rows(u"pos_order_split"_s), splitsBefore);
        QCOMPARE(stateOf(*_engine), memoryBefore);
    }

    void locksOffSendNothing()
    {
        open(0);
        runTask(_engine->addMenuItem(menu(u"m1"_s)));
        runTask(_engine->checkIsLocked());
        QVERIFY(!_engine->locked());
        // A result of false means that no request was sent. With locks off this holds even for
        // "open", which otherwise asks the server although an own lock is held.
        QVERIFY(!runTask(_engine->loadOrderLock(true, u"open"_s, _orderId)));
        QVERIFY(!_engine->orderLock());
        QVERIFY(_hosts->balancer().requests(_f.lockPath()).isEmpty());
    }

    void lockRequestsFollowTheHeldLock()
    {
        open(5);
        // A result of true means that the server was asked and its answer was taken. The lock from
        // this call is the one the rest of the test measures its time against.
        QVERIFY(runTask(_engine->loadOrderLock(true, u"edit"_s)));
        QVERIFY(!_engine->locked());
        _hosts->balancer().clearRequests();
        // An own "edit" lock with minutes left: another edit and a plain query
        // send nothing, an "open" does.
        QVERIFY(!runTask(_engine->loadOrderLock(true, u"edit"_s)));
        QVERIFY(!runTask(_engine->loadOrderLock(true, QString())));
        QVERIFY(runTask(_engine->loadOrderLock(true, u"open"_s, _orderId)));
        QCOMPARE(_f.lockEvents(), QStringList {u"open"_s});
        // With 2 minutes 30 seconds left an edit asks again, a check does not.
        _hosts->balancer().clearRequests();
        // 150 of the 300 seconds are gone and 150 are left, which is still enough for the check.
        // In anUnreachableServerKeepsTheKnownLock() 200 are gone, and with 100 left the check does
        // ask.
        _clock->advanceSecs(150);
        runTask(_engine->checkIsLocked());
        QVERIFY(_hosts->balancer().requests(_f.lockPath()).isEmpty());
        QVERIFY(runTask(_engine->loadOrderLock(true, u"open"_s)));
        QCOMPARE(_f.lockEvents(), QStringList {u"open"_s});
    }

    void aLockOfAnotherHolderLocks_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("locked");
        // A lock is this terminal's own only if both the device and the user match. The two other
        // rows change one of them each, so neither can be dropped from the comparison unnoticed.
        QTest::newRow("this terminal") << kDevice << u"u-owner"_s << false;
        QTest::newRow("same user, other device") << u"dev-b"_s << u"u-owner"_s << true;
        QTest::newRow("other user, this device") << kDevice << u"u-other"_s << true;
    }

    void aLockOfAnotherHolderLocks()
    {
        QFETCH(QString, device);
        QFETCH(QString, user);
        QFETCH(bool, locked);
        open(5);
        // A prepared answer takes the place of the lock the server would have given, so a holder
        // of any kind can be tried without a second terminal.
        const QJsonObject held {{u"device_id"_s, device}, {u"user_id"_s, user}, {u"order_id"_s, _orderId},
            {u"event"_s, u"open"_s},
            {u"time"_s, _clock->now().toUTC().addSecs(600).toString(Qt::ISODateWithMs)}};
        _hosts->balancer().setFault(_f.lockPath(),
            standin::Fault::jsonAnswer(
                {{u"status"_s, u"ok"_s}, {u"items"_s, QJsonObject {{_orderId, held}}}}));
        QVERIFY(runTask(_engine->loadOrderLock(true, u"open"_s, _orderId)));
        QCOMPARE(_engine->locked(), locked);
        _hosts->balancer().clearRequests();
        // The leave sends a "close" for an own lock only. Closing a foreign one would take the
        // order from the terminal that is working on it.
        runTask(_engine->clearOrderLock());
        // Only this terminal's own lock is given back.
        QCOMPARE(_f.lockEvents(), locked ? QStringList {} : QStringList {u"close"_s});
    }

    // The staff leave the order while a change of it is still being
    // written: the change is stored and marked for upload, but nothing this
    // terminal sends after the leave claims the order, so no other till is
    // told it is locked. Opening it again claims it anew.
    void aChangeEndingAfterTheLeaveClaimsNothing()
    {
        open(5);
        const auto holder = [this] {
            const std::optional<QJsonObject> lock
                = _hosts->balancer().state().restaurants().editLock(kEngineRestaurant, _orderId);
            return lock ? lock->value(u"device_id"_s).toString() : QString();
        };
        _hosts->balancer().clearRequests();
        QVERIFY(runTask(_engine->loadOrderLock(true, u"open"_s, _orderId)));
        QCOMPARE(holder(), kDevice);
        std::optional<QCoro::Task<qint64>> adding;
        {
            // The gate stops the add between its mark and its write. The leave is then completed
            // in that gap, and the write goes through afterwards.
            DbGate gate;
            adding.emplace(_engine->addMenuItem(menu(u"m1"_s)));
            QTRY_VERIFY(SyncProvider::skippedOrders().contains(_orderId));
            runTask(_engine->clearOrderLock());
            gate.open();
        }
        QCOMPARE(runTask(std::move(*adding)), 1);
        // A late claim could still be on its way here. Only when no request is left in flight do
        // the two checks that follow prove that none was sent or kept.
        QTRY_COMPARE(Network::requestsInFlight(), 0);
        QCOMPARE(_f.lockEvents(), (QStringList {u"open"_s, u"close"_s}));
        QCOMPARE(holder(), QString());
        QVERIFY(!_engine->orderLock());
        QCOMPARE(rows(u"pos_order_item"_s, u"order_id = ?"_s, {_orderId}).size(), 1);
        QCOMPARE(orderRow().first().value(u"sync_date"_s).toLongLong(), 0);

        QVERIFY(runTask(_engine->loadOrderLock(true, u"open"_s, _orderId)));
        // The quantity of 2 shows that the coffee written during the leave was stored and is
        // joined by this one. This time the change does send its "edit", because the order has
        // been opened again.
        QCOMPARE(runTask(_engine->addMenuItem(menu(u"m1"_s))), 2);
        QTRY_COMPARE(_f.lockEvents(), (QStringList {u"open"_s, u"close"_s, u"open"_s, u"edit"_s}));
        QTRY_COMPARE(Network::requestsInFlight(), 0);
        QCOMPARE(holder(), kDevice);
    }

    // The staff leave the order while a claim of it is on its way and the
    // leave's "close" reaches the server first: the claim's answer is not
    // kept as this till's lock, and the server's lock is given back at
    // once, so the other till may take the order at once.
    void aClaimAnsweredAfterTheLeaveIsLetGo_data()
    {
        QTest::addColumn<QString>("claim"); // the opening, or a change's renewal
        QTest::addColumn<bool>("otherOpened"); // the staff open another order before the answer
        QTest::newRow("a change's renewal") << u"edit"_s << false;
        QTest::newRow("a change's renewal, another order opened") << u"edit"_s << true;
        QTest::newRow("the opening") << u"open"_s << false;
    }

    void aClaimAnsweredAfterTheLeaveIsLetGo()
    {
        QFETCH(QString, claim);
        QFETCH(bool, otherOpened);
        open(5);
        // A copy is needed because _orderId refers to _f.orderId, which is replaced below when
        // another order is opened. The lambda takes the copy by value for the same reason.
        const QString order = _orderId;
        const auto holder = [this, order] {
            const std::optional<QJsonObject> lock
                = _hosts->balancer().state().restaurants().editLock(kEngineRestaurant, order);
            return lock ? lock->value(u"device_id"_s).toString() : QString();
        };
        // A change's renewal follows this till's own opening lock.
        if (claim == u"edit"_s)
            QVERIFY(runTask(_engine->loadOrderLock(true, u"open"_s, _orderId)));
        // A request left over from the opening could otherwise use up the one held answer that is
        // set next.
        QTRY_COMPARE(Network::requestsInFlight(), 0);
        _hosts->balancer().clearRequests();
        // The server holds the claim until the test lets it go on.
        auto gate = std::make_shared<standin::FaultGate>();
        standin::Fault held;
        held.gate = gate;
        // Only the next lock request is held. The "close" after it has to get through, for the
        // test depends on it reaching the server first.
        held.times = 1;
        _hosts->balancer().setFault(_f.lockPath(), held);
        std::optional<QCoro::Task<bool>> opening;
        // The opening waits for its answer, so its task must stay unfinished while the test goes
        // on. A change does not wait: addMenuItem() returns while its "edit" is still held at the
        // server.
        if (claim == u"open"_s)
            opening.emplace(_engine->loadOrderLock(true, u"open"_s, _orderId));
        else
            QCOMPARE(runTask(_engine->addMenuItem(menu(u"m1"_s))), 1);
        QTRY_COMPARE(_f.lockEvents(), QStringList {claim});
        runTask(_engine->clearOrderLock());
        QCOMPARE(_f.lockEvents(), (QStringList {claim, u"close"_s}));
        QCOMPARE(holder(), QString());
        if (otherOpened) {
            // This also changes _orderId. The answer now arrives while the engine shows another
            // order and must not be taken for that one either.
            _f.orderId = _f.storeOrder();
            runTask(_engine->getOrder(_f.orderId, RestaurantIntegration::menuOrder, true));
        }
        // The claim is carried out after the close, then answered.
        gate->open();
        if (opening)
            QVERIFY(!runTask(std::move(*opening)));
        QTRY_COMPARE(_f.lockEvents().count(u"close"_s), 2);
        QTRY_COMPARE(Network::requestsInFlight(), 0);
        QCOMPARE(holder(), QString());
        // When the staff have opened another order the engine may hold a lock, only not one for
        // the order that was left.
        QVERIFY(!_engine->orderLock() || _engine->orderLock()->orderId != order);

        // The other till is not told the order is locked.
        PosSession elsewhere = session();
        elsewhere.deviceId = u"dev-b"_s;
        OrderProvider other(*_clock);
        other.setSession(elsewhere);
        runTask(other.getOrder(order, RestaurantIntegration::menuOrder, true));
        QVERIFY(!other.locked());
        QCOMPARE(runTask(other.addMenuItem(menu(u"m2"_s))), 1);
        QTRY_COMPARE(Network::requestsInFlight(), 0);
        QCOMPARE(holder(), u"dev-b"_s);
    }

    void anUnreachableServerKeepsTheKnownLock()
    {
        open(5);
        QVERIFY(runTask(_engine->loadOrderLock(true, u"edit"_s)));
        // The server does answer, but with an error and without any lock data. The engine must
        // read this neither as "nobody holds the order" nor as "somebody else does", or staff
        // would be stopped by every network failure.
        _hosts->balancer().setFault(_f.lockPath(), standin::Fault::answer(500, "down"));
        _clock->advanceSecs(200); // under 2 minutes left: the check asks
        runTask(_engine->checkIsLocked());
        QVERIFY(_engine->orderLock());
        QVERIFY(!_engine->locked());
        QCOMPARE(runTask(_engine->addMenuItem(menu(u"m1"_s))), 1);
    }

    // A lock check whose answer arrives after the engine is gone (its
    // window closed) ends quietly.
    void aLockAnswerAfterTheEngineWentIsDropped()
    {
        if (!ConsoleCapture::available())
            QSKIP("the engine's steps are seen in the development build's console");
        open(5);
        bool done = false;
        // The wrapper keeps the check going without the engine and reports its end through a
        // reference. "done" must therefore outlive the task, which the wait for it further down
        // makes sure of.
        auto watch = [](QCoro::Task<> check, bool &ended) -> QCoro::Task<> {
            co_await std::move(check);
            ended = true;
        };
        QVERIFY(runTask(_engine->loadOrderLock(true, u"edit"_s)));
        _hosts->balancer().clearRequests();
        ConsoleCapture console;
        // Another order's lock is asked of the server.
        fireAndForget(watch(_engine->checkIsLocked(u"o-other"_s), done), u"lock check"_s);
        _engine.reset();
        QTRY_VERIFY(done);
        QTRY_COMPARE(_hosts->balancer().requests(_f.lockPath()).size(), 1);
        // Nothing of the gone engine ran on the answer.
        QCOMPARE(console.count(u"_checkIsLocked: u-owner"_s), 0);
    }

    // --- totals, unit parts and splits -------------------------------------------

    void totalsAndTaxes()
    {
        PosClient client;
        client.id = u"client-1"_s;
        client.restaurantId = kEngineRestaurant;
        client.bonus = 10;
        runTask(DB::insert(u"pos_client"_s, client.toJsonDB()));
        open(0, client.id);
        PosMenu dish = posMenuEntry(u"m10"_s, u"Paella"_s, 10, {tax(3, TaxType::valueAdded, 21)});
        runTask(DB::insert(u"pos_menu"_s, dish.toJsonDB()));
        for (int i = 0; i < 3; ++i)
            runTask(_engine->addMenuItem(dish));
        // Three times 10.00 is 30.00, and 10 % discount takes off 3.00. The 21 % are contained in
        // the remaining 27.00: 27 - 27 / 1.21 = 4.69. The tax is therefore reported but does not
        // raise the total.
        QCOMPARE(_engine->subtotal(), 30.0);
        QCOMPARE(_engine->discounts(), 3.0);
        QCOMPARE(_engine->taxData().size(), 1);
        QCOMPARE(_engine->taxData().first().amount, 4.69);
        QCOMPARE(_engine->taxData().first().amountTotal, 27.0);
        QCOMPARE(_engine->total(), 27.0);
        QCOMPARE(_engine->totalDue(), 27.0);

        // A sales tax is added on top.
        PosMenu taxed = posMenuEntry(u"m20"_s, u"Wine"_s, 9.99, {tax(4, TaxType::sales, 10)});
        runTask(DB::insert(u"pos_menu"_s, taxed.toJsonDB()));
        runTask(_engine->addMenuItem(taxed));
        // 10 % of 9.99 is 0.999, rounded to 1.00. The sales tax is taken from the reduced price,
        // 10 % of 8.99 = 0.899, rounded to 0.90. Together with the 27.00 the total is 27.00 + 9.99
        // - 1.00 + 0.90 = 36.89.
        QCOMPARE(_engine->items().last().discount, 1.0);
        QCOMPARE(_engine->items().last().exclusiveTax, 0.9);
        QCOMPARE(_engine->total(), roundDouble(27.0 + 9.99 - 1.0 + 0.9));
    }

    void unitShares_data()
    {
        QTest::addColumn<double>("discount");
        QTest::addColumn<QList<double>>("shares");
        // 2.00 / 3 rounds to 0.67. Two such shares make 1.34, which leaves 0.66 for the last unit.
        // Three rounded shares would give 2.01, one cent more than the line's discount.
        QTest::newRow("2.00 over 3") << 2.0 << QList<double> {0.67, 0.67, 0.66};
        // The last share takes what is left, so the shares add up to the line.
        QTest::newRow("1.00 over 3") << 1.0 << QList<double> {0.33, 0.33, 0.34};
        // 0.01 / 3 rounds to nothing, so the first two units get 0.00 and the whole cent falls to
        // the last one.
        QTest::newRow("0.01 over 3") << 0.01 << QList<double> {0.0, 0.0, 0.01};
    }

    void unitShares()
    {
        QFETCH(double, discount);
        QFETCH(QList<double>, shares);
        open(0);
        // The line is built by hand so that it can carry any discount; the engine would work one
        // out from the client. The tax is calculated last, when the price, the quantity and the
        // discount are set.
        PosOrderItem line = productLine(u"m2"_s, 3);
        line.price = 9.75;
        line.localId = newTimeUuid();
        line.orderId = _orderId;
        line.discount = discount;
        line.prepareQtyParts();
        line.calculateTax();
        runTask(DB::insert(u"pos_order_item"_s, line.toJsonDB()));
        runTask(_engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true));

        const QList<PosOrderItem> units = _engine->singleOutItems();
        QCOMPARE(units.size(), 3);
        double exclusive = 0;
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(units.at(i).discount, shares.at(i));
            QCOMPARE(units.at(i).index, i);
            // Rounded after each step, so that small errors of binary fractions do not pile up and
            // spoil the comparison with the line's own tax.
            exclusive = roundDouble(exclusive + units.at(i).exclusiveTax);
        }
        QCOMPARE(exclusive, _engine->items().first().exclusiveTax);
    }

    void paidLinesHaveNoUnits()
    {
        open(0);
        addWithOptions(u"m2"_s, 2, {optionLine(u"o1"_s, 2)});
        runTask(_engine->addMenuItem(menu(u"m1"_s)));
        // Two burgers, two portions of cheese and one coffee: options count as units of their own.
        QCOMPARE(_engine->singleOutItems().size(), 2 + 2 + 1);
        // The update names the burger's menu id only. Still the count falls to 1, the coffee, so
        // the cheese leaves together with the burger it belongs to.
        runTask(DB::rawUpdate(u"UPDATE pos_order_item SET status = 2 WHERE menu_id = 'm2'"_s));
        runTask(_engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        QCOMPARE(_engine->singleOutItems().size(), 1);
    }

    void splittingALineIntoUnits()
    {
        open(0);
        addWithOptions(u"m2"_s, 4, {optionLine(u"o1"_s, 8)});
        runTask(_engine->addMenuItem(menu(u"m1"_s)));
        // splitUpItem() works on the lists it is given and puts its statements into the batch. The
        // test passes copies and never runs the batch, so neither the engine nor the database
        // changes.
        QList<PosOrderItem> lines = _engine->items();
        MemberMap members = _engine->members();
        OptionMap options = _engine->options();
        OrderBatch batch;
        // Takes 1 unit off the line at position 0. The line keeps that unit with 2 of the 8
        // portions of cheese; the other 3 burgers with 6 portions become a new line right behind
        // it, which moves the coffee to position 2.
        _engine->splitUpItem(0, 1, lines, members, options, batch, nullptr, true);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0).quantity, 1);
        QCOMPARE(lines.at(1).quantity, 3);
        QCOMPARE(lines.at(2).menuId, u"m1"_s);
        QCOMPARE(OrderProvider::itemOptions(lines.at(0), options).first().quantity, 2);
        QCOMPARE(OrderProvider::itemOptions(lines.at(1), options).first().quantity, 6);
        // Two rows inserted, two updated, and for each new row the two
        // statements that pass on the marks of a failed ticket of its line.
        QCOMPARE(batch.size(), 8);
    }

    void splittingAMultiComponentProductSplitsEveryComponent()
    {
        open(0);
        addMulti();
        // Raising the first component raises the whole product, so there are now two lunch menus
        // with two portions of bacon, and there is something to split.
        runTask(_engine->clcPlus(_engine->items().first()));
        QList<PosOrderItem> lines = _engine->items();
        MemberMap members = _engine->members();
        OptionMap options = _engine->options();
        OrderBatch batch;
        _engine->splitUpItem(0, 1, lines, members, options, batch);
        // One line for each component is new and follows the two old ones. The new pair shares a
        // new componentId; with the old one kept, both halves would still be treated as a single
        // product.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(members.size(), 2);
        QVERIFY(lines.at(2).componentId == lines.at(3).componentId);
        QVERIFY(lines.at(2).componentId != lines.at(0).componentId);
        QCOMPARE(members.at(lines.at(2).componentId).size(), 2);
        QCOMPARE(OrderProvider::itemOptions(lines.at(3), options).first().quantity, 1);
    }

    void equalSplits()
    {
        // 10.00 / 3 rounds to 3.33, and the last person pays what is left: 10.00 - 2 * 3.33 =
        // 3.34. The shares always add up to the bill.
        const QList<double> amounts {3.33, 3.33, 3.34};
        open(0);
        PosMenu dish = posMenuEntry(u"m10"_s, u"Paella"_s, 10);
        runTask(DB::insert(u"pos_menu"_s, dish.toJsonDB()));
        runTask(_engine->addMenuItem(dish));
        QVERIFY(runTask(_engine->splitOrder(3, SplitType::equal)));
        QCOMPARE(_engine->parts().size(), 3);
        // Persons are numbered from 1; 0 stands for nobody selected.
        for (qint64 person = 1; person <= 3; ++person)
            QCOMPARE(_engine->parts().value(person).amount, amounts.at(person - 1));
        QVERIFY(_engine->splitMode());
        QCOMPARE(_engine->person(), 1);
        // The shares follow a line added to the split bill.
        runTask(_engine->addMenuItem(menu(u"m2"_s)));
        // 19.75 / 3 rounds to 6.58, which leaves 6.59 for the third person. These figures count
        // the prices alone, 10.00 and 9.75, not the burger's sales tax. With one more burger it is
        // 29.50 / 3 = 9.83, and 29.50 / 2 = 14.75 further down.
        QCOMPARE(_engine->parts().value(3).amount, roundDouble(19.75 - 2 * 6.58));
        runTask(_engine->clcPlus(_engine->items().last()));
        QCOMPARE(_engine->parts().value(1).amount, 9.83);
        QCOMPARE(reloadedState(), stateOf(*_engine));
        QVERIFY(runTask(_engine->splitOrder(3, SplitType::equal)));
        QCOMPARE(orderRow().first().value(u"split_person"_s).toLongLong(), 3);
        // Only rows not marked as deleted count as the split in force, so a row that an earlier
        // split left behind under that mark does not disturb the number.
        QCOMPARE(rows(u"pos_order_split"_s, u"is_deleted = 0"_s).size(), 3);

        // A second split replaces the rows.
        QVERIFY(runTask(_engine->splitOrder(2, SplitType::equal)));
        QCOMPARE(rows(u"pos_order_split"_s, u"is_deleted = 0"_s).size(), 2);
        QCOMPARE(_engine->parts().value(2).amount, 14.75);
        QVERIFY(runTask(_engine->cancelSplitOrder()));
        // Cancelling has to clear three places: the parts in memory, the split rows and the number
        // of persons on the order.
        QVERIFY(_engine->parts().isEmpty());
        QCOMPARE(rows(u"pos_order_split"_s, u"is_deleted = 0"_s).size(), 0);
        QCOMPARE(orderRow().first().value(u"split_person"_s).toLongLong(), 0);
    }

    void splitsByPerson()
    {
        open(0);
        runTask(_engine->addMenuItem(menu(u"m1"_s)));
        runTask(_engine->addMenuItem(menu(u"m1"_s)));
        runTask(_engine->addMenuItem(menu(u"m2"_s)));
        const QList<PosOrderItem> units = _engine->singleOutItems();
        QCOMPARE(units.size(), 3);
        QList<std::pair<QString, qint64>> assignment;
        // The second argument of unitKey() alternates, so that both forms of the key occur in one
        // split and both must be understood. The first two units, the coffees, go to person 1 and
        // the burger to person 2.
        for (int i = 0; i < units.size(); ++i)
            assignment.append({OrderProvider::unitKey(units.at(i), i % 2 == 0), i == 2 ? 2 : 1});
        QVERIFY(runTask(_engine->splitOrder(2, SplitType::person, assignment)));
        QCOMPARE(_engine->parts().value(1).amount, 5.0);
        QCOMPARE(_engine->parts().value(2).amount, 9.75);
        QCOMPARE(_engine->parts().value(1).items->size(), 2);

        const QList<Row> before = rows(u"pos_order_split"_s);
        // The burger now has no person. A split that went through like this would leave 9.75 that
        // nobody pays.
        assignment.removeLast();
        QCOMPARE(refusal([&] { runTask(_engine->splitOrder(2, SplitType::person, assignment)); }),
            u"item_unassigned"_s);
        // Now every real unit is assigned again, but one key fits no unit. This gets a refusal of
        // its own, and both refusals must leave the earlier split as it was, in the table and in
        // memory.
        assignment.append({u"nothing_0"_s, 2});
        assignment.append({OrderProvider::unitKey(units.at(2), true), 2});
        QCOMPARE(refusal([&] { runTask(_engine->splitOrder(2, SplitType::person, assignment)); }),
            u"item_not_found"_s);
        QCOMPARE(rows(u"pos_order_split"_s), before);
        QCOMPARE(_engine->parts().size(), 2);
    }

    void courses()
    {
        open(0);
        addWithOptions(u"m2"_s, 1, {optionLine(u"o1"_s, 1)});
        // On an order without courses the first call makes two: course 1 takes the lines already
        // there, options included, and course 2 is new, empty and selected for what comes next.
        runTask(_engine->addGroup());
        QCOMPARE(_engine->groups(), (QList<qint64> {1, 2}));
        QCOMPARE(_engine->groupNum(), 2);
        QCOMPARE(_engine->items().first().grouping, 1);
        QCOMPARE(_engine->getItemOptions(_engine->items().first()).first().grouping, 1);
        runTask(_engine->addGroup());
        QCOMPARE(_engine->groupNum(), 3);
        runTask(_engine->addMenuItem(menu(u"m1"_s)));
        QCOMPARE(_engine->items().last().grouping, 3);

        // A course that holds a line is not removed. The call does nothing and raises no error.
        runTask(_engine->removeGroup(1)); // holds a line
        QCOMPARE(_engine->groups(), (QList<qint64> {1, 2, 3}));
        // Removing the selected course has to move the selection to one that still exists, here 3.
        // The others keep their numbers: the list becomes 1 and 3, since the lines store the
        // number of their course.
        _engine->setGroupNum(2);
        runTask(_engine->removeGroup(2));
        QCOMPARE(_engine->groups(), (QList<qint64> {1, 3}));
        QCOMPARE(_engine->groupNum(), 3);
        QCOMPARE(reloadedState(), stateOf(*_engine));
    }

    void selectingThePersonTwiceClearsIt()
    {
        open(0);
        QSignalSpy spy(_engine.get(), &OrderProvider::changed);
        _engine->setPerson(2);
        QCOMPARE(_engine->person(), 2);
        _engine->setPerson(2);
        QCOMPARE(_engine->person(), 0);
        // One signal for each call, the clearing one included, so that the views follow both
        // times.
        QCOMPARE(spy.size(), 2);
    }

    // --- loading ---------------------------------------------------------------

    void whichOrdersOpen_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("kitchen");
        QTest::addColumn<bool>("opens");
        // The numbers are the values stored in the two status columns. A paid order opens while
        // the kitchen status is 2, but not with 1 or 5.
        QTest::newRow("new") << 0 << 0 << true;
        QTest::newRow("paid, kitchen ready") << 3 << 2 << true;
        QTest::newRow("paid, kitchen processed") << 3 << 1 << false;
        QTest::newRow("paid, kitchen removed") << 3 << 5 << false;
    }

    void whichOrdersOpen()
    {
        QFETCH(int, status);
        QFETCH(int, kitchen);
        QFETCH(bool, opens);
        open(0);
        runTask(DB::rawUpdate(u"UPDATE pos_order SET status = ?, status_kitchen = ? WHERE id = ?"_s,
            {status, kitchen, _orderId}));
        runTask(_engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        QCOMPARE(bool(_engine->order()), opens);
        // The id asked for is kept even when the order does not open, so a caller has to look at
        // order() and not at orderId() to learn whether there is one.
        QCOMPARE(_engine->orderId(), _orderId);
    }

    // An order opened as the server last sent it leaves a copy of its lines
    // for a later merge; one changed here and not yet sent leaves none.
    void openingASentOrderKeepsACopyOfItsLines()
    {
        open(0);
        const auto copies = [this] {
            // Behind the copy's job, which the opening queued.
            return runTask(DB::rawQuery({u"order_lines_seen:"_s + _orderId},
                               u"SELECT name FROM pos_params WHERE name = ?"_s))
                .size();
        };
        // open() has already loaded the order once and may have left a copy, which would spoil the
        // count of 0 below.
        runTask(
            DB::rawDelete(u"DELETE FROM pos_params WHERE name = ?"_s, {u"order_lines_seen:"_s + _orderId}));
        runTask(DB::rawUpdate(u"UPDATE pos_order SET sync_date = 0 WHERE id = ?"_s, {_orderId}));
        runTask(_engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        QCOMPARE(copies(), 0);
        // Any date other than 0 says that the row is as the server has it. Only then are its lines
        // a sound base for a later merge; with local changes in them they would not be what the
        // server sent.
        runTask(DB::rawUpdate(u"UPDATE pos_order SET sync_date = 1714560000000 WHERE id = ?"_s, {_orderId}));
        runTask(_engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        QTRY_COMPARE(copies(), 1);
    }

    void loadingFilesLinesAndCourses()
    {
        open(0);
        // Writes a line as a synchronisation would leave it. A line from the server is known by
        // its id, one made here by its local id, and an option can name its parent by the server's
        // number.
        const auto insertLine = [this](const QString &localId, qint64 id, qint64 parent, qint64 grouping) {
            PosOrderItem line = productLine(u"m2"_s);
            line.id = id;
            line.localId = localId;
            line.orderId = _orderId;
            line.itemParentId = parent;
            line.grouping = grouping;
            line.prepareQtyParts();
            runTask(DB::insert(u"pos_order_item"_s, line.toJsonDB()));
        };
        insertLine(QString(), 41, 0, 2);
        insertLine(QString(), 0, 41, 2); // an option filed under its server parent
        insertLine(newTimeUuid(), 0, 0, 3);
        // Course 1 does not exist in what is loaded next. The engine must drop this choice and
        // take the last course, 3.
        _engine->setGroupNum(1);
        runTask(_engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        QCOMPARE(_engine->items().size(), 2);
        // The option is filed under its parent's server id, since the parent has no local id. It
        // must not appear among the items either, which is why three rows give two lines.
        QCOMPARE(_engine->options().count(ItemId(qint64(41))), 1u);
        QCOMPARE(_engine->groups(), (QList<qint64> {2, 3}));
        QCOMPARE(_engine->groupNum(), 3);

        // A menu price change leaves the line at the price it was stored
        // with, which its taxes were computed from.
        runTask(DB::rawUpdate(u"UPDATE pos_menu SET price = 11.5 WHERE id = 'm2'"_s));
        runTask(_engine->getOrder(_orderId, RestaurantIntegration::menuOrder));
        QCOMPARE(_engine->items().first().price, 9.75);
        QCOMPARE(rows(u"pos_order_item"_s).first().value(u"price"_s).toDouble(), 9.75);
    }

    void aSecondLoadMeanwhileIsDropped()
    {
        open(0);
        // Declared outside the block so that the task can still be awaited once the gate has
        // opened.
        std::optional<QCoro::Task<>> first;
        {
            // The database waits, so that the first load is surely still running.
            DbGate gate;
            first.emplace(_engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true));
            QVERIFY(_engine->loading());
            // This call returns at once, although the database is still held back, which shows
            // that it queues no load of its own. The engine stays with the order it was already
            // loading.
            runTask(_engine->getOrder(u"other"_s, RestaurantIntegration::menuOrder, true));
            QCOMPARE(_engine->orderId(), _orderId);
            gate.open();
        }
        runTask(std::move(*first));
        QVERIFY(!_engine->loading());
    }

    void customerPercents_data()
    {
        QTest::addColumn<double>("bonus");
        QTest::addColumn<int>("groupType");
        QTest::addColumn<double>("groupDiscount");
        QTest::addColumn<double>("discountPercent");
        QTest::addColumn<double>("cashbackPercent");
        // In a group of type 2 the higher of the two percentages counts: 10 against 5 gives 10,
        // and 3 against 5 stays at 5. The two are never added up.
        QTest::newRow("bonus group above") << 5.0 << 2 << 10.0 << 10.0 << 0.0;
        QTest::newRow("bonus group below") << 5.0 << 2 << 3.0 << 5.0 << 0.0;
        // A group of type 1 leaves the client's own 5 % discount alone and gives its 4 % as
        // cash-back beside it.
        QTest::newRow("cash-back group") << 5.0 << 1 << 4.0 << 5.0 << 4.0;
        QTest::newRow("no group") << 5.0 << -1 << 0.0 << 5.0 << 0.0;
    }

    void customerPercents()
    {
        QFETCH(double, bonus);
        QFETCH(int, groupType);
        QFETCH(double, groupDiscount);
        QFETCH(double, discountPercent);
        QFETCH(double, cashbackPercent);
        PosClient client;
        client.id = u"client-1"_s;
        client.restaurantId = kEngineRestaurant;
        client.bonus = bonus;
        // Client groups are looked up by this number; 0 means that the client is in none, and then
        // no group row is stored either.
        client.restaurantClientGroupId = groupType >= 0 ? 7 : 0;
        runTask(DB::insert(u"pos_client"_s, client.toJsonDB()));
        if (groupType >= 0) {
            runTask(DB::insert(u"pos_client_group"_s,
                Row {{u"id"_s, 7}, {u"discount_type"_s, groupType}, {u"discount"_s, groupDiscount}}));
        }
        open(0, client.id);
        QCOMPARE(_engine->discountPercent(), discountPercent);
        QCOMPARE(_engine->cashbackPercent(), cashbackPercent);
    }

    void deliveryAddressAndZone()
    {
        PosClientAddress address;
        address.id = 12;
        address.syncId = newTimeUuid();
        address.clientId = u"client-1"_s;
        address.restaurantId = kEngineRestaurant;
        runTask(DB::insert(u"pos_client_address"_s, address.toJsonDB()));
        // Order type 2 is a delivery. The client named on the order does not exist, and the order
        // must open all the same, without a client and without a discount.
        open(0, u"missing-client"_s, 2);
        runTask(DB::rawUpdate(u"UPDATE pos_order SET client_address_id = 12 WHERE id = ?"_s, {_orderId}));
        runTask(_engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        QVERIFY(!_engine->client());
        QCOMPARE(_engine->discountPercent(), 0.0);
        // The address is found through its id on the order, so it is there even without the
        // client. It names no delivery rate, and therefore the zone counts as missing.
        QVERIFY(_engine->clientAddress());
        QVERIFY(_engine->getDeliveryAddress());
        QVERIFY(_engine->isDeliveryZoneMissing());
        QVERIFY(!_engine->deliveryConfig());

        // The same order with the same address, only no longer a delivery: the address stops being
        // a delivery address, and no zone is asked for.
        runTask(DB::rawUpdate(u"UPDATE pos_order SET order_type = 0 WHERE id = ?"_s, {_orderId}));
        runTask(_engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        QVERIFY(!_engine->getDeliveryAddress());
        QVERIFY(!_engine->isDeliveryZoneMissing());
    }

    // Another restaurant on this device holds a customer's address with the
    // same server id (each restaurant's server numbers its own), stored
    // before or after this one's: the order shows its own restaurant's
    // address, lists only it, and an edit of it leaves the other's row as
    // it was (not copied over, not marked for upload).
    void anotherRestaurantsAddressWithTheSameId_data()
    {
        QTest::addColumn<bool>("foreignFirst");
        QTest::newRow("the other's stored first") << true;
        QTest::newRow("the other's stored last") << false;
    }

    void anotherRestaurantsAddressWithTheSameId()
    {
        QFETCH(bool, foreignFirst);
        const QString other = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a02"_s;
        const auto storeAddress
            = [](const QString &restaurant, const QString &clientId, const QString &street) {
                  PosClientAddress address;
                  // Both addresses get the id 12 on purpose, each with its own syncId. Only the
                  // restaurant can tell them apart when the order refers to 12.
                  address.id = 12;
                  address.syncId = newTimeUuid();
                  address.clientId = clientId;
                  address.restaurantId = restaurant;
                  address.address1 = street;
                  address.deliveryRate = u"Zone 1"_s;
                  // Any date but 0, so that an address wrongly marked for upload shows up as a
                  // changed row. The edited one must go to 0 in the end.
                  address.syncDate = 1700000000000;
                  runTask(DB::insert(u"pos_client_address"_s, address.toJsonDB()));
              };
        PosClient client;
        client.id = u"client-b"_s;
        client.restaurantId = kEngineRestaurant;
        runTask(DB::insert(u"pos_client"_s, client.toJsonDB()));
        if (foreignFirst)
            storeAddress(other, u"client-a"_s, u"1 Alpha Road"_s);
        storeAddress(kEngineRestaurant, client.id, u"2 Beta Street"_s);
        if (!foreignFirst)
            storeAddress(other, u"client-a"_s, u"1 Alpha Road"_s);
        // Reads the other restaurant's rows anew at each call; the whole rows are compared, so any
        // column that changes is noticed.
        const auto theirs = [&] { return rows(u"pos_client_address"_s, u"restaurant_id = ?"_s, {other}); };
        const QList<Row> before = theirs();

        open(0, client.id, 2);
        runTask(DB::rawUpdate(u"UPDATE pos_order SET client_address_id = 12 WHERE id = ?"_s, {_orderId}));
        runTask(_engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        QVERIFY(_engine->clientAddress());
        QCOMPARE(_engine->clientAddress()->address1, u"2 Beta Street"_s);
        QCOMPARE(_engine->getDeliveryAddress()->address1, u"2 Beta Street"_s);
        QCOMPARE(_engine->addresses().size(), 1);
        QCOMPARE(_engine->addresses().first().address1, u"2 Beta Street"_s);

        // The edit is made on a copy, as a form would do it. The engine's own address stays
        // unchanged until the save.
        PosClientAddress edited = *_engine->clientAddress();
        edited.address1 = u"3 Gamma Lane"_s;
        runTask(_engine->saveClientAddress(edited));
        QCOMPARE(theirs(), before);
        const QList<Row> ours = rows(u"pos_client_address"_s, u"restaurant_id = ?"_s, {kEngineRestaurant});
        QCOMPARE(ours.size(), 1);
        QCOMPARE(ours.first().value(u"address1"_s).toString(), u"3 Gamma Lane"_s);
        QCOMPARE(ours.first().value(u"sync_date"_s).toLongLong(), 0);
    }

    // An address typed on delivery order A is saved while the waiter opens
    // order B, the save waiting on a slow lock check: B takes neither the
    // address nor its delivery fee, and the save, typed for A, is refused
    // with nothing stored, whether it adds the address or edits one.
    void anAddressSaveStaysWithTheOrderItWasTypedFor_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("new address") << false;
        QTest::newRow("edited address") << true;
    }
    void anAddressSaveStaysWithTheOrderItWasTypedFor()
    {
        QFETCH(bool, edit);
        PosDeliveryConfig config;
        config.id = u"cfg-1"_s;
        config.restaurantId = kEngineRestaurant;
        config.active = true;
        // A rate with a fee that fits the typed address. Without it there would be no fee to
        // apply, and the check that B has none would pass for the wrong reason.
        PosDeliveryRate centro;
        centro.name = u"Centro"_s;
        centro.rate = 4.5;
        config.rates = QList<PosDeliveryRate> {centro};
        runTask(DB::insert(u"pos_delivery_config"_s, config.toJsonDB()));
        PosClientAddress address;
        address.address1 = u"Gran Via, 1"_s;
        address.city = u"Bilbao"_s;
        address.deliveryRate = u"Centro"_s;
        if (edit) {
            address.id = 0;
            address.syncId = newTimeUuid();
            address.restaurantId = kEngineRestaurant;
            // The stored row gets another street than the typed address. A save that went through
            // would change it, so the comparison of the table at the end can tell.
            address.address1 = u"Gran Via, 2"_s;
            runTask(DB::insert(u"pos_client_address"_s, address.toJsonDB()));
            address.address1 = u"Gran Via, 1"_s;
        }
        open(5, {}, 2);
        const QString a = _orderId;
        const QString b = _f.storeOrder(2);
        // Taken before the save starts. The address table and the whole row of order A are
        // expected to be just the same when it has ended.
        const QList<Row> addressesBefore = rows(u"pos_client_address"_s);
        const Row aBefore = orderRow().first();

        // A's lock has run out: the save's check asks the server, which never
        // answers; the check gives up after its time-out, stretched here so
        // that B opens first however busy the machine.
        _clock->advanceSecs(3600);
        _hosts->balancer().clearRequests();
        // Only the first lock request goes unanswered. That is the save's own check, since the
        // requests sent for B come later.
        _hosts->balancer().setFault(_f.lockPath(), standin::Fault::timeout().once());
        Network::setTimeoutSecond(std::chrono::seconds(3));
        // The time-out belongs to the whole program, so it must be set back even when a check
        // fails and leaves the function early.
        const auto restore = qScopeGuard([] { Network::setTimeoutSecond(std::chrono::seconds(1)); });
        bool done = false;
        QString outcome;
        // The lambda captures nothing and takes what it needs as parameters. The closure is gone
        // at the end of this statement while the coroutine goes on; its parameters are kept in the
        // coroutine's own frame, captures would not be.
        fireAndForget(
            [](OrderProvider *engine, PosClientAddress typed, QString orderId, bool edit, bool *done,
                QString *outcome) -> QCoro::Task<> {
                try {
                    auto saving = edit ? engine->saveClientAddress(typed, orderId)
                                       : engine->addClientAddressAndApplyToOrder(typed, orderId);
                    *outcome = u"stored "_s + co_await std::move(saving);
                } catch (const std::exception &e) {
                    *outcome = QString::fromUtf8(e.what());
                }
                *done = true;
            }(_engine.get(), address, a, edit, &done, &outcome),
            u"test save"_s);
        // Once the request has reached the server, the save is surely waiting for the answer. Only
        // then is B opened; earlier, the save might still have met order A as the open one.
        QTRY_VERIFY(!_hosts->balancer().requests(_f.lockPath()).isEmpty());
        runTask(_engine->getOrder(b, RestaurantIntegration::menuOrder));
        QCOMPARE(_engine->order()->id, b);
        // Must be clearly longer than the 3 seconds after which the check gives up. The wait also
        // matters for "done" and "outcome", which the coroutine writes through pointers.
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);

        const Row bRow = rows(u"pos_order"_s, u"id = ?"_s, {b}).first();
        QCOMPARE(bRow.value(u"client_address_sid"_s).toString(), QString());
        QCOMPARE(bRow.value(u"delivery_rate"_s).toString(), QString());
        QCOMPARE(bRow.value(u"delivery_price"_s).toDouble(), 0.0);
        // B is checked in memory as well as in its row, because a fee wrongly set in memory only
        // would still show on the bill.
        QCOMPARE(_engine->order()->clientAddressSid, QString());
        QCOMPARE(_engine->order()->deliveryPrice, 0.0);
        QCOMPARE(rows(u"pos_order"_s, u"id = ?"_s, {a}).first(), aBefore);
        QCOMPARE(rows(u"pos_client_address"_s), addressesBefore);
        QCOMPARE(outcome, u"order_invalid"_s);
    }

    // --- header edits -----------------------------------------------------------

    void headerEdits()
    {
        open(0);
        PosOrder other(newTimeUuid());
        other.restaurantId = kEngineRestaurant;
        other.tableId = u"t1"_s;
        other.created = u"2024-05-01 14:00:00"_s;
        runTask(DB::insert(u"pos_order"_s, other.toJsonDB()));
        runTask(_engine->getSimilar());
        // The list holds the open order itself and the other one on table t1.
        QCOMPARE(_engine->similar().size(), 2);

        // An order that is not open: its row changes, the open order does not.
        QCOMPARE(runTask(_engine->updateOrderTableId(other.id, u"t3"_s, 0)), other.id);
        const Row moved = rows(u"pos_order"_s, u"id = ?"_s, {other.id}).first();
        QCOMPARE(moved.value(u"table_id"_s).toString(), u"t3"_s);
        QCOMPARE(moved.value(u"sync_date"_s).toLongLong(), 0);
        QCOMPARE(_engine->order()->tableId, u"t1"_s);
        // The list is not read again when an order that is not open moves away, so it still has 2
        // entries.
        QCOMPARE(_engine->similar().size(), 2);
        QVERIFY(SyncProvider::skippedOrders().contains(other.id));

        // The open order: memory follows, and its table's orders are listed anew.
        QCOMPARE(runTask(_engine->updateOrderTableId(_orderId, u"t3"_s, 0)), _orderId);
        QCOMPARE(_engine->order()->tableId, u"t3"_s);
        QCOMPARE(_engine->similar().size(), 2);
        // The results differ between the methods: the comment and the guest count return the
        // number of rows changed, the table and the waiter return the order's id.
        QCOMPARE(runTask(_engine->updateOrderComment(_orderId, u"no onions"_s)), 1);
        QCOMPARE(_engine->order()->comment, u"no onions"_s);
        QCOMPARE(runTask(_engine->updateOrderGuestCount(_orderId, 4)), 1);
        QCOMPARE(_engine->order()->guestCount, 4);
        QCOMPARE(runTask(_engine->updateOrderWaiter(_orderId, u"u-waiter"_s)), _orderId);
        QCOMPARE(_engine->order()->userId, u"u-waiter"_s);
        QCOMPARE(reloadedState(), stateOf(*_engine));

        // An unknown order is treated just as differently: the comment reports 0 changed rows,
        // while the waiter is refused with an error.
        QCOMPARE(runTask(_engine->updateOrderComment(u"no-such-order"_s, u"x"_s)), 0);
        QCOMPARE(refusal([&] { runTask(_engine->updateOrderWaiter(u"no-such-order"_s, u"u2"_s)); }),
            u"order_not_found"_s);
    }

    void movingRefusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("orderType");
        // An order can only be moved while it is unpaid and if the type passed in is the one it
        // has. Here it is stored with type 0 and moved as type 1.
        QTest::newRow("a paid order") << 3 << 0;
        QTest::newRow("another order type") << 0 << 1;
    }

    void movingRefusals()
    {
        QFETCH(int, status);
        QFETCH(int, orderType);
        open(0);
        runTask(DB::rawUpdate(u"UPDATE pos_order SET status = ? WHERE id = ?"_s, {status, _orderId}));
        // Read after the status was set, so that the test's own update does not count as a change.
        const QList<Row> before = orderRow();
        QCOMPARE(refusal([&] { runTask(_engine->updateOrderTableId(_orderId, u"t2"_s, orderType)); }),
            u"order_not_found"_s);
        QCOMPARE(orderRow(), before);
    }

    // --- the provider tree's rule -------------------------------------------------

    void synchronisationRecordsReachTheirSetters()
    {
        open(0);
        // The type decides which of the engine's marks a record goes to, and the date decides
        // whether it is news.
        const auto mark = [](qint64 type, qint64 date) {
            PosSync s;
            s.syncType = type;
            s.syncDate = date;
            return std::optional<PosSync>(s);
        };
        runTask(_engine->addMenuItem(menu(u"m1"_s)));
        // Another terminal's change arrives with an orders synchronisation.
        runTask(DB::rawUpdate(u"UPDATE pos_order_item SET quantity = 5"_s));
        // Selecting a person is a choice on the screen and not in the database. It shows whether
        // the reload that follows keeps such choices.
        _engine->setPerson(1);
        _engine->update(session(), mark(PosSync::kOrders, 100));
        QTRY_VERIFY(
            !_engine->loading() && _engine->items().size() == 1 && _engine->items().first().quantity == 5);
        QCOMPARE(_engine->person(), 1); // kept: no reload flag
        QCOMPARE(_engine->lastSync()->syncDate, 100);

        // Same date: nothing reloads.
        runTask(DB::rawUpdate(u"UPDATE pos_order_item SET quantity = 6"_s));
        _engine->update(session(), mark(PosSync::kOrders, 100));
        // Loads run in the background, so an unwanted one must get the time to finish. Only after
        // that does the old quantity of 5 prove that nothing was read.
        drainLoads();
        QCOMPARE(_engine->items().first().quantity, 5);

        // A settings record must not touch the mark for orders. If it did, the next orders record
        // with the date 100 would look new and load the order again.
        _engine->update(session(), mark(PosSync::kSettings, 200));
        QCOMPARE(_engine->lastSyncSettings()->syncDate, 200);
        QCOMPARE(_engine->lastSync()->syncDate, 100);

        // The same date from another restaurant's round is another mark:
        // the order is read again.
        std::optional<PosSync> elsewhere = mark(PosSync::kOrders, 100);
        // Each restaurant's dates count by themselves. Comparing the date alone would take this
        // record for the one already seen and leave the old quantity on screen.
        elsewhere->restaurantId = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a02"_s;
        _engine->update(session(), elsewhere);
        QTRY_VERIFY(!_engine->loading() && _engine->items().first().quantity == 6);
        QCOMPARE(_engine->lastSync()->restaurantId, elsewhere->restaurantId);
    }

    // Signed in to another restaurant, straight or after a sign-out, while
    // the synchronisation record stays the same: the order left open in the
    // previous restaurant is let go, and the new one's promotions and
    // settings are read.
    void anotherRestaurantLetsTheOrderGo_data()
    {
        QTest::addColumn<bool>("signOutBetween");
        QTest::newRow("straight") << false;
        QTest::newRow("signed out between") << true;
    }

    void anotherRestaurantLetsTheOrderGo()
    {
        QFETCH(bool, signOutBetween);
        const QString other = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a02"_s;
        open(0);
        // One promotion for each restaurant, with the restaurant's turn as its id, so that a
        // single look at the id tells whose promotion is shown.
        for (const auto &[id, restaurant] :
            {std::pair {qint64(1), kEngineRestaurant}, std::pair {qint64(2), other}}) {
            PosPromotion promotion;
            promotion.id = id;
            promotion.restaurantId = restaurant;
            promotion.name = u"Promotion "_s + QString::number(id);
            runTask(DB::insert(u"pos_promotion"_s, promotion.toJsonDB()));
        }
        PosRestaurant second;
        second.id = other;
        // An unusual number, so that finding it later shows that the second restaurant's settings
        // were really read.
        second.waitLockTime = 77;
        runTask(DB::insert(u"pos_restaurant"_s, second.toJsonDB()));
        PosSync last;
        last.syncType = PosSync::kOrders;
        last.syncDate = 100;
        _engine->update(session(), last);
        runTask(_engine->getPromo());
        QCOMPARE(_engine->promo().size(), 1);
        QVERIFY(_engine->order());
        // The first restaurant rounds multi-component dishes up; the second
        // does not.
        runTask(DB::rawUpdate(
            u"UPDATE pos_restaurant SET multicomponent_round_up = 1 WHERE id = ?"_s, {kEngineRestaurant}));
        PosSync settings;
        settings.syncType = PosSync::kSettings;
        settings.syncDate = 50;
        // A newer settings record makes the engine read the restaurant again. The value has to be
        // true before the change of restaurant, or finding it false afterwards would say nothing.
        _engine->update(session(), settings);
        QTRY_VERIFY(_engine->multicomponentRoundUp());

        if (signOutBetween)
            _engine->update(std::nullopt, last);
        PosSession there = session();
        there.restaurantId = other;
        // "last" is the same record as before. The engine cannot learn of the change from it and
        // has to go by the restaurant in the session.
        _engine->update(there, last);
        // Nothing the engine read of the first restaurant is applied to the
        // second's orders while the second's own loads (which may already
        // have landed when the database worker answered at once).
        QVERIFY(!_engine->multicomponentRoundUp());
        // Either the old list is already cleared or the new one has arrived. Both are right, and
        // which of them is seen depends on how fast the database answers.
        QVERIFY(_engine->promo().isEmpty() || _engine->promo().first().id == 2);
        QTRY_VERIFY(!_engine->loading() && !_engine->order());
        QVERIFY(_engine->items().isEmpty());
        QTRY_VERIFY(_engine->promo().size() == 1 && _engine->promo().first().id == 2);
        QTRY_COMPARE(_engine->waitLockTime(), qint64(77));
    }

    // --- memory against the database ---------------------------------------------

    void memoryMatchesTheDatabaseAfterEveryChange_data()
    {
        QTest::addColumn<quint32>("seed");
        // Fixed seeds make each row repeat the same steps at every run, so a failure can be
        // followed up by running that row again.
        for (quint32 seed : {1u, 20261214u, 4242u})
            QTest::addRow("seed %u", seed) << seed;
    }

    void memoryMatchesTheDatabaseAfterEveryChange()
    {
        QFETCH(quint32, seed);
        PosClient client;
        client.id = u"client-1"_s;
        client.restaurantId = kEngineRestaurant;
        // With 7.5 % many discounts do not come out in whole cents, so rounding is put to the test
        // as well: a coffee at 2.50 gives 0.1875.
        client.bonus = 7.5;
        runTask(DB::insert(u"pos_client"_s, client.toJsonDB()));
        open(0, client.id);
        QRandomGenerator random(seed);
        // Returns a copy of a line, since the list may change during the step. On an empty order
        // there is nothing to choose, and the step is passed over.
        const auto anyLine = [&]() -> std::optional<PosOrderItem> {
            if (_engine->items().isEmpty())
                return std::nullopt;
            return _engine->items().at(random.bounded(int(_engine->items().size())));
        };
        for (int step = 0; step < 40; ++step) {
            // Gives 0 to 13, for the upper bound itself is not drawn. It has to grow with each
            // case added below, or the new one never runs.
            const int op = random.bounded(14);
            QString what;
            switch (op) {
            case 0:
                what = u"add coffee"_s;
                runTask(_engine->addMenuItem(menu(u"m1"_s)));
                break;
            case 1:
                what = u"add prawns by weight"_s;
                runTask(_engine->addMenuItem(menu(u"w1"_s), 50 + random.bounded(400)));
                break;
            case 2:
                what = u"add fish at a custom price"_s;
                runTask(_engine->addMenuItem(menu(u"c1"_s), 0, random.bounded(2) ? 5.5 : 7.25));
                break;
            case 3: {
                what = u"add a burger with options"_s;
                // The options are multiples of q, so that each burger gets the same whole number:
                // with q = 3 it is 3 or 6 portions of cheese, and 3 of bacon.
                const qint64 q = 1 + random.bounded(3);
                QList<PosOrderItem> options {optionLine(u"o1"_s, q * (1 + random.bounded(2)))};
                if (random.bounded(2))
                    options.append(optionLine(u"o2"_s, q));
                addWithOptions(u"m2"_s, q, options);
                break;
            }
            case 4:
                what = u"add a lunch menu"_s;
                // Two prices, so that lunch menus sometimes join and sometimes stay apart. The
                // fish above has two prices for the same reason.
                addMulti(random.bounded(2) ? 4.0 : 4.5);
                break;
            case 5:
                if (auto line = anyLine()) {
                    what = u"raise "_s + line->name;
                    runTask(_engine->clcPlus(*line, 1 + random.bounded(2)));
                }
                break;
            case 6:
                if (auto line = anyLine()) {
                    what = u"copy "_s + line->name;
                    runTask(_engine->clcCopy(*line));
                }
                break;
            case 7:
                if (auto line = anyLine()) {
                    what = u"the kitchen prints "_s + line->name;
                    // A line may be known by its server id or its local id, and getItemIdName()
                    // gives the column that fits. The load afterwards is needed because this write
                    // goes past the engine.
                    runTask(DB::rawUpdate(
                        u"UPDATE pos_order_item SET printed = 1 WHERE "_s + line->getItemIdName() + u" = ?"_s,
                        {itemIdToVariant(line->getItemId())}));
                    runTask(_engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true));
                }
                break;
            case 8:
                what = u"add a course"_s;
                runTask(_engine->addGroup());
                break;
            case 9:
                if (!_engine->groups().isEmpty()) {
                    what = u"choose a course"_s;
                    _engine->setGroupNum(_engine->groups().at(random.bounded(int(_engine->groups().size()))));
                }
                break;
            case 10:
                if (!_engine->groups().isEmpty()) {
                    what = u"remove a course"_s;
                    // The last course may hold lines and then stays as it is, so this step is
                    // allowed to have no effect.
                    runTask(_engine->removeGroup(_engine->groups().last()));
                }
                break;
            case 11:
                what = u"split equally"_s;
                runTask(_engine->splitOrder(2 + random.bounded(3), SplitType::equal));
                break;
            case 12: {
                what = u"split by person"_s;
                QList<std::pair<QString, qint64>> assignment;
                // Each unit must get a person, or the split is refused and the test ends. In a
                // braced list the values are worked out from left to right, so the random numbers
                // are drawn in a fixed order and a seed gives the same steps everywhere.
                for (const PosOrderItem &unit : _engine->singleOutItems())
                    assignment.append(
                        {OrderProvider::unitKey(unit, random.bounded(2)), 1 + random.bounded(3)});
                runTask(_engine->splitOrder(3, SplitType::person, assignment));
                break;
            }
            case 13:
                what = u"cancel the split"_s;
                runTask(_engine->cancelSplitOrder());
                break;
            }
            // Compared after each step and not only at the end, so a difference points to the step
            // that caused it and cannot be hidden by a later one.
            const QStringList memory = stateOf(*_engine);
            const QStringList stored = reloadedState();
            if (memory != stored) {
                // QCOMPARE leaves the function at the first difference, so the step, the seed and
                // the differing entries are printed before it.
                qWarning("step %d (%s), seed %u", step, qPrintable(what), seed);
                for (qsizetype i = 0; i < std::max(memory.size(), stored.size()); ++i) {
                    // value() gives an empty string past the end, so the loop also shows entries
                    // that only the longer of the two lists has.
                    const QString m = memory.value(i);
                    const QString s = stored.value(i);
                    if (m != s)
                        qWarning("memory: %s\nstored: %s", qPrintable(m), qPrintable(s));
                }
            }
            QCOMPARE(memory, stored);
        }
    }
};

// The engine needs an event loop but no screen, so the test runs on a core application. The moc
// file is included after it because the test class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestOrderProvider)
#include "tst_order_provider.moc"
