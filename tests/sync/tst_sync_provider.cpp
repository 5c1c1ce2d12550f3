// The synchronisation engine against the stand-in server: the upload of the
// records not yet sent and the merge of the answer, two terminals of one
// restaurant, orders being edited while an answer is in flight, the settings
// download the server asks for, and the log upload.
#include "db/db.h"
#include "fake_clock.h"
#include "helpers/log_helper.h"
#include "models/helpers/print_task.h"
#include "models/helpers/uuid_gen.h"
#include "network/gzip.h"
#include "network/network.h"
#include "run_task.h"
#include "standin_hosts.h"
#include "sync/sync_provider.h"
#include "test_db_env.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

const QString kRestaurant = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
const QString kOrdersPath = u"/pos/sync-pos-orders/"_s + kRestaurant;
const QString kToken = u"sync-token"_s;
// Timers never fire within a test: every run is started by the test.
constexpr int kNoTimerMs = 3'600'000;

QList<Row> rows(const QString &table, const QString &where = {}, const QVariantList &args = {})
{
    return runTask(DB::query(table, {.where = where, .whereArgs = args, .order = u"rowid"_s}));
}

QJsonObject body(const standin::RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// One terminal: its own database and a provider signed in on it.
struct Terminal
{
    TestDbEnv env;
    FakeClock clock {QDateTime::currentDateTimeUtc()};
    std::unique_ptr<SyncProvider> provider;

    explicit Terminal(const QString &deviceId, int intervalMs = kNoTimerMs, Role role = Role::manager,
        SyncProvider::PlaySound sound = {})
    {
        provider = std::make_unique<SyncProvider>(
            clock, intervalMs, std::move(sound), std::chrono::milliseconds(kNoTimerMs));
        PosSession s;
        s.id = u"u-owner"_s;
        s.roleId = role;
        s.token = kToken;
        s.expires = QDateTime::currentSecsSinceEpoch() + 86400;
        s.restaurantId = kRestaurant;
        s.deviceId = deviceId;
        provider->setSession(s);
    }

    // Downloads the settings; the first orders synchronisation that follows
    // (started by the restaurant) is awaited too.
    void start()
    {
        QVERIFY(runTask(provider->syncSettings()));
        QTRY_VERIFY(!provider->isSyncing() && provider->lastSync()
            && provider->lastSync()->syncType == PosSync::kOrders);
    }

    bool sync() { return runTask(provider->syncOrders()); }
};

QString insertOrder(int lines, int splits, bool invoice)
{
    PosOrder order(newTimeUuid());
    order.restaurantId = kRestaurant;
    order.tableId = u"t1"_s;
    order.comment = u"first"_s;
    runTask(DB::insert(u"pos_order"_s, order.toJsonDB()));
    for (int i = 0; i < lines; ++i) {
        PosOrderItem line(u"m1"_s, u"Line %1"_s.arg(i), 2.5, 1, 1);
        line.localId = newTimeUuid();
        line.orderId = order.id;
        line.restaurantId = kRestaurant;
        runTask(DB::insert(u"pos_order_item"_s, line.toJsonDB()));
    }
    for (int i = 0; i < splits; ++i) {
        PosOrderSplit split;
        split.localId = newTimeUuid();
        split.orderId = order.id;
        split.restaurantId = kRestaurant;
        runTask(DB::insert(u"pos_order_split"_s, split.toJsonDB()));
    }
    if (invoice) {
        PosInvoice inv
            = PosInvoice::makeNew(kRestaurant, u"t1"_s, order.id, u"u-owner"_s, 1, u"2024-05-01 10:00:00"_s);
        inv.amount = 5;
        runTask(DB::insert(u"pos_invoice"_s, inv.toJsonDB()));
        PosInvoiceItem item;
        item.localId = newTimeUuid();
        item.invoiceId = inv.id;
        runTask(DB::insert(u"pos_invoice_item"_s, item.toJsonDB()));
    }
    return order.id;
}

PrintTaskPtr kitchenTask()
{
    return std::make_shared<PrintTask>(newTimeUuid(), PrintTaskType::kitchen, PrintTaskOptions {});
}

} // namespace

