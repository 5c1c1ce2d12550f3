// The stand-in's orders synchronisation: records stored per restaurant,
// upserted by their keys, stamped, and answered to each device with what
// changed since its mark; the server's own orders changed through the online
// calls reach it too.
#include "standin_restaurants.h"
#include "standin_sync.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using quelby::standin::StandinRestaurants;
using quelby::standin::StandinSync;

namespace {

QJsonObject upload(const QJsonValue &mark, const QJsonArray &orders = {}, const QJsonObject &items = {})
{
    return QJsonObject {{u"sync_date"_s, mark}, {u"orders"_s, orders}, {u"order_items"_s, items}};
}

QJsonObject orderJson(const QString &id, const QString &comment)
{
    return QJsonObject {{u"id"_s, id}, {u"comment"_s, comment}};
}

QJsonObject line(const QString &localId)
{
    return QJsonObject {{u"id"_s, 0}, {u"local_id"_s, localId}};
}

const QString kStandinRestaurant = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
const QString kDemo = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a03"_s;
const QString kConfirmed = u"7d000000-0000-4000-8000-000000000001"_s;
const QString kPending = u"7d000000-0000-4000-8000-000000000002"_s;

StandinRestaurants::Account owner()
{
    StandinRestaurants::Account account;
    account.id = u"a1000000-0000-4000-8000-000000000001"_s;
    account.roleId = 1;
    account.restaurantIds = {kStandinRestaurant, kDemo};
    return account;
}

QJsonObject shift(qint64 id, const QString &lid, const QString &end = {})
{
    return QJsonObject {{u"id"_s, id}, {u"lid"_s, lid}, {u"user_id"_s, u"u1"_s},
        {u"start_date"_s, u"2026-12-16 09:00:00"_s}, {u"end_date"_s, end}};
}

QJsonObject shiftsUpload(const QJsonValue &mark, const QJsonArray &shifts)
{
    return QJsonObject {{u"sync_date"_s, mark}, {u"user_shifts"_s, shifts}};
}

QJsonObject byId(const QJsonArray &records, const QString &id)
{
    for (const QJsonValue &record : records) {
        if (record[u"id"_s].toString() == id)
            return record.toObject();
    }
    return {};
}

} // namespace

class TestStandinSync : public QObject
{
    Q_OBJECT

private slots:
    void answersWhatChangedSinceTheMark()
    {
        StandinSync sync;
        const QJsonObject first = sync.upload(u"r1"_s,
            upload(QJsonValue::Null, {orderJson(u"o1"_s, u"a"_s)}, {{u"o1"_s, QJsonArray {line(u"l1"_s)}}}),
            100);
        QCOMPARE(first.value(u"orders"_s).toArray().size(), 1);
        const QJsonArray lines = first.value(u"order_items"_s).toObject().value(u"o1"_s).toArray();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().toObject().value(u"id"_s).toInteger() > 0); // numbered by the server
        QCOMPARE(lines.first().toObject().value(u"order_id"_s).toString(), u"o1"_s);
        const QString mark = first.value(u"sync_date"_s).toString();

        // Another device with no mark gets everything; with the mark, nothing.
        QCOMPARE(sync.upload(u"r1"_s, upload(QJsonValue::Null), 100).value(u"orders"_s).toArray().size(), 1);
        const QJsonObject again = sync.upload(u"r1"_s, upload(mark), 100);
        QVERIFY(again.value(u"orders"_s).toArray().isEmpty());
        QVERIFY(again.value(u"sync_date"_s).toString().toLongLong() > mark.toLongLong());

