// The shift reports computed from the local database: the cash-shift report
// to the cent over a small shift, which orders it covers, and the couriers'
// settlement.
#include "models/helpers/round_double.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_invoice.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "store_fixture.h"
#include "stores/report_store.h"
#include "time_zone_rule.h"

#include <QTest>

#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// Local time as text, in the same format as the creation time of the orders it is compared with.
const QString kShiftStart = u"2024-05-01 08:00:00"_s;

PosTaxData vat(qint64 id, double percent)
{
    PosTaxData t;
    t.id = id;
    t.name = u"VAT %1"_s.arg(percent);
    t.taxType = TaxType::valueAdded;
    t.percent = percent;
    return t;
}

// The defaults describe a paid order of r1 that the kitchen has processed, so a test names only
// what differs. Designated initializers must follow the order of the members, so moving a member
// breaks the calls.
struct OrderSpec
{
    QString id = {};
    QString code = {};
    QString created = {};
    OrderStatus status = OrderStatus::paid;
    qint64 orderType = 0;
    OrderStatusKitchen kitchen = OrderStatusKitchen::processed;
    OrderCloseReason closeReason = OrderCloseReason::none;
    double deliveryPrice = 0;
    double deliveryExclusiveTax = 0;
    QString externalSystem = {};
    qint64 guestCount = 0;
    QString courierId = {};
    QString restaurantId = u"r1"_s;
};

// Stores the order without its total. The totals the tests expect follow from the lines, the
// delivery price and the service charge.
void addOrder(const OrderSpec &spec)
{
    PosOrder o(spec.id);
    o.restaurantId = spec.restaurantId;
    o.code = spec.code;
    o.created = spec.created;
    o.status = spec.status;
    o.orderType = spec.orderType;
    o.statusKitchen = spec.kitchen;
    o.closeReason = spec.closeReason;
    o.deliveryPrice = spec.deliveryPrice;
    o.deliveryExclusiveTax = spec.deliveryExclusiveTax;
    o.externalSystem = spec.externalSystem;
    o.guestCount = spec.guestCount;
    o.courierId = spec.courierId;
    StoreFixture::insert(u"pos_order"_s, o.toJsonDB());
}

// Discounts are amounts for the whole line, not per piece. A line with a localParentId is an
// option of that line and does not count as a dish.
struct LineSpec
{
    QString orderId = {};
    QString menuId = {};
    double price = 0;
    qint64 quantity = 1;
    double discount = 0;
    double discountPromo = 0;
    QList<PosTaxData> taxes = {};
    qint64 grouping = 0;
    QString localParentId = {};
    qint64 itemParentId = 0;
    double exclusiveTax = 0;
};

// Returns the new local id so that a following line can name this one as its parent, as the sauce
// does with the steak.
QString line(const LineSpec &spec)
{
    PosOrderItem item(spec.menuId, u"Dish"_s, spec.price, spec.quantity, 1);
    item.localId = newTimeUuid();
    item.orderId = spec.orderId;
    item.restaurantId = u"r1"_s;
    item.discount = spec.discount;
    item.discountPromo = spec.discountPromo;
    item.taxData = spec.taxes;
    item.grouping = spec.grouping;
    item.localParentId = spec.localParentId;
    item.itemParentId = spec.itemParentId;
    item.exclusiveTax = spec.exclusiveTax;
    StoreFixture::insert(u"pos_order_item"_s, item.toJsonDB());
    return item.localId;
}

// Tips are kept apart from the amount. The status defaults to paid; a removed invoice is stored
// too, and the reports are expected to leave it out.
void invoice(const QString &orderId, PosPaymentMethod method, double amount, double tips = 0,
    InvoiceStatus status = InvoiceStatus::paid)
{
    PosInvoice i;
    i.id = newTimeUuid();
    i.orderId = orderId;
    i.restaurantId = u"r1"_s;
    i.paymentMethod = method;
    i.amount = amount;
    i.tips = tips;
    i.status = status;
    StoreFixture::insert(u"pos_invoice"_s, i.toJsonDB());
}

PosPaymentType paymentType(PosPaymentMethod method, const QString &name)
{
    PosPaymentType t;
    t.id = enumCode(method);
    t.paymentMethod = enumCode(method);
    t.name = name;
    t.displayPos = true;
    return t;
}

