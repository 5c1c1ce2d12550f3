// Sending lines to the kitchen and the print marks of lines and orders, on a
// private database: what is written, what memory shows, and that the two
// agree after each step.
#include "db/db.h"
#include "fake_clock.h"
#include "helpers/exceptions.h"
#include "models/helpers/json.h"
#include "models/helpers/uuid_gen.h"
#include "order_fixture.h"
#include "orders/order_provider.h"
#include "refusal.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "sync/sync_provider.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// Both the fixture and addLine() take the restaurant from here. A line stored under a different id
// would not belong to the restaurant the fixture was built with.
const QString kKitchenRestaurant = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a02"_s;

// Given a table alone, this returns it unfiltered. The refusal tests take such a snapshot before
// and after the call and compare the two lists whole, so a change to a column nobody thought of
// still fails the test.
QList<Row> rows(const QString &table, const QString &where = {}, const QVariantList &args = {})
{
    return tableRows(table, where, args);
}

} // namespace

// A test first calls openOrder(), then stores its lines with addLine(), then calls load(). The
// order matters: addLine() needs the order id that openOrder() sets, and it writes to the database
// behind the engine's back, so a line stored after load() is missing from the engine's memory.
// After acting through the engine, the tests read the rows with lineRow() and orderRow() and
// compare stateOf() with reloaded().
class TestOrderKitchen : public QObject
{
    Q_OBJECT

    OrderFixture _f {kKitchenRestaurant, u"token-1"_s, false};
    // These are references into the fixture, not copies, so an engine that openOrder() assigns
    // through `_engine` is the one the fixture works with too. They must stay declared after `_f`,
    // because members are initialised in the order of their declaration.
    std::unique_ptr<FakeClock> &_clock = _f.clock;
    std::unique_ptr<OrderProvider> &_engine = _f.engine;
    QString &_orderId = _f.orderId;

    PosSession session() const { return _f.session(); }

    QString addOrder(qint64 orderType) { return _f.storeOrder(orderType); }

    // A stored line of `orderId`; an option when `parent` is given. A line
    // the server knows has both its id and a local id.
    PosOrderItem addLine(const QString &orderId, const QString &menuId, qint64 serverId = 0,
        const PosOrderItem *parent = nullptr, bool printed = false)
    {
        // The id of the menu entry doubles as the name. No menu row is stored for it, so a line
        // made here stands on its own fields.
        PosOrderItem line;
        line.id = serverId;
        // A local id is given even when `serverId` is set. lineRow() searches by it and options
        // point at it through their local parent id, so a line without one could be neither found
        // again nor given options.
        line.localId = newTimeUuid();
        line.restaurantId = kKitchenRestaurant;
        line.orderId = orderId;
        line.menuId = menuId;
        line.name = menuId;
        line.price = 2;
        line.quantity = 1;
        line.split = 1;
        line.printed = printed;
        if (parent)
            line.localParentId = parent->localId;
        // This comes after the quantity and the split are set, since the line's parts are prepared
        // from them. It must also run before the insert, so that the stored row carries those
        // parts.
        line.prepareQtyParts();
        runTask(DB::insert(u"pos_order_item"_s, line.toJsonDB()));
        return line;
    }

    // Stores the restaurant and an empty order, then builds an engine that has a session but no
    // order yet. The order types used here are 0 for a table, 1 for pick-up and 2 for delivery, as
    // the rows of the unprocessed test name them.
    void openOrder(qint64 orderType = 0)
    {
        _f.storeRestaurant();
        _orderId = addOrder(orderType);
        _engine = std::make_unique<OrderProvider>(*_clock);
        _engine->setSession(session());
    }

