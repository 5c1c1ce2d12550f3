// A till loses the server for five minutes in the middle of a service: both
// of the server's addresses lead nowhere, the cashier keeps taking and
// paying orders in cash with the receipt printer still on the local network,
// the synchronisation rounds of those minutes fail, and once the server is
// back every order, line and payment reaches it exactly once.
#include "db/db.h"
#include "e2e_manager.h"
#include "e2e_terminal.h"
#include "e2e_test.h"
#include "fake_clock.h"
#include "helpers/exceptions.h"
#include "network/server_url.h"
#include "network/sync_api.h"
#include "providers/provider_tree.h"
#include "run_task.h"
#include "screens/app_root.h"
#include "sync/sync_provider.h"
#include "widget/route_names.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace quelby;
using namespace quelby::test;

namespace {

// A round runs every 15 seconds: five minutes of them.
constexpr int kRoundSecs = 15;
constexpr int kCutRounds = 5 * 60 / kRoundSecs;

QList<Row> rowsOf(const QString &table, const QString &orderId)
{
    return runTask(DB::query(table, {.where = u"order_id = ?"_s, .whereArgs = {orderId}}));
}

} // namespace

class TestNetworkCut : public E2eTest
{
    Q_OBJECT

    std::unique_ptr<FakeClock> _clock;

    // The order, each of its lines and each of its payments went up in
    // exactly one upload, and the server holds every line.
    void reachedOnce(const QString &orderId)
    {
        QVERIFY(_service->paidOnServer(orderId));
        QCOMPARE(_service->uploadsCarrying(orderId), 1);
        const QList<Row> lines = rowsOf(u"pos_order_item"_s, orderId);
        QVERIFY(!lines.isEmpty());
        for (const Row &line : lines) {
            const QString id = line.value(u"local_id"_s).toString();
            QVERIFY2(_service->record(u"order_items"_s, id), qPrintable(id));
            QCOMPARE(_service->uploadsCarrying(id), 1);
        }
        const QList<Row> invoices = rowsOf(u"pos_invoice"_s, orderId);
        QCOMPARE(invoices.size(), 1);
        QCOMPARE(_service->uploadsCarrying(invoices.first().value(u"id"_s).toString()), 1);
    }

    // One round of the cut: the clock moves on by a round and the round fails.
    void roundWhileCut()
    {
        _clock->advanceSecs(kRoundSecs);
        QVERIFY(!_till->syncRound());
        const SyncProvider &sync = _till->run()->root->providers()->sync();
        QVERIFY(!sync.syncError().isEmpty() || !sync.serverError().isEmpty());
    }

    void setUp() override
    {
        _clock = std::make_unique<FakeClock>(QDateTime::currentDateTime());
        _till->platform().context.setClock(*_clock);
    }
    void tearDown() override { _clock.reset(); }

private slots:
    // An upload that went to the direct host, once the balancer failed,
    // counts as one that reached the server.
    void uploadsOnEitherHostCount()
    {
        _service->hosts.signIn();
        const QString device = u"device-of-the-count"_s;
        SyncOrders upload;
        upload.restaurantId = kDemoRestaurant;
        upload.deviceId = device;
        const auto send = [&upload] {
            try {
                runTask(SyncApi::syncPosOrders(kDemoRestaurant, upload));
            } catch (const NetworkException &) {
                // The failure that moves the terminal to the direct host.
            }
        };
        send();
        QCOMPARE(_service->uploadsCarrying(device), 1);
        _service->hosts.makeBalancerUnreachable();
        send();
        QVERIFY(!ServerUrl::useBalancer());
        if (_service->hosts.direct().requests().isEmpty())
            send();
        QCOMPARE(_service->hosts.direct().requests().size(), 1);
        QCOMPARE(_service->uploadsCarrying(device), 2);
    }

