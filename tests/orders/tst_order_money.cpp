// The open order's money under every interleaving of edits, promotions,
// customers, splits, payments, sync rounds and reloads: the shares of a split
// always add up to what is due, the order in memory always equals the order
// read back from the database, and impossible input never reaches either.
#include "db/db.h"
#include "db/db_worker.h"
#include "foreign_lock.h"
#include "helpers/async.h"
#include "helpers/async_mutex.h"
#include "models/helpers/item_id.h"
#include "models/helpers/round_double.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_client.h"
#include "models/pos_client_address.h"
#include "models/pos_delivery_config.h"
#include "models/pos_invoice_item.h"
#include "models/pos_menu.h"
#include "models/pos_promotion.h"
#include "network/network.h"
#include "order_fixture.h"
#include "order_provider_test.h"
#include "order_terminal.h"
#include "orders/line_limits.h"
#include "print_documents.h"
#include "printer/receipt_layout.h"
#include "providers/orders_provider.h"
#include "receipt_rows.h"
#include "refusal.h"
#include "restaurant_fixture.h"

#include "escpos_render.h"
#include "standin_restaurants.h"
#include "standin_state.h"
#include "standin_sync.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>

#include <cmath>
#include <functional>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// A restaurant the stand-in knows, so that sync rounds reach it.
const QString kCasa = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
const QString kZero = u"00000000-0000-0000-0000-000000000000"_s;
const QString kClient = u"client-1"_s;

using Kind = PromotionCustomerReceive;
using Step = std::function<void(OrderProvider &)>;

qint64 wholeCents(double amount)
{
    return std::llround(amount * 100.0);
}

PosPromotionCondition condition(const QString &menuId, qint64 howMuch)
{
    PosPromotionCondition c;
    c.menuId = menuId;
    c.howMuch = howMuch;
    return c;
}

// A promotion open every day at every hour for every visitor.
PosPromotion promotion(qint64 id, Kind kind, const QString &menuId, qint64 howMuch)
{
    PosPromotion p;
    p.id = id;
    p.restaurantId = kCasa;
    p.name = u"Promotion %1"_s.arg(id);
    p.customerReceive = kind;
    p.conditions = {condition(menuId, howMuch)};
    p.conditionType = PromotionConditionType::and_;
    p.participants = PromotionParticipants::allVisitors;
    p.dayMon = p.dayTue = p.dayWed = p.dayThu = p.dayFri = p.daySat = p.daySun = true;
    p.promotionTimes = {PosPromotionTime {}};
    p.numberOfProducts = kind == Kind::buyXGetYFree ? 1 : 0;
    p.discountPercentage = 10;
    return p;
}

// Ten per cent off every two units of A; buy two B, get one free.
const qint64 kTenOff = 7;
const qint64 kThreeForTwo = 5;
// Ten per cent, or 0.70, off each unit of A.
const qint64 kTenOffEach = 8;
const qint64 kFixedOffEach = 9;
// Ten per cent off every two units of A, for walk-in guests only.
const qint64 kWalkInPair = 11;

PosPromotion eachUnitOfA(qint64 id)
{
    if (id == kFixedOffEach) {
        PosPromotion p = promotion(id, Kind::fixedDiscountForEachPromotionalProduct, u"A"_s, 1);
        p.fixedDiscount = 0.7;
        return p;
    }
    return promotion(id, Kind::discountRateForPromotionalProducts, u"A"_s, 1);
}

// A line with a 7 % sales tax on top.
PosOrderItem taxed(PosOrderItem l)
{
    PosTaxData tax;
    tax.id = 1;
    tax.name = u"Sales tax"_s;
    tax.taxType = TaxType::sales;
    tax.percent = 7;
    l.taxData = {tax};
    l.calculateTax();
    return l;
}

PosMenu menuOf(const QString &id, double price, bool weighed = false, bool customPrice = false)
{
    PosMenu m;
    m.id = id;
    m.restaurantId = kCasa;
    m.parentId = u"cat"_s;
    m.name = u"Dish "_s + id;
    m.price = price;
    m.isWeight = weighed;
    m.isCustomPrice = customPrice;
    return m;
}

// The menu entry of a product with the 7 % sales tax of taxed().
PosMenu taxedMenu(const QString &id, double price)
{
    PosMenu m = menuOf(id, price);
    m.taxData = taxed(PosOrderItem {}).taxData;
    return m;
}

PosOrderItem line(const QString &product, double price, qint64 quantity)
{
    PosOrderItem l(product, u"Dish "_s + product, price, quantity, 1);
    l.menuParentId = u"cat"_s;
    l.prepareQtyParts();
    return l;
}

// A line of the weighed product W, 250 g of it.
PosOrderItem weighedLine()
{
    PosOrderItem l = line(u"W"_s, 6.25, 1);
    l.weight = 250;
    return l;
}