    // Brings the stored order, with the lines added so far, into the engine's memory. Tests that
    // compare memory with the database depend on this step.
    void load()
    {
        runTask(_engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        QVERIFY(_engine->order());
    }

    QStringList reloaded() { return _f.reloadedState(); }

    // Finds the row by the line's local id alone and returns an empty row when there is none, so a
    // caller checking for a deleted line gets a value to test instead of an access to the first
    // entry of an empty list.
    Row lineRow(const PosOrderItem &line)
    {
        const QList<Row> found = rows(u"pos_order_item"_s, u"local_id = ?"_s, {line.localId});
        return found.isEmpty() ? Row {} : found.first();
    }

    // The order must be stored already: the first entry is taken without looking whether the list
    // has one.
    Row orderRow(const QString &orderId) { return rows(u"pos_order"_s, u"id = ?"_s, {orderId}).first(); }

    // The fake clock's time, written as local time in the text form that the date columns hold.
    // The result follows the clock, so an expected value must be taken before advanceSecs() if the
    // write happened before it.
    QString nowText() const { return _clock->now().toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s); }

private slots:
    // Qt Test calls init() and cleanup() around each test function and around each row of its data
    // table, so rows of one table do not see each other's orders.
    void init() { _f.start(); }

    void cleanup() { _f.stop(); }

    // --- sending to the kitchen --------------------------------------------------

    void sendingMarksTheChosenLinesAndTheirOptions_data()
    {
        // `status` and `printed` are the values expected in the columns of the sent lines. Serving
        // at once gives kitchen status 4 instead of 1, and a duplicate receipt leaves the print
        // mark at 0 where an ordinary send sets it to 1.
        QTest::addColumn<bool>("served");
        QTest::addColumn<bool>("duplicateReceipt");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("printed");
        QTest::newRow("to cook") << false << false << 1 << true;
        QTest::newRow("served at once") << true << false << 4 << true;
        QTest::newRow("duplicate receipt keeps the mark") << false << true << 1 << false;
    }

    // Only the soup is named in the selection, as serving 2. The cheese hangs on the soup and is
    // expected to get the same status, serving and times, while the steak, which is stored in the
    // same order but not named, must keep zeros.
    void sendingMarksTheChosenLinesAndTheirOptions()
    {
        QFETCH(bool, served);
        QFETCH(bool, duplicateReceipt);
        QFETCH(int, status);
        QFETCH(bool, printed);
        openOrder();
        const PosOrderItem soup = addLine(_orderId, u"soup"_s);
        const PosOrderItem cheese = addLine(_orderId, u"cheese"_s, 0, &soup);
        const PosOrderItem steak = addLine(_orderId, u"steak"_s);
        load();

        QVERIFY(runTask(_engine->sendToKitchen({{soup.localId, 2}}, served, duplicateReceipt)));

        for (const PosOrderItem &sent : {soup, cheese}) {
            const Row row = lineRow(sent);
            QCOMPARE(row.value(u"status_kitchen"_s).toInt(), status);
            QCOMPARE(row.value(u"kitchen_feed"_s).toLongLong(), 2);
            QCOMPARE(row.value(u"kitchen_start_date"_s).toString(), nowText());
            // The start and the end carry the same time for a line served at once, because the
            // clock does not move during the send. A line still to be cooked has no end, which
            // reads back as an empty string.
            QCOMPARE(row.value(u"kitchen_end_date"_s).toString(), served ? nowText() : QString());
            QCOMPARE(row.value(u"printed"_s).toInt(), printed ? 1 : 0);
        }
        const Row untouched = lineRow(steak);
        QCOMPARE(untouched.value(u"status_kitchen"_s).toInt(), 0);
        QCOMPARE(untouched.value(u"printed"_s).toInt(), 0);
        const Row order = orderRow(_orderId);
        // The order has a kitchen status of its own, separate from that of its lines: 6 in the
        // column, which memory shows as `processing`. A sync date of 0 marks the order as still to
        // be uploaded.
        QCOMPARE(order.value(u"status_kitchen"_s).toInt(), 6);
        QCOMPARE(order.value(u"sync_date"_s).toLongLong(), 0);
        QCOMPARE(order.value(u"updated"_s).toString(), nowText());
        QCOMPARE(_engine->order()->statusKitchen, OrderStatusKitchen::processing);
        QVERIFY(SyncProvider::skippedOrders().contains(_orderId));
        // Compares the engine's patched memory with the state read back from the database. This
        // catches a field that was written but not patched, or patched but not written, even when
        // the checks above do not name it.
        QCOMPARE(stateOf(*_engine), reloaded());
    }

