// Notifications, their details and configurations, and who sees which.
#include "json_checks.h"
#include "models/notification_selection.h"
#include "models/pos_notification.h"
#include "sqlite_table.h"

#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// Puts notification models through JSON text and database rows, then checks the rules that decide
// which notifications a user sees. The read and write tests parse a value, write it with toJson or
// toJsonDB and read it back, with a SQLite table built from this column list as the measure of the
// row form. The selection and popup tests build configurations and one candidate with the two
// helpers below and ask NotificationSelection on behalf of the user "me". A slot ending in _data
// runs before its partner and supplies its cases. Slots share no state, so their order does not
// matter.
const QString kColumns = u"id INTEGER PRIMARY KEY; restaurant_id TEXT; type INTEGER; is_deleted INTEGER; "
                         u"link_id TEXT; user_id TEXT; event_date TEXT"_s;

// A configuration keeps its type as an integer code while a notification keeps the enum, so the
// conversion happens here and the tables below can name both sides with the same NotificationType.
PosNotificationConfig config(NotificationType type, bool enable, bool enableAll)
{
    PosNotificationConfig c;
    c.type = enumCode(type);
    c.enable = enable;
    c.enableAll = enableAll;
    return c;
}

// The id is fixed at 1 because each case looks at a single candidate. Only the "withdrawn" case
// passes the last argument.
PosNotification notification(NotificationType type, const QString &userId, bool deleted = false)
{
    PosNotification n;
    n.id = 1;
    n.type = type;
    n.userId = userId;
    n.isDeleted = deleted;
    return n;
}

} // namespace

// Qt Test calls the private slots through the meta-object, so a check placed in a public or plain
// private method would compile and not run.
class TestPosNotification : public QObject
{
    Q_OBJECT
private slots:
    // An absent key must leave its member at the default instead of failing the read.
    void onlyIdReadsWithDefaults()
    {
        const PosNotification n = PosNotification::fromJson(jsonOf(R"({"id": 12})"));
        QCOMPARE(n.id, 12);
        QCOMPARE(n.type, NotificationType::none);
        // QString() compares equal to any empty text, so these checks do not tell a null string
        // from an empty one.
        QCOMPARE(n.restaurantId, QString());
        QCOMPARE(n.linkId, QString());
        QCOMPARE(n.eventDate, QString());
        QVERIFY(!n.isDeleted);
        QVERIFY(!n.read);
        QVERIFY(!n.info);
    }

    // The deleted flag has three shapes on this path: the integer 1 in the incoming text, true in
    // the JSON that is written, and 1 again in the row. The reader therefore has to take both the
    // boolean and the integer.
    void roundTripsBothForms()
    {
        PosNotification n = PosNotification::fromJson(
            jsonOf(R"({"id": 5, "restaurant_id": "r1", "type": 4, "link_id": "o1|i2|17", "user_id": "u1",
                       "event_date": "2024-05-01 12:00:00", "is_deleted": 1, "read": true})"));
        QCOMPARE(n.type, NotificationType::kitchenReady);
        QVERIFY(n.isDeleted);
        QVERIFY(n.read);

        const JsonObject json = n.toJson();
        // The lists are compared in order, so this fixes the sequence of keys as well as their
        // names.
        QCOMPARE(jsonKeys(json),
            (QStringList {u"id"_s, u"restaurant_id"_s, u"type"_s, u"link_id"_s, u"user_id"_s, u"event_date"_s,
                u"is_deleted"_s}));
        QCOMPARE(json.value(u"is_deleted"_s), JsonValue(true));
        QCOMPARE(json.value(u"type"_s), JsonValue(qint64(4)));

        SqliteTable table(u"pos_notification"_s, kColumns);
        const Row row = n.toJsonDB();
        // Checked before the insert, so that a missing or extra key is reported by name and not as
        // a database error.
        QCOMPARE(row.keys(), table.sortedColumns());
        QCOMPARE(row.value(u"is_deleted"_s), QVariant(qint64(1)));
        QCOMPARE(table.insert(row), QString());

        // `read` is never written, so it comes back false from either form.
        n.read = false;
        QCOMPARE(PosNotification::fromJson(throughText(json)), n);
        QCOMPARE(PosNotification::fromJsonDB(table.rows().value(0)), n);
    }

    // The date 0001-01-01 00:00:00 means that there is no date. It is turned into empty text on
    // reading, so the rest of the program has one form of absence to test for.
    void zeroEventDateReadsEmpty()
    {
        const PosNotification n
            = PosNotification::fromJson(jsonOf(R"({"id": 1, "event_date": "0001-01-01 00:00:00"})"));
        QCOMPARE(n.eventDate, QString());
    }

