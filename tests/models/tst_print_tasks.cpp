// Print tasks: what each kind is made with, when a task must wait for its
// TicketBAI identifier, the order operations the queue calls through the
// base, and the text forms of the log.
#include "models/helpers/print_task.h"
#include "models/helpers/print_task_online.h"
#include "models/helpers/print_task_report.h"
#include "models/helpers/uuid_gen.h"

#include <QTest>

#include <memory>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

// Uses the same id as the tasks below but a different code, "A-17", so a result shows whether the
// id or the code was used. Without a second argument the order has no TicketBAI identifier yet.
PosOrder localOrder(OrderStatus status, const QString &tbaiId = QString())
{
    PosOrder order(u"o1"_s);
    order.code = u"A-17"_s;
    order.status = status;
    order.tbaiId = tbaiId;
    return order;
}

} // namespace

// Many slots make a concrete task and then call it through PrintTaskBase, as the queue does, so
// they also check that the virtual methods reach the right class. The three kinds differ in what
// they hold: PrintTask a PosOrder, PrintTaskOnline an OrderOut, PrintTaskReport a report and no
// order.
class TestPrintTasks : public QObject
{
    Q_OBJECT
private slots:
    // The rows spell out one rule: a task waits when it is a receipt, the switch is on, no
    // identifier is present, and it is either online or its order is paid. Enumerations travel as
    // int so that -1 can stand for a missing order.
    void needTbaiRequest_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("enableTbai");
        QTest::addColumn<bool>("isOnline");
        QTest::addColumn<int>("orderStatus"); // -1: no order
        QTest::addColumn<QString>("tbaiId");
        QTest::addColumn<bool>("expected");

        const int receipt = int(PrintTaskType::receipt);
        const int kitchen = int(PrintTaskType::kitchen);
        const int drawer = int(PrintTaskType::cashDrawer);
        const int paid = int(OrderStatus::paid);
        const int unpaid = int(OrderStatus::ready2pay);
        const int noOrder = -1;