    // Lines sent with their kitchen tickets to print stay unprinted until
    // the print queue has printed them: the queue prints only the lines the
    // database does not yet hold as printed.
    void linesSentWithTicketsStayToPrint()
    {
        openOrder();
        const PosOrderItem soup = addLine(_orderId, u"soup"_s);
        const PosOrderItem cheese = addLine(_orderId, u"cheese"_s, 0, &soup);
        load();

        // The last argument asks for tickets. The returned list holds one entry, the soup: its
        // option is written with it but is not listed as a line of its own.
        const auto sent = runTask(_engine->dispatchToKitchen({{soup.localId, 1}}, {}, false, true));
        QVERIFY(sent && sent->size() == 1);

        for (const PosOrderItem &line : {soup, cheese}) {
            const Row row = lineRow(line);
            QCOMPARE(row.value(u"status_kitchen"_s).toInt(), 1);
            QCOMPARE(row.value(u"printed"_s).toInt(), 0);
            QCOMPARE(row.value(u"sent_to_print"_s).toInt(), 1);
        }
        // checkPrinted() hands back the lines still to print. Had the send already set `printed`
        // to 1, the list would come back empty and no ticket would be printed.
        QCOMPARE(runTask(_engine->checkPrinted(_orderId, *sent)).size(), 1);
        QCOMPARE(stateOf(*_engine), reloaded());
    }

    void aLineIsChosenByEitherKeyAndTheServerKeyGivesTheServing()
    {
        // The soup is named twice, by its server id with serving 3 and by its local id with
        // serving 2, and 3 is expected to win. The steak has only a local id and gets 1. The
        // cheese is named with 2 but ends with the 1 of its steak.
        openOrder();
        const PosOrderItem known = addLine(_orderId, u"soup"_s, 41);
        const PosOrderItem local = addLine(_orderId, u"steak"_s);
        const PosOrderItem option = addLine(_orderId, u"cheese"_s, 0, &local);
        load();

        // The option's own key picks nothing: options follow their line.
        QVERIFY(runTask(_engine->sendToKitchen(
            {{u"41"_s, 3}, {known.localId, 2}, {local.localId, 1}, {option.localId, 2}})));

        QCOMPARE(lineRow(known).value(u"kitchen_feed"_s).toLongLong(), 3);
        QCOMPARE(lineRow(local).value(u"kitchen_feed"_s).toLongLong(), 1);
        QCOMPARE(lineRow(option).value(u"kitchen_feed"_s).toLongLong(), 1);
        QCOMPARE(stateOf(*_engine), reloaded());
    }

    // The steak in the second selection could be sent and the soup could not, as it went out
    // before. The whole selection is refused, so the steak must not be written either.
    void aSecondSendOfALineRefusesAndWritesNothing()
    {
        openOrder();
        const PosOrderItem soup = addLine(_orderId, u"soup"_s);
        const PosOrderItem steak = addLine(_orderId, u"steak"_s);
        load();
        QVERIFY(runTask(_engine->sendToKitchen({{soup.localId, 1}})));
        // With the clock a minute on, a write that only renewed a time stamp would also make the
        // rows differ from the snapshot.
        _clock->advanceSecs(60);
        const QList<Row> before = rows(u"pos_order_item"_s);
        const Row orderBefore = orderRow(_orderId);
        const QStringList memoryBefore = stateOf(*_engine);

        QCOMPARE(refusal([&] {
            runTask(_engine->sendToKitchen({{steak.localId, 1}, {soup.localId, 2}}));
        }),
            u"item_not_found"_s);

        QCOMPARE(rows(u"pos_order_item"_s), before);
        QCOMPARE(orderRow(_orderId), orderBefore);
        QCOMPARE(stateOf(*_engine), memoryBefore);
        // The engine's mutex was given back: the next send runs.
        QVERIFY(runTask(_engine->sendToKitchen({{steak.localId, 1}})));
        QCOMPARE(lineRow(steak).value(u"status_kitchen"_s).toInt(), 1);
    }