    void fiveMinutesWithoutTheServer()
    {
        _till->signInFresh(u"cashier@quelby.test"_s, u"cashier-secret"_s, routes::orders);
        _till->setUpPrinters(_service->kitchen, _service->receipts);
        _till->backTo(routes::orders);

        // Before the cut: an order paid and on the server...
        const QString before
            = _till->takeOrder(u"Pick-up"_s, {{u"Drinks"_s, u"Water"_s}}, E2eTerminal::EndOn::list);
        QVERIFY(!before.isEmpty());
        payExactCash(*_till, before);
        QTRY_VERIFY_WITH_TIMEOUT(_till->syncRound() && _service->paidOnServer(before), kSyncWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(_service->receipts.documentCount(), 1, kServerWaitMs);

        // And one left open, on the server unpaid: it is paid during the cut.
        const QString open
            = _till->takeOrder(u"Pick-up"_s, {{u"Drinks"_s, u"Water"_s}}, E2eTerminal::EndOn::list);
        QVERIFY(!open.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(_till->syncRound() && _service->record(u"orders"_s, open), kSyncWaitMs);
        QVERIFY(!_service->paidOnServer(open));
        const int beforeUploads = _service->uploadsCarrying(before);
        const int openUploads = _service->uploadsCarrying(open);

        // The cut: nothing answers on either host.
        // Both addresses lead where nothing listens: stopping the stand-in
        // itself would free its ports for any other program of a busy
        // machine to take before it comes back.
        _service->hosts.makeBalancerUnreachable();
        const QByteArray direct = qgetenv("QUELBY_DIRECT_SERVER_URL");
        qputenv("QUELBY_DIRECT_SERVER_URL", qgetenv("QUELBY_SERVER_URL"));

        QStringList during;
        for (int round = 0; round < kCutRounds; ++round) {
            roundWhileCut();
            if (round % 7 == 3) {
                const QString id = _till->takeOrder(u"Pick-up"_s,
                    {{u"Drinks"_s, u"Water"_s}, {u"Drinks"_s, u"Water"_s}}, E2eTerminal::EndOn::list);
                QVERIFY(!id.isEmpty());
                payExactCash(*_till, id);
                during.append(id);
                // The receipt comes out at once, from the local network.
                QTRY_COMPARE_WITH_TIMEOUT(
                    _service->receipts.documentCount(), 1 + during.size(), kServerWaitMs);
            }
            // Well past the order's edit lock, the open order is paid.
            if (round == kCutRounds - 1) {
                payExactCash(*_till, open);
                QTRY_COMPARE_WITH_TIMEOUT(
                    _service->receipts.documentCount(), 2 + during.size(), kServerWaitMs);
            }
            if (QTest::currentTestFailed())
                return;
        }
        for (const QString &id : during) {
            QVERIFY(!_service->record(u"orders"_s, id));
            const QList<Row> order
                = runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {id}}));
            QCOMPARE(order.size(), 1);
            QCOMPARE(order.first().value(u"status"_s).toInt(), enumCode(OrderStatus::paid));
            QCOMPARE(order.first().value(u"sync_date"_s).toLongLong(), 0);
        }

        // The server is back.
        _service->hosts.pointBalancerAt(_service->hosts.balancer().baseUrl());
        qputenv("QUELBY_DIRECT_SERVER_URL", direct);
        _clock->advanceSecs(kRoundSecs);
        QTRY_VERIFY_WITH_TIMEOUT(_till->syncRound(), kSyncWaitMs);
        // The main bar no longer reports the failure.
        const SyncProvider &sync = _till->run()->root->providers()->sync();
        QVERIFY(sync.syncError().isEmpty() && sync.serverError().isEmpty());
        for (const QString &id : during)
            reachedOnce(id);
        QVERIFY(_service->paidOnServer(open));
        QCOMPARE(_service->uploadsCarrying(open), openUploads + 1);
        // Later rounds send none of it again.
        _clock->advanceSecs(kRoundSecs);
        QTRY_VERIFY_WITH_TIMEOUT(_till->syncRound(), kSyncWaitMs);
        for (const QString &id : during)
            QCOMPARE(_service->uploadsCarrying(id), 1);
        QCOMPARE(_service->uploadsCarrying(before), beforeUploads);
        QCOMPARE(_service->uploadsCarrying(open), openUploads + 1);
        QCOMPARE(_service->receipts.documentCount(), 2 + during.size());
    }
};

QTEST_MAIN(TestNetworkCut)
#include "tst_network_cut.moc"