// Only top categories are given a filter. Products and options keep 0 and have to find theirs by
// way of their parents.
PosMenu reportMenuEntry(const QString &id, const QString &parent, qint64 filterId = 0)
{
    PosMenu m;
    m.id = id;
    m.parentId = parent;
    m.filterId = filterId;
    return m;
}

// The num equals the id, so the filters have the same order by either.
PosMenuFilter filter(qint64 id, const QString &name, const QString &nameEs)
{
    PosMenuFilter f;
    f.id = id;
    f.name = name;
    f.nameEs = nameEs;
    f.num = id;
    return f;
}

// The restaurant cache of the fixture: 10 % service charge, two payment
// types, two menu filters over two categories, and 21 % VAT on delivery.
ReportStore::Cache cache()
{
    ReportStore::Cache c;
    // A percentage on the line price before discounts: 2 x 5.00 becomes 11.00, and a discount of
    // 1.00 then leaves 10.00.
    c.serviceCharge = 10;
    // In ascending id, as the restaurant cache holds them.
    c.paymentTypes.insert(PosPaymentMethod::cash, paymentType(PosPaymentMethod::cash, u"Cash"_s));
    c.paymentTypes.insert(PosPaymentMethod::card, paymentType(PosPaymentMethod::card, u"Card"_s));
    c.menuFilters = {filter(1, u"Food"_s, u"Comida"_s), filter(2, u"Drinks"_s, u"Bebidas"_s)};
    // The categories are held in this list and not in menuMap, and they are the entries that carry
    // a filter. Their parent is the all-zero id that marks the top level.
    c.topCategories = {reportMenuEntry(u"cat-food"_s, QString::fromUtf16(kZeroUuid), 1),
        reportMenuEntry(u"cat-drinks"_s, QString::fromUtf16(kZeroUuid), 2)};
    // The map links each entry to its parent, so the sauce needs two steps, over steak, to reach
    // cat-food.
    c.menuMap.insert(u"steak"_s, reportMenuEntry(u"steak"_s, u"cat-food"_s));
    c.menuMap.insert(u"wine"_s, reportMenuEntry(u"wine"_s, u"cat-drinks"_s));
    c.menuMap.insert(u"sauce"_s, reportMenuEntry(u"sauce"_s, u"steak"_s));
    PosDeliveryConfig delivery;
    delivery.taxData = vat(1, 21);
    c.deliveryConfig = delivery;
    return c;
}

PosCashShift shift()
{
    PosCashShift s(u"shift"_s);
    s.startDate = kShiftStart;
    return s;
}

// Gives an empty list for a section that is absent as well as for one without rows. Tests that
// need to tell the two apart look at the optional itself.
QStringList texts(const std::optional<QList<CashShiftReportRow>> &rows)
{
    QStringList out;
    if (!rows)
        return out;
    for (const CashShiftReportRow &row : *rows)
        out.append(row.title + u'=' + row.col1);
    return out;
}

// Compares money as whole cents. The multiplication by 100 can leave a tiny binary remainder,
// which qRound64 removes.
qint64 reportCents(double amount)
{
    return qRound64(roundDouble(amount) * 100);
}

} // namespace

// Each test gets a new fixture, cache and store. The usual course is to insert orders, lines and
// invoices, change _cache where needed, and then run a report, which computes its figures from
// what is stored at that moment.
class TestReportStore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StoreFixture> _f;
    // Tests may change this after init(), since the store asks for it through a callback instead
    // of keeping the state it was created with.
    ReportStore::Cache _cache;
    std::unique_ptr<ReportStore> _store;

    ReportStore &reports() { return *_store; }

    // The paid order of two lines: 2 x 5.00 with 1.00 off, 1 x 3.00 with a
    // promotion of 0.50.
    void twoLineOrder(const QString &externalSystem, double deliveryExclusiveTax = 0)
    {
        addOrder({.id = u"o1"_s,
            .code = u"A-001"_s,
            .created = u"2024-05-01 10:00:00"_s,
            .deliveryExclusiveTax = deliveryExclusiveTax,
            .externalSystem = externalSystem});
        line({.orderId = u"o1"_s, .menuId = u"steak"_s, .price = 5, .quantity = 2, .discount = 1});
        line({.orderId = u"o1"_s, .menuId = u"wine"_s, .price = 3, .discountPromo = 0.5});
    }