    // Accepting an order from an outside channel sends only the lines that
    // have not gone to the kitchen, each as the first serving.
    void confirmingSendsTheLinesNotSentYet()
    {
        // The lines cover three cases: a soup the server knows, a steak with an option known only
        // by local id, and a wine that went out earlier as serving 3. Confirming gives the first
        // three lines serving 1 and must leave the wine at 3.
        openOrder();
        const PosOrderItem soup = addLine(_orderId, u"soup"_s, 41);
        const PosOrderItem steak = addLine(_orderId, u"steak"_s);
        const PosOrderItem cheese = addLine(_orderId, u"cheese"_s, 0, &steak);
        const PosOrderItem wine = addLine(_orderId, u"wine"_s);
        load();
        QVERIFY(runTask(_engine->sendToKitchen({{wine.localId, 3}})));
        _clock->advanceSecs(60);

        QCOMPARE(runTask(_engine->confirmOrder()), std::optional<OrderStatus>(OrderStatus::processed));

        const Row order = orderRow(_orderId);
        QCOMPARE(order.value(u"status"_s).toInt(), 1);
        QCOMPARE(order.value(u"status_kitchen"_s).toInt(), 6);
        QCOMPARE(order.value(u"sync_date"_s).toLongLong(), 0);
        for (const PosOrderItem &line : {soup, steak, cheese}) {
            QCOMPARE(lineRow(line).value(u"status_kitchen"_s).toInt(), 1);
            QCOMPARE(lineRow(line).value(u"kitchen_feed"_s).toLongLong(), 1);
        }
        QCOMPARE(lineRow(wine).value(u"kitchen_feed"_s).toLongLong(), 3);
        QVERIFY(SyncProvider::skippedOrders().contains(_orderId));
        QCOMPARE(stateOf(*_engine), reloaded());
        // Nothing is left to send: a second confirmation sends nothing and
        // does not refuse.
        QCOMPARE(runTask(_engine->confirmOrder()), std::optional<OrderStatus>(OrderStatus::processed));
    }

    void unprocessedCountsUnprintedTopLevelLinesOfPickUpAndDelivery_data()
    {
        // In the delivery row two lines count before the send, soup and steak. The cheese is an
        // option and the bread is already printed. Sending the soup leaves 1. A table order
        // expects 0 whatever its lines are.
        QTest::addColumn<qint64>("orderType");
        QTest::addColumn<bool>("duplicateReceipt");
        QTest::addColumn<qint64>("unprocessed");
        QTest::newRow("table") << qint64(0) << false << qint64(0);
        QTest::newRow("pick-up") << qint64(1) << false << qint64(1);
        QTest::newRow("delivery") << qint64(2) << false << qint64(1);
        QTest::newRow("delivery, duplicate receipt") << qint64(2) << true << qint64(1);
    }

    void unprocessedCountsUnprintedTopLevelLinesOfPickUpAndDelivery()
    {
        QFETCH(qint64, orderType);
        QFETCH(bool, duplicateReceipt);
        QFETCH(qint64, unprocessed);
        openOrder(orderType);
        const PosOrderItem sent = addLine(_orderId, u"soup"_s);
        const PosOrderItem waiting = addLine(_orderId, u"steak"_s);
        addLine(_orderId, u"cheese"_s, 0, &waiting); // options are not counted
        addLine(_orderId, u"bread"_s, 0, nullptr, true); // printed before
        load();

        QVERIFY(runTask(_engine->sendToKitchen({{sent.localId, 1}}, false, duplicateReceipt)));
        QCOMPARE(_engine->order()->unprocessed, unprocessed);
    }