Q_DECLARE_METATYPE(quelby::standin::Fault)

class TestSyncProvider : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinHosts> _hosts;

    standin::StandinSync &server() { return _hosts->balancer().state().restaurants().sync(); }

    // One orders synchronisation whose answer is held back by the server
    // while `write` changes the local database.
    bool syncWithWriteInFlight(Terminal &terminal, const std::function<void()> &write)
    {
        const qsizetype before = _hosts->balancer().requests(kOrdersPath).size();
        standin::Fault slow = standin::Fault::delay(800);
        slow.times = 1;
        _hosts->balancer().setFault(kOrdersPath, slow);
        QCoro::Task<bool> running = terminal.provider->syncOrders();
        if (!QTest::qWaitFor([&] { return _hosts->balancer().requests(kOrdersPath).size() == before + 1; }))
            return false;
        write();
        return runTask(std::move(running));
    }

private slots:
    void init()
    {
        _hosts = std::make_unique<StandinHosts>();
        _hosts->signIn(kToken);
        Network::setHostResolver([](QString) -> QCoro::Task<QList<QHostAddress>> {
            co_return QList<QHostAddress> {QHostAddress::LocalHost};
        });
    }

    void cleanup()
    {
        Network::setHostResolver({});
        _hosts.reset();
    }

    void firstRunSendsNoMarkAndUnsentOrdersGoUpWhole()
    {
        Terminal a(u"dev-a"_s);
        a.start();
        const auto first = _hosts->balancer().requests(kOrdersPath);
        QCOMPARE(first.size(), 1);
        QVERIFY(body(first.first()).value(u"sync_date"_s).isNull());
        const qint64 firstMark = a.provider->lastSync()->syncDate;

        const QString orderId = insertOrder(2, 1, true);
        QVERIFY(a.sync());

        const QJsonObject sent = body(_hosts->balancer().requests(kOrdersPath).last());
        QCOMPARE(sent.value(u"sync_date"_s).toString(), QString::number(firstMark));
        QCOMPARE(sent.value(u"orders"_s).toArray().size(), 1);
        QCOMPARE(sent.value(u"order_items"_s).toObject().value(orderId).toArray().size(), 2);
        QCOMPARE(sent.value(u"order_splits"_s).toObject().value(orderId).toArray().size(), 1);
        const QJsonArray invoices = sent.value(u"invoices"_s).toArray();
        QCOMPARE(invoices.size(), 1);
        QCOMPARE(invoices.first().toObject().value(u"invoice_items"_s).toArray().size(), 1);

        // The answer's mark is on every merged row and in the saved record.
        const qint64 mark = a.provider->lastSync()->syncDate;
        QVERIFY(mark > firstMark);
        QCOMPARE(
            rows(u"pos_order"_s, u"id = ?"_s, {orderId}).first().value(u"sync_date"_s).toLongLong(), mark);
        QCOMPARE(rows(u"pos_invoice"_s).first().value(u"sync_date"_s).toLongLong(), mark);
        const QList<Row> lines = rows(u"pos_order_item"_s, u"order_id = ?"_s, {orderId});
        QCOMPARE(lines.size(), 2);
        for (const Row &line : lines)
            QVERIFY(line.value(u"id"_s).toLongLong() > 0); // the server's ids came back
        const QList<Row> marks = rows(u"pos_sync"_s, u"sync_type = 1"_s);
        QCOMPARE(marks.last().value(u"sync_date"_s).toLongLong(), mark);

        // Nothing left to send: the next upload carries no order.
        QVERIFY(a.sync());
        QVERIFY(body(_hosts->balancer().requests(kOrdersPath).last()).value(u"orders"_s).toArray().isEmpty());
    }

    void anOrderOfOneTerminalReachesTheOther()
    {
        QString orderId;
        {
            Terminal a(u"dev-a"_s);
            a.start();
            orderId = insertOrder(1, 0, false);
            QVERIFY(a.sync());
        }
        Terminal b(u"dev-b"_s);
        b.start();
        if (rows(u"pos_order"_s, u"id = ?"_s, {orderId}).isEmpty())
            QVERIFY(b.sync());
        const QList<Row> orders = rows(u"pos_order"_s, u"id = ?"_s, {orderId});
        QCOMPARE(orders.size(), 1);
        QCOMPARE(orders.first().value(u"comment"_s).toString(), u"first"_s);
        QCOMPARE(rows(u"pos_order_item"_s, u"order_id = ?"_s, {orderId}).size(), 1);
        QVERIFY(server().record(kRestaurant, u"orders"_s, orderId));
    }

    void anOrderEditedWhileTheAnswerIsInFlightKeepsItsChange()
    {
        Terminal a(u"dev-a"_s);
        a.start();
        const QString orderId = insertOrder(1, 0, false);
        QVERIFY(syncWithWriteInFlight(a, [&] {
            // The order engine writes a change and marks the order meanwhile.
            runTask(
                DB::rawUpdate(u"UPDATE pos_order SET comment = ? WHERE id = ?"_s, {u"edited"_s, orderId}));
            runTask(SyncProvider::skipOrder(orderId));
        }));

        const Row row = rows(u"pos_order"_s, u"id = ?"_s, {orderId}).first();
        QCOMPARE(row.value(u"comment"_s).toString(), u"edited"_s);
        QCOMPARE(row.value(u"sync_date"_s).toLongLong(), 0);

        // It goes up again with its change, and the marks were cleared.
        QVERIFY(a.sync());
        const QJsonArray sent
            = body(_hosts->balancer().requests(kOrdersPath).last()).value(u"orders"_s).toArray();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().toObject().value(u"comment"_s).toString(), u"edited"_s);
        QVERIFY(SyncProvider::skippedOrders().isEmpty());
        QCOMPARE(
            server().record(kRestaurant, u"orders"_s, orderId)->value(u"comment"_s).toString(), u"edited"_s);
    }

    void aShiftChangedWhileTheAnswerIsInFlightIsNotReverted()
    {
        Terminal a(u"dev-a"_s);
        a.start();
        const auto cashShift = [](const QString &lid) {
            PosCashShift shift(lid);
            shift.restaurantId = kRestaurant;
            shift.userId = u"u-owner"_s;
            shift.startDate = u"2024-05-01 09:00:00"_s;
            shift.isOpen = true;
            return shift;
        };
        runTask(DB::insert(u"pos_cash_shift"_s, cashShift(u"lid-kept"_s).toJsonDB()));
        runTask(DB::insert(u"pos_cash_shift"_s, cashShift(u"lid-edited"_s).toJsonDB()));
        QSignalSpy shifts(a.provider.get(), &SyncProvider::shiftUpdated);
        QVERIFY(syncWithWriteInFlight(a, [&] {
            runTask(DB::rawUpdate(u"UPDATE pos_cash_shift SET is_open = 0, end_date = ? WHERE lid = ?"_s,
                {u"2024-05-01 18:00:00"_s, u"lid-edited"_s}));
        }));

        const QList<Row> edited = rows(u"pos_cash_shift"_s, u"lid = ?"_s, {u"lid-edited"_s});
        QCOMPARE(edited.size(), 1);
        QCOMPARE(edited.first().value(u"end_date"_s).toString(), u"2024-05-01 18:00:00"_s);
        QCOMPARE(edited.first().value(u"sync_date"_s).toLongLong(), 0);
        const QList<Row> kept = rows(u"pos_cash_shift"_s, u"lid = ?"_s, {u"lid-kept"_s});
        QCOMPARE(kept.size(), 1);
        QVERIFY(kept.first().value(u"id"_s).toLongLong() > 0);
        QCOMPARE(kept.first().value(u"sync_date"_s).toLongLong(), a.provider->lastSync()->syncDate);
        QCOMPARE(shifts.size(), 1);
    }

    void serverFaultsLoseNothing_data()
    {
        QTest::addColumn<standin::Fault>("fault");
        QTest::addColumn<bool>("serverSide"); // a NetworkException, else a reading failure
        standin::Fault failing = standin::Fault::answer(500, "server failure");
        QTest::newRow("status 500") << failing << true;
        QTest::newRow("broken JSON") << standin::Fault::broken() << false;
        standin::Fault notANumber = standin::Fault::jsonAnswer(
            QJsonObject {{u"status"_s, u"ok"_s}, {u"sync_date"_s, u"soon"_s}, {u"orders"_s, QJsonArray {}}});
        QTest::newRow("mark not a number") << notANumber << false;
    }

    void serverFaultsLoseNothing()
    {
        QFETCH(standin::Fault, fault);
        QFETCH(bool, serverSide);
        Terminal a(u"dev-a"_s);
        a.start();
        const QString orderId = insertOrder(1, 0, false);
        fault.times = 1;
        _hosts->balancer().setFault(kOrdersPath, fault);

        QVERIFY(!a.sync());
        QVERIFY(!a.provider->isSyncing());
        QCOMPARE(a.provider->serverError().isEmpty(), !serverSide);
        QCOMPARE(a.provider->syncError().isEmpty(), serverSide);
        QCOMPARE(rows(u"pos_order"_s, u"id = ?"_s, {orderId}).first().value(u"sync_date"_s).toLongLong(), 0);

        // The next run sends it and clears the errors.
        QVERIFY(a.sync());
        QVERIFY(a.provider->serverError().isEmpty() && a.provider->syncError().isEmpty());
        QVERIFY(rows(u"pos_order"_s, u"id = ?"_s, {orderId}).first().value(u"sync_date"_s).toLongLong() > 0);
    }

    void unsentLinesStayWhileTheOrderIsOpen_data()
    {
        QTest::addColumn<OrderStatus>("status");
        QTest::addColumn<int>("linesAfter");
        QTest::newRow("ready2pay keeps them") << OrderStatus::ready2pay << 3;
        QTest::newRow("paid drops them") << OrderStatus::paid << 1;
    }

    void unsentLinesStayWhileTheOrderIsOpen()
    {
        QFETCH(OrderStatus, status);
        QFETCH(int, linesAfter);
        Terminal a(u"dev-a"_s);
        const QString orderId = insertOrder(2, 0, false); // two lines with id 0
        SyncOrders answer;
        answer.syncDate = u"1000"_s;
        PosOrder order(orderId);
        order.status = status;
        answer.orders = {order};
        PosOrderItem line(u"m1"_s, u"From the server"_s, 1, 1, 1);
        line.id = 77;
        line.localId = newTimeUuid();
        line.orderId = orderId;
        answer.orderItems.insert(orderId, {line});
        runTask(a.provider->mergeOrders(answer, kRestaurant, u"u-owner"_s, SyncOrders(), Role::manager));
        QCOMPARE(rows(u"pos_order_item"_s, u"order_id = ?"_s, {orderId}).size(), linesAfter);
        QCOMPARE(rows(u"pos_order_item"_s, u"id = 77"_s).size(), 1);
        QCOMPARE(a.provider->lastSync()->syncDate, 1000);
    }

    void skipOrderMarksTheGivenIds()
    {
        runTask(SyncProvider::skipOrder(u"o-1"_s));
        runTask(SyncProvider::skipOrder(QString(), {u"o-2"_s, u"o-3"_s}));
        QStringList marked = SyncProvider::skippedOrders();
        marked.sort();
        QCOMPARE(marked, (QStringList {u"o-1"_s, u"o-2"_s, u"o-3"_s}));
    }

    void forcedSyncReplacesSettingsAndKeepsTheInvoiceCounter()
    {
        Terminal a(u"dev-a"_s);
        a.start();
        QVERIFY(server().settingsDownloads().size() >= 1);
        const qsizetype downloads = server().settingsDownloads().size();
        const qsizetype areas = rows(u"pos_area"_s, u"restaurant_id = ?"_s, {kRestaurant}).size();
        runTask(
            DB::rawUpdate(u"UPDATE pos_restaurant SET invoice_number = 57 WHERE id = ?"_s, {kRestaurant}));
        runTask(DB::rawUpdate(
            u"INSERT INTO pos_area (id, restaurant_id, name) VALUES (999, ?, 'stale')"_s, {kRestaurant}));
        server().requestForcedSync(kRestaurant);
        QVERIFY(a.sync());

        QCOMPARE(server().settingsDownloads().size(), downloads + 1);
        QVERIFY(!server().settingsDownloads().last().reset);
        QCOMPARE(rows(u"pos_area"_s, u"restaurant_id = ?"_s, {kRestaurant}).size(), areas);
        QVERIFY(rows(u"pos_area"_s, u"id = 999"_s).isEmpty());
        QCOMPARE(rows(u"pos_restaurant"_s, u"id = ?"_s, {kRestaurant})
                     .first()
                     .value(u"invoice_number"_s)
                     .toLongLong(),
            57);
        QCOMPARE(a.provider->lastSync()->syncType, PosSync::kSettings);
    }

    void aSettingsDownloadKeepsUnsentRows()
    {
        Terminal a(u"dev-a"_s);
        a.start();
        PosUser local(u"u-local"_s, u"Local"_s, Role::waiter, 1);
        local.pin = u"4321"_s;
        runTask(DB::insert(u"pos_user"_s, local.toJsonDB()));
        PosUser sent(u"u-sent"_s, u"Sent"_s, Role::waiter, 1);
        sent.syncDate = 5;
        runTask(DB::insert(u"pos_user"_s, sent.toJsonDB()));
        QVERIFY(runTask(a.provider->syncSettings()));
        QCOMPARE(rows(u"pos_user"_s, u"id = ?"_s, {u"u-local"_s}).size(), 1);
        QCOMPARE(
            rows(u"pos_user"_s, u"id = ?"_s, {u"u-local"_s}).first().value(u"pin"_s).toString(), u"4321"_s);
        QVERIFY(rows(u"pos_user"_s, u"id = ?"_s, {u"u-sent"_s}).isEmpty());
    }

    void forcedLogUploadsTheLogDespiteARecentUpload()
    {
        Terminal a(u"dev-a"_s);
        // The logger writes where this test's documents directory is.
        LogHelper::instance().cleanFile();
        a.start();
        PosSync recent;
        recent.syncType = PosSync::kLogs;
        recent.restaurantId = kRestaurant;
        recent.userId = u"u-owner"_s;
        recent.syncDate = a.clock.now().toMSecsSinceEpoch() - 1000;
        runTask(SyncProvider::saveSync(recent));
        logi(u"a line for support"_s);
        LogHelper::instance().flush();

        // Not forced: the recent upload holds it back.
        runTask(a.provider->uploadLogFile());
        QVERIFY(server().logs().isEmpty());

        server().requestForcedLog(kRestaurant);
        QVERIFY(a.sync());
        QTRY_COMPARE(server().logs().size(), 1);
        const auto log = server().logs().first();
        QCOMPARE(log.deviceId, u"dev-a"_s);
        const gzip::Inflated text = gzip::decompress(log.content);
        QCOMPARE(text.status, gzip::Inflated::Status::ok);
        QVERIFY(text.data.contains("a line for support"));
        QTRY_VERIFY(rows(u"pos_sync"_s, u"sync_type = 2"_s).first().value(u"sync_date"_s).toLongLong()
            > recent.syncDate);
        QCOMPARE(rows(u"pos_sync"_s, u"sync_type = 2"_s).size(), 1);
    }

    void theTimerRunsTheSynchronisationWhileARestaurantIsHeld()
    {
        Terminal a(u"dev-a"_s, 50);
        // Signed in, but the restaurant is not stored yet: nothing polls.
        QVERIFY(!a.provider->polling()->ordersTimerActive());
        QVERIFY(!a.provider->polling()->courierTimerActive());
        a.start();
        QVERIFY(a.provider->isSyncTimerActive());
        QVERIFY(a.provider->polling()->ordersTimerActive());
        QVERIFY(!a.provider->polling()->courierTimerActive());
        const qsizetype runs = _hosts->balancer().requests(kOrdersPath).size();
        QTRY_VERIFY(_hosts->balancer().requests(kOrdersPath).size() >= runs + 2);

        // A session without a restaurant stops everything and drops the
        // waiting print tasks.
        a.provider->addOrderToPrint(kitchenTask());
        a.provider->addOrderToPrint(kitchenTask());
        QCOMPARE(a.provider->printQueue()->queue().size(), 2);
        PosSession none = *a.provider->session();
        none.restaurantId.clear();
        a.provider->setSession(none);
        QVERIFY(a.provider->printQueue()->queue().isEmpty());
        QTRY_VERIFY(!a.provider->isSyncTimerActive());
        QTRY_VERIFY(!a.provider->polling()->ordersTimerActive());
        a.provider->dispose();
        QVERIFY(!a.provider->polling()->ordersTimerActive());
    }

    void aCourierPollsItsOwnOrders()
    {
        Terminal a(u"dev-c"_s, kNoTimerMs, Role::courier);
        a.start();
        QVERIFY(a.provider->polling()->courierTimerActive());
        QVERIFY(!a.provider->polling()->ordersTimerActive());
        // A courier uploads waiter shifts only.
        insertOrder(1, 0, false);
        QVERIFY(a.sync());
        QVERIFY(body(_hosts->balancer().requests(kOrdersPath).last()).value(u"orders"_s).toArray().isEmpty());
    }

    void aPrintTaskIsHandedOutThroughTheProvider()
    {
        Terminal a(u"dev-a"_s);
        QSignalSpy handed(a.provider.get(), &SyncProvider::printTask);
        const PrintTaskPtr first = kitchenTask();
        const PrintTaskPtr second = kitchenTask();
        a.provider->addOrderToPrint(first);
        a.provider->addOrderToPrint(second);
        QTRY_COMPARE(handed.size(), 1);
        QCOMPARE(handed.at(0).at(0).value<PrintTaskPtr>(), first);

        // Done with the first: the next one follows.
        a.provider->printDone(*first);
        QTRY_COMPARE(handed.size(), 2);
        QCOMPARE(handed.at(1).at(0).value<PrintTaskPtr>(), second);
        a.provider->printDone(*second);
        QVERIFY(a.provider->printQueue()->queue().isEmpty());
    }

    void movingToAnotherRestaurantDropsTheWaitingPrintTasks()
    {
        Terminal a(u"dev-a"_s);
        QSignalSpy handed(a.provider.get(), &SyncProvider::printTask);
        const PrintTaskPtr printing = kitchenTask();
        a.provider->addOrderToPrint(printing);
        a.provider->addOrderToPrint(kitchenTask());
        QTRY_COMPARE(handed.size(), 1);

        // The same restaurant keeps the queue.
        PosSession renewed = *a.provider->session();
        renewed.token = u"renewed-token"_s;
        a.provider->setSession(renewed);
        QCOMPARE(a.provider->printQueue()->queue().size(), 2);

        PosSession other = renewed;
        other.restaurantId = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a02"_s;
        a.provider->setSession(other);
        QVERIFY(a.provider->printQueue()->queue().isEmpty());

        // The waiting task is gone: only a new one is handed out next.
        a.provider->printDone(*printing);
        const PrintTaskPtr next = kitchenTask();
        a.provider->addOrderToPrint(next);
        QTRY_COMPARE(handed.size(), 2);
        QCOMPARE(handed.at(1).at(0).value<PrintTaskPtr>(), next);
    }

    void aNotificationInTheAnswerRaisesTheCount()
    {
        Terminal a(u"dev-a"_s);
        a.start();
        PosUser waiter(u"w-notes"_s, u"Ann"_s, Role::user, 1);
        PosNotificationConfig config;
        config.type = enumCode(NotificationType::userShiftStart);
        config.enable = true;
        waiter.notificationConfig = {config};
        a.provider->setWaiter(waiter);
        QCOMPARE(a.provider->notificationsCount(), 0);

        const QJsonObject note {{u"id"_s, 77}, {u"restaurant_id"_s, kRestaurant},
            {u"type"_s, enumCode(NotificationType::userShiftStart)}, {u"link_id"_s, u"10"_s},
            {u"user_id"_s, u""_s}, {u"event_date"_s, u"2024-05-01 10:00:00"_s}, {u"is_deleted"_s, 0}};
        const QJsonObject answer {{u"status"_s, u"ok"_s},
            {u"sync_date"_s, QString::number(QDateTime::currentMSecsSinceEpoch())},
            {u"restaurant_id"_s, kRestaurant}, {u"forced_sync"_s, false}, {u"forced_log"_s, false},
            {u"printer_disconnect_delay"_s, 0}, {u"notifications"_s, QJsonArray {note}}};
        _hosts->balancer().setFault(kOrdersPath, standin::Fault::jsonAnswer(answer).once());

        QSignalSpy added(a.provider.get(), &SyncProvider::notificationAdded);
        QSignalSpy changed(a.provider.get(), &SyncProvider::changed);
        QVERIFY(a.sync());
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.at(0).at(0).value<PosNotification>().id, 77);
        QTRY_COMPARE(a.provider->notificationsCount(), 1);
        QVERIFY(!changed.isEmpty());
    }

    void aNewOnlineOrderPlaysTheAlert()
    {
        QStringList played;
        Terminal a(u"dev-a"_s, kNoTimerMs, Role::manager, [&played](const QString &name) { played << name; });
        a.start();
        runTask(a.provider->polling()->loadOrdersApi(true));
        QVERIFY(!a.provider->polling()->apiOrders().isEmpty());
        // The orders already seen do not ring.
        runTask(a.provider->polling()->loadOrdersApi(true));
        QVERIFY(played.isEmpty());

        const QJsonObject fresh {{u"id"_s, u"7d000000-0000-4000-8000-0000000000ff"_s},
            {u"restaurant_id"_s, kRestaurant}, {u"code"_s, u"A-0099"_s}, {u"status"_s, 0}};
        const QJsonObject answer {{u"status"_s, u"ok"_s}, {u"items"_s, QJsonArray {fresh}}};
        _hosts->balancer().setFault(u"/api/list-orders"_s, standin::Fault::jsonAnswer(answer).once());
        runTask(a.provider->polling()->loadOrdersApi(true));
        QCOMPARE(played, QStringList {u"alert.wav"_s});
    }

    void aFirstDownloadAsksForAReset()
    {
        Terminal a(u"dev-a"_s);
        QVERIFY(runTask(a.provider->syncSettings(true)));
        QVERIFY(server().settingsDownloads().last().reset);
        QCOMPARE(rows(u"pos_sync"_s, u"sync_type = 0"_s).size(), 1);
        QTRY_VERIFY(!a.provider->isSyncing() && a.provider->lastSync()->syncType == PosSync::kOrders);
    }

    void linesLoggedDuringTheUploadAreKept()
    {
        Terminal a(u"dev-a"_s);
        LogHelper::instance().cleanFile();
        a.start();
        logi(u"before the upload"_s);
        const QString path = u"/pos/logs/"_s + kRestaurant + u"/dev-a"_s;
        standin::Fault slow = standin::Fault::delay(800);
        slow.times = 1;
        _hosts->balancer().setFault(path, slow);

        QCoro::Task<> uploading = a.provider->uploadLogFile(true);
        QTRY_COMPARE(_hosts->balancer().requests(path).size(), 1);
        logi(u"during the upload"_s);
        LogHelper::instance().flush();
        runTask(std::move(uploading));

        QCOMPARE(server().logs().size(), 1);
        const QByteArray sent = gzip::decompress(server().logs().first().content).data;
        QVERIFY(sent.contains("before the upload"));
        QVERIFY(!sent.contains("during the upload"));
        QFile live(LogHelper::getFilePath());
        QVERIFY(live.open(QIODevice::ReadOnly));
        const QByteArray kept = live.readAll();
        QVERIFY(kept.contains("during the upload"));
        QVERIFY(!kept.contains("before the upload"));
        QCOMPARE(rows(u"pos_sync"_s, u"sync_type = 2"_s).size(), 1);
    }

    void offlineOrWithoutMarkNothingRuns()
    {
        Terminal a(u"dev-a"_s);
        // No settings download yet: no mark, so the orders synchronisation waits.
        QVERIFY(!a.sync());
        QVERIFY(_hosts->balancer().requests(kOrdersPath).isEmpty());
        QVERIFY(a.provider->serverError().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSyncProvider)
#include "tst_sync_provider.moc"