PaymentMethodAmounts pay(PosPaymentMethod method, double amount)
{
    PaymentMethodAmounts out;
    out.add(method, amount);
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(std::function<bool(quelby::OrderProvider &)>)
Q_DECLARE_METATYPE(QList<quelby::PosOrderItem>)
Q_DECLARE_METATYPE(quelby::SplitType)
Q_DECLARE_METATYPE(quelby::TaxType)

class TestOrderMoney : public QObject
{
    Q_OBJECT

    std::unique_ptr<OrderTerminal> _t;
    QString _orderId;

    OrderProvider &engine() { return *_t->engine; }

    void start()
    {
        _t = std::make_unique<OrderTerminal>();
        _t->restaurantId = kCasa;
        _t->hosts.signIn();
        Network::setHostResolver(
            [](QString) -> QCoro::Task<QList<QHostAddress>> { co_return {QHostAddress::LocalHost}; });
        _t->signIn(Role::manager);
        _t->tree->sync().setSession(_t->session);
        const QList<PosMenu> menu {menuOf(u"A"_s, 10), menuOf(u"B"_s, 3.33), menuOf(u"C"_s, 7.77),
            menuOf(u"W"_s, 2.5, true), menuOf(u"P"_s, 0, false, true)};
        for (const PosMenu &m : menu)
            runTask(DB::insert(u"pos_menu"_s, m.toJsonDB()));
        for (const PosPromotion &p : {promotion(kTenOff, Kind::discountRateForPromotionalProducts, u"A"_s, 2),
                 promotion(kThreeForTwo, Kind::buyXGetYFree, u"B"_s, 2), eachUnitOfA(kTenOffEach),
                 eachUnitOfA(kFixedOffEach)})
            runTask(DB::insert(u"pos_promotion"_s, p.toJsonDB()));
        PosClient client;
        client.id = kClient;
        client.restaurantId = kCasa;
        client.bonus = 10;
        runTask(DB::insert(u"pos_client"_s, client.toJsonDB()));
        // The menu as the line editor knows it.
        runTask(_t->tree->restaurant().getMenu());
    }

    void open(const QList<PosOrderItem> &lines, qint64 orderType = 0, const QString &orderSql = {})
    {
        _orderId = _t->addOrder(orderType, lines);
        if (!orderSql.isEmpty())
            runTask(DB::rawUpdate(orderSql, {_orderId}));
        runTask(engine().getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        QVERIFY(engine().order());
        settle();
    }

    const PosPromotion &loaded(qint64 id)
    {
        for (const PosPromotion &p : engine().promo()) {
            if (p.id == id)
                return p;
        }
        qFatal("promotion not loaded");
    }

    // Lets every load, sync round and check started so far run to its end.
    void settle()
    {
        QTRY_VERIFY(!engine().loading() && Network::requestsInFlight() == 0);
        drainLoads(8);
        QCoreApplication::processEvents();
        drainLoads(8);
    }

    double paidSum() const
    {
        double paid = 0;
        for (const PosInvoice &i : _t->engine->invoices()) {
            if (i.status == InvoiceStatus::paid)
                paid = roundDouble(paid + i.amount);
        }
        return paid;
    }

    // The shares, when there are any, add up to exactly what is due.
    void verifyShares()
    {
        const OrderProvider &e = engine();
        if (e.parts().isEmpty())
            return;
        // No bill below zero, unless the order holds more money than its
        // total (lines taken off after a payment for the whole order).
        const bool overpaid = wholeCents(paidSum()) > wholeCents(e.total());
        // The units no bill lists are due beside the bills.
        double due = e.unassigned().due;
        for (const PosOrderPart &part : e.parts()) {
            QVERIFY2(overpaid || (wholeCents(part.total) >= 0 && wholeCents(part.due) >= 0),
                qPrintable(part.toString()));
            due = roundDouble(due + part.due);
        }
        if (wholeCents(due) != wholeCents(e.total() - paidSum())) {
            for (const PosOrderPart &part : e.parts())
                qWarning("%s", qPrintable(part.toString()));
        }
        QCOMPARE(wholeCents(due), wholeCents(e.total() - paidSum()));
        QCOMPARE(wholeCents(e.totalDue()), std::max<qint64>(0, wholeCents(e.total() - paidSum())));
    }

    // What a second engine reads of the order equals the engine's memory.
    // The restaurant's one delivery rate, "Centro": 3.50 by bicycle, 40 minutes.
    static void storeBicycleRate()
    {
        PosDeliveryRate bicycle;
        bicycle.name = u"Centro"_s;
        bicycle.rate = 3.5;
        bicycle.basePrice = 3.5;
        bicycle.deliveryTime = 40;
        bicycle.courierType = CourierType::bicycle;
        PosDeliveryConfig delivery;
        delivery.id = u"cfg-1"_s;
        delivery.restaurantId = kCasa;
        delivery.active = true;
        delivery.rates = QList<PosDeliveryRate> {bicycle};
        runTask(DB::insert(u"pos_delivery_config"_s, delivery.toJsonDB()));
    }

    void verifyStored()
    {
        settle();
        // The reading engine must only read: without promotions of its own
        // it re-checks nothing.
        runTask(DB::rawUpdate(u"UPDATE pos_promotion SET restaurant_id = 'elsewhere'"_s));
        OrderProvider fresh(_t->clock);
        fresh.setSession(_t->session);
        runTask(fresh.getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        runTask(DB::rawUpdate(u"UPDATE pos_promotion SET restaurant_id = ?"_s, {kCasa}));
        const QStringList memory = stateOf(engine());
        const QStringList stored = stateOf(fresh);
        if (memory != stored)
            qWarning(
                "memory:\n%s\nstored:\n%s", qPrintable(memory.join(u'\n')), qPrintable(stored.join(u'\n')));
        QCOMPARE(memory, stored);
    }

    // Pays every open share in turn; the last one completes the order, and
    // the invoices then hold exactly its total.
    void payEveryShare()
    {
        const QList<qint64> persons = engine().parts().keys();
        for (qint64 person : persons) {
            const PosOrderPart part = engine().parts().value(person);
            if (part.status == InvoiceStatus::paid)
                continue;
            runTask(engine().payOrder(
                pay(PosPaymentMethod::cash, part.due), std::nullopt, {}, {}, person, 0, {}));
        }
        QCOMPARE(engine().order()->status, OrderStatus::paid);
        QCOMPARE(wholeCents(paidSum()), wholeCents(engine().total()));
    }

    // Each paid invoice that lists lines holds the taxes of exactly those
    // lines, and once the order is paid its invoice lines are worth what was
    // paid (without a service charge): every dish invoiced once.
    void verifyInvoices()
    {
        double paid = 0;
        double listed = 0;
        for (const Row &row : runTask(DB::query(
                 u"pos_invoice"_s, {.where = u"order_id = ? AND status = 1"_s, .whereArgs = {_orderId}}))) {
            const PosInvoice invoice = PosInvoice::fromJsonDB(row);
            paid = roundDouble(paid + invoice.amount);
            double inclusive = 0;
            double exclusive = 0;
            const QList<Row> lines = runTask(
                DB::query(u"pos_invoice_item"_s, {.where = u"invoice_id = ?"_s, .whereArgs = {invoice.id}}));
            for (const Row &lineRow : lines) {
                const PosInvoiceItem item = PosInvoiceItem::fromJsonDB(lineRow);
                inclusive = roundDouble(inclusive + item.inclusiveTax);
                exclusive = roundDouble(exclusive + item.exclusiveTax);
                listed = roundDouble(listed + roundDouble(item.price * double(item.quantity))
                    - item.discountAmount + item.exclusiveTax);
            }
            if (lines.isEmpty())
                continue;
            QCOMPARE(wholeCents(invoice.inclusiveTax), wholeCents(inclusive));
            QCOMPARE(wholeCents(invoice.exclusiveTax), wholeCents(exclusive));
        }
        if (engine().order()->status == OrderStatus::paid)
            QCOMPARE(wholeCents(listed), wholeCents(paid));
    }

    // Every bill asks for exactly the units it lists.
    void verifyBillsListTheirUnits()
    {
        for (const PosOrderPart &part : engine().parts()) {
            double amount = 0;
            for (const PosOrderItem &unit : part.items.value_or(QList<PosOrderItem> {}))
                amount = roundDouble(amount + roundDouble(unit.price * double(unit.quantity)));
            QVERIFY2(wholeCents(part.amount) == wholeCents(amount), qPrintable(part.toString()));
        }
    }

    // A part payment by card of the first unit of the line.
    void payFirstUnitOnItsOwn(const PosOrderItem &line)
    {
        const QString draft
            = runTask(engine().partPaymentInvoice({itemIdToString(line.getItemId()) + u"_0"_s}));
        QVERIFY(!draft.isEmpty());
        runTask(engine().payOrder(
            pay(PosPaymentMethod::card, engine().draftInvoice()->amount), std::nullopt, draft, {}, 0, 0, {}));
        settle();
    }

    PosOrderItem firstLineOf(const QString &product, bool bound)
    {
        for (const PosOrderItem &l : engine().items()) {
            if (l.menuId == product && (l.promoId > 0) == bound)
                return l;
        }
        qFatal("no such line");
    }

private slots:
    void init() { }

    void cleanup()
    {
        if (_t)
            settle();
        _t.reset();
        Network::setHostResolver({});
    }

    // --- a half cent is rounded alike wherever the order's money shows --------

    // The open order, the orders list and the printed receipt show the same
    // service charge and total, with a half cent rounded up on the decimal
    // amount (0.35 × 10 % is 0.035, held by a double as 0.034999…).
    void aHalfCentIsRoundedAlikeEverywhere_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<double>("serviceCharge");
        QTest::addColumn<double>("salesTax");
        QTest::addColumn<qint64>("serviceCents");
        QTest::addColumn<qint64>("totalCents");
        QTest::newRow("10 % service charge on 0.35")
            << 0.35 << qint64(1) << 10.0 << 0.0 << qint64(4) << qint64(39);
        QTest::newRow("10 % service charge on 3 x 0.15")
            << 0.15 << qint64(3) << 10.0 << 0.0 << qint64(5) << qint64(50);
        QTest::newRow("10 % service charge on 0.95")
            << 0.95 << qint64(1) << 10.0 << 0.0 << qint64(10) << qint64(105);
        QTest::newRow("10 % sales tax on 0.35")
            << 0.35 << qint64(1) << 0.0 << 10.0 << qint64(0) << qint64(39);
        QTest::newRow("both on 1.45") << 1.45 << qint64(1) << 10.0 << 10.0 << qint64(15) << qint64(175);
    }
    void aHalfCentIsRoundedAlikeEverywhere()
    {
        QFETCH(double, price);
        QFETCH(qint64, quantity);
        QFETCH(double, serviceCharge);
        QFETCH(double, salesTax);
        QFETCH(qint64, serviceCents);
        QFETCH(qint64, totalCents);
        start();
        const auto setCharge = [this](double percent) {
            runTask(DB::rawUpdate(
                u"UPDATE pos_restaurant SET service_charge = ? WHERE id = ?"_s, {percent, kCasa}));
            runTask(_t->tree->restaurant().getRestaurant());
        };
        // The percent is process-wide: the next test starts without it.
        const auto reset = qScopeGuard([&] { setCharge(0); });
        setCharge(serviceCharge);
        QCOMPARE(RestaurantProvider::serviceCharge(), serviceCharge);
        PosOrderItem l = line(u"A"_s, price, quantity);
        if (salesTax > 0) {
            l.taxData = {tax(1, TaxType::sales, salesTax)};
            l.calculateTax();
        }
        open({l});

        // As the screens show an amount: two decimals of the double held.
        const auto shown = [](double amount) { return QString::number(amount, 'f', 2); };
        const QString total = shown(double(totalCents) / 100);
        QCOMPARE(shown(engine().serviceCharge()), shown(double(serviceCents) / 100));
        QCOMPARE(shown(engine().total()), total);

        OrdersProvider list(_t->clock);
        list.setSession(_t->session);
        drainLoads(8);
        runTask(list.getOrders());
        drainLoads(8);
        const auto listed = std::find_if(list.orders().cbegin(), list.orders().cend(),
            [this](const PosOrder &o) { return o.id == _orderId; });
        QVERIFY(listed != list.orders().cend());
        QCOMPARE(shown(listed->total), total);

        PrintTask task(_orderId, PrintTaskType::receipt);
        task.order = *engine().order();
        task.items = engine().items();
        task.total = engine().total();
        task.subtotal = engine().subtotal();
        task.serviceCharge = engine().serviceCharge();
        task.taxData = engine().taxData();
        PrintContext context = printContext();
        context.serviceCharge = serviceCharge;
        const QString receipt = standin::renderEscPos(buildReceipt(context, networkPrinter(), task), 48);
        QVERIFY2(receiptRows(receipt, u"Total"_s) == QStringList {u"Total "_s + total}, qPrintable(receipt));
        if (serviceCents > 0) {
            const QStringList charge = receiptRows(receipt, u"Service charge"_s);
            QVERIFY2(charge.size() == 1 && charge.first().endsWith(u' ' + shown(double(serviceCents) / 100)),
                qPrintable(receipt));
        }
    }

    // --- the shares of a split follow everything that moves the total ----------

    void sharesFollowEveryChange_data()
    {
        QTest::addColumn<QList<PosOrderItem>>("lines");
        QTest::addColumn<Step>("before");
        QTest::addColumn<Step>("change");
        QTest::addColumn<double>("total");
        const Step nothing = [](OrderProvider &) {};
        const auto apply = [this](qint64 id) {
            return [this, id](OrderProvider &e) { QVERIFY(runTask(e.applyPromocode(loaded(id)))); };
        };
        QTest::newRow("a customer discount")
            << QList {line(u"A"_s, 10, 1), line(u"D"_s, 8, 1)} << nothing
            << Step([](OrderProvider &e) { runTask(e.updateOrderClientId(kClient)); }) << 16.2;
        QTest::newRow("a promotion applied")
            << QList {line(u"A"_s, 10, 2)} << nothing << Step(apply(kTenOff)) << 18.0;
        QTest::newRow("a promotion removed")
            << QList {line(u"A"_s, 10, 2)} << Step(apply(kTenOff))
            << Step([this](OrderProvider &e) { QVERIFY(runTask(e.removePromocode(loaded(kTenOff)))); })
            << 20.0;
        // A third unit of a bound line is more than the deal covers: the
        // re-fit cuts it off at full price.
        QTest::newRow("a re-fit") << QList {line(u"A"_s, 10, 2)} << Step(apply(kTenOff))
                                  << Step([this](OrderProvider &e) {
                                         runTask(e.clcPlus(firstLineOf(u"A"_s, true), 1));
                                     })
                                  << 28.0;
    }

    void sharesFollowEveryChange()
    {
        QFETCH(QList<PosOrderItem>, lines);
        QFETCH(Step, before);
        QFETCH(Step, change);
        QFETCH(double, total);
        start();
        open(lines);
        before(engine());
        settle();
        QVERIFY(runTask(engine().splitOrder(2, SplitType::equal)));
        change(engine());
        settle();
        QCOMPARE(engine().total(), total);
        verifyShares();
        verifyStored();
        payEveryShare();
        verifyStored();
    }

    // --- a bill of a split by person asks for the dishes it lists --------------

    // Three A cut 2 + 1 by a deal for walk-in guests and split by person
    // (the pair to bill 2), then something moves the units under the split.
    // Each bill asks for exactly its units; the units no bill lists are due
    // beside the bills as unassigned, never absorbed by the last bill; and
    // once everything is paid the invoices list every dish once, each with
    // the taxes of its own lines.
    void aBillAsksForTheDishesItLists_data()
    {
        QTest::addColumn<Step>("change");
        QTest::addColumn<QList<double>>("bills");
        QTest::addColumn<int>("unassignedUnits");
        QTest::addColumn<double>("unassigned");
        // The customer's card ends the walk-in deal: the lines merge into
        // one of three (the customer's 10 % off each).
        QTest::newRow("the deal leaves, the lines merge")
            << Step([](OrderProvider &e) { runTask(e.updateOrderClientId(kClient)); }) << QList<double> {9.0}
            << 2 << 18.0;
        // A line another till added reaches the order through a reload.
        QTest::newRow("a line joins from another till") << Step([this](OrderProvider &e) {
            PosOrderItem joined = taxed(line(u"C"_s, 7.77, 1));
            joined.localId = newTimeUuid();
            joined.orderId = _orderId;
            joined.restaurantId = kCasa;
            runTask(DB::insert(u"pos_order_item"_s, joined.toJsonDB()));
            runTask(e.getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        }) << QList<double> {10.0, 18.0} << 1 << 8.31;
    }

    void aBillAsksForTheDishesItLists()
    {
        QFETCH(Step, change);
        QFETCH(QList<double>, bills);
        QFETCH(int, unassignedUnits);
        QFETCH(double, unassigned);
        start();
        PosPromotion walkIn = promotion(kWalkInPair, Kind::discountRateForPromotionalProducts, u"A"_s, 2);
        walkIn.participants = PromotionParticipants::onlyNotRegisteredVisitors;
        runTask(DB::insert(u"pos_promotion"_s, walkIn.toJsonDB()));
        open({line(u"A"_s, 10, 3)});
        QVERIFY(runTask(engine().applyPromocode(loaded(kWalkInPair))));
        settle();
        QCOMPARE(engine().items().size(), 2);
        QList<std::pair<QString, qint64>> assignment;
        for (const PosOrderItem &unit : engine().singleOutItems())
            assignment.append({OrderProvider::unitKey(unit, false), unit.promoId > 0 ? 2 : 1});
        QVERIFY(runTask(engine().splitOrder(2, SplitType::person, assignment)));
        settle();
        QCOMPARE(engine().parts().value(1).total, 10.0);
        QCOMPARE(engine().parts().value(2).total, 18.0);
        QVERIFY(!engine().unassigned().items);

        change(engine());
        settle();
        QList<double> asked;
        for (const PosOrderPart &part : engine().parts())
            asked.append(part.total);
        QCOMPARE(asked, bills);
        verifyBillsListTheirUnits();
        QCOMPARE(engine().unassigned().items.value_or(QList<PosOrderItem> {}).size(), unassignedUnits);
        QCOMPARE(engine().unassigned().due, unassigned);
        verifyShares();
        verifyStored();

        // Every bill paid as shown, then what no bill lists, with no bill
        // chosen: the order is paid, each dish invoiced once.
        for (const PosOrderPart &part : engine().parts().values()) {
            runTask(engine().payOrder(
                pay(PosPaymentMethod::cash, part.due), std::nullopt, {}, {}, part.person, 0, {}));
            verifyStored();
        }
        QCOMPARE(engine().totalDue(), unassigned);
        QCOMPARE(engine().order()->status, OrderStatus::isNew);
        runTask(engine().payOrder(
            pay(PosPaymentMethod::card, engine().totalDue()), std::nullopt, {}, {}, 0, 0, {}));
        QCOMPARE(engine().order()->status, OrderStatus::paid);
        QCOMPARE(wholeCents(paidSum()), wholeCents(engine().total()));
        verifyInvoices();
        verifyStored();
    }

    // After a part payment, the invoice of the rest holds the taxes of its
    // own lines only, not those of the lines paid before: the invoices'
    // taxes add up to the lines' taxes once.
    void anInvoiceHoldsTheTaxesOfItsOwnLines_data()
    {
        QTest::addColumn<TaxType>("type");
        QTest::newRow("a sales tax on top") << TaxType::sales;
        QTest::newRow("VAT in the price") << TaxType::valueAdded;
    }

    void anInvoiceHoldsTheTaxesOfItsOwnLines()
    {
        QFETCH(TaxType, type);
        start();
        const auto withTax = [type](PosOrderItem l) {
            l = taxed(l);
            l.taxData.first().taxType = type;
            l.taxData.first().percent = 10;
            l.calculateTax();
            return l;
        };
        open({withTax(line(u"C"_s, 10, 1)), withTax(line(u"D"_s, 20, 1))});
        double lineTaxes = 0;
        for (const PosOrderItem &l : engine().items())
            lineTaxes = roundDouble(lineTaxes + l.inclusiveTax + l.exclusiveTax);
        QVERIFY(lineTaxes > 0);
        payFirstUnitOnItsOwn(engine().items().first());
        runTask(engine().payOrder(
            pay(PosPaymentMethod::cash, engine().totalDue()), std::nullopt, {}, {}, 0, 0, {}));
        QCOMPARE(engine().order()->status, OrderStatus::paid);
        verifyInvoices();
        double invoiceTaxes = 0;
        for (const PosInvoice &invoice : engine().invoices())
            invoiceTaxes = roundDouble(invoiceTaxes + invoice.inclusiveTax + invoice.exclusiveTax);
        QCOMPARE(wholeCents(invoiceTaxes), wholeCents(lineTaxes));
        verifyStored();
    }

    void anEqualSplitAfterAPartPaymentAddsUpToWhatIsDue()
    {
        start();
        open({line(u"A"_s, 10, 3), line(u"C"_s, 7.77, 1)});
        QVERIFY(runTask(engine().applyPromocode(loaded(kTenOff))));
        settle();
        QVERIFY(engine().discountsPromo() > 0);
        // One unit of the discounted line is paid on its own first.
        payFirstUnitOnItsOwn(firstLineOf(u"A"_s, true));
        QVERIFY(runTask(engine().splitOrder(2, SplitType::equal)));
        settle();
        verifyShares();
        verifyStored();
        payEveryShare();
        verifyStored();
    }

    // Money paid for the whole order before an equal split lowers every
    // bill alike: none goes below zero, and paying them settles the order.
    void anEqualSplitAfterAPaymentForTheWholeOrder()
    {
        start();
        open({line(u"A"_s, 10, 2), line(u"C"_s, 7.77, 1)});
        runTask(engine().payOrder(pay(PosPaymentMethod::cash, 20), std::nullopt, {}, {}, 0, 0, {}));
        settle();
        QVERIFY(runTask(engine().splitOrder(2, SplitType::equal)));
        settle();
        verifyShares();
        const QList<PosOrderPart> bills = engine().parts().values();
        QCOMPARE(bills.size(), 2);
        QCOMPARE(wholeCents(bills.first().due), 389);
        QCOMPARE(wholeCents(bills.last().due), 388);
        payEveryShare();
        verifyStored();
    }

    // Paying one unit of a discounted line on its own leaves every other
    // unit its discount: the order's total stays, and the equal bills after
    // it share what is left evenly.
    void aPartPaymentKeepsThePromotion_data()
    {
        QTest::addColumn<qint64>("promotion");
        QTest::addColumn<bool>("withTax");
        QTest::addColumn<double>("total");
        QTest::newRow("ten per cent") << kTenOffEach << false << 27.0;
        QTest::newRow("0.70 off") << kFixedOffEach << false << 27.9;
        QTest::newRow("ten per cent, sales tax") << kTenOffEach << true << 28.89;
        QTest::newRow("0.70 off, sales tax") << kFixedOffEach << true << 29.85;
    }

    void aPartPaymentKeepsThePromotion()
    {
        QFETCH(qint64, promotion);
        QFETCH(bool, withTax);
        QFETCH(double, total);
        start();
        open({withTax ? taxed(line(u"A"_s, 10, 3)) : line(u"A"_s, 10, 3)});
        QVERIFY(runTask(engine().applyPromocode(loaded(promotion))));
        settle();
        QCOMPARE(wholeCents(engine().total()), wholeCents(total));
        const PosOrderItem bound = firstLineOf(u"A"_s, true);
        QCOMPARE(bound.quantity, 3);
        const QString draft
            = runTask(engine().partPaymentInvoice({itemIdToString(bound.getItemId()) + u"_0"_s}));
        QVERIFY(!draft.isEmpty());
        const double unit = engine().draftInvoice()->amount;
        runTask(engine().payOrder(pay(PosPaymentMethod::cash, unit), std::nullopt, draft, {}, 0, 0, {}));
        settle();
        // Both halves keep their units' discount.
        QCOMPARE(wholeCents(engine().total()), wholeCents(total));
        QCOMPARE(wholeCents(engine().totalDue()), wholeCents(total - unit));
        for (const PosOrderItem &l : engine().items()) {
            QCOMPARE(l.promoId, promotion);
            QCOMPARE(wholeCents(l.discountPromo), wholeCents(bound.discountPromo / 3 * double(l.quantity)));
        }
        verifyStored();
        QVERIFY(runTask(engine().splitOrder(2, SplitType::equal)));
        settle();
        verifyShares();
        const QList<PosOrderPart> bills = engine().parts().values();
        QCOMPARE(bills.size(), 2);
        QVERIFY2(std::abs(wholeCents(bills.first().due) - wholeCents(bills.last().due)) <= 1,
            qPrintable(bills.first().toString() + u" / "_s + bills.last().toString()));
        payEveryShare();
        QCOMPARE(wholeCents(paidSum()), wholeCents(total));
        verifyStored();
    }

    // What the guests paid stays as they paid it: a line paid on its own,
    // and every line of a split order once a bill of it is paid. The engine
    // refuses the change, whichever screen asks, and no bill goes negative.
    void changesOfWhatIsPaidAreRefused_data()
    {
        QTest::addColumn<bool>("split");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("lines paid on their own") << false << u"item_paid"_s;
        QTest::newRow("a split with a paid bill") << true << u"order_read_only"_s;
    }

    void changesOfWhatIsPaidAreRefused()
    {
        QFETCH(bool, split);
        QFETCH(QString, refusal);
        start();
        open({weighedLine(), line(u"A"_s, 10, 3)});
        QVERIFY(runTask(engine().applyPromocode(loaded(kTenOffEach))));
        settle();
        if (split) {
            QVERIFY(runTask(engine().splitOrder(2, SplitType::equal)));
            settle();
            const PosOrderPart first = engine().parts().value(1);
            runTask(
                engine().payOrder(pay(PosPaymentMethod::cash, first.due), std::nullopt, {}, {}, 1, 0, {}));
            settle();
            QVERIFY(engine().readOnly());
        } else {
            // One unit of each line is paid on its own.
            QStringList units;
            for (const PosOrderItem &l : engine().items())
                units.append(itemIdToString(l.getItemId()) + u"_0"_s);
            const QString draft = runTask(engine().partPaymentInvoice(units));
            runTask(engine().payOrder(pay(PosPaymentMethod::cash, engine().draftInvoice()->amount),
                std::nullopt, draft, {}, 0, 0, {}));
            settle();
        }
        const auto target = [this, split](const QString &product) {
            PosOrderItem found;
            for (const PosOrderItem &l : engine().items()) {
                if (l.menuId == product && (split || l.status == OrderItemStatus::paid))
                    found = l;
            }
            return found;
        };
        const PosOrderItem dish = target(u"A"_s);
        const PosOrderItem scale = target(u"W"_s);
        QVERIFY(!dish.menuId.isEmpty() && !scale.menuId.isEmpty());
        const QList<Row> lines = tableRows(u"pos_order_item"_s);
        const QStringList memory = stateOf(engine());
        const double total = engine().total();
        QList<std::pair<QString, std::function<void()>>> changes {
            {u"minus"_s, [&] { runTask(engine().clcMinus(dish)); }},
            {u"plus"_s, [&] { runTask(engine().clcPlus(dish, 1)); }},
            {u"remove"_s, [&] { runTask(engine().clcDismiss(dish)); }},
            {u"weight"_s, [&] { runTask(engine().clcWeight(scale, 500)); }},
            {u"price"_s, [&] { runTask(engine().clcPrice(dish, 1)); }},
            {u"extra"_s, [&] { runTask(engine().clcPlusExtra(dish, menuOf(u"C"_s, 7.77))); }},
            {u"variant"_s,
                [&] { runTask(engine().clcSelectOption(dish, menuOf(u"V"_s, 8.88), menuOf(u"A"_s, 10))); }},
            {u"clear"_s, [&] { runTask(engine().clearOrder(engine().orderId())); }},
        };
        // A split's paid bill also keeps its promotions and its customer
        // discount.
        if (split) {
            // A new line, or a delivery charge, moves every bill's share.
            changes.append({u"new line"_s, [&] { runTask(engine().addMenuItem(menuOf(u"B"_s, 3.33))); }});
            changes.append({u"new line with options"_s, [&] {
                                runTask(engine().addItemWithOptions({{kZero, line(u"C"_s, 7.77, 1)}}, {}));
                            }});
            changes.append({u"copy"_s, [&] { runTask(engine().clcCopy(dish)); }});
            PosDeliveryRate zone;
            zone.name = u"Deusto"_s;
            zone.rate = 2;
            PosDeliveryConfig delivery;
            delivery.id = u"cfg-1"_s;
            delivery.restaurantId = kCasa;
            delivery.active = true;
            delivery.rates = QList<PosDeliveryRate> {zone};
            runTask(DB::insert(u"pos_delivery_config"_s, delivery.toJsonDB()));
            changes.append({u"delivery order"_s, [&] { runTask(engine().updateOrderType(_orderId, 2)); }});
            changes.append(
                {u"promotion off"_s, [&] { runTask(engine().removePromocode(loaded(kTenOffEach))); }});
            changes.append(
                {u"promotion on"_s, [&] { runTask(engine().applyPromocode(loaded(kFixedOffEach))); }});
            changes.append({u"customer"_s, [&] { runTask(engine().updateOrderClientId(kClient)); }});
            changes.append({u"customer saved"_s, [&] {
                                PosClient client;
                                client.id = kClient;
                                client.bonus = 10;
                                runTask(engine().addClientAndApplyToOrder(client, {}));
                            }});
            changes.append({u"customer's address"_s, [&] {
                                PosClientAddress address;
                                address.clientId = kClient;
                                address.syncId = u"address-1"_s;
                                address.address1 = u"Calle Mayor 1"_s;
                                address.deliveryRate = u"Centro"_s;
                                runTask(engine().applyClientAddressToOrder(address));
                            }});
        }
        for (const auto &[name, change] : changes) {
            QVERIFY2(quelby::test::refusal(change) == refusal, qPrintable(name));
            settle();
            QCOMPARE(tableRows(u"pos_order_item"_s), lines);
            QCOMPARE(stateOf(engine()), memory);
            QCOMPARE(engine().total(), total);
        }
        verifyShares();
        verifyStored();
    }

    // "Clear order" judges what is paid in the transaction that deletes: a
    // payment of another till that a sync round stores right after the
    // clear began (the server's lines of the order, one of them paid, or a
    // paid bill of a split) is never deleted by it, here nor, after the
    // next orders round, on the server. A clear that comes after the
    // payment is refused and the staff are told why.
    void aClearKeepsWhatAnotherTillPaidMeanwhile_data() { changesOfWhatIsPaidAreRefused_data(); }

    void aClearKeepsWhatAnotherTillPaidMeanwhile()
    {
        QFETCH(bool, split);
        QFETCH(QString, refusal);
        start();
        PosOrderItem dish = line(u"A"_s, 10, 2);
        dish.localId = newTimeUuid();
        open({dish, line(u"B"_s, 3.33, 1)}, 0, u"UPDATE pos_order SET sync_date = 0 WHERE id = ?"_s);
        // The order as the server holds it after this till's round.
        PosSync mark = syncMark(1700000000000, PosSync::kOrders);
        mark.restaurantId = kCasa;
        runTask(DB::insert(u"pos_sync"_s, mark.toJsonDB()));
        SyncProvider sync(_t->clock, 3'600'000, {}, std::chrono::milliseconds(3'600'000));
        sync.setSession(_t->session);
        QTRY_VERIFY(sync.lastSync());
        QVERIFY(runTask(sync.syncOrders(false, true)));
        settle();
        standin::StandinSync &server = _t->hosts.balancer().state().restaurants().sync();
        const auto serverLines = [&server, this] {
            return server.records(kCasa, u"order_items"_s,
                [this](const QJsonObject &l) { return l.value(u"order_id"_s) == _orderId; });
        };
        QCOMPARE(serverLines().size(), 2);

        // Another till's payment, as the server now holds it.
        const qint64 merged = 1700000000001;
        PosInvoice paid = PosInvoice::makeNew(kCasa, u"t1"_s, _orderId, u"u-other"_s, split ? 1 : 0,
            _t->clock.now().toString(u"yyyy-MM-dd HH:mm:ss"_s));
        paid.paymentMethod = PosPaymentMethod::cash;
        paid.amount = 10;
        paid.status = InvoiceStatus::paid;
        paid.paidDate = paid.created;
        paid.updated = paid.created;
        paid.syncDate = merged;
        QJsonObject order = *server.record(kCasa, u"orders"_s, _orderId);
        if (split) {
            order.insert(u"split_type"_s, enumCode(SplitType::equal));
            order.insert(u"split_person"_s, 2);
        }
        QJsonArray lines;
        QList<Row> lineRows;
        for (const Row &row : tableRows(u"pos_order_item"_s, u"order_id = ?"_s, {_orderId})) {
            PosOrderItem l = PosOrderItem::fromJsonDB(row);
            if (!split && l.localId == dish.localId)
                l.status = OrderItemStatus::paid;
            lines.append(l.toJson().toJsonObject());
            lineRows.append(l.toJsonDB());
        }
        QJsonObject invoice = paid.toJson().toJsonObject();
        invoice.insert(u"invoice_items"_s, QJsonArray());
        server.publish(kCasa,
            {{u"orders"_s, QJsonArray {order}}, {u"order_items"_s, QJsonObject {{_orderId, lines}}},
                {u"invoices"_s, QJsonArray {invoice}}});

        // The round stores it right after the clear's first step: the
        // server's lines, the split and the payment, on the database worker.
        const Row invoiceRow = paid.toJsonDB();
        const QString orderId = _orderId;
        std::optional<QCoro::Task<bool>> clearing;
        QFuture<void> merging;
        {
            DbGate gate;
            clearing.emplace(engine().clearOrder(_orderId));
            merging = DbWorker::instance().submit([lineRows, invoiceRow, orderId, split, merged] {
                DbConnection &c = DbWorker::instance().openConnection();
                c.transaction([&](DbConnection &db) {
                    for (const Row &row : lineRows) {
                        db.rawDelete(
                            u"DELETE FROM pos_order_item WHERE local_id = ?"_s, {row.value(u"local_id"_s)});
                        db.insert(u"pos_order_item"_s, row);
                    }
                    if (split) {
                        db.rawUpdate(u"UPDATE pos_order SET split_type = ?, split_person = 2, sync_date = ? "
                                     u"WHERE id = ?"_s,
                            {enumCode(SplitType::equal), merged, orderId});
                    }
                    db.insert(u"pos_invoice"_s, invoiceRow);
                });
            });
            gate.open();
        }
        const QString told = quelby::test::refusal([&] { runTask(std::move(*clearing)); });
        merging.waitForFinished();
        settle();
        // Whether the clear came before the payment or after it, every line
        // the server holds is stored here; only a clear after the payment is
        // refused.
        QVERIFY2(told.isEmpty() || told == refusal, qPrintable(told));
        QCOMPARE(tableRows(u"pos_order_item"_s, u"order_id = ?"_s, {_orderId}).size(), 2);
        if (!split) {
            const QList<Row> kept = tableRows(u"pos_order_item"_s, u"local_id = ?"_s, {dish.localId});
            QCOMPARE(kept.size(), 1);
            QCOMPARE(kept.first().value(u"status"_s).toLongLong(), enumCode(OrderItemStatus::paid));
        }
        // A second clear, after the payment, is refused and changes nothing.
        QCOMPARE(quelby::test::refusal([&] { runTask(engine().clearOrder(_orderId)); }), refusal);
        QCOMPARE(tableRows(u"pos_order_item"_s, u"order_id = ?"_s, {_orderId}).size(), 2);

        // The next orders round leaves the lines and the payment on the server.
        QVERIFY(runTask(sync.syncOrders(false, true)));
        settle();
        QCOMPARE(serverLines().size(), 2);
        QCOMPARE(tableRows(u"pos_order_item"_s, u"order_id = ?"_s, {_orderId}).size(), 2);
        QCOMPARE(tableRows(u"pos_invoice"_s, u"order_id = ? AND status = ?"_s,
                     {_orderId, enumCode(InvoiceStatus::paid)})
                     .size(),
            1);
    }

    // A customer bound after a part payment discounts what is still open:
    // the paid line and its extras keep what the guest paid for them.
    void aCustomerLeavesAPaidLineAndItsExtras()
    {
        start();
        PosOrderItem dish = line(u"A"_s, 10, 1);
        dish.localId = newTimeUuid();
        PosOrderItem extra = line(u"C"_s, 7.77, 1);
        extra.localParentId = dish.localId;
        extra.prepareQtyParts(1);
        open({dish, line(u"B"_s, 3.33, 1)});
        runTask(DB::insert(u"pos_order_item"_s, [&] {
            extra.orderId = _orderId;
            extra.restaurantId = kCasa;
            extra.localId = newTimeUuid();
            return extra.toJsonDB();
        }()));
        runTask(engine().getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        settle();
        const QString draft = runTask(engine().partPaymentInvoice({dish.localId + u"_0"_s}));
        QVERIFY(!draft.isEmpty());
        runTask(engine().payOrder(
            pay(PosPaymentMethod::cash, engine().draftInvoice()->amount), std::nullopt, draft, {}, 0, 0, {}));
        settle();

        runTask(engine().updateOrderClientId(kClient));
        settle();
        for (const PosOrderItem &l : engine().items()) {
            const bool paid = l.status == OrderItemStatus::paid;
            QCOMPARE(l.discount, paid ? 0.0 : roundDouble(l.price * double(l.quantity) / 10));
            for (const PosOrderItem &o : engine().getItemOptions(l))
                QCOMPARE(o.discount, paid ? 0.0 : roundDouble(o.price * double(o.quantity) / 10));
        }
        QCOMPARE(engine().getItemOptions(firstLineOf(u"A"_s, false)).size(), 1);
        verifyStored();
    }

    // An equal split among more persons than any bill is split among (as
    // another till or the server may store it) is no split: the order is
    // paid as a whole, and the terminal builds no share per person.
    void aSplitAmongImpossiblyManyPersonsIsNone()
    {
        start();
        open({line(u"A"_s, 10, 2)}, 0,
            u"UPDATE pos_order SET split_person = 100000, split_type = 1 WHERE id = ?"_s);
        runTask(DB::rawUpdate(
            u"INSERT INTO pos_order_split (restaurant_id, order_id, person, local_id, "
            "item_id, local_item_id, item_index, created, is_deleted) "
            "SELECT restaurant_id, id, 1, '', 0, '', 0, created, 0 FROM pos_order WHERE id = ?"_s,
            {_orderId}));
        runTask(engine().getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        settle();
        QVERIFY(engine().parts().isEmpty());
        QCOMPARE(runTask(engine().payOrder(pay(PosPaymentMethod::cash, 20), std::nullopt, {}, {}, 0, 0, {})),
            OrderStatus::paid);
    }

    void deliveryBillsIncludeTheCharge_data()
    {
        QTest::addColumn<SplitType>("type");
        QTest::addColumn<QList<double>>("shares");
        QTest::newRow("equal") << SplitType::equal << QList<double> {6.25, 6.25};
        QTest::newRow("by person") << SplitType::person << QList<double> {8.0 + 1.25, 2.0 + 1.25};
    }

    void deliveryBillsIncludeTheCharge()
    {
        QFETCH(SplitType, type);
        QFETCH(QList<double>, shares);
        start();
        open({line(u"D"_s, 8, 1), line(u"E"_s, 2, 1)}, 2,
            u"UPDATE pos_order SET delivery_price = 2.5 WHERE id = ?"_s);
        QCOMPARE(engine().total(), 12.5);
        QList<std::pair<QString, qint64>> assignment;
        if (type == SplitType::person) {
            for (const PosOrderItem &l : engine().items())
                assignment.append({itemIdToString(l.getItemId()) + u"_0"_s, l.menuId == u"D"_s ? 1 : 2});
        }
        QVERIFY(runTask(engine().splitOrder(2, type, assignment)));
        QList<double> totals;
        for (const PosOrderPart &part : engine().parts())
            totals.append(part.total);
        QCOMPARE(totals, shares);
        verifyShares();
        verifyStored();
        payEveryShare();
    }

    // The courier always takes the order; a split with a paid bill keeps the
    // delivery charge its bills were paid with, whether the hand-over comes
    // from the open order or from the order list.
    void aCourierTakesAPaidSplitAtItsCharge_data()
    {
        QTest::addColumn<bool>("billPaid");
        QTest::addColumn<bool>("fromTheList");
        QTest::addColumn<double>("charge");
        QTest::newRow("no bill paid: the courier's rate") << false << false << 3.5;
        QTest::newRow("a paid bill: the charge stays") << true << false << 2.5;
        QTest::newRow("a paid bill, from the order list") << true << true << 2.5;
    }

    void aCourierTakesAPaidSplitAtItsCharge()
    {
        QFETCH(bool, billPaid);
        QFETCH(bool, fromTheList);
        QFETCH(double, charge);
        start();
        storeBicycleRate();
        open({line(u"D"_s, 8, 1), line(u"E"_s, 2, 1)}, 2,
            u"UPDATE pos_order SET delivery_rate = 'Centro', delivery_price = 2.5 WHERE id = ?"_s);
        QVERIFY(runTask(engine().splitOrder(2, SplitType::equal)));
        settle();
        if (billPaid) {
            runTask(engine().payOrder(
                pay(PosPaymentMethod::cash, engine().parts().value(1).due), std::nullopt, {}, {}, 1, 0, {}));
            settle();
            QVERIFY(engine().readOnly());
        }
        const QString orderId = _orderId;
        if (fromTheList) {
            open({line(u"A"_s, 10, 1)});
            _orderId = orderId;
        }
        PosUser rider;
        rider.id = u"u-rider"_s;
        rider.courierType = CourierType::bicycle;
        QCOMPARE(runTask(engine().deliverOrder(rider, fromTheList ? orderId : QString())),
            OrderStatusKitchen::delivery);
        settle();
        QCOMPARE(engine().orderId(), orderId);
        const Row row = tableRows(u"pos_order"_s, u"id = ?"_s, {orderId}).first();
        QCOMPARE(row.value(u"status_kitchen"_s).toInt(), 3);
        QCOMPARE(row.value(u"courier_id"_s).toString(), rider.id);
        QCOMPARE(row.value(u"delivery_price"_s).toDouble(), charge);
        QCOMPARE(engine().total(), 10 + charge);
        verifyShares();
        verifyStored();
        payEveryShare();
    }

    // A new courier of the same kind moves the expected delivery time; the
    // engine holds the time stored, so handing the order to the same courier
    // again, from the open order or the order list, keeps it.
    void aHandOverKeepsTheDeliveryTimeItStored_data()
    {
        QTest::addColumn<bool>("fromTheList");
        QTest::newRow("from the open order") << false;
        QTest::newRow("from the order list") << true;
    }

    void aHandOverKeepsTheDeliveryTimeItStored()
    {
        QFETCH(bool, fromTheList);
        start();
        storeBicycleRate();
        open({line(u"A"_s, 10, 1)}, 2,
            u"UPDATE pos_order SET delivery_rate = 'Centro', delivery_price = 3.5, courier_type = 2, "
            u"courier_id = 'u-first', delivery_date = '2020-01-01 10:00:00' WHERE id = ?"_s);
        const QString orderId = _orderId;
        const auto storedDate = [&orderId] {
            return tableRows(u"pos_order"_s, u"id = ?"_s, {orderId})
                .first()
                .value(u"delivery_date"_s)
                .toString();
        };
        PosUser rider;
        rider.id = u"u-rider"_s;
        rider.courierType = CourierType::bicycle;
        const auto handOver = [&] {
            if (fromTheList) {
                open({line(u"B"_s, 3.33, 1)});
                _orderId = orderId;
            }
            QCOMPARE(runTask(engine().deliverOrder(rider, fromTheList ? orderId : QString())),
                OrderStatusKitchen::delivery);
            settle();
        };
        handOver();
        const QString expected
            = _t->clock.now().toLocalTime().addSecs(40 * 60).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        QCOMPARE(storedDate(), expected);
        QCOMPARE(engine().order()->deliveryDate, expected);
        verifyStored();

        _t->clock.advanceSecs(600);
        handOver();
        QCOMPARE(storedDate(), expected);
        QCOMPARE(engine().order()->deliveryDate, expected);
        verifyStored();
    }

    // --- a reload is one step under the engine's mutex --------------------------

    void anEditDuringAReloadKeepsThePromotion()
    {
        start();
        // The "+" on the free unit of a three-for-two deal, with or without
        // the reload a sync round starts just before it.
        const auto plusOnTheDeal = [this](bool duringReload) {
            open({line(u"B"_s, 3.33, 3)});
            QVERIFY(runTask(engine().applyPromocode(loaded(kThreeForTwo))));
            settle();
            QCOMPARE(engine().total(), 6.66);
            const PosOrderItem free = firstLineOf(u"B"_s, true);
            if (duringReload)
                fireAndForget(
                    engine().getOrder(_orderId, RestaurantIntegration::menuOrder, true), u"reload"_s);
            runTask(engine().clcPlus(free, 1));
            settle();
        };
        plusOnTheDeal(false);
        // Four units, one of them free.
        QCOMPARE(wholeCents(engine().total()), wholeCents(9.99));
        verifyStored();
        plusOnTheDeal(true);
        QCOMPARE(wholeCents(engine().total()), wholeCents(9.99));
        verifyStored();
    }

    void freeUnitsBeyondTheDealGoBackToFullPrice()
    {
        start();
        open({line(u"B"_s, 3.33, 3)});
        QVERIFY(runTask(engine().applyPromocode(loaded(kThreeForTwo))));
        settle();
        // Two free units on a deal that gives one, as a "+" that raced the
        // deal's re-check left them: the next re-check takes one back.
        const PosOrderItem free = firstLineOf(u"B"_s, true);
        runTask(DB::rawUpdate(
            u"UPDATE pos_order_item SET quantity = quantity * 2, discount_promo = discount_promo * 2 "
            "WHERE local_id = ?"_s,
            {free.localId}));
        runTask(engine().getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        settle();
        QCOMPARE(wholeCents(engine().total()), wholeCents(9.99));
        qint64 freeUnits = 0;
        for (const PosOrderItem &l : engine().items())
            freeUnits += l.promoId == kThreeForTwo ? l.quantity : 0;
        QCOMPARE(freeUnits, 1);
        verifyStored();
    }

    // --- every change waits for the mutex and respects another's edit lock ------

    void aForeignLockRefusesEveryChange_data()
    {
        QTest::addColumn<std::function<bool(OrderProvider &)>>("step");
        QTest::addColumn<QString>("refusal");
        const auto row = [](const char *name, std::function<bool(OrderProvider &)> f, const QString &code) {
            QTest::newRow(name) << std::move(f) << code;
        };
        row(
            "copy a bound line", [](OrderProvider &e) { return runTask(e.clcCopy(e.items().first())) > 0; },
            u"order_locked"_s);
        row("take a line out of its promotion",
            [](OrderProvider &e) { return runTask(e.removePromocodeItem(e.items().first())); }, {});
        row(
            "write the customer discount",
            [](OrderProvider &e) {
                runTask(e.updateDiscount());
                return true;
            },
            u"order_locked"_s);
        // A deal that gives one free unit fewer than the lines hold: a
        // re-fit that would take one back.
        row("re-fit a promotion",
            [this](OrderProvider &e) {
                PosPromotion surplus = loaded(kThreeForTwo);
                for (PosPromotionCondition &c : surplus.conditions)
                    c.qtyToApply = c.type == 0 ? -1 : 0;
                return runTask(e.changePromocodePart(surplus, 0));
            },
            {});
    }

    void aForeignLockRefusesEveryChange()
    {
        QFETCH(std::function<bool(OrderProvider &)>, step);
        QFETCH(QString, refusal);
        start();
        open({line(u"B"_s, 3.33, 3)});
        QVERIFY(runTask(engine().applyPromocode(loaded(kThreeForTwo))));
        settle();
        _t->clock.advanceSecs(3600);
        holdForeignLock(_t->hosts, engine(), kCasa, _orderId, _t->clock.now());
        settle();
        const QList<Row> lines = tableRows(u"pos_order_item"_s);
        const QList<Row> order = tableRows(u"pos_order"_s);
        const QStringList memory = stateOf(engine());
        bool changed = false;
        QCOMPARE(quelby::test::refusal([&] { changed = step(engine()); }), refusal);
        QVERIFY(!changed);
        settle();
        QCOMPARE(tableRows(u"pos_order_item"_s), lines);
        QCOMPARE(tableRows(u"pos_order"_s), order);
        QCOMPARE(stateOf(engine()), memory);
    }

    void anAddressWaitsForTheMutex()
    {
        start();
        open({line(u"A"_s, 10, 1)}, 0, u"UPDATE pos_order SET client_id = 'client-1' WHERE id = ?"_s);
        PosClientAddress address;
        address.id = 41;
        address.syncId = u"addr-41"_s;
        address.clientId = kClient;
        address.restaurantId = kCasa;
        address.address1 = u"Calle Mayor, 3"_s;
        address.deliveryRate = u"Centro"_s;
        runTask(DB::insert(u"pos_client_address"_s, address.toJsonDB()));

        std::optional<AsyncMutex::Guard> held;
        held.emplace(runTask(OrderProviderTest::lock(engine())));
        bool done = false;
        fireAndForget(
            [](OrderProvider *e, PosClientAddress a, bool *finished) -> QCoro::Task<> {
                co_await e->applyClientAddressToOrder(a);
                *finished = true;
            }(&engine(), address, &done),
            u"apply address"_s);
        drainLoads(12);
        QCoreApplication::processEvents();
        drainLoads(12);
        // Held off by the edit in progress: neither the row nor memory moved.
        QVERIFY(!done);
        QCOMPARE(tableRows(u"pos_order"_s).first().value(u"client_address_id"_s).toLongLong(), 0);
        QCOMPARE(engine().order()->clientAddressId, 0);
        held.reset();
        QTRY_VERIFY(done);
        QCOMPARE(engine().order()->clientAddressId, 41);
        verifyStored();
    }

    // --- impossible input --------------------------------------------------------

    void impossibleInputIsRefused_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<QString>("refusal");
        const auto add = [](PosOrderItem l) {
            return Step([l](OrderProvider &e) { runTask(e.addItemWithOptions({{kZero, l}}, {})); });
        };
        QTest::newRow("no units") << add(line(u"C"_s, 7.77, 0)) << u"quantity_invalid"_s;
        QTest::newRow("minus two units") << add(line(u"C"_s, 7.77, -2)) << u"quantity_invalid"_s;
        QTest::newRow("a negative price") << add(line(u"C"_s, -7.77, 1)) << u"price_invalid"_s;
        PosOrderItem scanned = line(u"W"_s, 2.5, 1);
        scanned.weight = -250;
        QTest::newRow("a negative scanned weight") << add(scanned) << u"weight_invalid"_s;
        scanned.weight = 0;
        QTest::newRow("a weighed line of no weight") << add(scanned) << u"weight_invalid"_s;
        QTest::newRow("weighed without a weight")
            << Step([](OrderProvider &e) { runTask(e.addMenuItem(menuOf(u"W"_s, 2.5, true), 0)); })
            << u"weight_invalid"_s;
        QTest::newRow("a negative custom price")
            << Step([](OrderProvider &e) { runTask(e.addMenuItem(menuOf(u"P"_s, 0, false, true), 0, -5)); })
            << u"price_invalid"_s;
        QTest::newRow("a weight set to zero")
            << Step([](OrderProvider &e) { runTask(e.clcWeight(e.items().last(), 0)); })
            << u"weight_invalid"_s;
        QTest::newRow("a price set below zero")
            << Step([](OrderProvider &e) { runTask(e.clcPrice(e.items().first(), -1)); })
            << u"price_invalid"_s;
        QTest::newRow("no units more")
            << Step([](OrderProvider &e) { runTask(e.clcPlus(e.items().first(), 0)); })
            << u"quantity_invalid"_s;
        QTest::newRow("999,999 units more")
            << Step([](OrderProvider &e) { runTask(e.clcPlus(e.items().first(), 999'999)); })
            << u"quantity_invalid"_s;
        QTest::newRow("one unit past the bound")
            << Step([](OrderProvider &e) { runTask(e.clcPlus(e.items().first(), kMaxLineQuantity)); })
            << u"quantity_invalid"_s;
    }

    void impossibleInputIsRefused()
    {
        QFETCH(Step, step);
        QFETCH(QString, refusal);
        start();
        open({line(u"A"_s, 10, 1), weighedLine()});
        const QList<Row> lines = tableRows(u"pos_order_item"_s);
        const QStringList memory = stateOf(engine());
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(quelby::test::refusal([&] { step(engine()); }), refusal);
        QVERIFY2(clock.elapsed() < 2000, "a refusal answers at once");
        settle();
        QCOMPARE(tableRows(u"pos_order_item"_s), lines);
        QCOMPARE(stateOf(engine()), memory);
    }

    // A menu price change after the order was taken: each line's price and
    // tax come from one price, in memory as in its row, after every step.
    void aMenuPriceChangeKeepsLinesInStep_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("tax");
        QTest::newRow("loaded") << Step([](OrderProvider &) {}) << 10.70 << 0.70;
        QTest::newRow("one more unit")
            << Step([](OrderProvider &e) { runTask(e.clcPlus(e.items().first())); }) << 21.40 << 1.40;
        // The new unit is sold at the menu's new price, on a line of its own.
        QTest::newRow("one more from the menu")
            << Step([](OrderProvider &e) { runTask(e.addMenuItem(taxedMenu(u"A"_s, 12))); }) << 23.54 << 1.54;
    }

    void aMenuPriceChangeKeepsLinesInStep()
    {
        QFETCH(Step, step);
        QFETCH(double, total);
        QFETCH(double, tax);
        start();
        // Taken at 10.00 plus 7 % sales tax; the menu asks 12.00 since.
        runTask(DB::rawUpdate(u"UPDATE pos_menu SET price = 12 WHERE id = 'A'"_s));
        open({taxed(line(u"A"_s, 10, 1))});
        step(engine());
        settle();
        QCOMPARE(engine().total(), total);
        QCOMPARE(engine().taxData().size(), 1);
        QCOMPARE(engine().taxData().first().amount, tax);
        const QList<Row> rows = runTask(DB::query(u"pos_order_item"_s, {}));
        QCOMPARE(rows.size(), engine().items().size());
        for (const PosOrderItem &held : engine().items()) {
            PosOrderItem ownTax = held;
            ownTax.calculateTax();
            QCOMPARE(held.exclusiveTax, ownTax.exclusiveTax);
            const auto row = std::find_if(rows.cbegin(), rows.cend(),
                [&](const Row &r) { return r.value(u"local_id"_s).toString() == held.localId; });
            QVERIFY(row != rows.cend());
            QCOMPARE(row->value(u"price"_s).toDouble(), held.price);
            QCOMPARE(row->value(u"quantity"_s).toLongLong(), held.quantity);
            QCOMPARE(row->value(u"exclusive_tax"_s).toDouble(), held.exclusiveTax);
        }
        verifyStored();
    }

    void aLineUpToTheBoundIsKept()
    {
        start();
        open({line(u"A"_s, 10, 1)});
        QCOMPARE(runTask(engine().clcPlus(engine().items().first(), kMaxLineQuantity - 1)), kMaxLineQuantity);
        settle();
        QCOMPARE(engine().total(), 10.0 * double(kMaxLineQuantity));
        verifyStored();
    }

    // A line from the server with more unit parts than a line within the
    // quantity bound can hold, or with units beyond the bound, is stored as
    // it came and counted whole: one unit copy for the line in bills, no edit
    // acting on it, removed whole. The line beside it is shared out and
    // edited as ever.
    void aServerLineBeyondTheBoundIsCountedWhole_data()
    {
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<qint64>("parts");
        QTest::addColumn<qint64>("units"); // the line's unit copies
        QTest::addColumn<QString>("edit"); // what lowering it by one gives
        QTest::newRow("units and parts up to the bound")
            << kMaxLineQuantity << kMaxLineQuantity << kMaxLineQuantity << QString();
        QTest::newRow("one part too many")
            << qint64(5) << qint64(kMaxLineParts + 1) << qint64(1) << u"quantity_invalid"_s;
        QTest::newRow("60,000 parts for two units")
            << qint64(2) << qint64(60'000) << qint64(1) << u"quantity_invalid"_s;
        QTest::newRow("units and parts beyond the bound")
            << qint64(20'000) << qint64(20'000) << qint64(1) << u"quantity_invalid"_s;
    }

    void aServerLineBeyondTheBoundIsCountedWhole()
    {
        QFETCH(qint64, quantity);
        QFETCH(qint64, parts);
        QFETCH(qint64, units);
        QFETCH(QString, edit);
        start();
        PosOrder order(newTimeUuid());
        order.restaurantId = kCasa;
        order.tableId = u"t1"_s;
        order.code = u"A-7"_s;
        order.created = u"2024-05-01 13:00:00"_s;
        order.updated = order.created;
        PosOrderItem large = line(u"A"_s, 10, quantity);
        large.parts = QList<PosOrderItemPart>(parts, PosOrderItemPart {{}, 1, 1});
        PosOrderItem beside = line(u"B"_s, 3.33, 2);
        QJsonArray lines;
        for (PosOrderItem *l : {&large, &beside}) {
            l->localId = newTimeUuid();
            l->orderId = order.id;
            l->restaurantId = kCasa;
            l->created = order.created;
            lines.append(l->toJson().toJsonObject());
        }
        _t->hosts.balancer().state().restaurants().sync().publish(kCasa,
            {{u"orders"_s, QJsonArray {order.toJson().toJsonObject()}},
                {u"order_items"_s, QJsonObject {{order.id, lines}}}});
        // A round of a terminal that has synchronised before.
        PosSync mark = syncMark(1700000000000, PosSync::kOrders);
        mark.restaurantId = kCasa;
        runTask(DB::insert(u"pos_sync"_s, mark.toJsonDB()));
        SyncProvider sync(_t->clock, 3'600'000, {}, std::chrono::milliseconds(3'600'000));
        sync.setSession(_t->session);
        QTRY_VERIFY(sync.lastSync());
        QVERIFY(runTask(sync.syncOrders(false, true)));

        // Stored as the server sent it.
        const QList<Row> stored = runTask(
            DB::query(u"pos_order_item"_s, {.where = u"local_id = ?"_s, .whereArgs = {large.localId}}));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(PosOrderItem::fromJsonDB(stored.first()).parts.size(), parts);

        _orderId = order.id;
        runTask(engine().getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        QVERIFY(engine().order());
        settle();
        QCOMPARE(engine().items().size(), 2);
        const double whole = roundDouble(10.0 * double(quantity) + 6.66);
        QCOMPARE(engine().total(), whole);

        // The bill of each person holds what its units are worth.
        const QList<PosOrderItem> copies = engine().singleOutItems();
        QCOMPARE(copies.size(), units + 2);
        QList<std::pair<QString, qint64>> assignment;
        for (const PosOrderItem &u : copies)
            assignment.append({OrderProvider::unitKey(u, true), u.menuId == u"A"_s ? 1 : 2});
        QVERIFY(runTask(engine().splitOrder(2, SplitType::person, assignment)));
        settle();
        QTRY_COMPARE(engine().parts().size(), 2);
        QCOMPARE(engine().parts().value(1).amount, roundDouble(10.0 * double(quantity)));
        QCOMPARE(engine().parts().value(2).amount, 6.66);
        verifyShares();
        QVERIFY(runTask(engine().cancelSplitOrder()));
        settle();

        const auto held = [this](const QString &product) {
            for (const PosOrderItem &l : engine().items()) {
                if (l.menuId == product)
                    return l;
            }
            return PosOrderItem();
        };
        const QString refused = refusal([&] { runTask(engine().clcMinus(held(u"A"_s))); });
        QCOMPARE(refused, edit);
        settle();
        QCOMPARE(held(u"A"_s).quantity, edit.isEmpty() ? quantity - 1 : quantity);
        QCOMPARE(runTask(engine().clcPlus(held(u"B"_s))), 3);
        settle();
        runTask(engine().clcDismiss(held(u"A"_s)));
        settle();
        QCOMPARE(engine().items().size(), 1);
        QCOMPARE(engine().total(), 9.99);
        verifyStored();
    }

    // --- a lock renewal after the engine went --------------------------------------

    void aLockRenewalEndsQuietlyWhenTheEngineGoes()
    {
        OrderFixture f(kCasa, u"money-token"_s);
        f.start();
        f.storeRestaurant([](PosRestaurant &r) { r.waitLockTime = 5; });
        f.orderId = f.storeOrder();
        f.openEngine();
        QTRY_VERIFY(Network::requestsInFlight() == 0);
        drainLoads(8);
        // The server keeps the lock ours but close to its end: each answer
        // makes the engine ask again, slowly.
        const QJsonObject own {{u"device_id"_s, OrderFixture::kDevice}, {u"user_id"_s, u"u-owner"_s},
            {u"order_id"_s, f.orderId}, {u"event"_s, u"edit"_s},
            {u"time"_s, f.clock->now().toUTC().addSecs(60).toString(Qt::ISODateWithMs)}};
        standin::Fault slow = standin::Fault::jsonAnswer(
            {{u"status"_s, u"ok"_s}, {u"items"_s, QJsonObject {{f.orderId, own}}}});
        slow.delayMs = 200;
        f.hosts->balancer().setFault(f.lockPath(), slow);
        f.hosts->balancer().clearRequests();
        runTask(DB::insert(u"pos_menu"_s, menuOf(u"A"_s, 10).toJsonDB()));
        runTask(f.engine->addMenuItem(menuOf(u"A"_s, 10)));
        // The renewal's check asks again; the engine goes while it waits.
        QTRY_VERIFY(f.hosts->balancer().requests(f.lockPath()).size() >= 2);
        f.engine.reset();
        QTRY_COMPARE(Network::requestsInFlight(), 0);
        QCoreApplication::processEvents();
        drainLoads(8);
        f.stop();
    }

    // --- random operations ---------------------------------------------------------

    void randomOperationsKeepTheMoneyRight_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("steps");
        for (quint32 seed : {11u, 23u, 37u, 41u})
            QTest::newRow(qPrintable(u"seed %1"_s.arg(seed))) << seed << 60;
    }

    void randomOperationsKeepTheMoneyRight()
    {
        QFETCH(quint32, seed);
        QFETCH(int, steps);
        start();
        QRandomGenerator random(seed);
        const QList<PosMenu> dishes {menuOf(u"A"_s, 10), menuOf(u"B"_s, 3.33), menuOf(u"C"_s, 7.77)};
        QStringList done;
        int refused = 0;
        int orders = 1;
        const auto anyPromotion = [&random] {
            const qint64 ids[] = {kTenOff, kThreeForTwo, kTenOffEach, kFixedOffEach};
            return ids[random.bounded(4)];
        };
        // A's lines come with or without a sales tax on top.
        const auto dishA = [&random](qint64 quantity) {
            return random.bounded(2) ? taxed(line(u"A"_s, 10, quantity)) : line(u"A"_s, 10, quantity);
        };
        open({dishA(2), line(u"B"_s, 3.33, 3)});
        const auto anyLine = [&]() -> std::optional<PosOrderItem> {
            QList<PosOrderItem> open;
            for (const PosOrderItem &l : engine().items()) {
                if (l.status != OrderItemStatus::paid)
                    open.append(l);
            }
            if (open.isEmpty())
                return std::nullopt;
            return open.at(random.bounded(int(open.size())));
        };
        for (int step = 0; step < steps; ++step) {
            const int kind = random.bounded(16);
            QString name;
            bool accepted = false;
            try {
                switch (kind) {
                case 0:
                case 1: {
                    name = u"add"_s;
                    runTask(engine().addMenuItem(dishes.at(random.bounded(int(dishes.size())))));
                    break;
                }
                case 2: {
                    name = u"minus"_s;
                    if (const auto l = anyLine())
                        runTask(engine().clcMinus(*l));
                    break;
                }
                case 3: {
                    name = u"remove"_s;
                    if (const auto l = anyLine())
                        runTask(engine().clcDismiss(*l));
                    break;
                }
                case 4: {
                    name = u"copy"_s;
                    if (const auto l = anyLine())
                        runTask(engine().clcCopy(*l));
                    break;
                }
                case 5: {
                    name = u"customer"_s;
                    runTask(engine().updateOrderClientId(kClient));
                    break;
                }
                case 6: {
                    name = u"promotion on"_s;
                    runTask(engine().applyPromocode(loaded(anyPromotion())));
                    break;
                }
                case 7: {
                    name = u"promotion off"_s;
                    runTask(engine().removePromocode(loaded(anyPromotion())));
                    break;
                }
                case 8: {
                    name = u"split"_s;
                    if (random.bounded(3) == 0) {
                        runTask(engine().cancelSplitOrder());
                    } else {
                        runTask(engine().splitOrder(2 + random.bounded(2), SplitType::equal));
                    }
                    break;
                }
                case 9: {
                    name = u"part payment"_s;
                    const QList<PosOrderItem> units = engine().singleOutItems();
                    if (units.isEmpty())
                        break;
                    const PosOrderItem unit = units.at(random.bounded(int(units.size())));
                    const QString draft
                        = runTask(engine().partPaymentInvoice({OrderProvider::unitKey(unit, true)}));
                    if (!draft.isEmpty()) {
                        runTask(
                            engine().payOrder(pay(PosPaymentMethod::cash, engine().draftInvoice()->amount),
                                std::nullopt, draft, {}, 0, 0, {}));
                    }
                    break;
                }
                case 10:
                case 11: {
                    name = u"pay"_s;
                    const PosPaymentMethod method
                        = random.bounded(2) ? PosPaymentMethod::cash : PosPaymentMethod::card;
                    QList<qint64> open;
                    for (const PosOrderPart &part : engine().parts()) {
                        if (part.status != InvoiceStatus::paid)
                            open.append(part.person);
                    }
                    if (!open.isEmpty()) {
                        const qint64 person = open.at(random.bounded(int(open.size())));
                        runTask(engine().payOrder(pay(method, engine().parts().value(person).due),
                            std::nullopt, {}, {}, person, 0, {}));
                    } else if (engine().parts().isEmpty() && engine().totalDue() > 0) {
                        // Half now, or the rest.
                        const double amount
                            = random.bounded(2) ? roundDouble(engine().totalDue() / 2) : engine().totalDue();
                        runTask(engine().payOrder(pay(method, amount), std::nullopt, {}, {}, 0, 0, {}));
                    }
                    break;
                }
                case 12: {
                    name = u"sync round"_s;
                    // The round lands in the middle of the next step.
                    fireAndForget([](SyncProvider *sync) -> QCoro::Task<> { co_await sync->syncOrders(); }(
                                                             &_t->tree->sync()),
                        u"sync round"_s);
                    break;
                }
                case 13: {
                    name = u"reload"_s;
                    fireAndForget(
                        engine().getOrder(_orderId, RestaurantIntegration::menuOrder, true), u"reload"_s);
                    break;
                }
                case 14: {
                    // What a screen forbids, asked of the engine all the same.
                    name = u"change a paid line"_s;
                    QList<PosOrderItem> paid;
                    for (const PosOrderItem &l : engine().items()) {
                        if (l.status == OrderItemStatus::paid)
                            paid.append(l);
                    }
                    if (paid.isEmpty())
                        break;
                    const PosOrderItem l = paid.at(random.bounded(int(paid.size())));
                    switch (random.bounded(4)) {
                    case 0:
                        runTask(engine().clcMinus(l));
                        break;
                    case 1:
                        runTask(engine().clcPlus(l, 1));
                        break;
                    case 2:
                        runTask(engine().clcDismiss(l));
                        break;
                    default:
                        runTask(engine().clcPrice(l, 1));
                        break;
                    }
                    accepted = true;
                    break;
                }
                default: {
                    name = u"plus"_s;
                    if (const auto l = anyLine())
                        runTask(engine().clcPlus(*l, 1 + random.bounded(3)));
                    break;
                }
                }
            } catch (const std::exception &e) {
                ++refused;
                name += u" refused: "_s + QString::fromUtf8(e.what());
            }
            done.append(name);
            if (kind == 12 || kind == 13)
                continue;
            settle();
            const QString trail = done.join(u", "_s);
            QVERIFY2(!accepted, qPrintable(trail));
            verifyShares();
            if (QTest::currentTestFailed())
                qWarning("after: %s", qPrintable(trail));
            if (engine().order() && engine().order()->status == OrderStatus::paid)
                QVERIFY2(wholeCents(paidSum()) >= wholeCents(engine().total()), qPrintable(trail));
            verifyStored();
            if (QTest::currentTestFailed()) {
                qWarning("after: %s", qPrintable(trail));
                return;
            }
            if (!engine().order() || engine().order()->status == OrderStatus::paid
                || engine().items().isEmpty()) {
                open({dishA(1 + random.bounded(3)), line(u"B"_s, 3.33, 2)});
                ++orders;
            }
        }
        settle();
        verifyShares();
        verifyStored();
        qInfo("seed %u: %d steps over %d orders, %d refused", seed, steps, orders, refused);
    }
};

QTEST_MAIN(TestOrderMoney)
#include "tst_order_money.moc"