    // Two different reasons give false without a refusal: an engine that has a session but no open
    // order, and an open order with an empty selection. A selection that names only unknown lines
    // is a third case and returns true, as the next test shows.
    void nothingToSendReturnsFalse()
    {
        OrderProvider closed(*_clock);
        closed.setSession(session());
        QVERIFY(!runTask(closed.sendToKitchen({{u"x"_s, 1}})));

        openOrder();
        addLine(_orderId, u"soup"_s);
        load();
        const QList<Row> before = rows(u"pos_order_item"_s);
        QVERIFY(!runTask(_engine->sendToKitchen({})));
        QCOMPARE(rows(u"pos_order_item"_s), before);
    }

    // Nothing is written for a selection of unknown keys; memory keeps showing
    // what the database holds rather than a kitchen status nothing backs.
    void aSelectionMatchingNoLineWritesNothing()
    {
        // A pick-up order is used because its unprocessed count is 1 for the waiting soup. On a
        // table order the count would be 0 anyway and could not show that memory was left alone.
        openOrder(1);
        addLine(_orderId, u"soup"_s);
        load();
        const Row before = orderRow(_orderId);

        QVERIFY(runTask(_engine->sendToKitchen({{u"no-such-line"_s, 1}})));

        QCOMPARE(orderRow(_orderId), before);
        QCOMPARE(_engine->order()->unprocessed, 1);
        QCOMPARE(stateOf(*_engine), reloaded());
    }

    void aFailedWriteLeavesDatabaseAndMemoryAsTheyWere()
    {
        openOrder();
        const PosOrderItem soup = addLine(_orderId, u"soup"_s);
        addLine(_orderId, u"cheese"_s, 0, &soup);
        load();
        // The trigger refuses the update of the order row, not of the lines. Line updates made in
        // the same send therefore have to be rolled back with it, which the snapshot of the lines
        // checks.
        runTask(DB::rawUpdate(u"CREATE TRIGGER refuse_order BEFORE UPDATE ON pos_order "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s));
        const QList<Row> before = rows(u"pos_order_item"_s);
        const QStringList memoryBefore = stateOf(*_engine);

        QVERIFY(!refusal([&] { runTask(_engine->sendToKitchen({{soup.localId, 1}})); }).isEmpty());

        QCOMPARE(rows(u"pos_order_item"_s), before);
        QCOMPARE(stateOf(*_engine), memoryBefore);
        // With the trigger gone the same send succeeds. The failed attempt thus left neither the
        // mutex held nor the soup marked in memory as sent.
        runTask(DB::rawUpdate(u"DROP TRIGGER refuse_order"_s));
        QVERIFY(runTask(_engine->sendToKitchen({{soup.localId, 1}})));
        QCOMPARE(stateOf(*_engine), reloaded());
    }

    // --- print marks ---------------------------------------------------------------

    void checkPrintedDropsOneEntryPerPrintedRow()
    {
        // The order is not loaded into the engine here: checkPrinted() gets the order id and the
        // list as arguments and goes by the rows in the database.
        openOrder();
        const PosOrderItem soup = addLine(_orderId, u"soup"_s);
        const PosOrderItem steak = addLine(_orderId, u"steak"_s);
        const PosOrderItem cheese = addLine(_orderId, u"cheese"_s, 0, &steak);

        // Nothing printed: an equal copy.
        const QList<PosOrderItem> asked {soup, soup, steak, cheese};
        QCOMPARE(runTask(_engine->checkPrinted(_orderId, asked)), asked);

        // One printed row takes away one entry. Of the two soups one is dropped and one stays, the
        // cheese is dropped and the steak stays, so four entries become soup and steak.
        runTask(DB::rawUpdate(u"UPDATE pos_order_item SET printed = 1 WHERE local_id IN (?, ?)"_s,
            {soup.localId, cheese.localId}));
        const QList<PosOrderItem> left = runTask(_engine->checkPrinted(_orderId, asked));
        QCOMPARE(left, (QList<PosOrderItem> {soup, steak}));
        // Another order's printed rows count for nothing here.
        QCOMPARE(runTask(_engine->checkPrinted(addOrder(0), asked)), asked);
    }

