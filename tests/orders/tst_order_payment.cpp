// The open order's money road and its delivery terms, on a private database
// with the stand-in server: payment into invoices, part payments, closing and
// clearing, the kitchen and courier steps, the customer, delivery zones and
// rates, and a payment that survives the process being killed.
#include "answer_relay.h"
#include "db/db.h"
#include "fake_clock.h"
#include "helpers/exceptions.h"
#include "models/helpers/converters.h"
#include "models/helpers/json.h"
#include "models/helpers/round_double.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_order_split.h"
#include "network/network.h"
#include "order_fixture.h"
#include "orders/order_provider.h"
#include "providers/restaurant_provider.h"
#include "refusal.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "standin_hosts.h"
#include "sync/sync_provider.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// The path constant below is built from this id, so the id has to stay defined first: objects at
// namespace scope in one source file are initialised in the order they are written.
const QString kPaymentRestaurant = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
const QString kOrdersPath = u"/pos/sync-pos-orders/"_s + kPaymentRestaurant;
const QString kExternalPath = u"/pos/external/delivery"_s;
const QString kZonePath = u"/pos/delivery-zone"_s;
const QString kToken = u"payment-token"_s;
// Set in the child process of the kill test: the documents directory and the order to pay.
const char *const kChildDocs = "QUELBY_PAYMENT_CHILD_DOCS";
// Plain C strings, because qEnvironmentVariable() takes the name that way and the child reads them
// before it has built any Qt object. The parent converts them with QString::fromLatin1() for
// QProcessEnvironment.
const char *const kChildOrder = "QUELBY_PAYMENT_CHILD_ORDER";

PosMenu dish(const QString &id, double price, QList<PosTaxData> taxes = {})
{
    return menuEntry(kPaymentRestaurant, id, u"Dish "_s + id, price, std::move(taxes));
}

// Without a condition the whole table is read. Tests count rows and take the first or second by
// position on the strength of that, since a test's database holds nothing but what the test and
// its fixture put there.
QList<Row> rows(const QString &table, const QString &where = {}, const QVariantList &args = {})
{
    return tableRows(table, where, args);
}

// Takes a list of pairs rather than a map because the order of the entries carries meaning:
// invoices are expected in that order, and of two equal amounts the first one becomes the order's
// main method.
PaymentMethodAmounts pay(QList<std::pair<PosPaymentMethod, double>> entries)
{
    PaymentMethodAmounts out;
    for (const auto &[method, amount] : entries)
        out.add(method, amount);
    return out;
}

// One fixed restaurant and token for the engine under test, extra providers and the killed child
// process alike, so that what one of them stores belongs to the same restaurant for the others.
PosSession sessionOf()
{
    return managerSession(kPaymentRestaurant, kToken);
}

// The invoices of an order as "method amount tips", in payment order.
QStringList invoiceTexts(const QString &orderId)
{
    QStringList out;
    // Status 1 is a paid invoice. The filter leaves out drafts of part payments, so a test can
    // expect an empty list here while a draft row is still in the table.
    for (const Row &row : rows(u"pos_invoice"_s, u"order_id = ? AND status = 1"_s, {orderId})) {
        const PosInvoice i = PosInvoice::fromJsonDB(row);
        // The method is its number in the database: 1 cash, 2 card, 5 bonus, 7 other. Whole
        // amounts print without decimals, so cash of 25.0 with tips of 5.0 reads "1 25 5".
        out.append(u"%1 %2 %3"_s.arg(enumCode(i.paymentMethod)).arg(i.amount).arg(i.tips));
    }
    return out;
}

} // namespace

// The macro has to stand outside every namespace and name its types in full. It comes before the
// class because the data functions there use these types as QTest columns, which are stored by
// meta type.
Q_DECLARE_METATYPE(std::function<void(quelby::OrderProvider &)>)
Q_DECLARE_METATYPE(quelby::PaymentMethodAmounts)
Q_DECLARE_METATYPE(quelby::OrderCloseReason)

class TestOrderPayment : public QObject
{
    Q_OBJECT

    OrderFixture _f {kPaymentRestaurant, kToken};
    // These are references to the fixture's own pointers, not copies, so they follow whatever the
    // fixture puts there for the next test, and a reset through them reaches the fixture. They
    // must stay below _f: members are initialised in the order of declaration, and the references
    // bind into it.
    std::unique_ptr<StandinHosts> &_hosts = _f.hosts;
    std::unique_ptr<TestDbEnv> &_env = _f.env;
    std::unique_ptr<FakeClock> &_clock = _f.clock;
    std::unique_ptr<OrderProvider> &_engine = _f.engine;
    // Also the fixture's own variable: open() assigns the new order's id through it, and the
    // fixture's reload and row helpers then work on that order.
    QString &_orderId = _f.orderId;

    // The restaurant (series "A", counter 41) and one open order with the given lines.
    void open(QList<std::pair<PosMenu, int>> lines, qint64 orderType = 0, qint64 waitLockTime = 0,
        const std::function<void(PosRestaurant &)> &restaurantEdit = {})
    {
        // The rows are stored before the engine opens the order, and dishes are added only after
        // that, through the engine. So the lines, totals and taxes a test starts from are the
        // engine's own work and not hand-written rows.
        _f.storeRestaurant([&](PosRestaurant &restaurant) {
            restaurant.waitLockTime = waitLockTime;
            restaurant.orderSeries = u"A"_s;
            restaurant.invoiceNumber = 41;
            // Runs after the defaults, so a test can replace them: invoiceNumbers() sets an empty
            // series and a counter of 0 this way.
            if (restaurantEdit)
                restaurantEdit(restaurant);
        });
        // Type 0 is a table order, 1 a pick-up and 2 a delivery.
        _orderId = _f.storeOrder(orderType);
        _f.openEngine();
        QVERIFY(_engine->order());
        // A quantity is reached by adding the dish that many times. Equal dishes join into one
        // line, so a pair with 3 gives a single line of quantity 3, whose units part payments and
        // splits address one by one.
        for (const auto &[menu, quantity] : lines) {
            runTask(DB::insert(u"pos_menu"_s, menu.toJsonDB()));
            for (int i = 0; i < quantity; ++i)
                runTask(_engine->addMenuItem(menu));
        }
    }

    // Needed after a test has changed rows with raw SQL: the engine works from what it holds in
    // memory and would otherwise go on with the old values.
    void reopen() { _f.reload(); }

    // Tests compare this with stateOf(*_engine) after a step. A value written to the database but
    // not kept in memory, or the other way round, makes the two lists differ.
    QStringList reloadedState() { return _f.reloadedState(); }

    // The open order's row as stored. Comparing it whole before and after a refused step also
    // catches a changed column the test does not name.
    Row orderRow() { return _f.orderRow(); }

    // Person 0 pays for the whole order, a higher number for one share of a split; invoiceId names
    // a draft from partPaymentInvoice(). Mind the order of arguments: tips come before the person
    // here, but after it in payOrder(). The empty optional means that no card terminal invoice
    // exists yet.
    OrderStatus payNow(PaymentMethodAmounts payments, double tips = 0, qint64 person = 0,
        PaymentExtras extras = {}, const QString &invoiceId = {})
    {
        return runTask(
            _engine->payOrder(std::move(payments), std::nullopt, invoiceId, {}, person, tips, {}, extras));
    }

    // Written straight into the table, so the engine holding the open order knows nothing of it.
    // Steps called with this id have to work from the stored row and leave the engine's own order
    // alone.
    QString insertOtherOrder()
    {
        PosOrder other(newTimeUuid());
        other.restaurantId = kPaymentRestaurant;
        other.tableId = u"t2"_s;
        other.orderType = 2;
        other.created = u"2024-05-01 14:00:00"_s;
        runTask(DB::insert(u"pos_order"_s, other.toJsonDB()));
        return other.id;
    }

    // "bonus" is the customer's own discount in percent, "balance" the bonus money that can be
    // spent. A negative group type means no group; otherwise the customer joins group 7, a fixed
    // id, so a test can make one grouped customer.
    void insertClient(
        const QString &id, double bonus, double balance, int groupType = -1, double groupDiscount = 0)
    {
        PosClient client;
        client.id = id;
        client.restaurantId = kPaymentRestaurant;
        client.bonus = bonus;
        client.bonusAccount = balance;
        client.restaurantClientGroupId = groupType >= 0 ? 7 : 0;
        runTask(DB::insert(u"pos_client"_s, client.toJsonDB()));
        if (groupType >= 0) {
            runTask(DB::insert(u"pos_client_group"_s,
                Row {{u"id"_s, 7}, {u"discount_type"_s, groupType}, {u"discount"_s, groupDiscount}}));
        }
    }

    // With id 0 the address is known by its sync id alone, and the order then refers to it through
    // client_address_sid. The returned copy gives the test that fresh sync id to look for.
    PosClientAddress insertAddress(
        const QString &clientId, qint64 id, const QString &zone, const QString &street = {})
    {
        PosClientAddress a;
        a.id = id;
        a.syncId = newTimeUuid();
        a.clientId = clientId;
        a.restaurantId = kPaymentRestaurant;
        a.address1 = street.isEmpty() ? u"Calle Mayor, 3"_s : street;
        a.zip = u"48001"_s;
        a.city = u"Bilbao"_s;
        a.deliveryRate = zone;
        runTask(DB::insert(u"pos_client_address"_s, a.toJsonDB()));
        return a;
    }

    // Centro for three courier types and a cheaper Deusto, with a 10 % sales tax on delivery.
    void insertDeliveryConfig()
    {
        // The base price is one less than the rate, 2.5 for a rate of 3.5, so that both are above
        // zero and differ. A test can then tell whether free delivery clears the two of them.
        const auto rate = [](const QString &name, double price, CourierType type, qint64 minutes) {
            PosDeliveryRate r;
            r.name = name;
            r.rate = price;
            r.basePrice = price - 1;
            r.deliveryTime = minutes;
            r.courierType = type;
            return r;
        };
        PosDeliveryConfig config;
        config.id = u"cfg-1"_s;
        config.restaurantId = kPaymentRestaurant;
        config.active = true;
        // The order of the list and the prices keep the choices apart. The first Centro rate is
        // the dearest and its cheapest, 3.5, stands second, so taking the first match would show.
        // The cheapest of all, 2, lies in another zone, for orders without an address.
        config.rates = QList<PosDeliveryRate> {rate(u"Centro"_s, 5, CourierType::car, 20),
            rate(u"Centro"_s, 3.5, CourierType::bicycle, 40), rate(u"Centro"_s, 4, CourierType::onFoot, 50),
            rate(u"Deusto"_s, 2, CourierType::car, 15)};
        // Gives delivery a tax of its own on top: 0.35 on 3.5, 0.5 on 5 and 0.2 on 2. Totals of
        // delivery orders include it.
        config.taxData = tax(9, TaxType::sales, 10);
        runTask(DB::insert(u"pos_delivery_config"_s, config.toJsonDB()));
    }

    void holdForeignLock()
    {
        // The lock belongs to another device and runs for 300 seconds from the test clock's
        // present. A test that moves the clock has to do so before calling this, or the lock would
        // already be over.
        const QJsonObject foreign {{u"device_id"_s, u"dev-b"_s}, {u"user_id"_s, u"u-owner"_s},
            {u"order_id"_s, _orderId}, {u"event"_s, u"edit"_s},
            {u"time"_s, _clock->now().toUTC().addSecs(300).toString(Qt::ISODateWithMs)}};
        _hosts->balancer().setFault(_f.lockPath(),
            standin::Fault::jsonAnswer(
                {{u"status"_s, u"ok"_s}, {u"items"_s, QJsonObject {{_orderId, foreign}}}}));
    }

    static void goOffline()
    {
        Network::setHostResolver([](QString) -> QCoro::Task<QList<QHostAddress>> { co_return {}; });
    }

    QString localTime(qint64 secsFromNow) const
    {
        // The format in which the order's dates are stored. The time comes from the test clock,
        // which moves when the test says so, and therefore stored dates can be compared to the
        // second.
        return _clock->now().toLocalTime().addSecs(secsFromNow).toString(u"yyyy-MM-dd HH:mm:ss"_s);
    }

private slots:
    // QTest calls this before every test function and again before every row of its data, so no
    // row sees what an earlier one stored.
    void init() { _f.start(); }

    // Runs after the test function has returned, including an early return from a failed check.
    // Scope guards inside a test are therefore done before the environment is taken down.
    void cleanup() { _f.stop(); }

    // --- payment into invoices -----------------------------------------------------