        QTest::newRow("paid receipt without id") << receipt << true << false << paid << QString() << true;
        QTest::newRow("paid receipt with id") << receipt << true << false << paid << u"TB-1"_s << false;
        QTest::newRow("switch off") << receipt << false << false << paid << QString() << false;
        QTest::newRow("pre-bill of unpaid order") << receipt << true << false << unpaid << QString() << false;
        // The status must be exactly paid. A test such as "paid or later" would make this row
        // wait.
        QTest::newRow("paid and synced is not paid")
            << receipt << true << false << int(OrderStatus::paidSynced) << QString() << false;
        QTest::newRow("local receipt without order")
            << receipt << true << false << noOrder << QString() << false;
        // An online receipt waits even with no order, whereas the local one above does not,
        // because the local case depends on the order's status.
        QTest::newRow("online receipt without order")
            << receipt << true << true << noOrder << QString() << true;
        QTest::newRow("online receipt of unpaid order")
            << receipt << true << true << unpaid << QString() << true;
        // An identifier ends the wait whatever the status; the row above differs just in lacking
        // one.
        QTest::newRow("online receipt with id") << receipt << true << true << unpaid << u"TB-2"_s << false;
        QTest::newRow("kitchen") << kitchen << true << false << paid << QString() << false;
        QTest::newRow("online kitchen") << kitchen << true << true << noOrder << QString() << false;
        QTest::newRow("cash drawer") << drawer << true << false << paid << QString() << false;
    }

    void needTbaiRequest()
    {
        QFETCH(int, type);
        QFETCH(bool, enableTbai);
        QFETCH(bool, isOnline);
        QFETCH(int, orderStatus);
        QFETCH(QString, tbaiId);
        QFETCH(bool, expected);

        auto task = std::make_shared<PrintTask>(
            u"o1"_s, PrintTaskType(type), PrintTaskOptions {.enableTbai = enableTbai, .isOnline = isOnline});
        // For -1 the optional stays empty, which is the case of a task whose order has not been
        // loaded.
        if (orderStatus >= 0)
            task->order = localOrder(OrderStatus(orderStatus), tbaiId);
        // The queue asks through the base.
        const std::shared_ptr<PrintTaskBase> base = task;
        QCOMPARE(base->needTbaiRequest(), expected);
    }

    // Follows one receipt from waiting to ready: paid, switch on and no identifier gives true,
    // then setTbai fills in the identifier and the QR address on the task's own order, and the
    // same question gives false.
    void setTbaiEndsTheWait()
    {
        PrintTask task(u"o1"_s, PrintTaskType::receipt, {.enableTbai = true});
        task.order = localOrder(OrderStatus::paid);
        QVERIFY(task.needTbaiRequest());
        PrintTaskBase &base = task;
        base.setTbai(u"TB-9"_s, u"https://tbai.invalid/q?9"_s);
        QCOMPARE(task.order->tbaiId, u"TB-9"_s);
        QCOMPARE(task.order->tbaiQrUrl, u"https://tbai.invalid/q?9"_s);
        QVERIFY(!task.needTbaiRequest());
    }

    // With no order there is nowhere to put the identifier, so it is dropped and the online
    // receipt goes on waiting. An order therefore has to be set before setTbai; doing it the other
    // way round loses the values.
    void setTbaiWithoutOrderChangesNothing()
    {
        PrintTask task(u"o1"_s, PrintTaskType::receipt, {.enableTbai = true, .isOnline = true});
        task.setTbai(u"TB-9"_s, u"q"_s);
        QVERIFY(!task.order);
        QVERIFY(task.needTbaiRequest());

        PrintTaskOnline online;
        online.setTbai(u"TB-9"_s, u"q"_s);
        QVERIFY(!online.order);
    }

    // The new order replaces the old one as a whole. The first has no identifier and the second
    // has "TB-3", so the task stops waiting without a call to setTbai.
    void setOrderReplacesTheOrder()
    {
        // The queue re-reads an order whose identifier arrived and hands it in.
        PrintTask task(u"o1"_s, PrintTaskType::receipt, {.enableTbai = true});
        task.order = localOrder(OrderStatus::paid);
        PrintTaskBase &base = task;
        base.setOrder(localOrder(OrderStatus::paid, u"TB-3"_s));
        QCOMPARE(task.order->tbaiId, u"TB-3"_s);
        QVERIFY(!base.needTbaiRequest());
    }

    // Before an order is set the code is empty, and the task does not fall back on its order id
    // "o1". A report has no order, so it gives an empty code too.
    void getOrderCode()
    {
        PrintTask task(u"o1"_s, PrintTaskType::receipt);
        QCOMPARE(task.getOrderCode(), QString());
        task.order = localOrder(OrderStatus::paid);
        QCOMPARE(task.getOrderCode(), u"A-17"_s);

        PrintTaskOnline online;
        QCOMPARE(online.getOrderCode(), QString());
        online.setOrder(localOrder(OrderStatus::paid));
        QCOMPARE(online.getOrderCode(), u"A-17"_s);

        PrintTaskReport report(CashShiftReport(u"d"_s), 1);
        const PrintTaskBase &base = report;
        QCOMPARE(base.getOrderCode(), QString());
    }

    // The online task does not keep the PosOrder but builds an OrderOut from some of its fields.
    // The whole result is compared with one where just those fields are set, so a value copied by
    // mistake into another compared field fails as much as a missing one. A field added to the
    // conversion must be added to the expected header.
    void onlineSetOrderBuildsServerHeader()
    {
        PosOrder local(u"o7"_s);
        local.tableId = u"t3"_s;
        local.userId = u"u1"_s;
        local.code = u"B-2"_s;
        local.comment = u"no salt"_s;
        local.orderType = 2;
        local.deliveryPrice = 2.5;
        local.extendedTba = true;
        local.tbaiId = u"TB-5"_s;
        local.tbaiQrUrl = u"q5"_s;
        local.created = u"2024-05-01 12:30:00"_s;
        // Left empty to check that the date conversion passes an empty time through; the expected
        // header keeps its default here.
        local.updated = QString();
        // Not taken over.
        local.restaurantId = u"r1"_s;
        local.status = OrderStatus::paid;
        local.paymentMethod = PosPaymentMethod::card;
        local.courierType = CourierType::car;
        local.deliveryRate = u"Zone A"_s;
        local.orderNumber = 42;
        local.externalSystem = u"glovo"_s;

        PrintTaskOnline task;
        PrintTaskBase &base = task;
        base.setOrder(local);

        OrderOut expected;
        expected.id = u"o7"_s;
        expected.tableId = u"t3"_s;
        expected.userId = u"u1"_s;
        expected.code = u"B-2"_s;
        expected.comment = u"no salt"_s;
        expected.orderType = 2;
        expected.deliveryPrice = 2.5;
        expected.extendedTba = true;
        expected.tbaiId = u"TB-5"_s;
        expected.tbaiQrUrl = u"q5"_s;
        // The local time is year first and the header wants day first: "2024-05-01 12:30:00"
        // becomes "01-05-2024 12:30:00".
        expected.created = u"01-05-2024 12:30:00"_s;
        QVERIFY(task.order);
        QCOMPARE(*task.order, expected);

        // Once a header exists, setTbai writes into it. The task would not wait even without the
        // identifier, because an online task is a kitchen task.
        base.setTbai(u"TB-6"_s, u"q6"_s);
        QCOMPARE(task.order->tbaiId, u"TB-6"_s);
        QCOMPARE(task.order->tbaiQrUrl, u"q6"_s);
        QVERIFY(!base.needTbaiRequest());
    }

    // The year and the day change places and anything after the date stays as it is: "2024-12-31
    // 23:59:59" gives "31-12-2024 23:59:59". The time is optional and empty text stays empty.
    void dayFirst_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("expected");
        QTest::newRow("date and time") << u"2024-05-01 12:30:00"_s << u"01-05-2024 12:30:00"_s;
        QTest::newRow("end of year") << u"2024-12-31 23:59:59"_s << u"31-12-2024 23:59:59"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("date only") << u"2024-05-01"_s << u"01-05-2024"_s;
    }

    void dayFirst()
    {
        QFETCH(QString, local);
        QFETCH(QString, expected);
        QCOMPARE(PrintTaskOnline::dayFirst(local), expected);
    }

    // Checks that each option reaches its member. The counter is 1 after the single explicit call,
    // which also shows that making the task does not run the callback.
    void madeWithItsOptions()
    {
        int calls = 0;
        PosClient customer;
        customer.id = u"c1"_s;
        PosClientAddress address;
        address.address1 = u"Main St 1"_s;
        FiscalData fiscal;
        fiscal.nif = u"B123"_s;
        // Designated initializers must follow the order in which PrintTaskOptions declares its
        // members, so reordering that struct stops this from compiling. The lambda holds calls by
        // reference, and calls is declared first so that it outlives the task.
        PrintTask task(u"o1"_s, PrintTaskType::receipt,
            {.callback = [&] { ++calls; },
                .printerNum = 3,
                .address = address,
                .customer = customer,
                .enableTbai = true,
                .fiscalData = fiscal,
                .isOnline = true,
                .noPayment = true});
        QCOMPARE(task.orderId, u"o1"_s);
        QCOMPARE(task.taskType, PrintTaskType::receipt);
        QCOMPARE(task.printerNum, 3);
        QCOMPARE(task.customer->id, u"c1"_s);
        QCOMPARE(task.address->address1, u"Main St 1"_s);
        QCOMPARE(task.fiscalData->nif, u"B123"_s);
        QVERIFY(task.enableTbai);
        QVERIFY(task.isOnline);
        QVERIFY(task.noPayment);
        QVERIFY(task.callback);
        task.callback();
        QCOMPARE(calls, 1);
        QCOMPARE(task.attempts, 0);
        QCOMPARE(task.error, QString());
        QVERIFY(isUsableUuid(task.id));
    }

    // The options argument can be left out. Order, customer, address and fiscal data are then
    // unset, so code that uses them has to check first.
    void defaults()
    {
        const PrintTask task(u"o1"_s, PrintTaskType::kitchen);
        QCOMPARE(task.printerNum, 0);
        QVERIFY(!task.callback);
        QVERIFY(!task.enableTbai);
        QVERIFY(!task.isOnline);
        QVERIFY(!task.noPayment);
        QVERIFY(!task.isAll);
        QVERIFY(!task.order);
        QVERIFY(!task.customer && !task.address && !task.fiscalData);
        QVERIFY(task.items.isEmpty() && task.others.isEmpty() && task.options.isEmpty()
            && task.members.isEmpty());
        QCOMPARE(task.total, 0.0);
    }

    // A set drops duplicates, so its size is 200 just when the 200 tasks had different ids. The
    // tasks share one order id, which shows that the task id does not come from it.
    void idsAreUnique()
    {
        QSet<QString> ids;
        for (int i = 0; i < 200; ++i)
            ids.insert(PrintTask(u"o1"_s, PrintTaskType::kitchen).id);
        QCOMPARE(ids.size(), 200);
        const PrintTaskOnline a;
        const PrintTaskOnline b;
        QVERIFY(a.id != b.id);
    }

    // The constructor overrides what it is given: isOnline false becomes true and enableTbai true
    // becomes false, while the printer number is kept. Passing these two options to an online task
    // therefore has no effect.
    void onlineTaskIsAlwaysOnlineKitchen()
    {
        PrintTaskOnline task({.printerNum = 4, .enableTbai = true, .isOnline = false});
        QCOMPARE(task.taskType, PrintTaskType::kitchen);
        QVERIFY(task.isOnline);
        QVERIFY(!task.enableTbai);
        QCOMPARE(task.printerNum, 4);
        // Even with a paid header and no identifier it never waits.
        task.setOrder(localOrder(OrderStatus::paid));
        QVERIFY(!task.needTbaiRequest());
    }

    // The report kind is chosen by the constructor argument. The accessor for the other kind gives
    // an empty result, so callers must test it before using the arrow.
    void reportTaskHoldsOneReport()
    {
        int calls = 0;
        PrintTaskReport cash(CashShiftReport(u"d1"_s), 2, [&] { ++calls; });
        QCOMPARE(cash.taskType, PrintTaskType::report);
        QCOMPARE(cash.printerNum, 2);
        QVERIFY(cash.cashShiftReport());
        QVERIFY(!cash.couriersReport());
        QVERIFY(!cash.isOnline && !cash.enableTbai && !cash.noPayment && !cash.customer);
        cash.callback();
        QCOMPARE(calls, 1);
        // The layout fills the rows of the report the task holds.
        cash.cashShiftReport()->fillContent(u"en", false);
        // This second call has to see the content filled through the first one, so the accessor
        // must hand out the stored report and not a copy.
        QVERIFY(cash.cashShiftReport()->content);

        const PrintTaskReport couriers(CouriersReport(u"d2"_s), 5);
        QVERIFY(!couriers.cashShiftReport());
        QCOMPARE(couriers.couriersReport()->date, u"d2"_s);
        QVERIFY(!couriers.callback);

        // A report never waits and ignores the order operations.
        PrintTaskBase &base = cash;
        base.setOrder(localOrder(OrderStatus::paid));
        base.setTbai(u"x"_s, u"y"_s);
        QVERIFY(!base.needTbaiRequest());
        QCOMPARE(base.getOrderCode(), QString());
    }

    // Fixes the log texts word for word, so a change to a label, the order of fields or a
    // separator breaks this test.
    void textForms()
    {
        PrintTask receipt(
            u"o1"_s, PrintTaskType::receipt, {.printerNum = 2, .enableTbai = true, .noPayment = true});
        receipt.order = localOrder(OrderStatus::paid);
        receipt.attempts = 11;
        receipt.error = u"no_tbai"_s;
        // The orderID label is followed by the order's code "A-17", not by the id "o1" the task
        // was made with.
        QCOMPARE(receipt.toString(),
            u"taskType: PrintTaskType.receipt, orderID: A-17, printerNum: 2, enableTbai: true, "
            "isOnline: false, noPayment: true, attempts: 11, error: no_tbai"_s);

        PrintTaskOnline online({.printerNum = 1});
        const PrintTaskBase &onlineBase = online;
        // Without an order the orderID value is empty but its label stays. Unlike the plain task,
        // this form has no noPayment field.
        QCOMPARE(onlineBase.toString(),
            u"taskType: PrintTaskType.kitchen, orderID: , printerNum: 1, enableTbai: false, "
            "isOnline: true, attempts: 0, error: "_s);

        const PrintTaskReport report(CouriersReport(u"d"_s), 7);
        const PrintTaskBase &reportBase = report;
        // The report form leaves out the order and the switches and keeps the type, printer,
        // attempts and error.
        QCOMPARE(
            reportBase.toString(), u"taskType: PrintTaskType.report, printerNum: 7, attempts: 0, error: "_s);
    }

    // The text is the enumeration's name, a dot and the value's name. InvoicePrint::none is
    // spelled out like the rest and does not become empty text.
    void enumerationTexts()
    {
        QCOMPARE(printTaskTypeText(PrintTaskType::cashDrawer), u"PrintTaskType.cashDrawer"_s);
        QCOMPARE(printTaskTypeText(PrintTaskType::kitchen), u"PrintTaskType.kitchen"_s);
        QCOMPARE(invoicePrintText(InvoicePrint::extended), u"InvoicePrint.extended"_s);
        QCOMPARE(invoicePrintText(InvoicePrint::none), u"InvoicePrint.none"_s);
    }
};

QTEST_GUILESS_MAIN(TestPrintTasks)
#include "tst_print_tasks.moc"
