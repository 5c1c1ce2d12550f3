// The receipt history store on a private database: which orders each filter
// lists on which day with which totals, the receipt's sums and tax summary,
// overlapping receipt loads, and the cancels, e-mail and series writes with
// the marks that keep them through the next synchronisation.
#include "db/db.h"
#include "fake_clock.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_client.h"
#include "models/pos_client_address.h"
#include "models/pos_delivery_config.h"
#include "models/pos_invoice.h"
#include "models/pos_order_item.h"
#include "models/pos_restaurant.h"
#include "order_fixture.h"
#include "providers/history_provider.h"
#include "providers/restaurant_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "sync/sync_provider.h"
#include "test_db_env.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

// QTest::addColumn and QFETCH pass values through the meta-type system, so the enums used as test
// columns are declared to it. The macro has to stand in the global namespace, hence the qualified
// names.
Q_DECLARE_METATYPE(quelby::OrderStatus)
Q_DECLARE_METATYPE(quelby::OrderStatusKitchen)
Q_DECLARE_METATYPE(quelby::HistoryTab)
Q_DECLARE_METATYPE(quelby::PosPaymentMethod)
Q_DECLARE_METATYPE(quelby::CourierType)

namespace {

const QString kHistoryRestaurant = u"r1"_s;
const QString kOther = u"r2"_s;
// The fake clock stands at this noon, which makes 3 March 2025 the day listed when a test sets no
// other. The fixture dates below are chosen around it.
const QDateTime kNow(QDate(2025, 3, 3), QTime(12, 0));

// Writes the row straight to the table, past the provider under test, so a row has to be stored
// before the load that should find it.
void store(const PosModel &record, const QString &table)
{
    runTask(DB::insert(table, record.toJsonDB()));
}

// Paid and processed is a combination the list accepts, so a test changes just the field it is
// about. The sync date of 1 is there to be noticed: a write that marks the order for upload sets
// it to 0, and a refused write leaves the 1 in place.
PosOrder paidOrder(const QString &id, const QString &restaurant = kHistoryRestaurant)
{
    PosOrder o(id);
    o.restaurantId = restaurant;
    o.code = id;
    o.status = OrderStatus::paid;
    o.statusKitchen = OrderStatusKitchen::processed;
    o.paymentMethod = PosPaymentMethod::cash;
    o.created = u"2025-03-03 10:00:00"_s;
    o.updated = u"2025-03-03 11:00:00"_s;
    o.syncDate = 1;
    return o;
}

// The name repeats the local id, so that a test can tell by name which line or option came back.
// The server id stays unset unless the test gives one.
PosOrderItem line(const QString &orderId, const QString &localId, double price, qint64 quantity)
{
    PosOrderItem l;
    l.restaurantId = kHistoryRestaurant;
    l.orderId = orderId;
    l.localId = localId;
    l.price = price;
    l.quantity = quantity;
    l.split = 1;
    l.name = localId;
    return l;
}

// Paid by card although paidOrder() is a cash order, and with no link to the order's own sums: the
// amount is whatever the test passes.
PosInvoice invoice(const QString &id, const QString &orderId, double amount, InvoiceStatus status)
{
    PosInvoice i;
    i.id = id;
    i.restaurantId = kHistoryRestaurant;
    i.orderId = orderId;
    i.amount = amount;
    i.paymentMethod = PosPaymentMethod::card;
    i.status = status;
    i.created = u"2025-03-03 11:00:00"_s;
    i.paidDate = u"2025-03-03 11:00:00"_s;
    i.syncDate = 1;
    return i;
}

// The row id contains the restaurant and the tax id differs as well, so the configurations of both
// restaurants can be stored side by side. The tax is a sales tax, which is added on top: 10
// percent of a delivery price of 5.00 gives 0.50.
void deliveryConfig(const QString &restaurant, double percent)
{
    PosDeliveryConfig c;
    c.id = u"dc-"_s + restaurant;
    c.restaurantId = restaurant;
    c.active = true;
    c.taxData = tax(restaurant == kHistoryRestaurant ? 7 : 8, TaxType::sales, percent);
    store(c, u"pos_delivery_config"_s);
}

// Reads the stored row, not the provider's copy, so it shows what was really written. A missing
// row gives an invalid QVariant, and since toInt() turns that into 0, a check that expects 0 or no
// row at all has to look at isValid() too.
QVariant column(const QString &table, const QString &id, const QString &name)
{
    const QList<Row> rows = runTask(DB::query(table, {.where = u"id = ?"_s, .whereArgs = {id}}));
    return rows.isEmpty() ? QVariant() : rows.first().value(name);
}

// The customer whose bonus a cancel returns: 5.05 on account, downloaded.
PosClient bonusClient()
{
    PosClient client;
    client.id = u"c-1"_s;
    client.restaurantId = kHistoryRestaurant;
    client.bonusAccount = 5.05;
    client.syncDate = 1;
    return client;
}

} // namespace