    void aPaymentOverTwoMethodsCompletesAndNumbersTheOrder()
    {
        // 20 plus two at 15 makes 50. The tax is contained in the prices, so it does not raise the
        // total.
        open({{dish(u"d1"_s, 20, {tax(1, TaxType::valueAdded, 10)}), 1},
            {dish(u"d2"_s, 15, {tax(1, TaxType::valueAdded, 10)}), 2}});
        QCOMPARE(_engine->total(), 50.0);
        // 30 in cash and 25 by card make 55: the 50 due and 5 of tips. The tips are part of the
        // amounts handed in, not an extra on top, so the cash invoice below comes to 30 less 5.
        const OrderStatus status
            = payNow(pay({{PosPaymentMethod::cash, 30}, {PosPaymentMethod::card, 25}}), 5);

        QCOMPARE(status, OrderStatus::paid);
        // Cash is the main method and takes the tips; card carries no tips.
        QCOMPARE(invoiceTexts(_orderId), (QStringList {u"1 25 5"_s, u"2 25 0"_s}));
        const QList<Row> invoices = rows(u"pos_invoice"_s);
        const PosInvoice cash = PosInvoice::fromJsonDB(invoices.at(0));
        const PosInvoice card = PosInvoice::fromJsonDB(invoices.at(1));
        // A sync date of 0 marks a row as waiting for upload. Without it the payment would be
        // stored here and never sent.
        QCOMPARE(cash.syncDate, 0);
        QCOMPARE(card.syncDate, 0);
        // The order's taxes go onto the main invoice in full and are not spread over the methods.
        // Adding up the invoices' taxes then gives the order's tax once.
        QVERIFY(cash.inclusiveTax > 0);
        QCOMPARE(card.inclusiveTax, 0.0);
        const QList<Row> lines = rows(u"pos_invoice_item"_s);
        QCOMPARE(lines.size(), 2);
        // The paid lines hang on the main invoice as well; the card invoice has none of its own.
        for (const Row &line : lines)
            QCOMPARE(line.value(u"invoice_id"_s).toString(), cash.id);
        const Row order = orderRow();
        QCOMPARE(order.value(u"status"_s).toInt(), 3);
        // The series, a dash and the counter filled up to eight digits. The counter stood at 41
        // and is raised first, so the order gets 42 and the restaurant's row keeps 42 as the last
        // number used.
        QCOMPARE(order.value(u"invoice_number"_s).toString(), u"A-00000042"_s);
        QCOMPARE(order.value(u"payment_method"_s).toInt(), 1);
        QCOMPARE(order.value(u"sync_date"_s).toLongLong(), 0);
        QCOMPARE(rows(u"pos_restaurant"_s).first().value(u"invoice_number"_s).toLongLong(), 42);
        QCOMPARE(_engine->order()->invoiceNumber, u"A-00000042"_s);
        QCOMPARE(_engine->totalDue(), 0.0);
        QVERIFY(SyncProvider::skippedOrders().contains(_orderId));
        QCOMPARE(reloadedState(), stateOf(*_engine));
    }

    void aFailureInsideThePaymentStoresNothing()
    {
        open({{dish(u"d1"_s, 50), 1}});
        // The counter's update is the last statement but one: everything
        // before it in the transaction must be undone.
        runTask(DB::rawUpdate(u"CREATE TRIGGER refuse_counter BEFORE UPDATE ON pos_restaurant "
                              "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"_s));
        // Both sides are recorded before the attempt, since a payment that fails half way must
        // leave the engine's memory as untouched as the database.
        const QStringList before = stateOf(*_engine);
        const Row orderBefore = orderRow();
        // refusal() gives the text of the error, or an empty string if nothing was thrown. Which
        // text comes back is left open here, because the error is the database's and not one of
        // the order's own codes.
        QVERIFY(!refusal([&] {
            payNow(pay({{PosPaymentMethod::cash, 30}, {PosPaymentMethod::card, 25}}), 5);
        }).isEmpty());
        // In SQLite, RAISE(ABORT) undoes only the statement that failed and leaves the transaction
        // open. Empty invoice tables therefore show that the payment rolled back its own
        // transaction.
        QVERIFY(rows(u"pos_invoice"_s).isEmpty());
        QVERIFY(rows(u"pos_invoice_item"_s).isEmpty());
        QCOMPARE(orderRow(), orderBefore);
        // Still 41: no number was used up, so the next payment that succeeds leaves no gap in the
        // series.
        QCOMPARE(rows(u"pos_restaurant"_s).first().value(u"invoice_number"_s).toLongLong(), 41);
        QCOMPARE(stateOf(*_engine), before);
    }

    void tipsAndTheMainMethod_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<PaymentMethodAmounts>("payments");
        QTest::addColumn<double>("tips");
        QTest::addColumn<QStringList>("invoices");
        QTest::addColumn<int>("mainMethod");
        QTest::addColumn<bool>("paid");

