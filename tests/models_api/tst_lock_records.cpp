// The edit-lock request and the server's answer with the locks by order id.
#include "models/api/sync_lock.h"

#include "json_text.h"

#include <QTest>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

// Checks the edit-lock record and the answer that maps order ids to such locks. Data rows give a
// record name and JSON text; this function picks the type, reads the text and writes it back, and
// the callers either compare the result or expect ModelError. An unknown name ends the program
// through qFatal, so a typing error in a row cannot look like a rejection. The last tests read an
// answer directly to look at its fields. Much of the data concerns the difference between an
// absent, a null and an empty value.
QByteArray readWrite(const QByteArray &record, const QByteArray &input)
{
    if (record == "OrderLock")
        return test::rewrittenJson<OrderLock>(input);
    if (record == "SyncLock")
        return test::rewrittenJson<SyncLock>(input);
    qFatal("unknown record");
}

} // namespace

class TestLockRecords : public QObject
{
    Q_OBJECT
private slots:
    void readsAndWrites_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("written");

        // All five keys are written even when nothing was read, each as empty text; absent and
        // null keys lead to this same result.
        const QByteArray emptyLock
            = "{\"device_id\":\"\",\"user_id\":\"\",\"order_id\":\"\",\"event\":\"\",\"time\":\"\"}";
        QTest::newRow("lock: absent keys") << QByteArray("OrderLock") << QByteArray("{}") << emptyLock;
        QTest::newRow("lock: null keys")
            << QByteArray("OrderLock")
            << QByteArray(
                   "{\"device_id\":null,\"user_id\":null,\"order_id\":null,\"event\":null,\"time\":null}")
            << emptyLock;
        // The unknown key "extra" is accepted and dropped on writing, and the missing time comes
        // out as empty text.
        QTest::newRow("lock: without time, keys in the server's order")
            << QByteArray("OrderLock")
            << QByteArray("{\"event\":\"open\",\"order_id\":\"o1\",\"user_id\":\"u1\",\"device_id\":\"d1\","
                          "\"extra\":1}")
            << QByteArray("{\"device_id\":\"d1\",\"user_id\":\"u1\",\"order_id\":\"o1\",\"event\":\"open\","
                          "\"time\":\"\"}");

        // The two keys have different defaults: a missing status is written as null, missing items
        // as an empty object.
        QTest::newRow("answer: empty object has no status and no locks")
            << QByteArray("SyncLock") << QByteArray("{}") << QByteArray("{\"status\":null,\"items\":{}}");
        QTest::newRow("answer: null items")
            << QByteArray("SyncLock") << QByteArray("{\"status\":\"ok\",\"items\":null}")
            << QByteArray("{\"status\":\"ok\",\"items\":{}}");
        // Together with the row for the empty object this keeps two states apart: "" is a status
        // that was sent, null means none was.
        QTest::newRow("answer: empty status stays empty, not absent") << QByteArray(
            "SyncLock") << QByteArray("{\"status\":\"\"}") << QByteArray("{\"status\":\"\",\"items\":{}}");
        // The lock's order_id stays empty although it is stored under "o1": the map key is not
        // copied into the lock.
        QTest::newRow("answer: locks written whole")
            << QByteArray("SyncLock")
            << QByteArray("{\"status\":\"ok\",\"items\":{\"o1\":{\"device_id\":\"d1\",\"time\":\"2024-05-"
                          "01T12:00:00Z\"}}}")
            << QByteArray("{\"status\":\"ok\",\"items\":{\"o1\":{\"device_id\":\"d1\",\"user_id\":\"\","
                          "\"order_id\":\"\","
                          "\"event\":\"\",\"time\":\"2024-05-01T12:00:00Z\"}}}");
    }
    void readsAndWrites()
    {
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, written);
        QCOMPARE(readWrite(record, input), test::canonicalJson(written));
    }

    void rejects_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("lock: number for text") << QByteArray("OrderLock") << QByteArray("{\"order_id\":5}");
        QTest::newRow("lock: boolean for text") << QByteArray("OrderLock") << QByteArray("{\"event\":true}");
        QTest::newRow("answer: number for status") << QByteArray("SyncLock") << QByteArray("{\"status\":1}");
        QTest::newRow("answer: list for items") << QByteArray("SyncLock") << QByteArray("{\"items\":[]}");
        QTest::newRow("answer: text lock")
            << QByteArray("SyncLock") << QByteArray("{\"items\":{\"o1\":\"x\"}}");
        // Null is accepted for the whole items object but not for a single lock inside it.
        QTest::newRow("answer: null lock")
            << QByteArray("SyncLock") << QByteArray("{\"items\":{\"o1\":null}}");
        // The error comes from two levels down, so a fault in one lock must reach the caller and
        // fail the whole answer.
        QTest::newRow("answer: bad field inside a lock")
            << QByteArray("SyncLock") << QByteArray("{\"items\":{\"o1\":{\"time\":0}}}");
    }
    void rejects()
    {
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, input);
        QVERIFY_THROWS_EXCEPTION(ModelError, readWrite(record, input));
    }

    void answerKeepsEveryLockUnderItsOrderId()
    {
        // The locks have different values in the fields checked below, so a lock filed under the
        // wrong order id would be noticed.
        const SyncLock lock
            = SyncLock::fromJson(json::parseObject("{\"status\":\"ok\",\"items\":{"
                                                   "\"o2\":{\"device_id\":\"d2\",\"user_id\":\"u2\",\"order_"
                                                   "id\":\"o2\",\"event\":\"edit\",\"time\":\"t2\"},"
                                                   "\"o1\":{\"device_id\":\"d1\",\"user_id\":\"u1\",\"order_"
                                                   "id\":\"o1\",\"event\":\"open\",\"time\":\"t1\"}}}"));
        // The expected value is wrapped in std::optional because QCOMPARE needs the same type on
        // both sides.
        QCOMPARE(lock.status, std::optional<QString>(u"ok"_s));
        QCOMPARE(lock.items.size(), 2);
        QCOMPARE(lock.items.value(u"o1"_s).deviceId, u"d1"_s);
        QCOMPARE(lock.items.value(u"o1"_s).event, u"open"_s);
        QCOMPARE(lock.items.value(u"o2"_s).userId, u"u2"_s);
        QCOMPARE(lock.items.value(u"o2"_s).time, u"t2"_s);
        // Goes through the JSON object only, without text, and compares the record as a whole.
        QCOMPARE(SyncLock::fromJson(lock.toJson()), lock);
    }

    void emptyAnswerHasNoStatus()
    {
        const SyncLock lock = SyncLock::fromJson(JsonObject());
        // Checks the optional itself, since a written null alone does not show how the missing
        // status is held in memory.
        QVERIFY(!lock.status.has_value());
        QVERIFY(lock.items.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLockRecords)
#include "tst_lock_records.moc"