    // Codes -1 and 5 have no notification type and are refused, while 4 reads as kitchenReady
    // above. Nothing is converted between text and number: "4" fails as a type, and 17 fails as a
    // link.
    void badNotificationIsRejected_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("type 5") << QByteArray(R"({"id": 1, "type": 5})");
        QTest::newRow("type -1") << QByteArray(R"({"id": 1, "type": -1})");
        QTest::newRow("text type") << QByteArray(R"({"id": 1, "type": "4"})");
        QTest::newRow("number link") << QByteArray(R"({"id": 1, "link_id": 17})");
    }
    void badNotificationIsRejected()
    {
        // This declares a local named json, yet json::parseObject below still finds the namespace,
        // because a name followed by :: is not looked up among variables.
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(ModelError, PosNotification::fromJson(json::parseObject(json)));
    }

    // For kitchenReady the number is what follows the last bar: "o1|i|17" gives 17, and "o1|17|"
    // gives 0 because nothing follows the last bar. For the shift and reservation types the whole
    // text is the number, and "4x2" gives 0, not the leading 4. Zero is thus the answer whenever
    // no number can be read.
    void linkNumber_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("linkId");
        QTest::addColumn<qint64>("expected");
        const int ready = int(NotificationType::kitchenReady);
        QTest::newRow("ready: last part") << ready << u"o1|i|17"_s << qint64(17);
        QTest::newRow("ready: nothing after bar") << ready << u"o1|17|"_s << qint64(0);
        QTest::newRow("ready: text after bar") << ready << u"o1|x"_s << qint64(0);
        QTest::newRow("ready: no bar, no number") << ready << u"abc"_s << qint64(0);
        QTest::newRow("ready: empty") << ready << QString() << qint64(0);
        QTest::newRow("shift start") << int(NotificationType::userShiftStart) << u"42"_s << qint64(42);
        QTest::newRow("shift end: not a number")
            << int(NotificationType::userShiftEnd) << u"4x2"_s << qint64(0);
        QTest::newRow("reservation") << int(NotificationType::onlineReservation) << u"7"_s << qint64(7);
    }
    void linkNumber()
    {
        QFETCH(int, type);
        QFETCH(QString, linkId);
        QFETCH(qint64, expected);
        PosNotification n;
        n.type = NotificationType(type);
        n.linkId = linkId;
        QCOMPARE(n.linkNumber(), expected);
    }

    // The row carries a price, which the info has no use for: extra columns of a join must be
    // ignored on reading and must not turn up in toJson. The written keys follow the order of the
    // writer, not that of the row.
    void infoReadsTheJoinedRow()
    {
        const Row row {{u"user_id"_s, u"u1"_s}, {u"table_id"_s, u"t1"_s}, {u"order_type"_s, qint64(2)},
            {u"order_code"_s, u"A12"_s}, {u"order_id"_s, u"o1"_s}, {u"order_item_id"_s, qint64(17)},
            {u"order_item_name"_s, u"Soup"_s}, {u"price"_s, 4.5}};
        const PosNotificationInfo info = readRow<PosNotificationInfo>(row);
        QCOMPARE(info.orderItemId, 17);
        QCOMPARE(info.orderCode, u"A12"_s);
        QCOMPARE(jsonKeys(info.toJson()),
            (QStringList {u"user_id"_s, u"order_id"_s, u"table_id"_s, u"order_type"_s, u"order_code"_s,
                u"order_item_id"_s, u"order_item_name"_s}));
        QCOMPARE(PosNotificationInfo::fromJson(throughText(info.toJson())), info);
    }

    // These flags are stricter than is_deleted on a notification. True is read and null counts as
    // false, but the integer 1 and the text "true" both throw. An absent enable_all reads as false
    // and is still written out.
    void configReadsPlainBooleans()
    {
        const PosNotificationConfig c
            = PosNotificationConfig::fromJson(jsonOf(R"({"type": 4, "enable": true})"));
        QCOMPARE(c.type, 4);
        QVERIFY(c.enable);
        QVERIFY(!c.enableAll);
        QCOMPARE(json::serialize(c.toJson()), QByteArray(R"({"type":4,"enable":true,"enable_all":false})"));
        QVERIFY(!PosNotificationConfig::fromJson(jsonOf(R"({"type": 1, "enable": null})")).enable);
        QVERIFY_THROWS_EXCEPTION(
            ModelError, PosNotificationConfig::fromJson(jsonOf(R"({"type": 4, "enable": 1})")));
        QVERIFY_THROWS_EXCEPTION(
            ModelError, PosNotificationConfig::fromJson(jsonOf(R"({"type": 4, "enable_all": "true"})")));
    }

    // For kitchenReady, enable admits the user's own dishes and enable_all admits everybody's,
    // also when both are set. For a shift start either flag admits anyone's shift. A deleted
    // notification is refused even where its type is switched on.
    void selection_data()
    {
        QTest::addColumn<QList<PosNotificationConfig>>("configs");
        QTest::addColumn<PosNotification>("candidate");
        QTest::addColumn<bool>("selected");

        const auto ready = NotificationType::kitchenReady;
        const auto start = NotificationType::userShiftStart;
        const QList<PosNotificationConfig> readyOwn {config(ready, true, false)};
        const QList<PosNotificationConfig> readyAll {config(ready, false, true)};
        const QList<PosNotificationConfig> readyBoth {config(ready, true, true)};

        QTest::newRow("enable: own dish") << readyOwn << notification(ready, u"me"_s) << true;
        QTest::newRow("enable: other waiter's dish") << readyOwn << notification(ready, u"other"_s) << false;
        QTest::newRow("enable_all: other waiter's dish")
            << readyAll << notification(ready, u"other"_s) << true;
        QTest::newRow("both: other waiter's dish") << readyBoth << notification(ready, u"other"_s) << true;
        QTest::newRow("ready config, shift notification")
            << readyAll << notification(start, u"me"_s) << false;
        QTest::newRow("shift enable: anyone's shift")
            << QList<PosNotificationConfig> {config(start, true, false)} << notification(start, u"other"_s)
            << true;
        QTest::newRow("switched off") << QList<PosNotificationConfig> {config(start, false, false)}
                                      << notification(start, u"me"_s) << false;
        QTest::newRow("withdrawn") << readyAll << notification(ready, u"me"_s, true) << false;
        // The limit to own dishes must not spill over to other types: the kitchenReady
        // configuration asks for own dishes only, yet another user's shift still passes.
        QTest::newRow("own ready plus shifts: shift")
            << QList<PosNotificationConfig> {config(start, false, true), config(ready, true, false)}
            << notification(start, u"other"_s) << true;
    }
    void selection()
    {
        QFETCH(QList<PosNotificationConfig>, configs);
        QFETCH(PosNotification, candidate);
        QFETCH(bool, selected);
        QCOMPARE(NotificationSelection::fromConfigs(configs).accepts(candidate, u"me"_s), selected);
    }

    // Looks inside the selection that fromConfigs builds, where the rule for own dishes is held
    // apart from the list of types.
    void selectionTypes()
    {
        const NotificationSelection own
            = NotificationSelection::fromConfigs({config(NotificationType::userShiftEnd, true, false),
                config(NotificationType::kitchenReady, true, false)});
        // Code 4 is missing although kitchenReady is enabled: the own-dishes case lives in the
        // flag alone. Code that reads only typeCodes would lose the user's own ready dishes.
        QCOMPARE(own.typeCodes, QList<qint64> {2});
        QVERIFY(own.ownKitchenReadyOnly);

        const NotificationSelection all
            = NotificationSelection::fromConfigs({config(NotificationType::kitchenReady, true, true)});
        // With enable_all set, kitchenReady joins the list like any other type and the flag stays
        // off, even though enable is set too.
        QCOMPARE(all.typeCodes, QList<qint64> {4});
        QVERIFY(!all.ownKitchenReadyOnly);

        // A configuration with both flags off adds nothing, so the result is as empty as that of
        // an empty list.
        QVERIFY(NotificationSelection::fromConfigs({config(NotificationType::userShiftStart, false, false)})
                    .isEmpty());
        QVERIFY(NotificationSelection::fromConfigs({}).isEmpty());
        QVERIFY(!own.isEmpty());
    }

    // Popups do not follow the selection rule throughout. For a reservation only enable counts, so
    // enable_all alone shows nothing, whereas enable_all alone is enough to select a shift. For
    // kitchenReady the two rules agree in the cases here. Without a configuration of the
    // candidate's own type there is no popup.
    void popup_data()
    {
        QTest::addColumn<QList<PosNotificationConfig>>("configs");
        QTest::addColumn<PosNotification>("candidate");
        QTest::addColumn<bool>("shown");
        const auto ready = NotificationType::kitchenReady;
        const auto reservation = NotificationType::onlineReservation;
        QTest::newRow("ready enable, own") << QList<PosNotificationConfig> {config(ready, true, false)}
                                           << notification(ready, u"me"_s) << true;
        QTest::newRow("ready enable, other") << QList<PosNotificationConfig> {config(ready, true, false)}
                                             << notification(ready, u"other"_s) << false;
        QTest::newRow("ready enable_all, other") << QList<PosNotificationConfig> {config(ready, false, true)}
                                                 << notification(ready, u"other"_s) << true;
        QTest::newRow("reservation enable") << QList<PosNotificationConfig> {config(reservation, true, false)}
                                            << notification(reservation, u"other"_s) << true;
        QTest::newRow("reservation enable_all only")
            << QList<PosNotificationConfig> {config(reservation, false, true)}
            << notification(reservation, u"other"_s) << false;
        QTest::newRow("no config of that type") << QList<PosNotificationConfig> {config(ready, true, true)}
                                                << notification(reservation, u"me"_s) << false;
    }
    void popup()
    {
        QFETCH(QList<PosNotificationConfig>, configs);
        QFETCH(PosNotification, candidate);
        QFETCH(bool, shown);
        // Called on the class with the plain configurations, so no selection has to be built
        // first.
        QCOMPARE(NotificationSelection::showsPopup(candidate, configs, u"me"_s), shown);
    }
};

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestPosNotification)
#include "tst_pos_notification.moc"