        // The tips go to the card because its amount equals them. It ends with an invoice of
        // amount 0 and tips 5, while cash covers the 20 in full and is the main method.
        QTest::newRow("a method equal to the tips takes them")
            << 20.0 << pay({{PosPaymentMethod::cash, 20}, {PosPaymentMethod::card, 5}}) << 5.0
            << QStringList {u"1 20 0"_s, u"2 0 5"_s} << 1 << true;
        // 5 and 10 make 15, which is 12 due and 3 of tips. "Other" comes first but is passed over,
        // so cash carries them: 10 less 3 leaves an amount of 7.
        QTest::newRow("other takes no tips")
            << 12.0 << pay({{PosPaymentMethod::other, 5}, {PosPaymentMethod::cash, 10}}) << 3.0
            << QStringList {u"7 5 0"_s, u"1 7 3"_s} << 1 << true;
        QTest::newRow("equal amounts: the first is main")
            << 60.0 << pay({{PosPaymentMethod::cash, 30}, {PosPaymentMethod::card, 30}}) << 0.0
            << QStringList {u"1 30 0"_s, u"2 30 0"_s} << 1 << true;
        QTest::newRow("a zero amount makes no invoice")
            << 10.0 << pay({{PosPaymentMethod::card, 0}, {PosPaymentMethod::cash, 10}}) << 0.0
            << QStringList {u"1 10 0"_s} << 1 << true;
        // 4 of 10 is accepted as a part payment. The order gets no invoice number and the invoice
        // no taxes; those wait for the payment that completes the order.
        QTest::newRow("less than the total leaves the order open")
            << 10.0 << pay({{PosPaymentMethod::card, 4}}) << 0.0 << QStringList {u"2 4 0"_s} << 2 << false;
    }

    void tipsAndTheMainMethod()
    {
        QFETCH(double, price);
        QFETCH(PaymentMethodAmounts, payments);
        QFETCH(double, tips);
        QFETCH(QStringList, invoices);
        QFETCH(int, mainMethod);
        QFETCH(bool, paid);
        // The dish carries a contained tax so that the loop over the invoices can tell the main
        // one from the rest: it is the one with a tax above zero.
        open({{dish(u"d1"_s, price, {tax(1, TaxType::valueAdded, 10)}), 1}});
        const OrderStatus status = payNow(payments, tips);
        QCOMPARE(status == OrderStatus::paid, paid);
        QCOMPARE(invoiceTexts(_orderId), invoices);
        for (const Row &row : rows(u"pos_invoice"_s)) {
            const PosInvoice i = PosInvoice::fromJsonDB(row);
            // Only the main invoice of a completing payment carries the taxes.
            QCOMPARE(i.inclusiveTax > 0, paid && enumCode(i.paymentMethod) == mainMethod);
        }
        QCOMPARE(orderRow().value(u"invoice_number"_s).toString().isEmpty(), !paid);
        // 6.0 is 10 less 4, from the one row that leaves the order open. Another unpaid row with
        // other amounts would need its own column here.
        QCOMPARE(_engine->totalDue(), paid ? 0.0 : 6.0);
        QCOMPARE(reloadedState(), stateOf(*_engine));
    }

    void changeIsRecordedOnTheCashInvoiceOnly()
    {
        open({{dish(u"d1"_s, 30), 1}});
        PaymentExtras extras;
        // Change belongs to cash. The card is put first in the payment so that writing the change
        // to the first invoice, whatever its method, would be noticed.
        extras.change = 2.5;
        payNow(pay({{PosPaymentMethod::card, 10}, {PosPaymentMethod::cash, 20}}), 0, 0, extras);
        const QList<Row> invoices = rows(u"pos_invoice"_s);
        QCOMPARE(invoices.at(0).value(u"change"_s).toDouble(), 0.0);
        QCOMPARE(invoices.at(1).value(u"change"_s).toDouble(), 2.5);
    }

    void aPaymentAboveWhatIsDueIsRefusedBeforeAnyWrite()
    {
        open({{dish(u"d1"_s, 20), 1}});
        // Leaves 5 of 20 due, so that the next payment is weighed against the rest and not against
        // the order's total.
        payNow(pay({{PosPaymentMethod::cash, 15}}));
        QCOMPARE(_engine->totalDue(), 5.0);
        const Row before = orderRow();
        // One cent above the 5.00 due is enough for a refusal. The invoice count and the order's
        // row afterwards show that the check ran ahead of the writing.
        QCOMPARE(refusal([&] { payNow(pay({{PosPaymentMethod::card, 5.01}})); }), u"amount_invalid"_s);
        QCOMPARE(rows(u"pos_invoice"_s).size(), 1);
        QCOMPARE(orderRow(), before);
        // Tips above the amount due are no overpayment.
        QCOMPARE(payNow(pay({{PosPaymentMethod::card, 7}}), 2), OrderStatus::paid);
    }

    // A payment confirmed for the amount the order asked when the question
    // opened is weighed against the order when the payment has its turn: a
    // change that landed in between refuses it before anything is written.
    void aConfirmedAmountIsWeighedWhenThePaymentRuns_data()
    {
        QTest::addColumn<std::function<void(OrderProvider &)>>("meanwhile");
        QTest::addColumn<double>("dueNow");
        // An empty function stands for nothing happening in between; the test then skips the
        // refusal and pays the 20 at once.
        QTest::newRow("unchanged") << std::function<void(OrderProvider &)>() << 20.0;
        QTest::newRow("a line added") << std::function<void(OrderProvider &)>([](OrderProvider &e) {
            // The dish is stored before it is added, as open() does it. 20 and 4 make the 24 now
            // due.
            runTask(DB::insert(u"pos_menu"_s, dish(u"d2"_s, 4).toJsonDB()));
            runTask(e.addMenuItem(dish(u"d2"_s, 4)));
        }) << 24.0;
        // Captures this and reads _orderId when the step runs. It could not be taken by value:
        // QTest calls the data function before init(), when the order of the test does not exist
        // yet.
        QTest::newRow("cash taken on another till") << std::function<void(OrderProvider &)>(
            [this](OrderProvider &e) {
                PosInvoice cash = PosInvoice::makeNew(
                    kPaymentRestaurant, u"t1"_s, _orderId, u"u-other"_s, 0, u"2024-05-01 13:30:00"_s);
                cash.paymentMethod = PosPaymentMethod::cash;
                cash.amount = 5;
                cash.status = InvoiceStatus::paid;
                // Not 0, since this invoice plays one that came from elsewhere and is not waiting
                // for upload. The engine is then made to read the order again, and 20 less 5
                // leaves 15 due.
                cash.syncDate = 1;
                runTask(DB::insert(u"pos_invoice"_s, cash.toJsonDB()));
                runTask(e.getOrder(_orderId, RestaurantIntegration::menuOrder));
            }) << 15.0;
    }

    void aConfirmedAmountIsWeighedWhenThePaymentRuns()
    {
        QFETCH(std::function<void(OrderProvider &)>, meanwhile);
        QFETCH(double, dueNow);
        open({{dish(u"d1"_s, 20), 1}});
        PaymentExtras asked;
        // The amount as a payment form would have shown it, for person 0, the whole order. It
        // travels with the payment so that the engine can compare it with what is due at that
        // moment.
        asked.confirmedDue = _engine->amountToPay(0);
        QCOMPARE(*asked.confirmedDue, 20.0);
        if (meanwhile)
            meanwhile(*_engine);
        QCOMPARE(_engine->amountToPay(0), dueNow);
        const QList<Row> invoicesBefore = rows(u"pos_invoice"_s);
        const Row orderBefore = orderRow();
        // In both changed cases the old 20 is handed in first. Against 24 it would pass as a part
        // payment, and against 15 it would be too much; the same refusal, amount_changed, shows
        // that the comparison comes before the ordinary check of the amount.
        if (dueNow != 20.0) {
            QCOMPARE(refusal([&] {
                payNow(pay({{PosPaymentMethod::cash, 20}}), 0, 0, asked);
            }),
                u"amount_changed"_s);
            QCOMPARE(rows(u"pos_invoice"_s), invoicesBefore);
            QCOMPARE(orderRow(), orderBefore);
            // Once the new amount is confirmed the same payment goes through, so a refusal leaves
            // nothing behind that blocks the next try.
            asked.confirmedDue = dueNow;
        }
        QCOMPARE(payNow(pay({{PosPaymentMethod::cash, dueNow}}), 0, 0, asked), OrderStatus::paid);
        QCOMPARE(reloadedState(), stateOf(*_engine));
    }

    // A payment made while the order reloads waits for the reload: it never
    // reads the new lines with the totals and invoices not read yet.
    void aPaymentDuringAReloadSeesTheWholeOrder()
    {
        open({{dish(u"d1"_s, 20), 1}});
        payNow(pay({{PosPaymentMethod::cash, 15}}));
        QCOMPARE(_engine->totalDue(), 5.0);
        // A QCoro task starts running when it is called and stops at its first wait. The reload is
        // therefore under way, and not finished, when the payment below is made; both then move on
        // in the same event loop.
        QCoro::Task<> reloading = _engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true);
        QCOMPARE(payNow(pay({{PosPaymentMethod::card, 5}})), OrderStatus::paid);
        // The reload is awaited before the checks, so they see the state after both tasks have
        // ended. The earlier cash invoice has to be there still, and the total due must not jump
        // back.
        runTask(std::move(reloading));
        QCOMPARE(invoiceTexts(_orderId), (QStringList {u"1 15 0"_s, u"2 5 0"_s}));
        QCOMPARE(_engine->totalDue(), 0.0);
    }

    void aBonusPaymentIsCapped_data()
    {
        QTest::addColumn<bool>("withClient");
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("loyaltyPercent");
        QTest::addColumn<double>("bonusUsed");
        // A loyalty percent of 0 stores no loyalty configuration.
        QTest::newRow("by the balance") << true << 4.0 << 100.0 << 4.0;
        // With a balance of 100 but no loyalty configuration nothing may be taken: a missing
        // configuration means a share of zero, not a share without limit.
        QTest::newRow("without a loyalty configuration") << true << 100.0 << 0.0 << 0.0;
        // 25 % of the order's 20 is 5, less than both the 10 asked for and the balance of 100.
        QTest::newRow("by the loyalty share") << true << 100.0 << 25.0 << 5.0;
        QTest::newRow("within both") << true << 100.0 << 100.0 << 10.0;
        QTest::newRow("without a customer") << false << 0.0 << 0.0 << 0.0;
    }

    void aBonusPaymentIsCapped()
    {
        QFETCH(bool, withClient);
        QFETCH(double, balance);
        QFETCH(double, loyaltyPercent);
        QFETCH(double, bonusUsed);
        // The balance alone goes in; the customer's own discount is 0, so binding the customer
        // below does not change the order's total of 20.
        if (withClient)
            insertClient(u"client-1"_s, 0, balance);
        if (loyaltyPercent > 0) {
            runTask(DB::insert(u"pos_loyalty_config"_s,
                Row {{u"id"_s, u"loyalty-1"_s}, {u"restaurant_id"_s, kPaymentRestaurant},
                    {u"max_percent"_s, loyaltyPercent}}));
        }
        open({{dish(u"d1"_s, 20), 1}});
        // The customer must be bound to the order before paying, since the bonus is drawn from the
        // balance of the order's customer.
        if (withClient) {
            QCOMPARE(runTask(_engine->updateOrderClientId(u"client-1"_s)), u"client-1"_s);
        }
        // 10 from the bonus and 10 in cash would settle the 20. When the bonus is cut, the cash is
        // taken unchanged and the order stays open: with a balance of 4, the amount due is 6.
        const OrderStatus status = payNow(pay({{PosPaymentMethod::bonus, 10}, {PosPaymentMethod::cash, 10}}));
        // What the bonus could not pay is still due.
        QCOMPARE(status == OrderStatus::paid, bonusUsed == 10.0);
        QCOMPARE(_engine->totalDue(), 10.0 - bonusUsed);
        QCOMPARE(orderRow().value(u"paid_bonus"_s).toDouble(), bonusUsed);
        QStringList expected;
        // A bonus cut to nothing leaves no invoice at all, not one with an amount of 0.
        if (bonusUsed > 0)
            expected.append(u"5 %1 0"_s.arg(bonusUsed));
        expected.append(u"1 10 0"_s);
        QCOMPARE(invoiceTexts(_orderId), expected);
        if (withClient) {
            // The balance is lowered by what was really used, not by what was asked, both in the
            // table and in the customer the engine holds.
            QCOMPARE(rows(u"pos_client"_s).first().value(u"bonus_account"_s).toDouble(), balance - bonusUsed);
            QCOMPARE(_engine->client()->bonusAccount, balance - bonusUsed);
        }
        QCOMPARE(reloadedState(), stateOf(*_engine));
    }

    void theSpecialDiscountIsTakenGross()
    {
        // 9.75 with a 7 % sales tax (0.68): 10.43 in all.
        open({{dish(u"d1"_s, 9.75, {tax(2, TaxType::sales, 7)}), 1}});
        QCOMPARE(_engine->total(), 10.43);
        PaymentExtras extras;
        // 2 is meant with the tax inside. Without the 7 % it is 1.87, which goes on the line; 9.75
        // less 1.87 leaves 7.88, the tax on that is 0.55, and the sum 8.43 is exactly 2 below
        // 10.43.
        extras.discount = 2;
        QCOMPARE(payNow(pay({{PosPaymentMethod::cash, 8.43}}), 0, 0, extras), OrderStatus::paid);
        const PosOrderItem line = _engine->items().first();
        QCOMPARE(line.discount, 1.87);
        QCOMPARE(line.exclusiveTax, 0.55);
        QCOMPARE(_engine->total(), 8.43);
        QCOMPARE(_engine->totalDue(), 0.0);
        const PosInvoice invoice = PosInvoice::fromJsonDB(rows(u"pos_invoice"_s).first());
        QCOMPARE(invoice.exclusiveTax, 0.55);
        QCOMPARE(reloadedState(), stateOf(*_engine));
    }

    // A special discount is kept on the lines: what they cannot take (the
    // service and delivery charges, the cents of an exclusive tax) is not
    // counted, so no order is stored paid with money still due.
    void aSpecialDiscountCountsWhatTheLinesTake_data()
    {
        QTest::addColumn<double>("serviceCharge");
        QTest::addColumn<double>("delivery");
        QTest::addColumn<double>("salesTax");
        QTest::addColumn<double>("discount");
        QTest::addColumn<bool>("percent");
        QTest::addColumn<double>("paid");
        QTest::addColumn<bool>("paidInFull");
        QTest::addColumn<double>("lineDiscount");
        QTest::addColumn<double>("due");
        // A dish of 10.00.
        QTest::newRow("on the house, 10 % service charge")
            << 10.0 << 0.0 << 0.0 << 100.0 << true << 1.0 << true << 10.0 << 0.0;
        // A discount with a payment that leaves part of the order due is
        // kept on the lines all the same: what is due is what the form
        // showed less what was paid.
        QTest::newRow("on the house, the service charge not paid")
            << 10.0 << 0.0 << 0.0 << 100.0 << true << 0.0 << false << 10.0 << 1.0;
        // The order is 15.00: the dish and 5.00 for delivery. Of the 12.00 the line can take
        // 10.00, so the 5.00 for delivery stays due and paying it completes the order.
        QTest::newRow("past the dish, onto the delivery charge")
            << 0.0 << 5.0 << 0.0 << 12.0 << false << 5.0 << true << 10.0 << 0.0;
        // The same order with 3.00 paid. The 2.00 left of the delivery charge keep it open,
        // although discount and payment together reach the 15.00.
        QTest::newRow("a payment short of what the lines leave")
            << 0.0 << 5.0 << 0.0 << 12.0 << false << 3.0 << false << 10.0 << 2.0;
        // 50.00 with 10.00 off and 20.00 taken: 20.00 is left.
        QTest::newRow("part of the order paid")
            << 0.0 << 40.0 << 0.0 << 10.0 << false << 20.0 << false << 10.0 << 20.0;
        // 20 % is taken of the whole 50.00, delivery included, and the resulting 10.00 just fits
        // on the dish. The outcome is the same as with the fixed amount above.
        QTest::newRow("part of the order paid, a percentage")
            << 0.0 << 40.0 << 0.0 << 20.0 << true << 20.0 << false << 10.0 << 20.0;
        // 11.00 with a 10 % sales tax; 5.01 off would leave 5.99, which no
        // net amount plus its rounded tax gives: 5.00 is taken.
        QTest::newRow("the cents of a sales tax")
            << 0.0 << 0.0 << 10.0 << 5.01 << false << 6.0 << true << 4.55 << 0.0;
        // The customer pays the 5.99 that the typed discount suggests, but 6.00 is due after the
        // 5.00 that could be taken. One cent remains, so the order is not stored as paid.
        QTest::newRow("the cents of a sales tax, paid as typed")
            << 0.0 << 0.0 << 10.0 << 5.01 << false << 5.99 << false << 4.55 << 0.01;
    }

    void aSpecialDiscountCountsWhatTheLinesTake()
    {
        QFETCH(double, serviceCharge);
        QFETCH(double, delivery);
        QFETCH(double, salesTax);
        QFETCH(double, discount);
        QFETCH(bool, percent);
        QFETCH(double, paid);
        QFETCH(bool, paidInFull);
        QFETCH(double, lineDiscount);
        QFETCH(double, due);
        // The service charge is read through a static function of RestaurantProvider, so changing
        // the row is not enough: a provider has to load the restaurant again for the new value to
        // take effect.
        const auto loadServiceCharge = [this](double charge) {
            runTask(DB::rawUpdate(u"UPDATE pos_restaurant SET service_charge = ?"_s, {charge}));
            RestaurantProvider restaurant(*_clock);
            restaurant.setSession(sessionOf());
            runTask(restaurant.getRestaurant());
            QCOMPARE(RestaurantProvider::serviceCharge(), charge);
        };
        // The loaded charge belongs to the process and would add itself to the orders of later
        // tests. The guard puts it back to 0 on every way out, also when a check fails, and runs
        // while the database is still open.
        auto noCharge = qScopeGuard([&] { loadServiceCharge(0); });
        QList<PosTaxData> taxes;
        if (salesTax > 0)
            taxes = {tax(2, TaxType::sales, salesTax)};
        open({{dish(u"d1"_s, 10, taxes), 1}}, delivery > 0 ? 2 : 0);
        // After open(), because that is what stores the restaurant's row this updates.
        loadServiceCharge(serviceCharge);
        runTask(
            DB::rawUpdate(u"UPDATE pos_order SET delivery_price = ? WHERE id = ?"_s, {delivery, _orderId}));
        // The delivery price was set by raw SQL behind the engine's back, so the order is loaded
        // again before its total is read.
        reopen();
        const double total = _engine->total();
        // The last term is the service charge in percent of the 10.00 dish: 10 gives 1.00. The
        // sales tax is likewise reckoned on the dish alone, and delivery is added as it is.
        QCOMPARE(total, roundDouble(10 + 10 * salesTax / 100 + delivery + serviceCharge / 10));

        PaymentExtras extras;
        extras.discount = discount;
        extras.isDiscountPercent = percent;
        const OrderStatus status = payNow(pay({{PosPaymentMethod::cash, paid}}), 0, 0, extras);
        QCOMPARE(status == OrderStatus::paid, paidInFull);
        // The returned status and the stored one are checked apart, since a till showing an open
        // order whose row says paid would lose the rest of the money.
        QCOMPARE(orderRow().value(u"status"_s).toInt() == enumCode(OrderStatus::paid), paidInFull);
        QCOMPARE(_engine->items().first().discount, lineDiscount);
        QCOMPARE(rows(u"pos_order_item"_s).first().value(u"discount"_s).toDouble(), lineDiscount);
        // A payment of 0 makes no invoice, although the discount that came with it is kept on the
        // line.
        QCOMPARE(invoiceTexts(_orderId), paid > 0 ? QStringList {u"1 %1 0"_s.arg(paid)} : QStringList {});
        QCOMPARE(_engine->totalDue(), due);
        QCOMPARE(_engine->overpaid(), 0.0);
        QCOMPARE(reloadedState(), stateOf(*_engine));
        // Loading the order once more shows that the amount due follows from the stored rows and
        // does not live in memory alone.
        reopen();
        QCOMPARE(_engine->totalDue(), due);
    }

    void invoiceNumbers_data()
    {
        QTest::addColumn<QString>("series");
        QTest::addColumn<qint64>("counter");
        QTest::addColumn<bool>("tbai");
        QTest::addColumn<QString>("number");
        QTest::addColumn<qint64>("counterAfter");
        QTest::newRow("series and counter") << u"A"_s << qint64(41) << false << u"A-00000042"_s << qint64(42);
        // The dash stays even without a series, and a counter of 0 makes the first number 1.
        QTest::newRow("empty series") << QString() << qint64(0) << false << u"-00000001"_s << qint64(1);
        QTest::newRow("TicketBAI numbers elsewhere")
            << u"A"_s << qint64(41) << true << QString() << qint64(41);
    }

    void invoiceNumbers()
    {
        QFETCH(QString, series);
        QFETCH(qint64, counter);
        QFETCH(bool, tbai);
        QFETCH(QString, number);
        QFETCH(qint64, counterAfter);
        // Replaces the series and counter that open() sets by default. With TicketBAI on, the
        // order is paid without a number and the counter stays where it was.
        open({{dish(u"d1"_s, 10), 1}}, 0, 0, [&](PosRestaurant &r) {
            r.orderSeries = series;
            r.invoiceNumber = counter;
            r.enableTbai = tbai;
        });
        QCOMPARE(payNow(pay({{PosPaymentMethod::cash, 10}})), OrderStatus::paid);
        QCOMPARE(orderRow().value(u"invoice_number"_s).toString(), number);
        QCOMPARE(rows(u"pos_restaurant"_s).first().value(u"invoice_number"_s).toLongLong(), counterAfter);
    }

    void theKitchenStatusFollowsOnlineIntegrations_data()
    {
        QTest::addColumn<qint64>("orderType");
        QTest::addColumn<int>("integration");
        QTest::addColumn<int>("kitchen");
        // Out of the three cases just the first, a table order at a restaurant with online
        // payment, ends with kitchen status 1. Changing either the order type or the integration
        // gives 0.
        QTest::newRow("table order, online payment") << qint64(0) << 3 << 1;
        QTest::newRow("pick-up order, online payment") << qint64(1) << 3 << 0;
        QTest::newRow("table order, menu orders") << qint64(0) << 2 << 0;
    }

    void theKitchenStatusFollowsOnlineIntegrations()
    {
        QFETCH(qint64, orderType);
        QFETCH(int, integration);
        QFETCH(int, kitchen);
        open({{dish(u"d1"_s, 10), 1}}, orderType, 0, [&](PosRestaurant &r) {
            // The data column holds a number: 3 picks online payment, and whatever else is given
            // picks menu orders.
            r.integration = integration == 3 ? RestaurantIntegration::onlinePaymentWithPOS
                                             : RestaurantIntegration::menuOrder;
        });
        // The kitchen status of the lines is set in the table directly, without the engine's own
        // kitchen steps; the reload that follows makes the engine see it before the payment.
        runTask(DB::rawUpdate(u"UPDATE pos_order_item SET status_kitchen = 4"_s));
        reopen();
        QCOMPARE(payNow(pay({{PosPaymentMethod::cash, 10}})), OrderStatus::paid);
        QCOMPARE(orderRow().value(u"status_kitchen"_s).toInt(), kitchen);
        QCOMPARE(enumCode(_engine->order()->statusKitchen), kitchen);
    }

    void personShares()
    {
        open({{dish(u"d1"_s, 10), 1}});
        // The order has not been split yet, so a person's number has nothing to refer to and is
        // refused even though the amount would fit.
        QCOMPARE(refusal([&] { payNow(pay({{PosPaymentMethod::cash, 5}}), 0, 1); }), u"person_invalid"_s);
        QVERIFY(runTask(_engine->splitOrder(2, SplitType::equal)));
        // A share has no place to keep a special discount: refused, and the
        // share stays due in full.
        PaymentExtras discounted;
        discounted.discount = 1;
        QCOMPARE(refusal([&] {
            payNow(pay({{PosPaymentMethod::cash, 4}}), 0, 1, discounted);
        }),
            u"amount_invalid"_s);
        QCOMPARE(_engine->parts().value(1).due, 5.0);
        // 10 shared by two is 5 each. Paying the first share settles that share and leaves the
        // order open; the second payment below is the one that completes it.
        QCOMPARE(payNow(pay({{PosPaymentMethod::cash, 5}}), 0, 1), OrderStatus::isNew);
        QCOMPARE(_engine->parts().value(1).status, InvoiceStatus::paid);
        // Three refusals that differ in their code: a share that is already paid, a person beyond
        // the two of the split, and 6 against a share of 5.
        QCOMPARE(refusal([&] { payNow(pay({{PosPaymentMethod::cash, 5}}), 0, 1); }), u"order_paid"_s);
        QCOMPARE(refusal([&] { payNow(pay({{PosPaymentMethod::cash, 5}}), 0, 3); }), u"person_invalid"_s);
        QCOMPARE(refusal([&] { payNow(pay({{PosPaymentMethod::cash, 6}}), 0, 2); }), u"amount_invalid"_s);
        QCOMPARE(payNow(pay({{PosPaymentMethod::card, 5}}), 0, 2), OrderStatus::paid);
        QCOMPARE(invoiceTexts(_orderId), (QStringList {u"1 5 0"_s, u"2 5 0"_s}));
        QCOMPARE(reloadedState(), stateOf(*_engine));
    }

    void sharesCutFromUnitPricesAddUpToTheTotal()
    {
        // Three units at 3.335 round one way as one line and another as
        // units: the last share takes the difference, so the shares settle
        // the order to the cent.
        open({{dish(u"d1"_s, 3.335), 3}});
        const PosOrderItem line = _engine->items().first();
        QList<std::pair<QString, qint64>> assignment;
        // A unit is named by its line's id, an underscore and its position counted from 0. Units 0
        // and 1 go to person 1 and unit 2 to person 2, which makes person 2 the last share, the
        // one that takes the rounding difference.
        for (qint64 i = 0; i < 3; ++i)
            assignment.append(
                {itemIdToString(line.getItemId()) + u"_"_s + QString::number(i), i < 2 ? 1 : 2});
        QVERIFY(runTask(_engine->splitOrder(2, SplitType::person, assignment)));
        const double first = _engine->parts().value(1).total;
        const double second = _engine->parts().value(2).total;
        // The sum is rounded because adding two doubles can leave a tiny remainder; the comparison
        // is meant to be exact to the cent.
        QCOMPARE(roundDouble(first + second), _engine->total());
        QCOMPARE(payNow(pay({{PosPaymentMethod::cash, first}}), 0, 1), OrderStatus::isNew);
        QCOMPARE(payNow(pay({{PosPaymentMethod::cash, second}}), 0, 2), OrderStatus::paid);
        QCOMPARE(orderRow().value(u"status"_s).toInt(), 3);
        // The share's invoice lines name the units they paid.
        QCOMPARE(rows(u"pos_invoice_item"_s).size(), 3);
    }

    void aCardTerminalInvoiceIsStoredFirstAndPaidLater()
    {
        open({{dish(u"d1"_s, 10), 1}});
        // Stands for a charge that the terminal reported before the order's payment was recorded.
        // Its id is the thread through the test: the payment has to reuse this invoice and not add
        // another.
        PosInvoice terminal
            = PosInvoice::makeNew(kPaymentRestaurant, u"t1"_s, _orderId, u"u-owner"_s, 0, localTime(0));
        terminal.paymentMethod = PosPaymentMethod::card;
        terminal.amount = 10;
        terminal.status = InvoiceStatus::paid;
        runTask(_engine->addDojoInvoice(terminal));
        // Stored with 1 and so not waiting for upload yet. The payment below turns it to 0, when
        // the order that belongs to it is paid as well.
        QCOMPARE(rows(u"pos_invoice"_s).first().value(u"sync_date"_s).toLongLong(), 1);
        QCOMPARE(_engine->invoices().size(), 1);
        // Calls payOrder() directly because payNow() has no place for a terminal invoice. Had the
        // invoice not been recognised by its id, two rows would be left and the 10 would count
        // twice.
        QCOMPARE(runTask(_engine->payOrder(pay({{PosPaymentMethod::card, 10}}), terminal, {}, {}, 0, 0, {})),
            OrderStatus::paid);
        const QList<Row> stored = rows(u"pos_invoice"_s);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().value(u"id"_s).toString(), terminal.id);
        QCOMPARE(stored.first().value(u"sync_date"_s).toLongLong(), 0);
        QCOMPARE(_engine->invoices().size(), 1);
        QCOMPARE(reloadedState(), stateOf(*_engine));
    }

    void aMethodChosenAheadIsKept()
    {
        open({{dish(u"d1"_s, 10), 1}});
        // The method picked beforehand wins over the one really used: the order's row keeps 2,
        // card, although the invoice is for cash. Without such a choice the main method of the
        // payment is written.
        QCOMPARE(runTask(_engine->applyPaymentMethodToOrder(PosPaymentMethod::card)), PosPaymentMethod::card);
        payNow(pay({{PosPaymentMethod::cash, 10}}));
        QCOMPARE(orderRow().value(u"payment_method"_s).toInt(), 2);
        QCOMPARE(_engine->order()->paymentMethod, PosPaymentMethod::card);
    }

    void aPaymentSurvivesAKillRightAfterIt()
    {
        // 20 and 30 make 50, which fits the amounts fixed in payAndDie(): 30 and 25 with 5 of
        // tips. A change on one side needs the same change on the other.
        open({{dish(u"d1"_s, 20), 1}, {dish(u"d2"_s, 30), 1}});
        // The engine goes first and then the database is closed, so the child process is alone on
        // the file while it writes.
        _engine.reset();
        const QString docs = _env->documentsPath();
        DB::close();

        QProcess child;
        // Starts from this process's own environment and adds the two variables, because the child
        // may need the rest of it to start at all.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildDocs), docs);
        environment.insert(QString::fromLatin1(kChildOrder), _orderId);
        child.setProcessEnvironment(environment);
        // The child is this same program without arguments. The two variables alone make its main
        // function pay the order and not run the tests.
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        // 42 is the child's word that the payment was reported as paid before the process ended; 1
        // would mean it was not. Other codes point to a child that never got so far.
        QCOMPARE(child.exitCode(), 42);

        // The same file, opened anew as after a restart.
        QCOMPARE(orderRow().value(u"status"_s).toInt(), 3);
        QCOMPARE(orderRow().value(u"invoice_number"_s).toString(), u"A-00000042"_s);
        const QList<Row> invoices = rows(u"pos_invoice"_s);
        QCOMPARE(invoices.size(), 2);
        for (const Row &row : invoices)
            QCOMPARE(row.value(u"sync_date"_s).toLongLong(), 0);

        // The next synchronisation of this terminal, which has synchronised before.
        PosSync mark = syncMark(1700000000000, PosSync::kOrders);
        mark.restaurantId = kPaymentRestaurant;
        runTask(DB::insert(u"pos_sync"_s, mark.toJsonDB()));
        // A provider of its own, on the test clock, plays the till after its restart. It has
        // nothing from the engine that made the payment, so what it sends can come from the stored
        // rows alone.
        SyncProvider sync(*_clock, 3'600'000, {}, std::chrono::milliseconds(3'600'000));
        sync.setSession(sessionOf());
        // The provider reads its last sync mark on its own after getting the session; waiting for
        // it keeps the call below from running as if this terminal had never synchronised.
        QTRY_VERIFY(sync.lastSync());
        QVERIFY(runTask(sync.syncOrders(false, true)));
        const auto sent = _hosts->balancer().requests(kOrdersPath);
        QVERIFY(!sent.isEmpty());
        const QJsonArray uploaded
            = QJsonDocument::fromJson(sent.last().body).object().value(u"invoices"_s).toArray();
        QStringList ids;
        for (const QJsonValue &v : uploaded)
            ids.append(v.toObject().value(u"id"_s).toString());
        // Both invoices have to be in the upload, the card one as much as the main one.
        for (const Row &row : invoices)
            QVERIFY(ids.contains(row.value(u"id"_s).toString()));
        // After the server has taken them, the rows get a real sync date in place of 0, so the
        // next run does not send them again.
        for (const Row &row : rows(u"pos_invoice"_s))
            QVERIFY(row.value(u"sync_date"_s).toLongLong() > 0);
    }

    // --- part payments -------------------------------------------------------------

    void payingChosenUnitsPaysPartOfALine()
    {
        open({{dish(u"d1"_s, 2.5, {tax(1, TaxType::valueAdded, 10)}), 3}});
        const PosOrderItem line = _engine->items().first();
        QCOMPARE(line.quantity, 3);
        const QString key = itemIdToString(line.getItemId());
        // Chooses the first and third unit of a line of three, each named by line id and position.
        // Two units at 2.5 make the draft of 5, with one invoice line per unit.
        const QString draftId = runTask(_engine->partPaymentInvoice({key + u"_0"_s, key + u"_2"_s}));
        QVERIFY(!draftId.isEmpty());
        const PosInvoice draft
            = PosInvoice::fromJsonDB(rows(u"pos_invoice"_s, u"id = ?"_s, {draftId}).first());
        QCOMPARE(draft.status, InvoiceStatus::draft);
        // A draft is not marked for upload; it exists on this till alone until it is paid or
        // replaced.
        QCOMPARE(draft.syncDate, 1);
        QCOMPARE(draft.amount, 5.0);
        QCOMPARE(rows(u"pos_invoice_item"_s, u"invoice_id = ?"_s, {draftId}).size(), 2);

        const OrderStatus status = payNow(pay({{PosPaymentMethod::cash, 5}}), 0, 0, {}, draftId);
        QCOMPARE(status, OrderStatus::isNew);
        // The line is cut in two: the two paid units become a line of their own and the third
        // stays open. This keeps the paid units out of later payments, discounts and drafts.
        QCOMPARE(_engine->items().size(), 2);
        QCOMPARE(_engine->items().at(0).quantity, 2);
        QCOMPARE(_engine->items().at(0).status, OrderItemStatus::paid);
        QCOMPARE(_engine->items().at(1).quantity, 1);
        QCOMPARE(_engine->items().at(1).status, OrderItemStatus::isNew);
        // The draft and its lines are removed once paid. The money is recorded on a new invoice,
        // so a row kept here would show the same units twice.
        QVERIFY(rows(u"pos_invoice"_s, u"id = ?"_s, {draftId}).isEmpty());
        QVERIFY(rows(u"pos_invoice_item"_s, u"invoice_id = ?"_s, {draftId}).isEmpty());
        QCOMPARE(invoiceTexts(_orderId), QStringList {u"1 5 0"_s});
        QCOMPARE(_engine->totalDue(), 2.5);
        // After a part payment the receipt covers what was just paid, one line worth 5 and its
        // invoice, and not the whole order of 7.5.
        QVERIFY(_engine->receiptTask());
        QCOMPARE(_engine->receiptTask()->total, 5.0);
        QCOMPARE(_engine->receiptTask()->items.size(), 1);
        QCOMPARE(_engine->receiptTask()->invoices.size(), 1);
        QCOMPARE(reloadedState(), stateOf(*_engine));

        // The paid units leave later selections; the draft cannot be paid twice.
        QCOMPARE(refusal([&] {
            payNow(pay({{PosPaymentMethod::cash, 2.5}}), 0, 0, {}, draftId);
        }),
            u"invoice_invalid"_s);
        // The last 2.5 needs no draft: paying the open rest completes the order, and no separate
        // receipt for a part is left over.
        QCOMPARE(payNow(pay({{PosPaymentMethod::cash, 2.5}})), OrderStatus::paid);
        QVERIFY(!_engine->receiptTask());
    }

    void aDraftPaymentIsBoundByTheOrderTotal_data()
    {
        QTest::addColumn<double>("cash");
        QTest::addColumn<bool>("accepted");
        // The draft is for 10 and the whole order 11. The bound is the order, so 12 is refused,
        // while 8 is taken although it does not cover the draft.
        QTest::newRow("above the total") << 12.0 << false;
        QTest::newRow("below the draft") << 8.0 << true;
    }

    void aDraftPaymentIsBoundByTheOrderTotal()
    {
        QFETCH(double, cash);
        QFETCH(bool, accepted);
        open({{dish(u"d1"_s, 10), 1}, {dish(u"d2"_s, 1), 1}});
        const QString key = itemIdToString(_engine->items().first().getItemId());
        const QString draftId = runTask(_engine->partPaymentInvoice({key + u"_0"_s}));
        const QString result = refusal([&] {
            payNow(pay({{PosPaymentMethod::cash, cash}}), 0, 0, {}, draftId);
        });
        QCOMPARE(result.isEmpty(), accepted);
        if (!accepted) {
            QCOMPARE(result, u"amount_invalid"_s);
            // A refused payment leaves the draft in place, so it can be paid with a proper amount
            // afterwards.
            QCOMPARE(rows(u"pos_invoice"_s, u"id = ?"_s, {draftId}).size(), 1);
            QCOMPARE(invoiceTexts(_orderId), QStringList());
        }
    }

    // Two drafts of one unit: once the first is paid, the second pays
    // nothing twice and writes nothing.
    void aDraftOfAUnitPaidSinceIsRefused()
    {
        open({{dish(u"d1"_s, 10), 1}, {dish(u"d2"_s, 10), 1}});
        // Both drafts are for the first dish. After one is paid, 10 is still due for the other
        // dish, so the amount of the second payment would fit; it is refused because of the unit
        // and not because of the money.
        const QString key = itemIdToString(_engine->items().first().getItemId());
        const QString first = runTask(_engine->partPaymentInvoice({key + u"_0"_s}));
        const QString second = runTask(_engine->partPaymentInvoice({key + u"_0"_s}));
        payNow(pay({{PosPaymentMethod::cash, 10}}), 0, 0, {}, first);
        const QString result = refusal([&] {
            payNow(pay({{PosPaymentMethod::cash, 10}}), 0, 0, {}, second);
        });
        QCOMPARE(result, u"invoice_invalid"_s);
        QCOMPARE(invoiceTexts(_orderId), QStringList {u"1 10 0"_s});
        QCOMPARE(_engine->totalDue(), 10.0);
        QCOMPARE(_engine->items().at(1).status, OrderItemStatus::isNew);
        QCOMPARE(reloadedState(), stateOf(*_engine));
    }

    void aSplitOrderMakesNoDraft()
    {
        open({{dish(u"d1"_s, 10), 2}});
        QVERIFY(runTask(_engine->splitOrder(2, SplitType::equal)));
        const QString key = itemIdToString(_engine->items().first().getItemId());
        // Answers with an empty id and does not throw. Shares and chosen units are two ways of
        // dividing the same lines, and an order that is split already keeps to its shares.
        QCOMPARE(runTask(_engine->partPaymentInvoice({key + u"_0"_s})), QString());
        QVERIFY(rows(u"pos_invoice"_s).isEmpty());
    }

    // --- closing, clearing ----------------------------------------------------------

    void closingWithoutPaymentKeepsTheReason_data()
    {
        QTest::addColumn<OrderCloseReason>("reason");
        QTest::newRow("waste") << OrderCloseReason::waste;
        QTest::newRow("guest left") << OrderCloseReason::guestLeft;
        QTest::newRow("on the house") << OrderCloseReason::onTheHouse;
    }

    void closingWithoutPaymentKeepsTheReason()
    {
        QFETCH(OrderCloseReason, reason);
        open({{dish(u"d1"_s, 10), 1}});
        // Ends as removed, status 4, and not as paid: no money came in, so no invoice is written
        // either. The reason is kept in both the row and memory, and the kitchen's status follows
        // with 5, removed.
        QCOMPARE(runTask(_engine->closeOrderWithoutPayment(reason)), OrderStatus::removed);
        const Row order = orderRow();
        QCOMPARE(order.value(u"status"_s).toInt(), 4);
        QCOMPARE(order.value(u"close_reason"_s).toInt(), enumCode(reason));
        QCOMPARE(order.value(u"status_kitchen"_s).toInt(), 5);
        QCOMPARE(order.value(u"sync_date"_s).toLongLong(), 0);
        QCOMPARE(_engine->order()->closeReason, reason);
        QCOMPARE(_engine->order()->statusKitchen, OrderStatusKitchen::removed);
        QVERIFY(rows(u"pos_invoice"_s).isEmpty());
    }

    void closingAnOrderOpenOrNot()
    {
        open({{dish(u"d1"_s, 10), 1}});
        const QString other = insertOtherOrder();
        // With an id the step works on the stored row and leaves the engine's own order as it was,
        // still new; without one, as further down, it closes the open order.
        QCOMPARE(runTask(_engine->closeOrder(other)), OrderStatus::paid);
        const Row closed = rows(u"pos_order"_s, u"id = ?"_s, {other}).first();
        QCOMPARE(closed.value(u"status"_s).toInt(), 3);
        QCOMPARE(closed.value(u"status_kitchen"_s).toInt(), 1);
        QCOMPARE(_engine->order()->status, OrderStatus::isNew);
        QVERIFY(SyncProvider::skippedOrders().contains(other));

        QCOMPARE(runTask(_engine->closeOrder()), OrderStatus::paid);
        QCOMPARE(_engine->order()->status, OrderStatus::paid);
        QCOMPARE(orderRow().value(u"status_kitchen"_s).toInt(), 1);
        // closeOrder() gives the status paid without recording a payment, so no invoice may appear
        // for either order.
        QVERIFY(rows(u"pos_invoice"_s).isEmpty());
    }

    // An order stored here is closed without a payment by its id while the
    // engine holds another: the row as the open order's closing leaves it,
    // marked for upload, this terminal's lock of it given back; the open
    // order, its lock and its lock state stay as they were. Refused as the
    // open order's closing is, before any write.
    void closingAStoredOrderWithoutPayment_data()
    {
        QTest::addColumn<QString>("holder"); // of the stored order's lock: "", "own", "other"
        QTest::addColumn<bool>("cardAttempt");
        QTest::addColumn<bool>("elsewhere"); // asked as another restaurant's order
        QTest::addColumn<QString>("refused");
        QTest::newRow("no lock") << QString() << false << false << QString();
        QTest::newRow("this terminal's lock") << u"own"_s << false << false << QString();
        QTest::newRow("another device's lock") << u"other"_s << false << false << u"order_locked"_s;
        QTest::newRow("an unended card payment") << QString() << true << false << u"card_attempt_open"_s;
        QTest::newRow("another restaurant's order") << QString() << false << true << u"session_expired"_s;
    }

    void closingAStoredOrderWithoutPayment()
    {
        QFETCH(QString, holder);
        QFETCH(bool, cardAttempt);
        QFETCH(bool, elsewhere);
        QFETCH(QString, refused);
        // A lock waiting time above 0 makes the engine take a lock on its open order, which the
        // last checks need.
        open({{dish(u"d1"_s, 10), 1}}, 0, 5);
        QTRY_VERIFY(_engine->orderLock());
        const QString other = insertOtherOrder();
        if (cardAttempt) {
            // Filled in by hand and without a status: a card payment that was begun and has no
            // known end. Closing the order now could lose money the terminal may still have taken.
            PosInvoice attempt;
            attempt.id = newTimeUuid();
            attempt.restaurantId = kPaymentRestaurant;
            attempt.orderId = other;
            attempt.paymentMethod = PosPaymentMethod::card;
            attempt.amount = 10;
            attempt.syncDate = 1;
            runTask(DB::insert(u"pos_invoice"_s, attempt.toJsonDB()));
        }
        if (!holder.isEmpty()) {
            const PosSession session = sessionOf();
            // To count as this terminal's own, the lock carries both the session's device and its
            // user. For another holder they differ, and the end time lies 300 seconds ahead so
            // that the lock is in force.
            const QJsonObject lock {{u"device_id"_s, holder == u"own"_s ? session.deviceId : u"dev-b"_s},
                {u"user_id"_s, holder == u"own"_s ? session.id : u"u-owner"_s}, {u"order_id"_s, other},
                {u"event"_s, u"edit"_s},
                {u"time"_s, _clock->now().toUTC().addSecs(300).toString(Qt::ISODateWithMs)}};
            _hosts->balancer().setFault(_f.lockPath(),
                standin::Fault::jsonAnswer(
                    {{u"status"_s, u"ok"_s}, {u"items"_s, QJsonObject {{other, lock}}}}));
        }
        // Remembers how many lock requests were sent so far. The check at the end skips these and
        // looks at what the closing itself caused.
        const qsizetype lockCalls = _hosts->balancer().requests(_f.lockPath()).size();
        const Row storedBefore = rows(u"pos_order"_s, u"id = ?"_s, {other}).first();
        const Row openBefore = orderRow();
        const QStringList memory = stateOf(*_engine);

        const auto close = [&] {
            return runTask(_engine->closeStoredOrderWithoutPayment(
                elsewhere ? u"another-restaurant"_s : kPaymentRestaurant, other,
                OrderCloseReason::guestLeft));
        };
        if (!refused.isEmpty()) {
            QCOMPARE(refusal([&] { close(); }), refused);
            QCOMPARE(rows(u"pos_order"_s, u"id = ?"_s, {other}).first(), storedBefore);
        } else {
            QCOMPARE(close(), OrderStatus::removed);
            const Row closed = rows(u"pos_order"_s, u"id = ?"_s, {other}).first();
            QCOMPARE(closed.value(u"status"_s).toLongLong(), enumCode(OrderStatus::removed));
            QCOMPARE(closed.value(u"close_reason"_s).toLongLong(), enumCode(OrderCloseReason::guestLeft));
            QCOMPARE(closed.value(u"status_kitchen"_s).toLongLong(), enumCode(OrderStatusKitchen::removed));
            QCOMPARE(closed.value(u"sync_date"_s).toLongLong(), qint64(0));
            QVERIFY(SyncProvider::skippedOrders().contains(other));
            // Closed once: a second closing finds nothing open.
            QVERIFY(!runTask(
                _engine->closeStoredOrderWithoutPayment(kPaymentRestaurant, other, OrderCloseReason::waste)));
            // The second call asked for "waste". The first reason has to stand, which shows that
            // the closed row was not written again.
            QCOMPARE(rows(u"pos_order"_s, u"id = ?"_s, {other}).first().value(u"close_reason"_s).toLongLong(),
                enumCode(OrderCloseReason::guestLeft));
        }
        // Only this terminal's own lock of the order is given back.
        const auto closings = [&] {
            QStringList ids;
            for (const auto &sent : _hosts->balancer().requests(_f.lockPath()).mid(lockCalls)) {
                const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
                if (body.value(u"event"_s).toString() == u"close"_s)
                    ids.append(body.value(u"order_id"_s).toString());
            }
            return ids;
        };
        // The lock may be given back after the closing has returned, so this case waits for the
        // request. The other cases expect none and compare at once.
        if (holder == u"own"_s)
            QTRY_COMPARE(closings(), QStringList {other});
        else
            QCOMPARE(closings(), QStringList());
        QCOMPARE(orderRow(), openBefore);
        QCOMPARE(stateOf(*_engine), memory);
        // The open order's own lock (its expiry is the server's to renew).
        QVERIFY(_engine->orderLock());
        QCOMPARE(_engine->orderLock()->orderId, _orderId);
        QCOMPARE(_engine->orderLock()->deviceId, sessionOf().deviceId);
        QVERIFY(!_engine->locked());
    }

    void clearingEmptiesTheCartAndKeepsTheInvoices()
    {
        open({{dish(u"d1"_s, 10), 2}});
        // 4 of the 20 is paid before the order is split and cleared, so that there is an invoice
        // which clearing must not touch.
        payNow(pay({{PosPaymentMethod::cash, 4}}));
        QVERIFY(runTask(_engine->splitOrder(2, SplitType::equal)));
        QVERIFY(runTask(_engine->clearOrder(_orderId)));
        QVERIFY(_engine->items().isEmpty());
        QVERIFY(_engine->parts().isEmpty());
        QCOMPARE(_engine->total(), 0.0);
        // The total falls to 0 while 4 has been paid; the amount due stops at 0 and does not
        // become -4.
        QCOMPARE(_engine->totalDue(), 0.0);
        QVERIFY(rows(u"pos_order_item"_s).isEmpty());
        // Shares are marked as deleted and their rows stay, whereas the order's lines are really
        // gone from their table. The number of persons on the order is kept too.
        for (const Row &split : rows(u"pos_order_split"_s))
            QCOMPARE(split.value(u"is_deleted"_s).toInt(), 1);
        QCOMPARE(orderRow().value(u"split_person"_s).toInt(), 2);
        QCOMPARE(_engine->invoices().size(), 1);
        QCOMPARE(rows(u"pos_invoice"_s).size(), 1);
    }

    // --- refusals ---------------------------------------------------------------------

    void aForeignLockRefusesEveryStep_data()
    {
        QTest::addColumn<std::function<void(OrderProvider &)>>("step");
        // Wraps a step as a row of data, so the list below stays one line per step. The steps take
        // the engine as an argument because it does not exist yet when the data function runs.
        const auto row = [](const char *name, std::function<void(OrderProvider &)> f) {
            QTest::newRow(name) << std::move(f);
        };
        row("pay", [](OrderProvider &e) {
            runTask(e.payOrder(pay({{PosPaymentMethod::cash, 10}}), std::nullopt, {}, {}, 0, 0, {}));
        });
        row("part payment", [](OrderProvider &e) {
            runTask(e.partPaymentInvoice({itemIdToString(e.items().first().getItemId()) + u"_0"_s}));
        });
        row("close", [](OrderProvider &e) { runTask(e.closeOrder()); });
        row("close as waste",
            [](OrderProvider &e) { runTask(e.closeOrderWithoutPayment(OrderCloseReason::waste)); });
        row("clear", [](OrderProvider &e) { runTask(e.clearOrder(e.orderId())); });
        row("ready", [](OrderProvider &e) { runTask(e.readyOrder()); });
        row("hand to a courier", [](OrderProvider &e) { runTask(e.deliverOrder(PosUser {})); });
        row("delivered", [](OrderProvider &e) { runTask(e.deliveredOrder()); });
        // No such customer is stored in this test. The answer still has to be order_locked, so the
        // lock is looked at before the customer is.
        row("bind a customer", [](OrderProvider &e) { runTask(e.updateOrderClientId(u"client-1"_s)); });
        row("order type", [](OrderProvider &e) { runTask(e.updateOrderType(e.orderId(), 1)); });
        row("courier", [](OrderProvider &e) { runTask(e.saveOrderCourier(PosUser {})); });
    }

    void aForeignLockRefusesEveryStep()
    {
        QFETCH(std::function<void(OrderProvider &)>, step);
        open({{dish(u"d1"_s, 10), 1}}, 0, 5);
        QTRY_VERIFY(_engine->orderLock());
        // An hour on, what the engine knows of its own lock is out of date and it has to ask
        // again. The foreign lock is set after the jump, as its 300 seconds count from the new
        // time.
        _clock->advanceSecs(3600);
        holdForeignLock();
        const QList<Row> lines = rows(u"pos_order_item"_s);
        const Row order = orderRow();
        const QStringList memory = stateOf(*_engine);
        // One refusal for every step in the list, after which the lines, the order's row, the
        // invoices and the engine's memory are compared with what they were.
        QCOMPARE(refusal([&] { step(*_engine); }), u"order_locked"_s);
        QCOMPARE(rows(u"pos_order_item"_s), lines);
        QCOMPARE(orderRow(), order);
        QVERIFY(rows(u"pos_invoice"_s).isEmpty());
        QCOMPARE(stateOf(*_engine), memory);
    }

    void refusalsBeforeAnyWrite()
    {
        open({});
        // The order is open but has no lines, so there is nothing to pay for; the amount is not
        // even weighed.
        QCOMPARE(refusal([&] { payNow(pay({{PosPaymentMethod::cash, 10}})); }), u"order_invalid"_s);
        // An engine that never got a session. Its steps fail with an error, so the caller can tell
        // a lost sign-in from an order that merely is not there.
        OrderProvider signedOut(*_clock);
        QCOMPARE(refusal([&] {
            runTask(signedOut.payOrder(pay({{PosPaymentMethod::cash, 1}}), std::nullopt, {}, {}, 0, 0, {}));
        }),
            u"session_expired"_s);
        QCOMPARE(refusal([&] { runTask(signedOut.closeOrder()); }), u"session_expired"_s);
        QCOMPARE(refusal([&] { runTask(signedOut.readyOrder()); }), u"session_expired"_s);
        // Has a session but no order open. These calls answer with nothing and do not throw, which
        // lets a screen call them without asking first.
        OrderProvider none(*_clock);
        none.setSession(sessionOf());
        QVERIFY(!runTask(none.closeOrder()));
        QVERIFY(!runTask(none.closeOrderWithoutPayment(OrderCloseReason::waste)));
        QCOMPARE(runTask(none.updateOrderClientId(u"client-1"_s)), QString());
        QVERIFY(rows(u"pos_invoice"_s).isEmpty());
    }

    // --- kitchen and courier steps ----------------------------------------------------

    void kitchenStepsOfTheOpenOrderAndOfAnother()
    {
        open({{dish(u"d1"_s, 10), 1}}, 1);
        const QString other = insertOtherOrder();
        // The step on another order changes that order's row and nothing of the open one, whose
        // kitchen status stays new until the call without an id.
        QCOMPARE(runTask(_engine->readyOrder(other)), OrderStatusKitchen::ready);
        QCOMPARE(rows(u"pos_order"_s, u"id = ?"_s, {other}).first().value(u"status_kitchen"_s).toInt(), 2);
        QCOMPARE(_engine->order()->statusKitchen, OrderStatusKitchen::isNew);
        QVERIFY(SyncProvider::skippedOrders().contains(other));

        QCOMPARE(runTask(_engine->readyOrder()), OrderStatusKitchen::ready);
        QCOMPARE(_engine->order()->statusKitchen, OrderStatusKitchen::ready);
        // Moves the clock between the two steps, so that the delivery date can be told apart from
        // the time at which the order was made ready.
        _clock->advanceSecs(600);
        QCOMPARE(runTask(_engine->deliveredOrder()), OrderStatusKitchen::delivered);
        QCOMPARE(orderRow().value(u"delivery_date"_s).toString(), localTime(0));
        QCOMPARE(_engine->order()->deliveryDate, localTime(0));
        QCOMPARE(reloadedState(), stateOf(*_engine));
    }

    void handingToACourierTakesTheCourierRate()
    {
        insertDeliveryConfig();
        open({{dish(u"d1"_s, 10), 1}}, 2);
        // Both orders get the zone by raw SQL and no price, so a price found later was worked out
        // by the hand-over.
        runTask(DB::rawUpdate(u"UPDATE pos_order SET delivery_rate = 'Centro' WHERE id = ?"_s, {_orderId}));
        const QString other = insertOtherOrder();
        runTask(DB::rawUpdate(u"UPDATE pos_order SET delivery_rate = 'Centro' WHERE id = ?"_s, {other}));
        reopen();
        PosUser rider;
        rider.id = u"u-rider"_s;
        rider.courierType = CourierType::bicycle;
        // From the order list: the other order becomes the open one.
        QCOMPARE(runTask(_engine->deliverOrder(rider, other)), OrderStatusKitchen::delivery);
        QCOMPARE(_engine->orderId(), other);
        QCOMPARE(_engine->order()->id, other);
        const Row row = rows(u"pos_order"_s, u"id = ?"_s, {other}).first();
        QCOMPARE(row.value(u"status_kitchen"_s).toInt(), 3);
        QCOMPARE(row.value(u"courier_id"_s).toString(), rider.id);
        // 3.5 is the bicycle rate of Centro, chosen by the rider's courier type; the car rate of
        // the same zone, which stands first in the configuration, would be 5.
        QCOMPARE(row.value(u"delivery_price"_s).toDouble(), 3.5);
        QCOMPARE(row.value(u"courier_type"_s).toInt(), 2);
        // The 40 minutes of the bicycle rate, in seconds, counted from the hand-over. The courier
        // date is the moment of the hand-over itself.
        QCOMPARE(row.value(u"delivery_date"_s).toString(), localTime(40 * 60));
        QCOMPARE(row.value(u"courier_date"_s).toString(), localTime(0));
        QCOMPARE(_engine->order()->deliveryPrice, 3.5);

        // The same courier again: the rate stays, the hand-over time moves.
        _clock->advanceSecs(120);
        // Two minutes later and with the same rider the promised delivery time must not move with
        // the clock; only the hand-over time does.
        QCOMPARE(runTask(_engine->deliverOrder(rider)), OrderStatusKitchen::delivery);
        const Row again = rows(u"pos_order"_s, u"id = ?"_s, {other}).first();
        QCOMPARE(again.value(u"delivery_date"_s).toString(), row.value(u"delivery_date"_s).toString());
        QCOMPARE(again.value(u"courier_date"_s).toString(), localTime(0));
    }

    void sendingToAnOutsideService_data()
    {
        QTest::addColumn<int>("mode"); // 0 accepted, 1 refused, 2 offline
        QTest::addColumn<bool>("handed");
        QTest::newRow("accepted") << 0 << true;
        QTest::newRow("refused by the service") << 1 << false;
        QTest::newRow("offline") << 2 << false;
    }

    void sendingToAnOutsideService()
    {
        QFETCH(int, mode);
        QFETCH(bool, handed);
        open({{dish(u"d1"_s, 10), 1}}, 2);
        // The order already has a courier of the house. Handing it to the service has to replace
        // him, and a failed hand-over has to leave him in place.
        runTask(DB::rawUpdate(
            u"UPDATE pos_order SET courier_id = 'u-rider', courier_type = 2 WHERE id = ?"_s, {_orderId}));
        reopen();
        // The service answers, but with a status other than ok. This counts as a clear no and
        // returns false, just as having no connection does.
        if (mode == 1)
            _hosts->balancer().setFault(
                kExternalPath, standin::Fault::jsonAnswer({{u"status"_s, u"disabled"_s}}));
        if (mode == 2)
            goOffline();
        const Row before = orderRow();
        QCOMPARE(runTask(_engine->sendToExternal()), handed);
        // Offline the request never left, so the service cannot have the order, and the row may
        // stay as it was without any doubt.
        QCOMPARE(_hosts->balancer().requests(kExternalPath).size(), mode == 2 ? 0 : 1);
        if (!handed) {
            QCOMPARE(orderRow(), before);
            QVERIFY(!_engine->isExternal());
            return;
        }
        const Row row = orderRow();
        // Type 4 is an outside courier. The courier's id is emptied, since the service sends its
        // own person.
        QCOMPARE(row.value(u"courier_type"_s).toInt(), 4);
        QCOMPARE(row.value(u"courier_id"_s).toString(), QString());
        QCOMPARE(row.value(u"sync_date"_s).toLongLong(), 0);
        QVERIFY(_engine->isExternal());
        QVERIFY(SyncProvider::skippedOrders().contains(_orderId));
        QCOMPARE(reloadedState(), stateOf(*_engine));
    }

    // A hand-over whose answer is not the service's readable word, after the
    // service took the order: nothing can be asked about it, so the order is
    // kept as handed over (a second hand-over would book a second courier)
    // and the caller learns that it may have happened. A refusal read out
    // hands nothing over.
    void handOverWithoutAReadableAnswerIsKeptAndNeverSentTwice_data()
    {
        using Relay = test::AnswerRelay;
        QTest::addColumn<Relay::Misbehaviour>("how");
        QTest::newRow("dropped") << Relay::Misbehaviour::drop;
        QTest::newRow("held past the time-out") << Relay::Misbehaviour::hold;
        QTest::newRow("502") << Relay::Misbehaviour::badGateway;
        QTest::newRow("504") << Relay::Misbehaviour::gatewayTimeout;
        QTest::newRow("unreadable body") << Relay::Misbehaviour::unreadable;
        QTest::newRow("cut body") << Relay::Misbehaviour::cut;
        QTest::newRow("refused") << Relay::Misbehaviour::refused;
    }

    void handOverWithoutAReadableAnswerIsKeptAndNeverSentTwice()
    {
        QFETCH(test::AnswerRelay::Misbehaviour, how);
        // The refused case is the one in which an answer was read, so its expectations are the
        // opposite of the other rows.
        const bool refused = how == test::AnswerRelay::Misbehaviour::refused;
        open({{dish(u"d1"_s, 10), 1}}, 2);
        runTask(DB::rawUpdate(
            u"UPDATE pos_order SET courier_id = 'u-rider', courier_type = 2 WHERE id = ?"_s, {_orderId}));
        reopen();
        test::AnswerRelay relay(_hosts->balancer().baseUrl());
        _hosts->pointBalancerAt(relay.baseUrl());
        relay.misbehave(kExternalPath, how);
        // Forty milliseconds in place of the usual second, so that the held answer runs into the
        // time-out quickly. The setting is shared by the whole process, hence the guard that puts
        // it back even if a check fails.
        if (how == test::AnswerRelay::Misbehaviour::hold)
            Network::setTimeoutSecond(std::chrono::milliseconds(40));
        const auto restore = qScopeGuard([] { Network::setTimeoutSecond(std::chrono::seconds(1)); });
        const Row before = orderRow();
        std::optional<NetworkException> failure;
        // The exception is caught here, not through refusal(), because the test needs its
        // mayHaveArrived flag and not just its text. An error of another type is not caught and
        // fails the test.
        try {
            runTask(_engine->sendToExternal());
        } catch (const NetworkException &e) {
            failure = e;
        }
        QVERIFY(failure);
        QCOMPARE(failure->mayHaveArrived, !refused);
        const QStringList handed = _hosts->balancer().state().restaurants().handedOver();
        if (refused) {
            QVERIFY(handed.isEmpty());
            QCOMPARE(orderRow(), before);
            QVERIFY(!_engine->isExternal());
            return;
        }
        // The service has the order once, and so has the till.
        QCOMPARE(handed, QStringList {_orderId});
        // One request reached the server. Repeating it on its own after a lost answer would show
        // here as 2.
        QCOMPARE(relay.passedOn(kExternalPath), 1);
        const Row row = orderRow();
        QCOMPARE(row.value(u"courier_type"_s).toInt(), 4);
        QCOMPARE(row.value(u"courier_id"_s).toString(), QString());
        QCOMPARE(row.value(u"sync_date"_s).toLongLong(), 0);
        QVERIFY(_engine->isExternal());
        QCOMPARE(reloadedState(), stateOf(*_engine));
    }

    // --- the order's customer ----------------------------------------------------------

    void bindingACustomerDiscountsEveryLine_data()
    {
        QTest::addColumn<double>("groupDiscount");
        QTest::addColumn<double>("percent");
        QTest::newRow("the group's discount is larger") << 10.0 << 10.0;
        QTest::newRow("the customer's own is larger") << 3.0 << 5.0;
    }

    void bindingACustomerDiscountsEveryLine()
    {
        QFETCH(double, groupDiscount);
        QFETCH(double, percent);
        // The customer's own discount is 5 and the group's comes from the data. The larger of the
        // two applies and they are not added: 10 beats 5, and 5 beats 3.
        insertClient(u"client-1"_s, 5, 0, 2, groupDiscount);
        open({{dish(u"d1"_s, 20), 1}, {dish(u"d2"_s, 9.99, {tax(2, TaxType::sales, 7)}), 1}});
        QCOMPARE(runTask(_engine->updateOrderClientId(u"client-1"_s)), u"client-1"_s);
        QCOMPARE(_engine->discountPercent(), percent);
        // The discount is taken from the net price and rounded per line: 10 % of 9.99 is 1.00, and
        // 5 % of it is 0.50. The sales tax is not part of the base.
        for (const PosOrderItem &line : _engine->items())
            QCOMPARE(line.discount, roundDouble(line.price * percent / 100));
        for (const Row &row : rows(u"pos_order_item"_s)) {
            QCOMPARE(row.value(u"discount"_s).toDouble(),
                roundDouble(row.value(u"price"_s).toDouble() * percent / 100));
        }
        QCOMPARE(orderRow().value(u"client_id"_s).toString(), u"client-1"_s);
        QCOMPARE(reloadedState(), stateOf(*_engine));

        // Applying the bound customer again unbinds it.
        QCOMPARE(runTask(_engine->updateOrderClientId(u"client-1"_s)), QString());
        QVERIFY(!_engine->client());
        QCOMPARE(_engine->discountPercent(), 0.0);
        for (const Row &row : rows(u"pos_order_item"_s))
            QCOMPARE(row.value(u"discount"_s).toDouble(), 0.0);
        QCOMPARE(orderRow().value(u"client_id"_s).toString(), QString());
        QCOMPARE(reloadedState(), stateOf(*_engine));
    }

    void aPaidLineKeepsItsMoneyWhenACustomerIsBound()
    {
        // A discount of 10 % and no balance. Two units at 10 are one line until the first is paid
        // through a draft, which cuts it in two.
        insertClient(u"client-1"_s, 10, 0);
        open({{dish(u"d1"_s, 10), 2}});
        const QString key = itemIdToString(_engine->items().first().getItemId());
        const QString draftId = runTask(_engine->partPaymentInvoice({key + u"_0"_s}));
        payNow(pay({{PosPaymentMethod::cash, 10}}), 0, 0, {}, draftId);
        runTask(_engine->updateOrderClientId(u"client-1"_s));
        for (const PosOrderItem &line : _engine->items())
            QCOMPARE(line.discount, line.status == OrderItemStatus::paid ? 0.0 : 1.0);
        // The paid unit keeps its full 10, as its invoice is already written; the open one falls
        // to 9. A discount on both would leave the paid line below the money taken for it.
        QCOMPARE(_engine->totalDue(), 9.0);
        QCOMPARE(reloadedState(), stateOf(*_engine));
    }

    void bindingOnADeliveryOrderTakesTheFirstAddress()
    {
        insertDeliveryConfig();
        insertClient(u"client-1"_s, 0, 0);
        // Stored first and without a zone, so that picking the address by order of insertion would
        // choose the wrong one.
        const PosClientAddress zoneless = insertAddress(u"client-1"_s, 0, QString());
        const PosClientAddress centro = insertAddress(u"client-1"_s, 31, u"Centro"_s);
        open({{dish(u"d1"_s, 10), 1}}, 2);
        runTask(_engine->updateOrderClientId(u"client-1"_s));
        // Addresses with a zone come first; the zone's cheapest rate is taken.
        const Row row = orderRow();
        QCOMPARE(row.value(u"client_address_id"_s).toLongLong(), centro.id);
        QCOMPARE(row.value(u"delivery_rate"_s).toString(), u"Centro"_s);
        QCOMPARE(row.value(u"delivery_price"_s).toDouble(), 3.5);
        QCOMPARE(row.value(u"delivery_exclusive_tax"_s).toDouble(), 0.35);
        // The dish at 10, delivery at 3.5 and its 10 % tax of 0.35.
        QCOMPARE(_engine->total(), 13.85);
        QCOMPARE(_engine->addresses().size(), 2);
        QVERIFY(!_engine->isDeliveryZoneMissing());

        // Choosing the zoneless address looks its zone up on the server.
        QCOMPARE(runTask(_engine->applyClientAddressToOrder(zoneless)), zoneless.syncId);
        QCOMPARE(orderRow().value(u"client_address_sid"_s).toString(), zoneless.syncId);
        QCOMPARE(rows(u"pos_client_address"_s, u"sync_id = ?"_s, {zoneless.syncId})
                     .first()
                     .value(u"delivery_rate"_s)
                     .toString(),
            u"Centro"_s);
        QCOMPARE(reloadedState(), stateOf(*_engine));
    }

    void savingACustomerWithItsAddresses()
    {
        insertDeliveryConfig();
        insertClient(u"client-1"_s, 0, 0);
        const PosClientAddress kept = insertAddress(u"client-1"_s, 40, u"Deusto"_s);
        const PosClientAddress emptied = insertAddress(u"client-1"_s, 41, u"Centro"_s);
        open({{dish(u"d1"_s, 10), 1}}, 2);
        PosClient client = PosClient::fromJsonDB(rows(u"pos_client"_s).first());
        client.firstName = u"Ana"_s;
        PosClientAddress fresh;
        fresh.address1 = u"Gran Via, 1"_s;
        fresh.zip = u"48001"_s;
        // A copy of a stored address with its street emptied: handing it back this way is how the
        // caller asks for the address to be deleted.
        PosClientAddress blank = emptied;
        blank.address1.clear();
        QCOMPARE(runTask(_engine->addClientAndApplyToOrder(client, {fresh, kept, blank})), u"client-1"_s);

        const QList<Row> stored = rows(u"pos_client_address"_s);
        // The new address and the kept one remain; the emptied one is gone.
        QCOMPARE(stored.size(), 2);
        QVERIFY(rows(u"pos_client_address"_s, u"id = ?"_s, {emptied.id}).isEmpty());
        const Row added = rows(u"pos_client_address"_s, u"address1 = ?"_s, {u"Gran Via, 1"_s}).first();
        QVERIFY(!added.value(u"sync_id"_s).toString().isEmpty());
        // The first given address is the order's, by its new sync id.
        QCOMPARE(orderRow().value(u"client_address_id"_s).toLongLong(), 0);
        QCOMPARE(orderRow().value(u"client_address_sid"_s).toString(), added.value(u"sync_id"_s).toString());
        // The new address was given without a zone, so Centro was looked up from its post code
        // before the order took it over.
        QCOMPARE(orderRow().value(u"delivery_rate"_s).toString(), u"Centro"_s);
        QCOMPARE(rows(u"pos_client"_s).first().value(u"first_name"_s).toString(), u"Ana"_s);
        QCOMPARE(rows(u"pos_client"_s).first().value(u"dob"_s).toString(), u"0001-01-01"_s);
        QCOMPARE(reloadedState(), stateOf(*_engine));
    }

    // --- delivery zones, rates and order type ------------------------------------------

    void theZoneOfAnAddress_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("address1");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("zone");
        QTest::newRow("online by the server") << true << u"Calle Mayor, 3"_s << u"48014"_s << u"Deusto"_s;
        QTest::newRow("online outside every zone") << true << u"Calle Mayor, 3"_s << u"28001"_s << QString();
        // The street decides when there is no connection. The spelling, the space before the comma
        // and the house number differ from the stored "GRAN VIA" and must not matter; the post
        // code, which lies outside the zones online, is not used.
        QTest::newRow("offline by the street") << false << u"gran via , 12"_s << u"28001"_s << u"Indautxu"_s;
        QTest::newRow("offline, a wildcard is a letter") << false << u"Gran%, 12"_s << QString() << QString();
        QTest::newRow("offline, unknown street") << false << u"Elcano, 2"_s << QString() << QString();
        // SQLite by itself folds the case of ASCII letters only, so the Ç would not match the
        // stored ç there. This row and the stored street differ in case on purpose.
        QTest::newRow("offline, accented letters in capitals")
            << false << u"PLAÇA REIAL, 1"_s << QString() << u"Ciutat Vella"_s;
    }

    void theZoneOfAnAddress()
    {
        QFETCH(bool, online);
        QFETCH(QString, address1);
        QFETCH(QString, zip);
        QFETCH(QString, zone);
        runTask(DB::insert(u"pos_delivery_street_area"_s,
            Row {{u"id"_s, 1}, {u"restaurant_id"_s, kPaymentRestaurant}, {u"area_id"_s, u"a1"_s},
                {u"area_name"_s, u"Indautxu"_s}, {u"street"_s, u"GRAN VIA"_s}}));
        runTask(DB::insert(u"pos_delivery_street_area"_s,
            Row {{u"id"_s, 2}, {u"restaurant_id"_s, kPaymentRestaurant}, {u"area_id"_s, u"a2"_s},
                {u"area_name"_s, u"Ciutat Vella"_s}, {u"street"_s, u"plaça reial"_s}}));
        insertClient(u"client-1"_s, 0, 0);
        PosClientAddress address = insertAddress(u"client-1"_s, 0, QString(), address1);
        // Changed after the row was stored, so the lookup has to use the address handed to it and
        // not read it back from the table.
        address.zip = zip;
        open({}, 2);
        if (!online)
            goOffline();
        const PosClientAddress found = runTask(_engine->getDeliveryZone(address));
        QCOMPARE(found.deliveryRate, zone);
        QCOMPARE(_hosts->balancer().requests(kZonePath).size(), online ? 1 : 0);
        // The zone found is also written to the stored address, so it is known the next time
        // without a lookup.
        QCOMPARE(rows(u"pos_client_address"_s).first().value(u"delivery_rate"_s).toString(), zone);
    }

    void ratesForZonesCouriersAndFreeDelivery()
    {
        insertDeliveryConfig();
        open({{dish(u"d1"_s, 10), 1}}, 2);
        PosClientAddress address;
        address.deliveryRate = u"Centro"_s;
        const std::optional<PosDeliveryRate> cheapest = runTask(_engine->getNewDeliveryRate(address));
        QVERIFY(cheapest);
        QCOMPARE(cheapest->rate, 3.5);
        // The order now names the zone the address has. An empty answer in that case keeps a rate
        // that was fixed for a certain courier from being replaced by the cheapest one.
        runTask(DB::rawUpdate(u"UPDATE pos_order SET delivery_rate = 'Centro' WHERE id = ?"_s, {_orderId}));
        reopen();
        // The order already carries the zone: nothing changes.
        QVERIFY(!runTask(_engine->getNewDeliveryRate(address)));

        PosUser driver;
        driver.id = u"u-driver"_s;
        driver.courierType = CourierType::car;
        // The car costs 5 in Centro, where the order had no price yet, and 10 % of it is the 0.5
        // of tax.
        QVERIFY(runTask(_engine->saveOrderCourier(driver)));
        QCOMPARE(orderRow().value(u"delivery_price"_s).toDouble(), 5.0);
        QCOMPARE(orderRow().value(u"courier_type"_s).toInt(), 3);
        QCOMPARE(orderRow().value(u"courier_id"_s).toString(), driver.id);
        QCOMPARE(_engine->order()->deliveryExclusiveTax, 0.5);
        QCOMPARE(reloadedState(), stateOf(*_engine));

        // A free-delivery promotion zeroes the amounts but not the rate's name or type.
        PosPromotion free;
        free.id = 77;
        free.restaurantId = kPaymentRestaurant;
        free.customerReceive = PromotionCustomerReceive::freeDelivery;
        // Still valid for the order, so that the re-check on opening keeps it.
        free.participants = PromotionParticipants::allVisitors;
        // Valid on each day of the week, whatever day the test clock stands on.
        free.dayMon = free.dayTue = free.dayWed = free.dayThu = free.dayFri = free.daySat = free.daySun
            = true;
        free.promotionTimes = {PosPromotionTime {}};
        // The promotion asks for one dish d1, which the order has, so its condition holds.
        PosPromotionCondition oneDish;
        oneDish.menuId = u"d1"_s;
        oneDish.howMuch = 1;
        free.conditions = {oneDish};
        runTask(DB::insert(u"pos_promotion"_s, free.toJsonDB()));
        runTask(DB::rawUpdate(
            u"UPDATE pos_order SET promo_id = ? WHERE id = ?"_s, {IdsConverter::toJson({77}), _orderId}));
        reopen();
        // The rate to convert is the bicycle one found earlier, of 3.5 with a base price of 2.5;
        // the order's own courier type, car, does not override it.
        PosDeliveryRate bike = *cheapest;
        const DeliveryRateValues values = _engine->getDeliveryRateParams(bike);
        QCOMPARE(values.deliveryPrice, 0.0);
        QCOMPARE(values.deliveryBasePrice, 0.0);
        QCOMPARE(values.deliveryExclusiveTax, 0.0);
        QCOMPARE(values.deliveryRate, u"Centro"_s);
        QCOMPARE(values.courierType, CourierType::bicycle);
        // With false the promotion is left out of account, and the plain price of the rate comes
        // back.
        QCOMPARE(_engine->getDeliveryRateParams(bike, false).deliveryPrice, 3.5);

        // An outside courier stays outside whatever rate is written.
        runTask(DB::rawUpdate(u"UPDATE pos_order SET courier_type = 4 WHERE id = ?"_s, {_orderId}));
        reopen();
        QCOMPARE(_engine->getDeliveryRateParams(bike).courierType, CourierType::external);
    }

    void switchingTheOrderType()
    {
        insertDeliveryConfig();
        insertClient(u"client-1"_s, 0, 0);
        open({{dish(u"d1"_s, 10), 1}});
        runTask(_engine->updateOrderClientId(u"client-1"_s));

        // The answer is 1 when the order was changed and 0 when it was not, as for the foreign id
        // at the end.
        QCOMPARE(runTask(_engine->updateOrderType(_orderId, 1)), 1);
        Row row = orderRow();
        QCOMPARE(row.value(u"order_type"_s).toInt(), 1);
        QCOMPARE(row.value(u"table_id"_s).toString(), QString());
        // A pick-up is promised for half an hour from now, 1800 seconds. The table is dropped at
        // the same time, as a pick-up has none.
        QCOMPARE(row.value(u"delivery_date"_s).toString(), localTime(1800));
        QCOMPARE(_engine->order()->tableId, QString());
        QCOMPARE(reloadedState(), stateOf(*_engine));

        // Delivery without an address takes the restaurant's cheapest rate.
        QCOMPARE(runTask(_engine->updateOrderType(_orderId, 2)), 1);
        row = orderRow();
        QCOMPARE(row.value(u"delivery_rate"_s).toString(), u"Deusto"_s);
        QCOMPARE(row.value(u"delivery_price"_s).toDouble(), 2.0);
        // The dish at 10, the cheapest rate of 2 and its tax of 0.2. The customer is bound but has
        // no address, so no zone narrows the choice.
        QCOMPARE(_engine->total(), 12.2);

        // Back to a table order, everything that belongs to delivery is cleared, or the old charge
        // would stay in the total. The customer is no part of that and remains bound.
        QCOMPARE(runTask(_engine->updateOrderType(_orderId, 0)), 1);
        row = orderRow();
        QCOMPARE(row.value(u"delivery_rate"_s).toString(), QString());
        QCOMPARE(row.value(u"delivery_price"_s).toDouble(), 0.0);
        QCOMPARE(row.value(u"client_id"_s).toString(), u"client-1"_s);
        QCOMPARE(row.value(u"delivery_date"_s).toString(), QString());
        QCOMPARE(_engine->order()->deliveryDate, QString());
        QCOMPARE(_engine->total(), 10.0);
        QCOMPARE(reloadedState(), stateOf(*_engine));
        // Another order's id changes nothing.
        QCOMPARE(runTask(_engine->updateOrderType(u"other"_s, 1)), 0);
    }

    void deliveryDetailsTakeOnlyTheirTwoColumns()
    {
        open({{dish(u"d1"_s, 10), 1}}, 2);
        // With a courier the third argument is a time in minutes: 25 sets the delivery date to
        // that long from now. The other column takes the date as given.
        QVERIFY(runTask(_engine->saveOrderDeliveryDetails(u"courier_id"_s, u"u-rider"_s, 25)));
        QCOMPARE(orderRow().value(u"courier_id"_s).toString(), u"u-rider"_s);
        QCOMPARE(orderRow().value(u"delivery_date"_s).toString(), localTime(25 * 60));
        QVERIFY(runTask(_engine->saveOrderDeliveryDetails(u"delivery_date"_s, u"2024-05-01 21:00:00"_s)));
        QCOMPARE(_engine->order()->deliveryDate, u"2024-05-01 21:00:00"_s);
        QCOMPARE(reloadedState(), stateOf(*_engine));

        const Row before = orderRow();
        // The name has to be exactly one of the two columns. Text that merely contains one, as in
        // the next line, is turned down as well, so no other column of the order can be written
        // through this call.
        QVERIFY(!runTask(_engine->saveOrderDeliveryDetails(u"status"_s, u"3"_s)));
        QVERIFY(!runTask(_engine->saveOrderDeliveryDetails(u"status = 3, courier_id"_s, u"x"_s)));
        QCOMPARE(orderRow(), before);
    }
};

