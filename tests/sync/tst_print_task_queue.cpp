// The print-task queue: order of hand-out, the TicketBAI hold-back, printDone
// and the queue's timer.
#include "console_capture.h"
#include "models/helpers/print_task.h"
#include "models/helpers/print_task_report.h"
#include "standin_hosts.h"
#include "store_fixture.h"
#include "sync/print_task_queue.h"

#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// The server as the tests play it: the TicketBAI answer (or a failure), and
// whether the machine is online.
struct FakeServer
{
    bool online = true;
    bool fail = false;
    // Left empty, the server still answers but brings no identifier, and the receipt keeps
    // waiting. With fail set, the request throws and the receipt is let go at the next pass.
    QString tbaiId;
    // Counts TicketBAI requests only; online checks and order reads leave it alone.
    int requests = 0;
    std::optional<OrderTbaiRequest> lastRequest;
    OrderFull order; // the server's copy of an online order

    // The lambdas keep a pointer to this object and read its fields when called, so a test may
    // change the answer after the queue is built. The object must outlive the queue.
    PrintTaskQueue::Backend backend()
    {
        return PrintTaskQueue::Backend {
            .checkOnline = [this]() -> QCoro::Task<bool> { co_return online; },
            .getOrderTbai = [this](QString, OrderTbaiRequest request) -> QCoro::Task<OrderTbaiResponse> {
                // Counted before the failure below is thrown, so a refused request shows up too.
                ++requests;
                lastRequest = request;
                if (fail)
                    throw std::runtime_error("refused");
                OrderTbaiResponse answer;
                answer.orderId = request.orderId;
                answer.tbaiId = tbaiId;
                answer.tbaiQrUrl = tbaiId.isEmpty() ? QString() : u"https://qr.example/"_s + tbaiId;
                co_return answer;
            },
            .getOrder = [this](QString) -> QCoro::Task<OrderFull> { co_return order; },
        };
    }
};

PosOrder paidOrder(const QString &id)
{
    PosOrder order;
    order.id = id;
    order.restaurantId = u"r1"_s;
    order.status = OrderStatus::paid;
    return order;
}

// The task carries its own copy of the order, so a test can watch the identifier arrive on
// r->order even when no row is stored.
std::shared_ptr<PrintTask> receipt(const QString &orderId, bool tbai = true)
{
    auto task
        = std::make_shared<PrintTask>(orderId, PrintTaskType::receipt, PrintTaskOptions {.enableTbai = tbai});
    task->order = paidOrder(orderId);
    return task;
}

// The TicketBAI flag is set on purpose: a kitchen ticket must go ahead because of its type, not
// because the flag is missing.
std::shared_ptr<PrintTask> kitchen(const QString &orderId)
{
    return std::make_shared<PrintTask>(
        orderId, PrintTaskType::kitchen, PrintTaskOptions {.enableTbai = true});
}

} // namespace

// Qt Test calls init and cleanup around each test function and each data row, so no queue, store
// or server setting carries over from one to the next.
class TestPrintTaskQueue : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> fx;
    // Declared before the queue, so it is destroyed after it; the queue's backend points into it.
    FakeServer server;
    std::unique_ptr<PrintTaskQueue> queue;
    // Tasks in the order the queue's printTask signal gave them out. A task stays here after
    // printDone, so sizes in the tests are running totals.
    QList<PrintTaskPtr> handed;

    // With the default interval of an hour the timer does not tick within a test. Passes then come
    // from adding a task, which sets one off by itself, or from pass(). Calling this again
    // replaces the queue and its connection but does not empty the handed list.
    void make(std::chrono::milliseconds interval = std::chrono::hours(1))
    {
        queue = std::make_unique<PrintTaskQueue>(fx->context(), interval, server.backend());
        connect(queue.get(), &PrintTaskQueue::printTask, this,
            [this](const PrintTaskPtr &task) { handed.append(task); });
    }
    // Runs one pass to its end, so checks that follow need no waiting.
    void pass() { runTask(queue->printOrders()); }

