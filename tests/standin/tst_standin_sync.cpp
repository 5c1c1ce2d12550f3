// The stand-in's orders synchronisation: records stored per restaurant,
// upserted by their keys, stamped, and answered to each device with what
// changed since its mark.
#include "standin_sync.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using quelby::standin::StandinSync;

namespace {

QJsonObject upload(const QJsonValue &mark, const QJsonArray &orders = {}, const QJsonObject &items = {})
{
    return QJsonObject {{u"sync_date"_s, mark}, {u"orders"_s, orders}, {u"order_items"_s, items}};
}

QJsonObject order(const QString &id, const QString &comment)
{
    return QJsonObject {{u"id"_s, id}, {u"comment"_s, comment}};
}

QJsonObject line(const QString &localId)
{
    return QJsonObject {{u"id"_s, 0}, {u"local_id"_s, localId}};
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
            upload(QJsonValue::Null, {order(u"o1"_s, u"a"_s)}, {{u"o1"_s, QJsonArray {line(u"l1"_s)}}}), 100);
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
            upload(QJsonValue::Null, {order(u"o1"_s, u"a"_s)}, {{u"o1"_s, QJsonArray {line(u"l1"_s)}}}), 100);
        const qint64 lineId = first.value(u"order_items"_s)
                                  .toObject()
                                  .value(u"o1"_s)
                                  .toArray()
                                  .first()
                                  .toObject()
                                  .value(u"id"_s)
                                  .toInteger();
        const QJsonObject second = sync.upload(u"r1"_s,
            upload(first.value(u"sync_date"_s), {order(u"o1"_s, u"b"_s)},
                {{u"o1"_s, QJsonArray {line(u"l1"_s)}}}),
            100);
        QCOMPARE(second.value(u"orders"_s).toArray().size(), 1);
        QCOMPARE(sync.record(u"r1"_s, u"orders"_s, u"o1"_s)->value(u"comment"_s).toString(), u"b"_s);
        QCOMPARE(sync.record(u"r1"_s, u"order_items"_s, u"l1"_s)->value(u"id"_s).toInteger(), lineId);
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