        // Another restaurant sees none of it.
        QVERIFY(sync.upload(u"r2"_s, upload(QJsonValue::Null), 100).value(u"orders"_s).toArray().isEmpty());
    }

    void upsertsByKeyAndKeepsServerIds()
    {
        StandinSync sync;
        const QJsonObject first = sync.upload(u"r1"_s,
            upload(QJsonValue::Null, {orderJson(u"o1"_s, u"a"_s)}, {{u"o1"_s, QJsonArray {line(u"l1"_s)}}}),
            100);
        const qint64 lineId = first.value(u"order_items"_s)
                                  .toObject()
                                  .value(u"o1"_s)
                                  .toArray()
                                  .first()
                                  .toObject()
                                  .value(u"id"_s)
                                  .toInteger();
        const QJsonObject second = sync.upload(u"r1"_s,
            upload(first.value(u"sync_date"_s), {orderJson(u"o1"_s, u"b"_s)},
                {{u"o1"_s, QJsonArray {line(u"l1"_s)}}}),
            100);
        QCOMPARE(second.value(u"orders"_s).toArray().size(), 1);
        QCOMPARE(sync.record(u"r1"_s, u"orders"_s, u"o1"_s)->value(u"comment"_s).toString(), u"b"_s);
        QCOMPARE(sync.record(u"r1"_s, u"order_items"_s, u"l1"_s)->value(u"id"_s).toInteger(), lineId);
    }

    // The server numbers the rows of each table in one sequence, whichever
    // restaurant they belong to: the first record of two restaurants never
    // gets the same id, as a terminal that holds both keeps them apart by it.
    void twoRestaurantsRecordsGetDistinctIds_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("key");
        QTest::newRow("cash shift") << u"cash_shifts"_s << u"lid"_s;
        QTest::newRow("waiter shift") << u"user_shifts"_s << u"lid"_s;
        QTest::newRow("reservation") << u"reservations"_s << u"local_id"_s;
        QTest::newRow("customer address") << u"client_address"_s << u"sync_id"_s;
        QTest::newRow("order line") << u"order_items"_s << u"local_id"_s;
        QTest::newRow("bill split") << u"order_splits"_s << u"local_id"_s;
    }
    void twoRestaurantsRecordsGetDistinctIds()
    {
        QFETCH(QString, list);
        QFETCH(QString, key);
        StandinSync sync;
        QList<qint64> ids;
        for (const QString &restaurant : {u"r1"_s, u"r2"_s}) {
            const QString local = u"local-"_s + restaurant;
            const QJsonObject record {{u"id"_s, 0}, {key, local}, {u"user_id"_s, u"u1"_s},
                {u"start_date"_s, u"2026-12-16 09:00:00"_s}};
            QJsonObject request {{u"sync_date"_s, QJsonValue::Null}};
            const bool ofOrder = list == u"order_items" || list == u"order_splits";
            if (ofOrder) {
                const QString order = u"o-"_s + restaurant;
                request.insert(u"orders"_s, QJsonArray {orderJson(order, u"a"_s)});
                request.insert(list, QJsonObject {{order, QJsonArray {record}}});
            } else {
                request.insert(list, QJsonArray {record});
            }
            sync.upload(restaurant, request, 100);
            const auto stored = sync.records(
                restaurant, list, [&](const QJsonObject &r) { return r.value(key).toString() == local; });
            QCOMPARE(stored.size(), 1);
            ids.append(stored.first().value(u"id"_s).toInteger());
        }
        QVERIFY(ids.at(0) > 0 && ids.at(1) > 0);
        QVERIFY2(ids.at(0) != ids.at(1), qPrintable(QString::number(ids.at(0))));
    }

    // A waiter confirms a guest's order in the online mode: the next round
    // of every terminal brings it with its lines, and the table's other
    // order, gathered into it, as removed.
    void serverChangesReachTheNextRound()
    {
        StandinRestaurants server;
        StandinSync &sync = server.sync();
        const QString mark
            = sync.upload(kStandinRestaurant, upload(QJsonValue::Null), 100).value(u"sync_date"_s).toString();
        server.orderUpdateStatus(owner(),
            QJsonObject {{u"restaurant_id"_s, kStandinRestaurant}, {u"order_id"_s, kPending},
                {u"table_id"_s, u"7a000000-0000-4000-8000-001000000001"_s}, {u"data"_s, QJsonObject()},
                {u"status"_s, 1}, {u"status_kitchen"_s, 0}});

        const QJsonObject answer = sync.upload(kStandinRestaurant, upload(mark), 100);
        const QJsonArray orders = answer.value(u"orders"_s).toArray();
        QCOMPARE(orders.size(), 2);
        const QJsonObject confirmed = byId(orders, kPending);
        QCOMPARE(confirmed.value(u"status"_s).toInt(), 1);
        QCOMPARE(confirmed.value(u"restaurant_id"_s).toString(), kStandinRestaurant);
        QCOMPARE(confirmed.value(u"code"_s).toString(), u"A-0002"_s);
        QCOMPARE(byId(orders, kConfirmed).value(u"status"_s).toInt(), 4);

        // The gathered lines, each keyed for the merge, options under their
        // line's key.
        const QJsonArray lines = answer.value(u"order_items"_s).toObject().value(kPending).toArray();
        QCOMPARE(lines.size(), 4);
        QHash<qint64, QJsonObject> byLine;
        for (const QJsonValue &each : lines)
            byLine.insert(each[u"id"_s].toInteger(), each.toObject());
        QCOMPARE(byLine.value(1004).value(u"name"_s).toString(), u"Grilled steak"_s);
        QCOMPARE(byLine.value(1001).value(u"quantity"_s).toInt(), 2);
        QVERIFY(!byLine.value(1001).value(u"local_id"_s).toString().isEmpty());
        QCOMPARE(byLine.value(1002).value(u"local_parent_id"_s), byLine.value(1001).value(u"local_id"_s));
        QVERIFY(!answer.value(u"order_items"_s).toObject().contains(kConfirmed));

        // Seen once: the round after brings nothing again.
        const QJsonObject next = sync.upload(kStandinRestaurant, upload(answer.value(u"sync_date"_s)), 100);
        QVERIFY(next.value(u"orders"_s).toArray().isEmpty());
    }

    // A terminal gives every waiter shift it gets back a local id of its
    // own, so the server knows a shift by the id it gave it: one terminal
    // closes the shift that another one also holds, and that other one gets
    // the same shift closed, never a second, open one beside it.
    void aWaiterShiftIsKnownByItsServerId()
    {
        StandinSync sync;
        // Till A opens a shift; its answer is lost, so it sends it again.
        sync.upload(u"r1"_s, shiftsUpload(QJsonValue::Null, {shift(0, u"a-1"_s)}), 100);
        const QJsonObject opened
            = sync.upload(u"r1"_s, shiftsUpload(QJsonValue::Null, {shift(0, u"a-1"_s)}), 100);
        QCOMPARE(opened.value(u"user_shifts"_s).toArray().size(), 1);
        const qint64 id = opened.value(u"user_shifts"_s).toArray().first()[u"id"_s].toInteger();
        QVERIFY(id > 0);

        // Till B gets it, and stores it under a local id of its own.
        const QJsonObject seen = sync.upload(u"r1"_s, shiftsUpload(QJsonValue::Null, {}), 100);
        QCOMPARE(seen.value(u"user_shifts"_s).toArray().size(), 1);

        // Till A closes it: the server's id, A's new local id.
        sync.upload(u"r1"_s,
            shiftsUpload(opened.value(u"sync_date"_s), {shift(id, u"a-2"_s, u"2026-12-16 17:00:00"_s)}), 100);
        const QList<QJsonObject> held
            = sync.records(u"r1"_s, u"user_shifts"_s, [](const QJsonObject &) { return true; });
        QCOMPARE(held.size(), 1);
        QCOMPARE(held.first().value(u"id"_s).toInteger(), id);
        QCOMPARE(held.first().value(u"end_date"_s).toString(), u"2026-12-16 17:00:00"_s);

        // Till B's next round brings that one shift, closed.
        const QJsonArray toB = sync.upload(u"r1"_s, shiftsUpload(seen.value(u"sync_date"_s), {}), 100)
                                   .value(u"user_shifts"_s)
                                   .toArray();
        QCOMPARE(toB.size(), 1);
        QCOMPARE(toB.first()[u"id"_s].toInteger(), id);
        QCOMPARE(toB.first()[u"end_date"_s].toString(), u"2026-12-16 17:00:00"_s);
        QCOMPARE(sync.record(u"r1"_s, u"user_shifts"_s, QString::number(id))->value(u"lid"_s).toString(),
            u"a-2"_s);
    }

    // The invoice counter a settings download hands out follows the
    // invoices the restaurant's terminals issued, so a terminal signed in
    // after another one's sale numbers on from there, never again from 1.
    void theInvoiceCounterFollowsTheIssuedInvoices()
    {
        StandinRestaurants server;
        const auto counter = [&server] {
            const QJsonObject settings = server.settingsDownload(owner(), kDemo, u"till-b"_s, false);
            return std::pair {settings.value(u"invoice_number"_s).toInteger(),
                settings.value(u"restaurant"_s).toObject().value(u"invoice_number"_s).toInteger()};
        };
        QCOMPARE(counter(), (std::pair<qint64, qint64> {0, 0}));
        QJsonObject paid = orderJson(u"o1"_s, {});
        paid.insert(u"invoice_number"_s, u"D-00000002"_s);
        QJsonObject earlier = orderJson(u"o2"_s, {});
        earlier.insert(u"invoice_number"_s, u"D-00000001"_s);
        QJsonObject otherSeries = orderJson(u"o3"_s, {});
        otherSeries.insert(u"invoice_number"_s, u"X-00000090"_s);
        server.sync().upload(kDemo, upload(QJsonValue::Null, {paid, earlier, otherSeries}), 100);
        QCOMPARE(counter(), (std::pair<qint64, qint64> {2, 2}));
    }

    void forcedFlagsGoOutOnce()
    {
        StandinSync sync;
        sync.requestForcedSync(u"r1"_s);
        sync.requestForcedLog(u"r1"_s);
        const QJsonObject first = sync.upload(u"r1"_s, upload(QJsonValue::Null), 7);
        QVERIFY(first.value(u"forced_sync"_s).toBool());
        QVERIFY(first.value(u"forced_log"_s).toBool());
        QCOMPARE(first.value(u"printer_disconnect_delay"_s).toInteger(), 7);
        const QJsonObject second = sync.upload(u"r1"_s, upload(QJsonValue::Null), 7);
        QVERIFY(!second.value(u"forced_sync"_s).toBool());
        QVERIFY(!second.value(u"forced_log"_s).toBool());
    }
};

QTEST_GUILESS_MAIN(TestStandinSync)
#include "tst_standin_sync.moc"