    void printedMarksTheOpenOrdersLinesAndOptions()
    {
        openOrder(1);
        const PosOrderItem soup = addLine(_orderId, u"soup"_s);
        const PosOrderItem cheese = addLine(_orderId, u"cheese"_s, 0, &soup);
        const PosOrderItem steak = addLine(_orderId, u"steak"_s);
        load();
        // The options are passed beside their lines, in a map keyed by the line's item id. Being
        // queued for print is not being printed, so the unprocessed count stays at 2 until
        // printed() is called.
        runTask(_engine->sentToPrint(_orderId, {soup, steak}, {{soup.getItemId(), {cheese}}}, true));
        QCOMPARE(lineRow(cheese).value(u"sent_to_print"_s).toInt(), 1);
        QCOMPARE(stateOf(*_engine), reloaded());
        QCOMPARE(_engine->order()->unprocessed, 2);

        _clock->advanceSecs(30);
        // The spy is created after the queueing, so the signals it holds come from printed()
        // alone.
        QSignalSpy changed(_engine.get(), &OrderProvider::changed);
        // Only the soup and its cheese are reported as printed. That clears their queued mark and
        // lowers the count from 2 to 1, while the steak must stay queued.
        runTask(_engine->printed(_orderId, {soup}, {{soup.getItemId(), {cheese}}}));

        for (const PosOrderItem &line : {soup, cheese}) {
            QCOMPARE(lineRow(line).value(u"printed"_s).toInt(), 1);
            QCOMPARE(lineRow(line).value(u"sent_to_print"_s).toInt(), 0);
        }
        QCOMPARE(lineRow(steak).value(u"printed"_s).toInt(), 0);
        QCOMPARE(lineRow(steak).value(u"sent_to_print"_s).toInt(), 1);
        QCOMPARE(orderRow(_orderId).value(u"updated"_s).toString(), nowText());
        QCOMPARE(orderRow(_orderId).value(u"sync_date"_s).toLongLong(), 0);
        QCOMPARE(_engine->order()->unprocessed, 1);
        QVERIFY(!changed.isEmpty());
        QCOMPARE(stateOf(*_engine), reloaded());
    }

    // The lines start out as printed, as for a repeated ticket. Queueing them with true and then
    // giving up with false has to bring the queued mark back to 0 without taking the earlier print
    // mark away.
    void aFailedTicketClearsOnlyTheQueuedMark()
    {
        openOrder();
        const PosOrderItem soup = addLine(_orderId, u"soup"_s, 0, nullptr, true);
        const PosOrderItem cheese = addLine(_orderId, u"cheese"_s, 0, &soup, true);
        load();
        runTask(_engine->sentToPrint(_orderId, {soup}, {{soup.getItemId(), {cheese}}}, true));
        runTask(_engine->sentToPrint(_orderId, {soup}, {{soup.getItemId(), {cheese}}}, false));
        for (const PosOrderItem &line : {soup, cheese}) {
            QCOMPARE(lineRow(line).value(u"sent_to_print"_s).toInt(), 0);
            QCOMPARE(lineRow(line).value(u"printed"_s).toInt(), 1);
        }
        QCOMPARE(stateOf(*_engine), reloaded());
    }