private slots:
    void init()
    {
        _f = std::make_unique<StoreFixture>();
        _cache = cache();
        // The lambda returns a copy of _cache each time it is called, so a change made between two
        // reports shows in the second.
        _store = std::make_unique<ReportStore>(_f->context(), [this] { return _cache; });
    }
    void cleanup()
    {
        // The store was built on the context of the fixture, so it has to go first.
        _store.reset();
        _f.reset();
    }

    void aPaidOrderWithServiceCharge_data()
    {
        QTest::addColumn<QString>("externalSystem");
        QTest::addColumn<double>("deliveryExclusiveTax");
        QTest::addColumn<double>("total");

        // 2 x 5 x 1.1 - 1 + 3 x 1.1 - 0.5
        QTest::newRow("own channel") << QString() << 0.0 << 12.8;
        // The exclusive tax on delivery is added on top: 12.80 + 0.70 = 13.50. In the row for the
        // outside channel the same 0.70 is ignored: 10.00 - 1.00 + 3.00 - 0.50 = 11.50.
        QTest::newRow("own channel, delivery exclusive tax") << QString() << 0.7 << 13.5;
        // No service charge and no delivery exclusive tax.
        QTest::newRow("outside channel") << u"glovo"_s << 0.7 << 11.5;
    }

    void aPaidOrderWithServiceCharge()
    {
        QFETCH(QString, externalSystem);
        QFETCH(double, deliveryExclusiveTax);
        QFETCH(double, total);
        twoLineOrder(externalSystem, deliveryExclusiveTax);

        const std::optional<CashShiftReport> report = runTask(reports().getCashShiftReport(shift()));
        QVERIFY(report);
        QCOMPARE(reportCents(report->total), reportCents(total));
        // With a single order the average equals the total.
        QCOMPARE(reportCents(report->avg), reportCents(total));
        // 1.00 off the first line and 0.50 of promotion on the second. The service charge does not
        // change the discounts, so the figure is the same for each channel.
        QCOMPARE(reportCents(report->discounts), 150);
        QCOMPARE(report->qty, 3);
        // The lines have no grouping and the order no guest count, so the order counts as one
        // guest.
        QCOMPARE(report->guests, 1);
        QCOMPARE(report->clients, 1);
        // Order type 0 counts as indoor; type 2, used for deliveries in the other tests, counts as
        // outdoor.
        QCOMPARE(report->indoorQty, 1);
        QCOMPARE(reportCents(report->indoorTotal), reportCents(total));
        QCOMPARE(report->firstNum, u"A-001"_s);
        QCOMPARE(report->lastNum, u"A-001"_s);
        QCOMPARE(report->date, u"2024-05-01 13:04:05"_s);
    }

    void aSmallShiftToTheCent()
    {
        // Dine-in, paid: a steak with its sauce for guest 1, wine for guest 2.
        addOrder({.id = u"o1"_s, .code = u"A-001"_s, .created = u"2024-05-01 10:00:00"_s, .guestCount = 6});
        // The guest count of 6 on the order must lose against the groupings of its lines, which
        // name guests 1 and 2.
        const QString steak = line({.orderId = u"o1"_s,
            .menuId = u"steak"_s,
            .price = 5,
            .quantity = 2,
            .discount = 1,
            .taxes = {vat(1, 21)},
            .grouping = 1});
        line({.orderId = u"o1"_s,
            .menuId = u"wine"_s,
            .price = 3,
            .discountPromo = 0.5,
            .taxes = {vat(2, 10)},
            .grouping = 2});
        // The sauce hangs on the steak through localParentId. It adds its price to the order, but
        // nothing to the number of dishes.
        line({.orderId = u"o1"_s,
            .menuId = u"sauce"_s,
            .price = 0.5,
            .taxes = {vat(1, 21)},
            .grouping = 2,
            .localParentId = steak});
        // Only the first two of these count. The removed invoice of 99 is large enough to show at
        // once if it slipped into the cash row.
        invoice(u"o1"_s, PosPaymentMethod::cash, 10);
        invoice(u"o1"_s, PosPaymentMethod::card, 4, 1);
        invoice(u"o1"_s, PosPaymentMethod::cash, 99, 0, InvoiceStatus::removed);

        // Delivery, paid: 12.10 delivery under 21 % VAT.
        addOrder({.id = u"o2"_s,
            .code = u"A-002"_s,
            .created = u"2024-05-01 11:00:00"_s,
            .orderType = 2,
            .deliveryPrice = 12.1});
        // 8.00 with 10 % service charge is 8.80, and with the delivery of 12.10 the order comes to
        // the 20.90 paid below. The delivery price bears no service charge.
        line({.orderId = u"o2"_s, .menuId = u"steak"_s, .price = 8, .taxes = {vat(1, 21)}});
        invoice(u"o2"_s, PosPaymentMethod::card, 20.9, 2);

        addOrder({.id = u"o3"_s,
            .code = u"A-003"_s,
            .created = u"2024-05-01 11:30:00"_s,
            .status = OrderStatus::canceled});
        // The canceled wine keeps its service charge in the canceled total, 4.40, but stays out of
        // sales, taxes and menu groups.
        line({.orderId = u"o3"_s, .menuId = u"wine"_s, .price = 4, .taxes = {vat(2, 10)}});
        addOrder({.id = u"o4"_s,
            .code = u"A-004"_s,
            .created = u"2024-05-01 12:00:00"_s,
            .status = OrderStatus::removed,
            .kitchen = OrderStatusKitchen::removed});
        // 2.00 with the service charge gives the removed total of 2.20.
        line({.orderId = u"o4"_s, .menuId = u"steak"_s, .price = 2});

        // Outside the report: waste, before the shift, another restaurant,
        // still open.
        addOrder({.id = u"x1"_s,
            .code = u"X-1"_s,
            .created = u"2024-05-01 12:10:00"_s,
            .closeReason = OrderCloseReason::waste});
        addOrder({.id = u"x2"_s, .code = u"X-2"_s, .created = u"2024-05-01 07:59:59"_s});
        addOrder(
            {.id = u"x3"_s, .code = u"X-3"_s, .created = u"2024-05-01 12:20:00"_s, .restaurantId = u"r2"_s});
        addOrder({.id = u"x4"_s,
            .code = u"X-4"_s,
            .created = u"2024-05-01 12:30:00"_s,
            .status = OrderStatus::isNew});
        // Each order that must stay out gets a line and a cash invoice of 50, so letting one in
        // would upset the total, the menu groups and the cash row together.
        for (const QString &id : {u"x1"_s, u"x2"_s, u"x3"_s, u"x4"_s}) {
            line({.orderId = id, .menuId = u"steak"_s, .price = 50});
            invoice(id, PosPaymentMethod::cash, 50);
        }

        std::optional<CashShiftReport> report = runTask(reports().getCashShiftReport(shift()));
        QVERIFY(report);
        // o1: 10.00 + 2.80 + 0.55; o2: 8.80 + 12.10.
        QCOMPARE(reportCents(report->total), 3425);
        QCOMPARE(report->qty, 4); // the sauce is an option, not a dish
        // Only the paid orders o1 and o2 are clients; the canceled and removed ones have counters
        // of their own.
        QCOMPARE(report->clients, 2);
        // Two guests from the groupings of o1, and one for o2, which has neither groupings nor a
        // guest count.
        QCOMPARE(report->guests, 3);
        // 34.25 / 2 = 17.125, which is rounded up to 17.13.
        QCOMPARE(reportCents(report->avg), 1713);
        QCOMPARE(reportCents(report->discounts), 150);
        QCOMPARE(report->qtyCanceled, 1);
        QCOMPARE(reportCents(report->totalCanceled), 440);
        QCOMPARE(report->qtyRemoved, 1);
        QCOMPARE(reportCents(report->totalRemoved), 220);
        QCOMPARE(report->firstNum, u"A-001"_s);
        // The removed order still counts for the range of order numbers, though it adds nothing to
        // the sales.
        QCOMPARE(report->lastNum, u"A-004"_s);
        QCOMPARE(report->indoorQty, 1);
        QCOMPARE(reportCents(report->indoorTotal), 1335);
        QCOMPARE(report->outdoorQty, 1);
        QCOMPARE(reportCents(report->outdoorTotal), 2090);

        // 21 %: 1.56 + 0.09 + 1.39 on the lines, 2.10 on the delivery.
        QCOMPARE(report->taxData.size(), 2);
        QCOMPARE(report->taxData[0].id, 1);
        QCOMPARE(reportCents(report->taxData[0].amount), 514);
        // The base is the price after discounts and without service charge: 9.00 + 0.50 + 8.00 on
        // the lines and 12.10 for the delivery make 29.60.
        QCOMPARE(reportCents(report->taxData[0].amountTotal), 2960);
        QCOMPARE(report->taxData[1].id, 2);
        // 2.50 x 10 / 110 = 0.23. The wine of the canceled order has the same tax but adds nothing
        // here.
        QCOMPARE(reportCents(report->taxData[1].amount), 23);
        QCOMPARE(reportCents(report->taxData[1].amountTotal), 250);

        // The payment rows include the tips: the card row is 4.00 + 20.90 plus tips of 1.00 +
        // 2.00, which makes 27.90.
        QCOMPARE(texts(report->paymentTypes), (QStringList {u"Cash=10.00"_s, u"Card=27.90"_s}));
        QCOMPARE(texts(report->tips), (QStringList {u"Cash=0.00"_s, u"Card=3.00"_s}));
        // Menu groups show list prices, before discounts and without service charge: 10.00 + 0.50
        // + 8.00 for food. The sauce is counted with food because its parents lead there.
        QCOMPARE(texts(report->menuGroups), (QStringList {u"Food=18.50"_s, u"Drinks=3.00"_s}));
    }

    void withTheRestaurantCachedOnlyKitchenProcessedOrdersCount()
    {
        addOrder({.id = u"o1"_s, .code = u"A-001"_s, .created = u"2024-05-01 10:00:00"_s});
        line({.orderId = u"o1"_s, .menuId = u"steak"_s, .price = 10});
        addOrder({.id = u"o2"_s,
            .code = u"A-002"_s,
            .created = u"2024-05-01 11:00:00"_s,
            .kitchen = OrderStatusKitchen::delivered});
        line({.orderId = u"o2"_s, .menuId = u"steak"_s, .price = 20});

        std::optional<CashShiftReport> report = runTask(reports().getCashShiftReport(shift()));
        // As long as the cache holds no restaurant, the order with the kitchen status delivered
        // counts as well.
        QCOMPARE(report->clients, 2);
        // A filter without sales keeps its row, with 0.00.
        QCOMPARE(texts(report->menuGroups), (QStringList {u"Food=30.00"_s, u"Drinks=0.00"_s}));

        PosRestaurant restaurant;
        restaurant.id = u"r1"_s;
        restaurant.languageApp = u"es"_s;
        // This one change has two effects on the next report: orders are limited to those the
        // kitchen has processed, and the Spanish filter names are used.
        _cache.restaurant = restaurant;
        report = runTask(reports().getCashShiftReport(shift()));
        QCOMPARE(report->clients, 1);
        // Only o1 is left: 10.00 with the service charge.
        QCOMPARE(reportCents(report->total), 1100);
        QCOMPARE(texts(report->menuGroups), (QStringList {u"Comida=10.00"_s, u"Bebidas=0.00"_s}));
    }

    void guestsComeFromTheLinesGroupingsFirst_data()
    {
        QTest::addColumn<QList<qint64>>("groupings");
        QTest::addColumn<qint64>("guestCount");
        QTest::addColumn<qint64>("guests");

        // Different groupings are counted, not lines, so 1, 2, 2 gives two guests and the count of
        // 5 is ignored.
        QTest::newRow("groupings 1, 2, 2") << QList<qint64> {1, 2, 2} << qint64(5) << qint64(2);
        // Grouping 0 means that no guest is assigned, so it is not counted as one.
        QTest::newRow("no groupings: the guest count") << QList<qint64> {0, 0} << qint64(4) << qint64(4);
        QTest::newRow("no groupings, no count: one") << QList<qint64> {0} << qint64(0) << qint64(1);
    }

    void guestsComeFromTheLinesGroupingsFirst()
    {
        QFETCH(QList<qint64>, groupings);
        QFETCH(qint64, guestCount);
        QFETCH(qint64, guests);
        addOrder({.id = u"o1"_s,
            .code = u"A-001"_s,
            .created = u"2024-05-01 10:00:00"_s,
            .guestCount = guestCount});
        for (qint64 g : groupings)
            line({.orderId = u"o1"_s, .menuId = u"steak"_s, .price = 1, .grouping = g});
        QCOMPARE(runTask(reports().getCashShiftReport(shift()))->guests, guests);
    }

    // A broken VAT rate on the delivery charge must not turn the report's
    // tax entry into an infinite amount.
    void aDeliveryUnderAVatRateOfMinus100AddsNoTax()
    {
        // Tax contained in a price is the amount times the rate, divided by 100 plus the rate. At
        // -100 that divisor is zero.
        _cache.deliveryConfig->taxData = vat(1, -100);
        // The order has no lines, so the tax entry can come only from the delivery charge.
        addOrder({.id = u"o2"_s,
            .code = u"A-002"_s,
            .created = u"2024-05-01 11:00:00"_s,
            .orderType = 2,
            .deliveryPrice = 12.1});
        invoice(u"o2"_s, PosPaymentMethod::card, 12.1);
        const std::optional<CashShiftReport> report = runTask(reports().getCashShiftReport(shift()));
        QVERIFY(report);
        // The entry itself stays, with no tax and the full 12.10 as its base.
        QCOMPARE(report->taxData.size(), 1);
        QCOMPARE(report->taxData[0].amount, 0.0);
        QCOMPARE(report->taxData[0].amountTotal, 12.1);
    }

    void anEmptyShiftHasAnEmptyReport()
    {
        // One order is stored, ten hours before the shift starts, so the empty report comes from
        // the choice of orders and not from an empty table.
        addOrder({.id = u"x"_s, .code = u"X"_s, .created = u"2024-04-30 22:00:00"_s});
        const std::optional<CashShiftReport> report = runTask(reports().getCashShiftReport(shift()));
        QVERIFY(report);
        QCOMPARE(report->total, 0.0);
        QCOMPARE(report->clients, 0);
        QCOMPARE(report->firstNum, QString());
        QCOMPARE(report->lastNum, QString());
        QVERIFY(report->taxData.isEmpty());
        // The optional sections are absent rather than present and empty, while taxData is a plain
        // list.
        QVERIFY(!report->paymentTypes);
        QVERIFY(!report->menuGroups);
        QVERIFY(!report->tips);

        const std::optional<CouriersReport> couriers = runTask(reports().getCouriersReport(shift()));
        QVERIFY(couriers);
        QCOMPARE(couriers->date, u"2024-05-01 13:04:05"_s);
        QVERIFY(!couriers->data);
    }

    // Which orders a shift covers is decided by the instants of the stored
    // local texts, not by the texts: on the night the clocks go back
    // (Central European time, 25 October 2026) the second 02:15 comes half
    // an hour after the first 02:45. Both reports cover the same orders.
    void theShiftCoversOrdersByTheirInstants_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("created");
        QTest::addColumn<bool>("covered");

        const QString night = u"2026-10-25 "_s;
        // In UTC the first 02:45 is 00:45 and the second 02:15 is 01:15, so the order falls within
        // the shift although its text sorts before the start.
        QTest::newRow("second 02:15 after the first 02:45")
            << night + u"02:45:00"_s << night + u"02:15:00"_s << true;
        QTest::newRow("02:50 after 02:45") << night + u"02:45:00"_s << night + u"02:50:00"_s << true;
        QTest::newRow("03:10 after 02:45") << night + u"02:45:00"_s << night + u"03:10:00"_s << true;
        // 01:50 in summer time is 23:50 UTC of the day before, which is earlier than either
        // reading of 02:45.
        QTest::newRow("summer 01:50 before 02:45") << night + u"02:45:00"_s << night + u"01:50:00"_s << false;
        // 03:00 exists once that night, at 02:00 UTC. Even the later 02:59 is only 01:59 UTC.
        QTest::newRow("02:59 before winter 03:00") << night + u"03:00:00"_s << night + u"02:59:00"_s << false;
        // The same clock times as in the first row, on a night when text order and time order
        // agree.
        QTest::newRow("a night without a change")
            << u"2026-10-24 02:45:00"_s << u"2026-10-24 02:15:00"_s << false;
        // The clocks jump from 02:00 to 03:00, so the two instants are just one minute apart:
        // 00:59 and 01:00 UTC.
        QTest::newRow("spring: 01:59 before summer 03:00")
            << u"2026-03-29 03:00:00"_s << u"2026-03-29 01:59:00"_s << false;
        // Letters sort after digits, so "start" is greater than any such date text and the order
        // counts as earlier.
        QTest::newRow("not a date: compared as text") << u"start"_s << u"2024-05-01 10:00:00"_s << false;
    }
    void theShiftCoversOrdersByTheirInstants()
    {
        QFETCH(QString, start);
        QFETCH(QString, created);
        QFETCH(bool, covered);
        // Has to be in force before the reports turn the texts into instants, and stays so until
        // the end of the test.
        const ScopedTimeZoneRule zone(kCentralEuropeanRule);
        // Made to suit both reports: a delivery with a courier for the settlement, and a kitchen
        // status that the cash-shift report accepts while no restaurant is cached. Only the time
        // then decides.
        addOrder({.id = u"d1"_s,
            .code = u"D-1"_s,
            .created = created,
            .orderType = 2,
            .kitchen = OrderStatusKitchen::delivered,
            .courierId = u"courier-a"_s});
        line({.orderId = u"d1"_s, .menuId = u"steak"_s, .price = 10});
        PosCashShift opened(u"shift"_s);
        opened.startDate = start;

        const std::optional<CashShiftReport> report = runTask(reports().getCashShiftReport(opened));
        QVERIFY(report);
        QCOMPARE(report->clients, covered ? 1 : 0);
        QCOMPARE(report->firstNum, covered ? u"D-1"_s : QString());
        const std::optional<CouriersReport> couriers = runTask(reports().getCouriersReport(opened));
        QVERIFY(couriers);
        // Without a covered order the couriers' data is absent, which is counted here as no rows.
        QCOMPARE(couriers->data.value_or(QList<CouriersReportRow> {}).size(), covered ? 1 : 0);
    }

    void noReportWithoutASession()
    {
        // A paid order is there to report, so the missing result can come only from the missing
        // session.
        twoLineOrder(QString());
        _f->session.reset();
        QVERIFY(!runTask(reports().getCashShiftReport(shift())));
        QVERIFY(!runTask(reports().getCouriersReport(shift())));
    }

    void theCourierReportSettlesEachDeliveredOrder()
    {
        // 20.00 + 10 % + a delivery of 3.456: 25.456, brought to cents as the
        // order adds it up, paid 10 + 10.
        addOrder({.id = u"k1"_s,
            .code = u"K-1"_s,
            .created = u"2024-05-01 10:00:00"_s,
            .orderType = 2,
            .kitchen = OrderStatusKitchen::delivered,
            .deliveryPrice = 3.456,
            .courierId = u"courier-a"_s});
        line({.orderId = u"k1"_s, .menuId = u"steak"_s, .price = 20});
        // The tip of 1.50 does not reduce what is due: 25.46 - 20.00 leaves 5.46.
        invoice(u"k1"_s, PosPaymentMethod::cash, 10, 1.5);
        invoice(u"k1"_s, PosPaymentMethod::card, 10);
        // A removed invoice settles nothing. Counted by mistake, it would bring the amount due
        // down to 0.46.
        invoice(u"k1"_s, PosPaymentMethod::card, 5, 0, InvoiceStatus::removed);
        // An order of an outside channel, so no service charge is added and the total stays 25.00.
        // Its kitchen status is the default, processed, which counts here just like delivered.
        addOrder({.id = u"k2"_s,
            .code = u"K-2"_s,
            .created = u"2024-05-01 11:00:00"_s,
            .orderType = 2,
            .externalSystem = u"glovo"_s,
            .courierId = u"courier-a"_s});
        line({.orderId = u"k2"_s, .menuId = u"steak"_s, .price = 25});
        invoice(u"k2"_s, PosPaymentMethod::cash, 30);
        // Created before the other two but for another courier, with no invoice at all.
        addOrder({.id = u"k3"_s,
            .code = u"K-3"_s,
            .created = u"2024-05-01 09:00:00"_s,
            .orderType = 2,
            .kitchen = OrderStatusKitchen::delivered,
            .courierId = u"courier-b"_s});
        line({.orderId = u"k3"_s, .menuId = u"wine"_s, .price = 5});

        // Not a courier's delivered order of this shift.
        const QString zero = QString::fromUtf16(kZeroUuid);
        // Each of these misses one condition: no courier, the all-zero courier id, another order
        // type, a kitchen status of ready, a time before the shift, another restaurant.
        addOrder({.id = u"n1"_s, .created = u"2024-05-01 10:00:00"_s, .orderType = 2});
        addOrder({.id = u"n2"_s, .created = u"2024-05-01 10:00:00"_s, .orderType = 2, .courierId = zero});
        addOrder({.id = u"n3"_s,
            .created = u"2024-05-01 10:00:00"_s,
            .orderType = 1,
            .courierId = u"courier-a"_s});
        addOrder({.id = u"n4"_s,
            .created = u"2024-05-01 10:00:00"_s,
            .orderType = 2,
            .kitchen = OrderStatusKitchen::ready,
            .courierId = u"courier-a"_s});
        addOrder({.id = u"n5"_s,
            .created = u"2024-05-01 07:00:00"_s,
            .orderType = 2,
            .courierId = u"courier-a"_s});
        addOrder({.id = u"n6"_s,
            .created = u"2024-05-01 10:00:00"_s,
            .orderType = 2,
            .courierId = u"courier-a"_s,
            .restaurantId = u"r2"_s});

        const std::optional<CouriersReport> report = runTask(reports().getCouriersReport(shift()));
        QVERIFY(report);
        QVERIFY(report->data);
        const QList<CouriersReportRow> rows = *report->data;
        QCOMPARE(rows.size(), 3);

        // The orders of courier-a come first, by time. k3 is the oldest of the three and still
        // comes last, with courier-b.
        QCOMPARE(rows[0].orderId, u"k1"_s);
        QCOMPARE(rows[0].courierId, u"courier-a"_s);
        QCOMPARE(rows[0].code, u"K-1"_s);
        QCOMPARE(rows[0].date, u"2024-05-01 10:00:00"_s);
        QCOMPARE(rows[0].statusKitchen, OrderStatusKitchen::delivered);
        QCOMPARE(rows[0].status, OrderStatus::paid);
        // Rounded to cents before the payments are taken off, so total and due are both whole
        // cents.
        QCOMPARE(rows[0].total, 25.46);
        QCOMPARE(rows[0].due, 5.46);
        QVERIFY(rows[0].paymentMethods);
        QCOMPARE(rows[0].paymentMethods->entries().size(), 2);
        // Amounts here are without tips, unlike the payment rows of the cash-shift report.
        QCOMPARE(rows[0].paymentMethods->value(PosPaymentMethod::cash), 10.0);
        QCOMPARE(rows[0].paymentMethods->value(PosPaymentMethod::card), 10.0);

        QCOMPARE(rows[1].orderId, u"k2"_s);
        QCOMPARE(rows[1].total, 25.0);
        // 30.00 was paid for 25.00. The excess does not show as a negative amount due.
        QCOMPARE(rows[1].due, 0.0);

        QCOMPARE(rows[2].orderId, u"k3"_s);
        QCOMPARE(rows[2].courierId, u"courier-b"_s);
        QCOMPARE(reportCents(rows[2].total), 550);
        QCOMPARE(rows[2].due, 5.5);
        // An unpaid order has its payment methods present but empty, and the full 5.50 is due.
        QVERIFY(rows[2].paymentMethods->isEmpty());
    }

    void aMenuEntryFindsTheFilterOfItsTopCategory_data()
    {
        QTest::addColumn<QString>("menuId");
        QTest::addColumn<qint64>("filterId");

        QTest::newRow("product") << u"wine"_s << qint64(2);
        QTest::newRow("option under a product") << u"sauce"_s << qint64(1);
        // Categories are not in menuMap, so the id has to be looked up among the top categories
        // directly.
        QTest::newRow("a top-level category") << u"cat-food"_s << qint64(1);
        QTest::newRow("not in the menu") << u"gone"_s << qint64(0);
        // The walk up the parents must come to an end by itself here; loop-a and loop-b name each
        // other and no category is ever reached.
        QTest::newRow("parent links in a circle") << u"loop-a"_s << qint64(0);
        QTest::newRow("no parent") << u"orphan"_s << qint64(0);
    }

    void aMenuEntryFindsTheFilterOfItsTopCategory()
    {
        QFETCH(QString, menuId);
        QFETCH(qint64, filterId);
        // A cache of its own, since getFilterId() is static and takes the cache as an argument;
        // the store and _cache are not involved.
        ReportStore::Cache c = cache();
        c.menuMap.insert(u"loop-a"_s, reportMenuEntry(u"loop-a"_s, u"loop-b"_s));
        c.menuMap.insert(u"loop-b"_s, reportMenuEntry(u"loop-b"_s, u"loop-a"_s));
        c.menuMap.insert(u"orphan"_s, reportMenuEntry(u"orphan"_s, QString()));
        QCOMPARE(ReportStore::getFilterId(menuId, c), filterId);
    }
};

QTEST_GUILESS_MAIN(TestReportStore)
#include "tst_report_store.moc"
