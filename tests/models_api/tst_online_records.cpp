// Records of the online waiter mode: wait list, tables, menu, order changes
// and the card-payment setting.
#include "models/api/menu_item_out.h"
#include "models/api/order_item_update.h"
#include "models/api/order_item_update_response.h"
#include "models/api/settings.h"
#include "models/api/table_info.h"
#include "models/api/users_queue.h"

#include "json_text.h"

#include <QTest>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

// Checks the records of the online waiter mode: how they are read from JSON, which defaults they
// fill in, what they refuse, and how a queue entry decides that it is outdated. Data rows carry a
// record name and JSON text; this function chooses the type by that name and returns the rewritten
// text, and an unknown name ends the program. readsAndWrites compares that text and rejects
// expects ModelError from the same call. The remaining tests work on the objects directly, for
// status codes, waiting times and order updates built in code.
QByteArray readWrite(const QByteArray &record, const QByteArray &input)
{
    if (record == "UsersQueue")
        return test::rewrittenJson<UsersQueue>(input);
    if (record == "TableInfo")
        return test::rewrittenJson<TableInfo>(input);
    if (record == "MenuItemOut")
        return test::rewrittenJson<MenuItemOut>(input);
    if (record == "OrderItemUpdate")
        return test::rewrittenJson<OrderItemUpdate>(input);
    if (record == "OrderItemUpdateResponse")
        return test::rewrittenJson<OrderItemUpdateResponse>(input);
    if (record == "Settings")
        return test::rewrittenJson<Settings>(input);
    qFatal("unknown record");
}

// All seventeen keys are written even for an empty entry: texts as "", numbers and status codes as
// 0.
const QByteArray kEmptyQueue
    = "{\"id\":0,\"session_id\":\"\",\"restaurant_id\":\"\",\"guest_count\":0,\"name\":\"\",\"phone\":\"\","
      "\"email\":\"\",\"comment\":\"\",\"start_date\":\"\",\"invitation_date\":\"\",\"waiting_date\":\"\","
      "\"avg_waiting\":0,\"table_id\":\"\",\"user_id\":\"\",\"waiter_message\":\"\",\"pre_status\":0,"
      "\"status\":0}";

// Every value differs from its default, so a key lost in reading or writing would show up as "" or
// 0. The two statuses also differ, 5 and 6, which reveals a swap.
const QByteArray kFullQueue
    = "{\"id\":12,\"session_id\":\"s1\",\"restaurant_id\":\"r1\",\"guest_count\":4,\"name\":\"Ana\","
      "\"phone\":\"600\",\"email\":\"a@b.c\",\"comment\":\"window\",\"start_date\":\"2024-05-01 12:00:00\","
      "\"invitation_date\":\"2024-05-01 12:30:00\",\"waiting_date\":\"2024-05-01 12:45:00\","
      "\"avg_waiting\":15,\"table_id\":\"t1\",\"user_id\":\"u1\",\"waiter_message\":\"Come in\","
      "\"pre_status\":5,\"status\":6}";

} // namespace

class TestOnlineRecords : public QObject
{
    Q_OBJECT
private slots:
    void readsAndWrites_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("written");

        QTest::newRow("queue: absent keys") << QByteArray("UsersQueue") << QByteArray("{}") << kEmptyQueue;
        // Mixes five null keys with absent ones; both must give the same empty entry.
        QTest::newRow("queue: null keys")
            << QByteArray("UsersQueue")
            << QByteArray(
                   "{\"id\":null,\"name\":null,\"guest_count\":null,\"pre_status\":null,\"status\":null}")
            << kEmptyQueue;
        QTest::newRow("queue: every key") << QByteArray("UsersQueue") << kFullQueue << kFullQueue;

        QTest::newRow("table: absent keys")
            << QByteArray("TableInfo") << QByteArray("{}")
            << QByteArray("{\"id\":\"\",\"name\":\"\",\"area_id\":\"\",\"area\":\"\"}");
        // The input keys are in another order and must still land in the right fields, above all
        // the similar area and area_id.
        QTest::newRow("table: every key")
            << QByteArray("TableInfo")
            << QByteArray("{\"area\":\"Terrace\",\"area_id\":\"a1\",\"name\":\"T4\",\"id\":\"t4\"}")
            << QByteArray("{\"id\":\"t4\",\"name\":\"T4\",\"area_id\":\"a1\",\"area\":\"Terrace\"}");