    // The second order is stored after load(), so the engine still holds the first one. Marking
    // the second writes its rows and puts it among the orders to upload, but must not swap its
    // lines into memory.
    void marksOfAnOrderThatIsNotOpenLeaveTheEngineAlone()
    {
        openOrder();
        addLine(_orderId, u"soup"_s);
        load();
        const QString other = addOrder(1);
        const PosOrderItem steak = addLine(other, u"steak"_s);
        const PosOrderItem bacon = addLine(other, u"bacon"_s, 0, &steak);
        const QStringList memoryBefore = stateOf(*_engine);

        runTask(_engine->printed(other, {steak}, {{steak.getItemId(), {bacon}}}));

        QCOMPARE(lineRow(steak).value(u"printed"_s).toInt(), 1);
        QCOMPARE(lineRow(bacon).value(u"printed"_s).toInt(), 1);
        QCOMPARE(orderRow(other).value(u"sync_date"_s).toLongLong(), 0);
        QCOMPARE(stateOf(*_engine), memoryBefore);
        QVERIFY(SyncProvider::skippedOrders().contains(other));
    }

    // The line's local id is in neither the database nor the engine. The order row is compared
    // whole, so even a renewed `updated` time or a cleared sync date would fail the test.
    void aLineGoneFromTheOpenOrderIsSkipped()
    {
        openOrder();
        addLine(_orderId, u"soup"_s);
        load();
        PosOrderItem gone;
        gone.localId = newTimeUuid();
        gone.orderId = _orderId;
        const Row before = orderRow(_orderId);

        runTask(_engine->printed(_orderId, {gone}, {}));

        QCOMPARE(orderRow(_orderId), before);
        QCOMPARE(stateOf(*_engine), reloaded());
    }

    // The marks swap in the engine's lines; a cart write that finishes while
    // they wait must survive the swap.
    void marksDoNotUndoACartWriteRunningBesideThem()
    {
        openOrder();
        const PosOrderItem soup = addLine(_orderId, u"soup"_s);
        load();
        PosMenu menu;
        menu.id = u"steak"_s;
        menu.restaurantId = kKitchenRestaurant;
        menu.name = u"Steak"_s;
        menu.price = 8;
        runTask(DB::insert(u"pos_menu"_s, menu.toJsonDB()));
        // The tasks sit in optionals because they must be started while the gate is closed and
        // awaited after its scope has ended. QCoro tasks run as soon as they are created, so the
        // cart write is under way before the marking starts.
        std::optional<QCoro::Task<qint64>> adding;
        std::optional<QCoro::Task<>> marking;
        {
            DbGate gate;
            adding.emplace(_engine->addMenuItem(menu));
            marking.emplace(_engine->printed(_orderId, {soup}, {}));
            gate.open();
        }
        QCOMPARE(runTask(std::move(*adding)), 1);
        runTask(std::move(*marking));

        // Two lines are expected, the soup and the added steak. If the marking put back a list
        // taken before the steak arrived, only one would be left in memory while the database held
        // two.
        QCOMPARE(_engine->items().size(), 2);
        QCOMPARE(stateOf(*_engine), reloaded());
    }

    // On an order `printed` holds the time of the first print as text, unlike the 0 or 1 of a
    // line. The second call comes 90 seconds later and must leave the first time in place, in the
    // row and in memory.
    void theOrdersPrintTimeIsWrittenOnce()
    {
        openOrder();
        load();
        const QString first = nowText();
        runTask(_engine->orderPrinted(_orderId));
        _clock->advanceSecs(90);
        runTask(_engine->orderPrinted(_orderId));

        QCOMPARE(orderRow(_orderId).value(u"printed"_s).toString(), first);
        QCOMPARE(_engine->order()->printed, first);
        QCOMPARE(stateOf(*_engine), reloaded());
    }
};

// Runs the tests with an event loop but without a GUI application. The moc output is included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOrderKitchen)
#include "tst_order_kitchen.moc"