// Tests store their rows first and then drive the provider along one of three paths: setTab,
// setDay or setLastSync fill orders(); getReceipt fills the order, its lines, sums and taxes;
// cancel, cancelInvoice, sendReceipt and extendReceipt write, and are checked in the tables
// through column(). The setters start their loads in the background, so their results are waited
// for with QTRY macros or drainLoads(), while runTask() waits for the calls that return a task.
class TestHistoryProvider : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDbEnv> _env;
    // The history provider is built on a reference to this clock, so the clock is declared before
    // it and is destroyed after it.
    std::unique_ptr<FakeClock> _clock;
    std::unique_ptr<HistoryProvider> _history;

    // Storing the row is not enough: the restaurant is also loaded once through a
    // RestaurantProvider. That provider is gone when the helper returns, so the percentage used by
    // the history does not depend on it staying alive. A second call in the same test replaces the
    // row, as its id is the same.
    void serviceCharge(double percent)
    {
        PosRestaurant r;
        r.id = kHistoryRestaurant;
        r.serviceCharge = percent;
        store(r, u"pos_restaurant"_s);
        RestaurantProvider restaurant(*_clock);
        restaurant.setSession(sessionFor(kHistoryRestaurant));
        runTask(restaurant.getRestaurant());
    }

private slots:
    // The database environment comes first because the steps after it use the database. The charge
    // is set to 0 at the end so that a test starts without one, whatever percentage an earlier
    // test loaded.
    void init()
    {
        _env = std::make_unique<TestDbEnv>();
        _clock = std::make_unique<FakeClock>(kNow);
        _history = std::make_unique<HistoryProvider>(*_clock);
        _history->setSession(sessionFor(kHistoryRestaurant));
        serviceCharge(0);
    }

    // The provider is let go first, then loads it left under way are finished while their database
    // still exists. Removing the environment before drainLoads() would take the tables away from
    // under them.
    void cleanup()
    {
        _history.reset();
        drainLoads();
        _env.reset();
    }

    // ---- the list

    // One order of the day under one filter: whether it is listed and the
    // total the list gives it. Every order has two lines of 10.00 (with a
    // 10 % service charge) unless said otherwise.
    void listsTheDay_data()
    {
        // The values in a row are matched to the columns by position, and QFETCH finds them by
        // name and type, so a new column has to be added here, in each row and in listsTheDay().
        QTest::addColumn<OrderStatus>("status");
        QTest::addColumn<OrderStatusKitchen>("kitchen");
        QTest::addColumn<PosPaymentMethod>("method");
        QTest::addColumn<QString>("created");
        QTest::addColumn<QString>("updated");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<qint64>("orderType");
        QTest::addColumn<CourierType>("courier");
        QTest::addColumn<HistoryTab>("tab");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<double>("total");

        const QString today = u"2025-03-03 11:00:00"_s;
        const QString yesterday = u"2025-03-02 23:00:00"_s;
        using S = OrderStatus;
        using K = OrderStatusKitchen;
        using P = PosPaymentMethod;
        const auto none = CourierType::none;
        // Two units at 10.00 make 20.00, and the 10 % service charge adds 2.00, which gives 22.00.
        // Rows that expect no listing carry 0.0, which is not compared.
        QTest::newRow("paid, processed") << S::paid << K::processed << P::cash << today << today << QString()
                                         << qint64(0) << none << HistoryTab::all << true << 22.0;
        QTest::newRow("paid, kitchen removed")
            << S::paid << K::removed << P::cash << today << today << QString() << qint64(0) << none
            << HistoryTab::all << true << 22.0;
        // Being paid does not suffice: with one of these kitchen states the order stays off the
        // list. Together with the two rows above, processed and removed are the states shown to be
        // accepted.
        for (K kitchen : {K::isNew, K::ready, K::delivery, K::delivered, K::processing}) {
            QTest::addRow("paid, kitchen %d kept out", int(kitchen))
                << S::paid << kitchen << P::cash << today << today << QString() << qint64(0) << none
                << HistoryTab::all << false << 0.0;
        }
        QTest::newRow("open order kept out")
            << S::isNew << K::processed << P::cash << today << today << QString() << qint64(0) << none
            << HistoryTab::all << false << 0.0;
        QTest::newRow("cash order under cash")
            << S::paid << K::processed << P::cash << today << today << QString() << qint64(0) << none
            << HistoryTab::cash << true << 22.0;
        QTest::newRow("card order not under cash")
            << S::paid << K::processed << P::card << today << today << QString() << qint64(0) << none
            << HistoryTab::cash << false << 0.0;
        // A canceled order still belongs to the tab of its payment method; the next rows show that
        // the refunds tab goes by the status instead, whatever the method.
        QTest::newRow("canceled card order under card")
            << S::canceled << K::processed << P::card << today << today << QString() << qint64(0) << none
            << HistoryTab::card << true << 22.0;
        QTest::newRow("paid order not under refunds")
            << S::paid << K::processed << P::card << today << today << QString() << qint64(0) << none
            << HistoryTab::refunds << false << 0.0;
        QTest::newRow("canceled cash order under refunds")
            << S::canceled << K::processed << P::cash << today << today << QString() << qint64(0) << none
            << HistoryTab::refunds << true << 22.0;
        // The day is decided by the time of the last change, not by the time of creation. This row
        // and the next swap the two dates to show it.
        QTest::newRow("made yesterday, changed today")
            << S::paid << K::processed << P::cash << yesterday << today << QString() << qint64(0) << none
            << HistoryTab::all << true << 22.0;
        QTest::newRow("made today, changed yesterday")
            << S::paid << K::processed << P::cash << today << yesterday << QString() << qint64(0) << none
            << HistoryTab::all << false << 0.0;
        // Delivery 5.00 with 0.50 of exclusive delivery tax.
        QTest::newRow("own delivery") << S::paid << K::processed << P::cash << today << today << QString()
                                      << qint64(2) << CourierType::car << HistoryTab::all << true << 27.5;
        // With an outside channel and the restaurant's own courier, neither the service charge nor
        // the delivery tax is counted: 20.00 + 5.00 = 25.00.
        QTest::newRow("outside channel, own courier")
            << S::paid << K::processed << P::cash << today << today << u"glovo"_s << qint64(2)
            << CourierType::car << HistoryTab::all << true << 25.0;
        // The channel alone does not remove the extras. With an external courier the sum is the
        // full one again: 20.00 + 2.00 + 5.00 + 0.50 = 27.50.
        QTest::newRow("outside channel, outside courier")
            << S::paid << K::processed << P::cash << today << today << u"glovo"_s << qint64(2)
            << CourierType::external << HistoryTab::all << true << 27.5;
    }

    void listsTheDay()
    {
        QFETCH(OrderStatus, status);
        QFETCH(OrderStatusKitchen, kitchen);
        QFETCH(PosPaymentMethod, method);
        QFETCH(QString, created);
        QFETCH(QString, updated);
        QFETCH(QString, channel);
        QFETCH(qint64, orderType);
        QFETCH(CourierType, courier);
        QFETCH(HistoryTab, tab);
        QFETCH(bool, listed);
        QFETCH(double, total);

        // Replaces the charge of 0 from init() and has to come before the list is loaded, as the
        // totals are worked out with it.
        serviceCharge(10);
        PosOrder o = paidOrder(u"o-1"_s);
        o.status = status;
        o.statusKitchen = kitchen;
        o.paymentMethod = method;
        o.created = created;
        o.updated = updated;
        o.externalSystem = channel;
        o.orderType = orderType;
        o.courierType = courier;
        // Set for every row, but the delivery amounts enter the total just in the rows with order
        // type 2; the others expect a plain 22.00.
        o.deliveryPrice = 5;
        o.deliveryExclusiveTax = 0.5;
        store(o, u"pos_order"_s);
        // A single line with quantity 2 at 10.00 supplies the 20.00 from which the expected totals
        // are built.
        store(line(o.id, u"a"_s, 10, 2), u"pos_order_item"_s);
        // Another restaurant's order of the same day is never listed.
        store(paidOrder(u"o-other"_s, kOther), u"pos_order"_s);

        // The spy is connected before setTab() starts the load. Waiting for the signal matters
        // most for rows that expect an empty list, since a size of 0 would already match before
        // anything was read. The count of 1 also shows that one change of tab notifies once.
        QSignalSpy notified(_history.get(), &HistoryProvider::changed);
        _history->setTab(tab);
        QTRY_COMPARE(notified.count(), 1);
        QCOMPARE(_history->orders().size(), listed ? 1 : 0);
        if (listed) {
            QCOMPARE(_history->orders().first().id, o.id);
            QCOMPARE(_history->orders().first().total, total);
            QCOMPARE(_history->orders().first().getDishes(), u"a"_s);
        }
    }

    // Most recently changed first; another day, then back.
    void listFollowsTheDay()
    {
        PosOrder early = paidOrder(u"o-early"_s);
        early.updated = u"2025-03-03 09:00:00"_s;
        PosOrder late = paidOrder(u"o-late"_s);
        late.updated = u"2025-03-03 18:00:00"_s;
        PosOrder before = paidOrder(u"o-before"_s);
        before.updated = u"2025-03-01 18:00:00"_s;
        for (const PosOrder &o : {early, late, before})
            store(o, u"pos_order"_s);
        // No day was set, so the clock's day applies and the order changed on 1 March is left out.
        // The late order was stored second but is listed first.
        runTask(_history->getHistory());
        QCOMPARE(_history->orders().size(), 2);
        QCOMPARE(_history->orders().at(0).id, late.id);
        QCOMPARE(_history->orders().at(1).id, early.id);

        // Midnight is passed while the order was changed at 18:00, so the date part selects the
        // whole day. The size goes from 2 to 1, so the wait cannot be satisfied by the old list.
        _history->setDay(QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
        QTRY_COMPARE(_history->orders().size(), 1);
        QCOMPARE(_history->orders().first().id, before.id);
    }

    // A new orders synchronisation reloads the list and the shown receipt; a
    // settings download does not.
    void ordersSyncReloads()
    {
        store(paidOrder(u"o-1"_s), u"pos_order"_s);
        // Selecting merely notes which receipt is shown here; it is not read until the orders
        // synchronisation below, as the check for an empty order() confirms.
        _history->setSelected(u"o-1"_s);
        _history->setLastSync(syncMark(100, PosSync::kSettings));
        // A load started by mistake would have ended by now, so the two checks that follow do not
        // pass merely by being early.
        drainLoads();
        QVERIFY(_history->orders().isEmpty());
        QVERIFY(!_history->order());
        // The mark has the same value, 100, as the settings mark before it. It still counts as new
        // because it is of another kind, so marks of different kinds must not be compared with
        // each other.
        _history->setLastSync(syncMark(100, PosSync::kOrders));
        QTRY_COMPARE(_history->orders().size(), 1);
        QTRY_VERIFY(_history->order().has_value());
        QCOMPARE(_history->order()->id, u"o-1"_s);
    }

    // ---- the receipt

    void receiptSums()
    {
        PosOrder o = paidOrder(u"o-1"_s);
        store(o, u"pos_order"_s);
        PosOrderItem wine = line(o.id, u"wine"_s, 12.1, 1);
        // The tax is contained in the price: 12.10 / 1.21 = 10.00 net, which leaves 2.10 of tax.
        // Subtotal and total therefore both stay at 12.10, and amountTotal is the gross sum the
        // tax was taken from.
        wine.taxData = {tax(1, TaxType::valueAdded, 21)};
        store(wine, u"pos_order_item"_s);
        store(invoice(u"i-1"_s, o.id, 12.1, InvoiceStatus::paid), u"pos_invoice"_s);
        // A draft is not a payment of the receipt. Its amount of 99 differs from the real one, and
        // the invoice list below has to hold one entry.
        store(invoice(u"i-draft"_s, o.id, 99, InvoiceStatus::draft), u"pos_invoice"_s);

        const std::optional<PosOrder> loaded = runTask(_history->getReceipt(o.id));
        QVERIFY(loaded);
        QCOMPARE(_history->subtotal(), 12.1);
        QCOMPARE(_history->total(), 12.1);
        QCOMPARE(_history->taxData().size(), 1);
        QCOMPARE(_history->taxData().first().amount, 2.1);
        QCOMPARE(_history->taxData().first().amountTotal, 12.1);
        QCOMPARE(_history->invoices().size(), 1);
        // Dates in their display form.
        QCOMPARE(_history->order()->created, u"Mar 03 2025 10:00"_s);
        QCOMPARE(_history->invoices().first().paidDate, u"Mar 03 2025 11:00"_s);

        // A load that finds no order also clears the receipt shown before, so the old sums do not
        // remain on display without their order.
        QVERIFY(!runTask(_history->getReceipt(u"missing"_s)));
        QVERIFY(!_history->order());
        QCOMPARE(_history->total(), 0.0);
    }

    // The receipt of an outside channel's delivery leaves out the service
    // charge and the delivery tax entry, but its total keeps the stored
    // exclusive delivery tax.
    void outsideChannelReceipt()
    {
        serviceCharge(10);
        // Both the service charge and a 10 % delivery tax are in force here, so the empty results
        // below come from the channel and courier of the order and not from missing settings.
        deliveryConfig(kHistoryRestaurant, 10);
        PosOrder o = paidOrder(u"o-1"_s);
        o.orderType = 2;
        o.externalSystem = u"glovo"_s;
        o.courierType = CourierType::car;
        o.deliveryPrice = 5;
        o.deliveryExclusiveTax = 0.5;
        store(o, u"pos_order"_s);
        store(line(o.id, u"a"_s, 10, 2), u"pos_order_item"_s);
        runTask(_history->getReceipt(o.id));
        QCOMPARE(_history->serviceCharge(), 0.0);
        QVERIFY(_history->taxData().isEmpty());
        // 20.00 for the line, 5.00 for the delivery and 0.50 of stored tax. The list total for the
        // same kind of order is 25.00, as listsTheDay() shows, so the two sums are not
        // interchangeable.
        QCOMPARE(_history->total(), 25.5);
    }

    // Multi-component products and options under either parent key.
    void linesAndOptions()
    {
        PosOrder o = paidOrder(u"o-1"_s);
        store(o, u"pos_order"_s);
        for (const QString &part : {u"m1"_s, u"m2"_s, u"m3"_s}) {
            PosOrderItem member = line(o.id, part, 3, 1);
            // The shared component id is what makes three separate rows one product.
            member.componentId = u"c-menu"_s;
            member.name = u"Menu[nbsp]"_s + part;
            store(member, u"pos_order_item"_s);
        }
        // A line known by its UUID and its server id, with one option
        // stored under each.
        PosOrderItem soup = line(o.id, newTimeUuid(), 4, 1);
        soup.id = 55;
        soup.name = u"soup"_s;
        store(soup, u"pos_order_item"_s);
        // This option names its parent by the server id 55 and the next one by the parent's local
        // UUID. getItemOptions() has to match on either key, or one of the two would be lost.
        PosOrderItem byServerId = line(o.id, u"o-server"_s, 1, 1);
        byServerId.itemParentId = 55;
        PosOrderItem byUuid = line(o.id, u"o-local"_s, 1, 1);
        byUuid.localParentId = soup.localId;
        store(byServerId, u"pos_order_item"_s);
        store(byUuid, u"pos_order_item"_s);

        runTask(_history->getReceipt(o.id));
        // Three members and the soup. The two options are not entries of their own here and are
        // reached through getItemOptions().
        QCOMPARE(_history->items().size(), 4);
        // The first member stands for the product and the ones after it are fragments.
        // getItemMembers() called with the first returns all three, itself included.
        QCOMPARE(_history->items().at(0).isFragment, false);
        QCOMPARE(_history->items().at(1).isFragment, true);
        QCOMPARE(_history->items().at(2).isFragment, true);
        QCOMPARE(_history->getItemMembers(_history->items().at(0)).size(), 3);
        QStringList options;
        for (const PosOrderItem &option : _history->getItemOptions(_history->items().at(3)))
            options << option.name;
        // Sorted because the test does not fix the order in which options are returned.
        options.sort();
        QCOMPARE(options, (QStringList {u"o-local"_s, u"o-server"_s}));
        // Options count towards the subtotal although they are not listed as items: 3 x 3.00 +
        // 4.00 + 1.00 + 1.00 = 15.00.
        QCOMPARE(_history->subtotal(), 15.0);
    }

    // Two loads in flight: the one started last stays, whole, even when the
    // earlier one (with more to read) ends after it.
    void overlappingLoadsKeepTheLater()
    {
        deliveryConfig(kHistoryRestaurant, 10);
        PosClient client;
        client.id = u"c-1"_s;
        client.restaurantId = kHistoryRestaurant;
        client.firstName = u"Ana"_s;
        store(client, u"pos_client"_s);
        PosClientAddress address;
        address.id = 9;
        address.clientId = client.id;
        store(address, u"pos_client_address"_s);
        PosOrder slow = paidOrder(u"o-slow"_s);
        // A delivery with a customer and an address gives this load more to read than the quick
        // order, which has neither.
        slow.orderType = 2;
        slow.clientId = client.id;
        slow.clientAddressId = 9;
        store(slow, u"pos_order"_s);
        store(line(slow.id, u"big"_s, 50, 3), u"pos_order_item"_s);
        PosOrder quick = paidOrder(u"o-quick"_s);
        store(quick, u"pos_order"_s);
        store(line(quick.id, u"small"_s, 2, 1), u"pos_order_item"_s);

        // A QCoro task starts running when it is called, so both loads are under way before the
        // first one is waited for. Awaiting each call in turn would remove the overlap.
        auto first = _history->getReceipt(slow.id);
        auto second = _history->getReceipt(quick.id);
        // Each caller gets the order it asked for. The later call decides just what the provider
        // goes on showing.
        QCOMPARE(runTask(std::move(first))->id, slow.id);
        QCOMPARE(runTask(std::move(second))->id, quick.id);
        drainLoads();
        QCOMPARE(_history->order()->id, quick.id);
        QCOMPARE(_history->subtotal(), 2.0);
        QCOMPARE(_history->total(), 2.0);
        QCOMPARE(_history->items().size(), 1);
        // The quick order has no customer or address, so a value here would be a remnant of the
        // slow load mixed into the later receipt.
        QVERIFY(!_history->client());
        QVERIFY(!_history->address());
    }

    // Two restaurants' delivery orders name customer addresses with the
    // same server id (each restaurant's server numbers its own): signed in
    // to either, the receipt shows its own restaurant's address, whichever
    // row was stored first.
    void aReceiptShowsItsOwnRestaurantsAddress_data()
    {
        QTest::addColumn<QString>("signedIn");
        QTest::addColumn<bool>("bySyncId");
        QTest::newRow("first, by server id") << kHistoryRestaurant << false;
        QTest::newRow("second, by server id") << kOther << false;
        QTest::newRow("first, by the terminal's id") << kHistoryRestaurant << true;
        QTest::newRow("second, by the terminal's id") << kOther << true;
    }

    void aReceiptShowsItsOwnRestaurantsAddress()
    {
        QFETCH(QString, signedIn);
        QFETCH(bool, bySyncId);
        // Both addresses have the server id 9 and the same sync id, so the restaurant id is the
        // one key that tells them apart. The r1 rows are stored first, so signing in to r1 and to
        // r2 covers both positions.
        for (const QString &restaurant : {kHistoryRestaurant, kOther}) {
            PosClientAddress address;
            address.id = 9;
            address.syncId = u"sync-9"_s;
            address.restaurantId = restaurant;
            address.clientId = u"c-"_s + restaurant;
            address.address1 = restaurant == kHistoryRestaurant ? u"1 Alpha Road"_s : u"2 Beta Street"_s;
            store(address, u"pos_client_address"_s);
            PosOrder o = paidOrder(u"o-"_s + restaurant, restaurant);
            o.orderType = 2;
            // One reference is filled and the other left blank, so that a row of the test proves
            // one way of finding the address without help from the other.
            o.clientAddressId = bySyncId ? 0 : 9;
            o.clientAddressSid = bySyncId ? address.syncId : QString();
            store(o, u"pos_order"_s);
        }
        _history->setSession(sessionFor(signedIn));
        QVERIFY(runTask(_history->getReceipt(u"o-"_s + signedIn)));
        QVERIFY(_history->address());
        QCOMPARE(_history->address()->address1,
            signedIn == kHistoryRestaurant ? u"1 Alpha Road"_s : u"2 Beta Street"_s);
    }

    // The delivery tax is the session's restaurant's, also after a switch.
    void deliveryTaxFollowsTheRestaurant()
    {
        deliveryConfig(kHistoryRestaurant, 10);
        deliveryConfig(kOther, 20);
        for (const QString &restaurant : {kHistoryRestaurant, kOther}) {
            PosOrder o = paidOrder(u"o-"_s + restaurant, restaurant);
            o.orderType = 2;
            // No exclusive tax is stored on the order, so the amounts expected below have to come
            // from the delivery configuration.
            o.deliveryPrice = 5;
            store(o, u"pos_order"_s);
        }
        runTask(_history->getReceipt(u"o-"_s + kHistoryRestaurant));
        QCOMPARE(_history->taxData().first().amount, 0.5);
        _history->setSession(sessionFor(kOther));
        runTask(_history->getReceipt(u"o-"_s + kOther));
        // A single entry shows that the first restaurant's tax was replaced and not added to. The
        // amount is 20 % of 5.00, which is 1.00.
        QCOMPARE(_history->taxData().size(), 1);
        QCOMPARE(_history->taxData().first().amount, 1.0);
    }

    // Signing in to another restaurant on the same till, straight or after a
    // sign-out: the receipt selected in the first is let go, a load of it
    // still under way is dropped, the list is read again for the other, and
    // the other's session can neither read nor cancel that receipt.
    void anotherRestaurantLetsTheReceiptGo_data()
    {
        QTest::addColumn<bool>("signOutBetween");
        QTest::newRow("straight") << false;
        QTest::newRow("signed out between") << true;
    }

    void anotherRestaurantLetsTheReceiptGo()
    {
        QFETCH(bool, signOutBetween);
        const PosOrder mine = paidOrder(u"o-mine"_s);
        store(mine, u"pos_order"_s);
        store(invoice(u"i-mine"_s, mine.id, 10, InvoiceStatus::paid), u"pos_invoice"_s);
        store(line(mine.id, u"soup"_s, 10, 1), u"pos_order_item"_s);
        const PosOrder theirs = paidOrder(u"o-theirs"_s, kOther);
        store(theirs, u"pos_order"_s);
        // An orders mark fills the list, and the receipt is then selected and loaded, so that
        // there is something of each kind to let go when the session changes.
        _history->setLastSync(syncMark(100, PosSync::kOrders));
        QTRY_COMPARE(_history->orders().size(), 1);
        _history->setSelected(mine.id);
        QVERIFY(runTask(_history->getReceipt(mine.id)));
        QCOMPARE(_history->total(), 10.0);

        QSignalSpy changes(_history.get(), &HistoryProvider::changed);
        // Kept in an optional because the task is created inside the gate's block but awaited
        // after it.
        std::optional<QCoro::Task<std::optional<PosOrder>>> late;
        {
            // The load begins while the gate is held and the session changes before the block
            // ends, so the old receipt's load is still unfinished at the switch.
            DbGate gate;
            late.emplace(_history->getReceipt(mine.id));
            if (signOutBetween)
                _history->setSession(std::nullopt);
            _history->setSession(sessionFor(kOther));
            // These checks run directly after setSession() without waiting, so the clearing has to
            // happen inside that call and not in the reload that follows it.
            QVERIFY(_history->selected().isEmpty());
            QVERIFY(!_history->order());
            QVERIFY(_history->invoices().isEmpty());
            QVERIFY(_history->orders().isEmpty());
            QVERIFY(!changes.isEmpty());
        }
        // The old load ends after the switch. Its result must not put the receipt back on display
        // under the new session.
        runTask(std::move(*late));
        QVERIFY(!_history->order());
        // The list was seen empty inside the block, so this one entry comes from a new read for
        // the second restaurant.
        QTRY_COMPARE(_history->orders().size(), 1);
        QCOMPARE(_history->orders().first().id, theirs.id);

        QVERIFY(!runTask(_history->getReceipt(mine.id)));
        QVERIFY(!_history->order());
        // A refused cancel returns no status and writes nothing: the order stays paid, its sync
        // date keeps the 1 from paidOrder(), so it is not marked for upload, and its invoice stays
        // paid.
        QCOMPARE(runTask(_history->cancel(mine)), std::nullopt);
        QCOMPARE(column(u"pos_order"_s, mine.id, u"status"_s).toInt(), enumCode(OrderStatus::paid));
        QCOMPARE(column(u"pos_order"_s, mine.id, u"sync_date"_s).toLongLong(), 1);
        QCOMPARE(column(u"pos_invoice"_s, u"i-mine"_s, u"status"_s).toInt(), enumCode(InvoiceStatus::paid));

        // Its own receipts are read and cancelled as before.
        QVERIFY(runTask(_history->getReceipt(theirs.id)));
        QCOMPARE(runTask(_history->cancel(theirs)), std::optional<OrderStatus>(OrderStatus::canceled));
        QCOMPARE(column(u"pos_order"_s, theirs.id, u"status"_s).toInt(), enumCode(OrderStatus::canceled));
    }

    // ---- writes

    void cancelReturnsTheBonus_data()
    {
        QTest::addColumn<bool>("customerStored");
        QTest::addColumn<double>("paidBonus");
        // Held as a QVariant so that an invalid value can stand for a customer row that does not
        // exist, which a plain number could not express.
        QTest::addColumn<QVariant>("bonusAfter");
        // 5.05 on account plus the 12.50 paid with bonus gives 17.55.
        QTest::newRow("bonus credited back") << true << 12.5 << QVariant(17.55);
        QTest::newRow("no bonus paid") << true << 0.0 << QVariant(5.05);
        // A missing customer does not stop the cancel, and no customer row is created for the
        // bonus.
        QTest::newRow("customer row missing") << false << 12.5 << QVariant();
    }

    void cancelReturnsTheBonus()
    {
        QFETCH(bool, customerStored);
        QFETCH(double, paidBonus);
        QFETCH(QVariant, bonusAfter);
        PosClient client = bonusClient();
        if (customerStored)
            store(client, u"pos_client"_s);
        PosOrder o = paidOrder(u"o-1"_s);
        o.clientId = client.id;
        o.paidBonus = paidBonus;
        store(o, u"pos_order"_s);
        store(invoice(u"i-1"_s, o.id, 10, InvoiceStatus::paid), u"pos_invoice"_s);
        store(invoice(u"i-2"_s, o.id, 2.5, InvoiceStatus::paid), u"pos_invoice"_s);
        // The receipt is selected but not loaded here; the last check waits for the cancel itself
        // to bring it up with its new status.
        _history->setSelected(o.id);

        QCOMPARE(runTask(_history->cancel(o)), std::optional<OrderStatus>(OrderStatus::canceled));
        // The plain number pins the code as stored in the table, so renumbering the enum would
        // fail here even though the line above still passed.
        QCOMPARE(column(u"pos_order"_s, o.id, u"status"_s).toInt(), 8);
        // The order was stored with a sync date of 1, so 0 shows that the cancel marked it for
        // upload.
        QCOMPARE(column(u"pos_order"_s, o.id, u"sync_date"_s).toLongLong(), 0);
        // Both payments are cancelled with the order, not just the first one found.
        for (const QString &id : {u"i-1"_s, u"i-2"_s})
            QCOMPARE(column(u"pos_invoice"_s, id, u"status"_s).toInt(), 2);
        const QVariant bonus = column(u"pos_client"_s, client.id, u"bonus_account"_s);
        // Whether the row exists is compared first, because a missing row would otherwise read as
        // a bonus of 0.
        QCOMPARE(bonus.isValid(), bonusAfter.isValid());
        if (bonusAfter.isValid())
            QCOMPARE(bonus.toDouble(), bonusAfter.toDouble());
        QVERIFY(SyncProvider::skippedOrders().contains(o.id));
        // The shown receipt follows.
        QTRY_VERIFY(_history->order() && _history->order()->status == OrderStatus::canceled);
    }

    // The cancel confirmed acts on the order as stored then, found by its
    // id: the bonus given back is the stored one, and a receipt cancelled
    // meanwhile (by an earlier confirm or on another till) is not cancelled
    // again, so the customer gets the bonus back once.
    void cancelJudgesTheStoredOrder_data()
    {
        // The copied bonus is what the caller's order says, while the database keeps 12.50
        // throughout. The cancelled column describes the result of the last call, not whether some
        // call succeeded.
        QTest::addColumn<double>("copiedBonus");
        QTest::addColumn<int>("storedStatus");
        QTest::addColumn<int>("cancels");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<double>("bonusAfter");
        const int paid = enumCode(OrderStatus::paid);
        // 5.05 + 12.50 = 17.55 from the stored order; taking the caller's 40.00 would give 45.05.
        QTest::newRow("the stored bonus, not the copied one") << 40.0 << paid << 1 << true << 17.55;
        // The first call cancels and returns the bonus, the second finds the order cancelled and
        // returns no status. Crediting twice would give 30.05.
        QTest::newRow("confirmed twice") << 12.5 << paid << 2 << false << 17.55;
        QTest::newRow("cancelled on another till meanwhile")
            << 12.5 << enumCode(OrderStatus::canceled) << 1 << false << 5.05;
    }

    void cancelJudgesTheStoredOrder()
    {
        QFETCH(double, copiedBonus);
        QFETCH(int, storedStatus);
        QFETCH(int, cancels);
        QFETCH(bool, cancelled);
        QFETCH(double, bonusAfter);
        PosClient client = bonusClient();
        store(client, u"pos_client"_s);
        PosOrder o = paidOrder(u"o-1"_s);
        o.clientId = client.id;
        o.paidBonus = 12.5;
        store(o, u"pos_order"_s);
        store(invoice(u"i-1"_s, o.id, 10, InvoiceStatus::paid), u"pos_invoice"_s);
        // Changes the table alone. The order object still says paid, so in the row with another
        // till the caller acts on an outdated copy.
        runTask(DB::rawUpdate(u"UPDATE pos_order SET status = ? WHERE id = ?"_s, {storedStatus, o.id}));
        // What the receipt panel held when the question opened.
        PosOrder asked = o;
        asked.paidBonus = copiedBonus;

        std::optional<OrderStatus> last;
        for (int i = 0; i < cancels; ++i)
            last = runTask(_history->cancel(asked));
        QCOMPARE(last.has_value(), cancelled);
        QCOMPARE(column(u"pos_client"_s, client.id, u"bonus_account"_s).toDouble(), bonusAfter);
        // A stored paid order ends up cancelled by the first call; one that was already cancelled
        // keeps its status.
        QCOMPARE(column(u"pos_order"_s, o.id, u"status"_s).toInt(),
            storedStatus == enumCode(OrderStatus::paid) ? enumCode(OrderStatus::canceled) : storedStatus);
    }

    // One payment cancelled: the order stays as it is, but is marked so that
    // a synchronisation answer still carrying the payment as paid does not
    // undo the refund.
    void cancelInvoiceMarksTheOrder()
    {
        // This id is used by no other test here, so a mark that another test set for its order
        // cannot affect the checks on skippedOrders(), which is reached through the class and not
        // through an instance.
        PosOrder o = paidOrder(u"o-inv"_s);
        store(o, u"pos_order"_s);
        const PosInvoice card = invoice(u"i-card"_s, o.id, 10, InvoiceStatus::paid);
        store(card, u"pos_invoice"_s);
        store(invoice(u"i-cash"_s, o.id, 5, InvoiceStatus::paid), u"pos_invoice"_s);

        // A provider without a session refuses the cancel: the payment keeps its status and the
        // order gets no mark. It is a separate object, so the session of _history stays as it is.
        HistoryProvider signedOut(*_clock);
        QVERIFY(!runTask(signedOut.cancelInvoice(card)));
        QCOMPARE(column(u"pos_invoice"_s, card.id, u"status"_s).toInt(), 1);
        QVERIFY(!SyncProvider::skippedOrders().contains(o.id));

        QCOMPARE(
            runTask(_history->cancelInvoice(card)), std::optional<InvoiceStatus>(InvoiceStatus::removed));
        QCOMPARE(column(u"pos_invoice"_s, card.id, u"status"_s).toInt(), 2);
        // The second payment and the order's own status are untouched: cancelling one payment is
        // not a cancel of the order.
        QCOMPARE(column(u"pos_invoice"_s, u"i-cash"_s, u"status"_s).toInt(), 1);
        QCOMPARE(column(u"pos_order"_s, o.id, u"status"_s).toInt(), 3);
        QVERIFY(SyncProvider::skippedOrders().contains(o.id));
    }

    void sendReceiptQueuesOnce()
    {
        PosOrder o = paidOrder(u"o-mail"_s);
        store(o, u"pos_order"_s);
        // Queuing writes three things together: the e-mail flag, the series for the extended
        // invoice, and a sync date of 0 so that the order is uploaded.
        runTask(_history->sendReceipt(o.id, u"FA"_s));
        QCOMPARE(column(u"pos_order"_s, o.id, u"receipt_email"_s).toInt(), 1);
        QCOMPARE(column(u"pos_order"_s, o.id, u"extended_invoice"_s).toString(), u"FA"_s);
        QCOMPARE(column(u"pos_order"_s, o.id, u"sync_date"_s).toLongLong(), 0);

        // Already queued: nothing written; after "done" it is queued again.
        runTask(DB::rawUpdate(
            u"UPDATE pos_order SET sync_date = 7, extended_invoice = '' WHERE id = ?"_s, {o.id}));
        // The 7 written just before differs from both the 0 of a queued write and the 1 of the
        // fixture, so it survives only if this call leaves the row alone.
        runTask(_history->sendReceipt(o.id, u"FA"_s));
        QCOMPARE(column(u"pos_order"_s, o.id, u"sync_date"_s).toLongLong(), 7);
        QVERIFY(SyncProvider::skippedOrders().contains(o.id));
        // The value 2 is the finished state. Unlike 1, it does not hold back a new request, so the
        // flag returns to 1 below.
        runTask(DB::rawUpdate(u"UPDATE pos_order SET receipt_email = 2 WHERE id = ?"_s, {o.id}));
        runTask(_history->sendReceipt(o.id, QString()));
        QCOMPARE(column(u"pos_order"_s, o.id, u"receipt_email"_s).toInt(), 1);
        QCOMPARE(column(u"pos_order"_s, o.id, u"extended_invoice"_s).toString(), QString());

        // Sets the series through its own call, without asking for an e-mail.
        runTask(_history->extendReceipt(o.id, u"FA"_s));
        QCOMPARE(column(u"pos_order"_s, o.id, u"extended_invoice"_s).toString(), u"FA"_s);
    }
};

QTEST_GUILESS_MAIN(TestHistoryProvider)
#include "tst_history_provider.moc"