private slots:
    void init()
    {
        fx = std::make_unique<StoreFixture>();
        fx->session->expires = fx->clock.now().toSecsSinceEpoch() + 3600;
        // Assigned in place: the address that backends hold stays the same.
        server = {};
        handed.clear();
        make();
    }
    void cleanup()
    {
        // The queue works on the fixture's context, so it has to go first.
        queue.reset();
        fx.reset();
    }

    void tasksWithoutTbaiGoOutOneAtATime()
    {
        auto a = receipt(u"o1"_s, false);
        auto b = std::make_shared<PrintTaskReport>(CashShiftReport {}, 1);
        // Set to show that the flag does not hold back a report, nor make the queue ask the server
        // for one.
        b->enableTbai = true;
        queue->addOrderToPrint(a);
        queue->addOrderToPrint(b);
        QTRY_COMPARE(handed.size(), 1);
        QCOMPARE(handed.first(), PrintTaskPtr(a));
        QVERIFY(queue->isPrinting());
        pass();
        QCOMPARE(handed.size(), 1); // nothing while one is out

        queue->printDone(*a);
        QVERIFY(!queue->isPrinting());
        // A task handed out stays in the queue until printDone removes it; what remains here is b.
        QCOMPARE(queue->queue().size(), 1);
        pass();
        QCOMPARE(handed.size(), 2);
        QCOMPARE(handed.last(), PrintTaskPtr(b)); // a report never waits
        QCOMPARE(server.requests, 0);
    }

    void kitchenAndPlainTasksOvertakeAWaitingReceipt()
    {
        auto r1 = receipt(u"o1"_s);
        auto k = kitchen(u"o2"_s);
        auto r2 = receipt(u"o3"_s);
        auto plain = receipt(u"o4"_s, false);
        queue->addOrderToPrint(r1);
        queue->addOrderToPrint(k);
        queue->addOrderToPrint(r2);
        queue->addOrderToPrint(plain);
        QTRY_COMPARE(handed.size(), 1);
        QCOMPARE(handed.at(0), PrintTaskPtr(k));
        // The two are r1 and r2. The kitchen ticket has the flag as well but causes no request.
        // The answers hold no identifier, so both receipts go on waiting.
        QTRY_COMPARE(server.requests, 2); // one fetch per TicketBAI receipt

        queue->printDone(*k);
        pass();
        QCOMPARE(handed.size(), 2);
        QCOMPARE(handed.at(1), PrintTaskPtr(plain)); // the second TicketBAI receipt does not go ahead
        queue->printDone(*plain);

        // Read here instead of assuming a number, because earlier passes may have counted already.
        const qint64 before = r1->attempts;
        pass(); // nothing may go ahead, but the pass still counts
        QCOMPARE(handed.size(), 2);
        QCOMPARE(r1->attempts, before + 1);
        QCOMPARE(queue->queue().first(), PrintTaskPtr(r1));
        QVERIFY(r1->error.isEmpty());
    }

    // Adding the receipt makes pass 1, and the loop makes passes 2 to 11, each raising attempts by
    // one with nothing handed out. Pass 12 stops waiting: the receipt goes out marked no_tbai and
    // attempts stays at 11.
    void receiptWithoutIdentifierGoesOnTheTwelfthPass()
    {
        auto r = receipt(u"o1"_s);
        queue->addOrderToPrint(r);
        QTRY_COMPARE(r->attempts, qint64(1));
        QTRY_COMPARE(server.requests, 1);
        for (int n = 2; n <= 11; ++n) {
            pass();
            QCOMPARE(r->attempts, qint64(n));
            QVERIFY(handed.isEmpty());
        }
        pass();
        QCOMPARE(handed.size(), 1);
        QCOMPARE(handed.first()->error, u"no_tbai"_s);
        QCOMPARE(r->attempts, qint64(11));

        // The receipt is out but not done, so it is still queued and the timer must keep running.
        // That it has stopped is checked only after a pass over the empty queue.
        QVERIFY(queue->timerActive());
        queue->printDone(*r);
        QVERIFY(queue->queue().isEmpty());
        pass();
        QVERIFY(!queue->timerActive());
        QCOMPARE(handed.size(), 1);
    }

    // Three ways for the fetch to end without an answer. The online column is also the value that
    // onlineChecked must report, so the row without a session shows that the check is still made
    // and reported there.
    void failedFetchSendsTheReceiptAtTheNextPass_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<bool>("session");
        QTest::newRow("offline") << false << false << true;
        QTest::newRow("request failed") << true << true << true;
        QTest::newRow("no session") << true << false << false;
    }
    void failedFetchSendsTheReceiptAtTheNextPass()
    {
        QFETCH(bool, online);
        QFETCH(bool, fail);
        QFETCH(bool, session);
        server.online = online;
        server.fail = fail;
        // The queue already exists, so this row depends on it reading the session at the time of
        // the fetch and not when it was built.
        if (!session)
            fx->session.reset();
        // Connected before the task is added, or the signal of the first fetch could be missed.
        QSignalSpy checked(queue.get(), &PrintTaskQueue::onlineChecked);
        auto r = receipt(u"o1"_s);
        queue->addOrderToPrint(r);
        // The failed fetch itself sets the error; no further pass is needed for that, only for the
        // hand-out.
        QTRY_COMPARE(r->error, u"no_tbai"_s);
        QCOMPARE(checked.size(), 1);
        QCOMPARE(checked.first().first().toBool(), online);
        pass();
        QCOMPARE(handed.size(), 1);
        QCOMPARE(handed.first(), PrintTaskPtr(r));
        // Far below the eleven counted passes of a receipt whose request was answered without an
        // identifier: a failure is not waited out.
        QVERIFY(r->attempts <= 2);
    }

    void identifierFromTheAnswerGoesWithTheReceipt()
    {
        // The row has to exist for the identifier to be written to it; the checks at the end read
        // it back.
        StoreFixture::insert(u"pos_order"_s, paidOrder(u"o1"_s).toJsonDB());
        server.tbaiId = u"TBAI-1"_s;
        auto r = receipt(u"o1"_s);
        queue->addOrderToPrint(r);
        QTRY_COMPARE(r->order->tbaiId, u"TBAI-1"_s);
        QCOMPARE(r->order->tbaiQrUrl, u"https://qr.example/TBAI-1"_s);
        // The queue's own request for a receipt is the plain kind, not the extended one.
        QVERIFY(server.lastRequest && !server.lastRequest->extendedTba);
        pass();
        QCOMPARE(handed.size(), 1);
        QVERIFY(handed.first()->error.isEmpty());
        const auto rows = StoreFixture::rows(u"pos_order"_s);
        QCOMPARE(rows.first().value(u"tbai_id"_s).toString(), u"TBAI-1"_s);
        // Zero marks a row as not yet uploaded, so the order with its new identifier is still to
        // be sent.
        QCOMPARE(rows.first().value(u"sync_date"_s).toLongLong(), 0);
    }

    void identifierStoredByAnotherRoadIsReadFromTheOrder()
    {
        // The request does not match (another order), but the stored order
        // has its identifier: the pass re-reads it and sends the receipt.
        auto stored = paidOrder(u"o1"_s);
        // The task's own order has no identifier and the fake server offers none, so TBAI-9 can
        // only come from this row.
        stored.tbaiId = u"TBAI-9"_s;
        StoreFixture::insert(u"pos_order"_s, stored.toJsonDB());
        auto r = receipt(u"o1"_s);
        r->enableTbai = true;
        queue->addOrderToPrint(r);
        QTRY_COMPARE(handed.size(), 1);
        // The list holds tasks through a shared base pointer. The cast is valid because this test
        // queues only a PrintTask.
        QCOMPARE(static_cast<PrintTask &>(*handed.first()).order->tbaiId, u"TBAI-9"_s);
    }

    // A plain request returns the server's NEW to the caller but leaves OLD in the row. The
    // extended request replaces it and sets extended_tba to 1.
    void storedIdentifierIsKeptUnlessExtended()
    {
        auto stored = paidOrder(u"o1"_s);
        stored.tbaiId = u"OLD"_s;
        StoreFixture::insert(u"pos_order"_s, stored.toJsonDB());
        server.tbaiId = u"NEW"_s;

        auto answer = runTask(queue->getOrderTbai({}, u"o1"_s, std::nullopt));
        QVERIFY(answer && answer->tbaiId == u"NEW"_s);
        QCOMPARE(StoreFixture::rows(u"pos_order"_s).first().value(u"tbai_id"_s).toString(), u"OLD"_s);

        answer = runTask(queue->getOrderTbai({}, u"o1"_s, FiscalData {}, true));
        QVERIFY(answer);
        const Row row = StoreFixture::rows(u"pos_order"_s).first();
        QCOMPARE(row.value(u"tbai_id"_s).toString(), u"NEW"_s);
        QCOMPARE(row.value(u"extended_tba"_s).toInt(), 1);
        QVERIFY(server.lastRequest->extendedTba);
    }

    void logLinesLeaveOutTheCustomersFiscalData()
    {
        if (!ConsoleCapture::available())
            QSKIP("debug lines are printed only in development builds");
        ConsoleCapture console;
        FiscalData fiscal;
        fiscal.nif = u"B99887766"_s;
        fiscal.name = u"Basoa Jatetxea"_s;
        // An extended request throws when the answer has no identifier, so one is needed to get as
        // far as the log checks.
        server.tbaiId = u"T-1"_s;
        QVERIFY(runTask(queue->getOrderTbai({}, u"o1"_s, fiscal, true)));
        QVERIFY(server.lastRequest->fiscalData == fiscal); // sent, but not logged
        const QString text = console.text();
        // Proves that the request line was captured; without it the two absence checks below would
        // pass on empty output.
        QCOMPARE(console.count(u"SyncProvider getOrderTbai request: "_s), 1);
        QVERIFY(!text.contains(u"B99887766"_s));
        QVERIFY(!text.contains(u"Basoa"_s));
    }

    void extendedRequestFailsWithoutIdentifier()
    {
        server.tbaiId.clear();
        QVERIFY_THROWS_EXCEPTION(
            std::exception, runTask(queue->getOrderTbai({}, u"o1"_s, std::nullopt, true)));
        // The same call must also throw when the machine is offline, and not return an empty
        // answer.
        server.online = false;
        QVERIFY_THROWS_EXCEPTION(
            std::exception, runTask(queue->getOrderTbai({}, u"o1"_s, std::nullopt, true)));
    }

    void receiptGetsItsIdentifierFromTheServer_data()
    {
        QTest::addColumn<QString>("restaurant");
        QTest::addColumn<bool>("registered");
        QTest::newRow("restaurant with TicketBAI") << u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s << true;
        QTest::newRow("restaurant without") << u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a02"_s << false;
    }
    void receiptGetsItsIdentifierFromTheServer()
    {
        QFETCH(QString, restaurant);
        QFETCH(bool, registered);
        StandinHosts hosts;
        hosts.signIn();
        fx->session->restaurantId = restaurant;
        PrintTaskQueue::Backend backend = PrintTaskQueue::Backend::network();
        backend.checkOnline = []() -> QCoro::Task<bool> { co_return true; }; // no name look-ups from tests
        // Built by hand because make() would use the fake server. The signal is connected again
        // since the earlier connection ended with the old queue.
        queue = std::make_unique<PrintTaskQueue>(fx->context(), std::chrono::hours(1), backend);
        connect(queue.get(), &PrintTaskQueue::printTask, this,
            [this](const PrintTaskPtr &task) { handed.append(task); });
        StoreFixture::insert(u"pos_order"_s, paidOrder(u"local-7"_s).toJsonDB());

        auto r = receipt(u"local-7"_s);
        queue->addOrderToPrint(r);
        if (registered) {
            QTRY_VERIFY(!r->order->tbaiId.isEmpty());
            QVERIFY(r->order->tbaiId.startsWith(u"TBAI-"_s));
            pass();
            QCOMPARE(handed.size(), 1);
            QVERIFY(r->error.isEmpty());
            QCOMPARE(
                StoreFixture::rows(u"pos_order"_s).first().value(u"tbai_id"_s).toString(), r->order->tbaiId);
        } else {
            // Waits for the pass that adding started, so the loop's ten passes bring the count to
            // 11 and the one after it is the twelfth.
            QTRY_COMPARE(r->attempts, qint64(1));
            for (int n = 2; n <= 11; ++n)
                pass();
            QVERIFY(handed.isEmpty()); // the server answered, without an identifier
            pass();
            QCOMPARE(handed.size(), 1);
            QCOMPARE(r->error, u"no_tbai"_s);
        }
    }

    // The identifier is taken only if neither the order nor its totals name a different
    // restaurant. Empty names are accepted; one mismatch, as with r2 and r1, is enough to refuse
    // it.
    void onlineReceiptTakesOnlyItsOwnRestaurantsIdentifier_data()
    {
        QTest::addColumn<QString>("orderOf");
        QTest::addColumn<QString>("totalsOf");
        QTest::addColumn<bool>("taken");
        QTest::newRow("this restaurant's") << u"r1"_s << u"r1"_s << true;
        QTest::newRow("naming none") << QString() << QString() << true;
        QTest::newRow("another restaurant's") << u"r2"_s << u"r1"_s << false;
        QTest::newRow("another restaurant's totals") << u"r1"_s << u"r2"_s << false;
    }
    void onlineReceiptTakesOnlyItsOwnRestaurantsIdentifier()
    {
        QFETCH(QString, orderOf);
        QFETCH(QString, totalsOf);
        QFETCH(bool, taken);
        server.order.item.id = u"o1"_s;
        server.order.item.restaurantId = orderOf;
        server.order.item.created = u"05-03-2024 13:40"_s;
        server.order.item.tbaiId = u"TBAI-7"_s;
        server.order.totals.restaurantId = totalsOf;
        // No order is attached here, unlike in receipt(): it has to come from the server's copy,
        // which is why the checks below test r->order before reading it.
        auto r = std::make_shared<PrintTask>(
            u"o1"_s, PrintTaskType::receipt, PrintTaskOptions {.enableTbai = true, .isOnline = true});
        queue->addOrderToPrint(r);
        if (taken) {
            QTRY_VERIFY(r->order && r->order->tbaiId == u"TBAI-7"_s);
            QVERIFY(r->error.isEmpty());
        } else {
            // As with no answer: the receipt goes on without an identifier.
            QTRY_COMPARE(r->error, u"no_tbai"_s);
            QVERIFY(!r->order || r->order->tbaiId.isEmpty());
            pass();
            QCOMPARE(handed.size(), 1);
            QCOMPARE(handed.first(), PrintTaskPtr(r));
        }
    }

    void printDoneForAGoneTaskOnlyClearsPrinting()
    {
        auto a = receipt(u"o1"_s, false);
        queue->addOrderToPrint(a);
        QTRY_VERIFY(queue->isPrinting());
        queue->clear(); // the session moved to another restaurant
        // The task is no longer in the queue, yet printing must end; otherwise the queue would
        // count as busy and hand out nothing more.
        queue->printDone(*a);
        QVERIFY(!queue->isPrinting());
        QVERIFY(queue->queue().isEmpty());
    }

    void timerRunsWhileTasksAreQueued()
    {
        // A short interval lets real ticks drive the queue; this test never calls pass().
        make(std::chrono::milliseconds(10));
        auto a = receipt(u"o1"_s, false);
        auto b = receipt(u"o2"_s, false);
        queue->addOrderToPrint(a);
        queue->addOrderToPrint(b);
        QVERIFY(queue->timerActive());
        QTRY_COMPARE(handed.size(), 1);
        queue->printDone(*a);
        QTRY_COMPARE(handed.size(), 2); // the next tick hands out b
        queue->printDone(*b);
        // Waited for, because the timer may stop only at a tick after the last task is done.
        QTRY_VERIFY(!queue->timerActive());

        // Adding to a queue whose timer has stopped must start it again at once.
        queue->addOrderToPrint(receipt(u"o3"_s, false));
        QVERIFY(queue->timerActive());
        QTRY_COMPARE(handed.size(), 3);
    }
};

// Runs without a GUI but with a core application, whose event loop the timers and the QTRY waits
// need.
QTEST_GUILESS_MAIN(TestPrintTaskQueue)
#include "tst_print_task_queue.moc"