        const QByteArray emptyMenu
            = "{\"id\":\"\",\"name\":\"\",\"price\":0.0,\"plu\":\"\",\"is_category\":false,"
              "\"disabled\":false,\"with_option\":false}";
        QTest::newRow("menu: absent keys") << QByteArray("MenuItemOut") << QByteArray("{}") << emptyMenu;
        QTest::newRow("menu: null keys")
            << QByteArray("MenuItemOut")
            << QByteArray("{\"price\":null,\"is_category\":null,\"disabled\":null,\"with_option\":null}")
            << emptyMenu;
        // The price 2 is written as 2.0, plu remains text although it looks like a number, and the
        // absent is_category becomes false.
        QTest::newRow("menu: integer price is a number")
            << QByteArray("MenuItemOut")
            << QByteArray("{\"id\":\"m1\",\"name\":\"Tea\",\"price\":2,\"plu\":\"17\",\"disabled\":true,"
                          "\"with_option\":true}")
            << QByteArray(
                   "{\"id\":\"m1\",\"name\":\"Tea\",\"price\":2.0,\"plu\":\"17\",\"is_category\":false,"
                   "\"disabled\":true,\"with_option\":true}");

        // The key is spelled mergeID, unlike its neighbours with underscores, and has to keep that
        // spelling in both directions.
        QTest::newRow("update answer: absent keys")
            << QByteArray("OrderItemUpdateResponse") << QByteArray("{}")
            << QByteArray(
                   "{\"status\":\"\",\"mergeID\":\"\",\"merge_code\":\"\",\"merge_list\":[],\"errors\":[]}");
        // The merged orders keep their sequence, and a null error list is written as an empty one.
        QTest::newRow("update answer: merged orders")
            << QByteArray("OrderItemUpdateResponse")
            << QByteArray("{\"status\":\"ok\",\"mergeID\":\"o9\",\"merge_code\":\"A-9\",\"merge_list\":["
                          "\"o7\",\"o8\"],"
                          "\"errors\":null}")
            << QByteArray("{\"status\":\"ok\",\"mergeID\":\"o9\",\"merge_code\":\"A-9\",\"merge_list\":["
                          "\"o7\",\"o8\"],"
                          "\"errors\":[]}");

        // Only a complete input is listed for this type, because both keys are required; the
        // incomplete ones are among the rejected rows.
        QTest::newRow("settings: both keys")
            << QByteArray("Settings") << QByteArray("{\"enable_card_payment\":true,\"id\":\"r1\"}")
            << QByteArray("{\"id\":\"r1\",\"enable_card_payment\":true}");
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

        const QByteArray queue = "UsersQueue";
        // A code without an enumerator is an error and does not fall back to none. Codes 5 and 6
        // are valid, 8 is past the table and -1 below it.
        QTest::newRow("queue: status outside its table") << queue << QByteArray("{\"status\":8}");
        QTest::newRow("queue: previous status outside its table")
            << queue << QByteArray("{\"pre_status\":-1}");
        QTest::newRow("queue: status as text") << queue << QByteArray("{\"status\":\"6\"}");
        // Integer fields refuse a real even when it has no fraction, so 12.0 is not taken as 12.
        QTest::newRow("queue: real id") << queue << QByteArray("{\"id\":12.0}");
        QTest::newRow("queue: guest count as text") << queue << QByteArray("{\"guest_count\":\"4\"}");
        QTest::newRow("queue: phone as number") << queue << QByteArray("{\"phone\":600}");

        QTest::newRow("table: id as number") << QByteArray("TableInfo") << QByteArray("{\"id\":4}");

        const QByteArray menu = "MenuItemOut";
        QTest::newRow("menu: price as text") << menu << QByteArray("{\"price\":\"2.5\"}");
        QTest::newRow("menu: flag as number") << menu << QByteArray("{\"disabled\":1}");
        QTest::newRow("menu: flag as text") << menu << QByteArray("{\"is_category\":\"false\"}");

        const QByteArray answer = "OrderItemUpdateResponse";
        QTest::newRow("update answer: merge list as text") << answer << QByteArray("{\"merge_list\":\"o7\"}");
        QTest::newRow("update answer: number in errors") << answer << QByteArray("{\"errors\":[1]}");
        QTest::newRow("update answer: merge id as number") << answer << QByteArray("{\"mergeID\":9}");

        const QByteArray settings = "Settings";
        // A missing card-payment flag is an error, whereas the menu flags default to false. A
        // caller therefore cannot mistake an incomplete answer for a setting that is switched off.
        QTest::newRow("settings: card payment missing") << settings << QByteArray("{\"id\":\"r1\"}");
        QTest::newRow("settings: card payment null")
            << settings << QByteArray("{\"id\":\"r1\",\"enable_card_payment\":null}");
        QTest::newRow("settings: id missing") << settings << QByteArray("{\"enable_card_payment\":true}");
        QTest::newRow("settings: card payment as number")
            << settings << QByteArray("{\"id\":\"r1\",\"enable_card_payment\":1}");