// The child of the kill test: pays the order on the given database and ends
// at once, without closing anything.
static int payAndDie(int argc, char **argv)
{
    // The engine's tasks need an event loop, which needs an application object. The child builds
    // its own here because it never reaches the one made for the tests.
    QCoreApplication app(argc, argv);
    // Points the database to the parent's file and has to come before the first use of the
    // database, which is the loading of the order below.
    DB::setDocumentsDirectory(qEnvironmentVariable(kChildDocs));
    OrderProvider engine;
    engine.setSession(sessionOf());
    runTask(engine.getOrder(qEnvironmentVariable(kChildOrder), RestaurantIntegration::menuOrder, true));
    // 50 due and 5 of tips, the sum of the two dishes in the parent's test. With these amounts the
    // payment completes the order and uses the invoice number the parent looks for.
    const OrderStatus status = runTask(engine.payOrder(
        pay({{PosPaymentMethod::cash, 30}, {PosPaymentMethod::card, 25}}), std::nullopt, {}, {}, 0, 5, {}));
    // std::_Exit() ends the process without running destructors or exit handlers, so nothing gets
    // a chance to flush or close the database. What the parent finds afterwards was already stored
    // when the payment returned.
    std::_Exit(status == OrderStatus::paid ? 42 : 1);
}

// The child of the kill test runs before any application exists.
static int runOrderPaymentTest(int argc, char **argv)
{
    // Asked before anything else. A child that went on to the tests would run the kill test itself
    // and start a child of its own.
    if (qEnvironmentVariableIsSet(kChildDocs))
        return payAndDie(argc, argv);
    QCoreApplication app(argc, argv);
    TestOrderPayment test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
// The program brings its own main function because the check for the child has to come before the
// usual test start. The moc include after it is needed as the Q_OBJECT class is declared in this
// source file and not in a header.
QUELBY_TEST_OWN_MAIN(runOrderPaymentTest)

#include "tst_order_payment.moc"