        const QByteArray update = "OrderItemUpdate";
        // JSON object keys are text, so each key of data has to be converted to an integer line
        // id; "x" cannot be.
        QTest::newRow("update: line id not a number") << update << QByteArray("{\"data\":{\"x\":1}}");
        // The key 15 is a proper line id here, so the error comes from the quantity, which must be
        // a number.
        QTest::newRow("update: quantity as text") << update << QByteArray("{\"data\":{\"15\":\"2\"}}");
        QTest::newRow("update: data as list") << update << QByteArray("{\"data\":[2]}");
    }
    void rejects()
    {
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, input);
        QVERIFY_THROWS_EXCEPTION(ModelError, readWrite(record, input));
    }

    void queueStatusesByCode()
    {
        // An empty object gives none for both statuses, so none is also what a missing code means.
        const UsersQueue none = UsersQueue::fromJson(JsonObject());
        QCOMPARE(none.status, UsersQueueStatus::none);
        QCOMPARE(none.preStatus, UsersQueueStatus::none);
        const UsersQueue seated = UsersQueue::fromJson(json::parseObject("{\"status\":6,\"pre_status\":5}"));
        QCOMPARE(seated.status, UsersQueueStatus::seated);
        QCOMPARE(seated.preStatus, UsersQueueStatus::invitation);
    }

    void isOutdated_data()
    {
        // A fixed local time, 13:04:05, which keeps the rows that use it independent of the clock.
        const QDateTime now(QDate(2024, 5, 1), QTime(13, 4, 5));
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("waitingDate");
        QTest::addColumn<bool>("outdated");

        QTest::newRow("a minute ago") << now << u"2024-05-01 13:03:05"_s << true;
        QTest::newRow("a minute ahead") << now << u"2024-05-01 13:05:05"_s << false;
        QTest::newRow("ISO form with T") << now << u"2024-05-01T13:03:05"_s << true;
        // Half a second before now, so this passes only if the fraction is read; the text has no
        // zone and counts as local time.
        QTest::newRow("with milliseconds") << now << u"2024-05-01 13:04:04.500"_s << true;
        // The comparison is strict: an entry whose time is exactly now is not yet outdated.
        QTest::newRow("the very moment") << now << u"2024-05-01 13:04:05"_s << false;
        QTest::newRow("empty") << now << QString() << false;
        // Text that is no date counts as not outdated, the same as an empty date, and raises no
        // error.
        QTest::newRow("unreadable") << now << u"soon"_s << false;

        // For a UTC time, Qt::ISODate adds a Z to the text, while now is passed as local time.
        // Reading the Z as local would shift the result by the machine's UTC offset. Both values
        // come from this one clock reading, so a slow run changes nothing.
        const QDateTime utcNow = QDateTime::currentDateTimeUtc();
        QTest::newRow("UTC a minute ago")
            << utcNow.toLocalTime() << utcNow.addSecs(-60).toString(Qt::ISODate) << true;
        QTest::newRow("UTC a minute ahead")
            << utcNow.toLocalTime() << utcNow.addSecs(60).toString(Qt::ISODate) << false;
    }
    void isOutdated()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, waitingDate);
        QFETCH(bool, outdated);
        UsersQueue entry;
        entry.waitingDate = waitingDate;
        QCOMPARE(entry.isOutdated(now), outdated);
    }

    void isOutdatedAgainstTheWallClock()
    {
        UsersQueue entry;
        // The format drops fractions of a second, so the text may be up to a second early; the
        // sixty-second margin covers that and the time the test takes.
        entry.waitingDate = QDateTime::currentDateTime().addSecs(-60).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        // Called without an argument, isOutdated measures against the current time.
        QVERIFY(entry.isOutdated());
        entry.waitingDate = QDateTime::currentDateTime().addSecs(60).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        QVERIFY(!entry.isOutdated());
    }

    void updateWritesLineIdsAsTextKeys()
    {
        OrderItemUpdate update;
        update.restaurantId = u"r1"_s;
        update.orderId = u"o1"_s;
        update.tableId = u"t1"_s;
        update.data = {{15, 2}, {16, 1}};
        // The status is held as a number, so the enumerator goes through enumCode, which gives 1
        // here. The kitchen status is left alone and is written as 0.
        update.status = enumCode(OrderStatus::processed);
        QCOMPARE(json::serialize(update.toJson()),
            test::canonicalJson("{\"restaurant_id\":\"r1\",\"order_id\":\"o1\",\"table_id\":\"t1\","
                                "\"data\":{\"15\":2,\"16\":1},\"status\":1,\"status_kitchen\":0}"));
        // Reading must turn the text keys back into integers, otherwise data would not compare
        // equal.
        QCOMPARE(OrderItemUpdate::fromJson(update.toJson()), update);
    }

    void courierUpdateWritesEmptyTableAndData()
    {
        // The table id, the data and the status stay at their defaults. They must still be
        // written, as "", {} and 0, next to the kitchen code 3 for delivery.
        OrderItemUpdate update;
        update.restaurantId = u"r1"_s;
        update.orderId = u"o1"_s;
        update.statusKitchen = enumCode(OrderStatusKitchen::delivery);
        QCOMPARE(json::serialize(update.toJson()),
            test::canonicalJson("{\"restaurant_id\":\"r1\",\"order_id\":\"o1\",\"table_id\":\"\","
                                "\"data\":{},\"status\":0,\"status_kitchen\":3}"));
    }
};

QTEST_GUILESS_MAIN(TestOnlineRecords)
#include "tst_online_records.moc"
