// Staff records: both forms with the nested configurations and stations,
// the station lookup and the waiter-change test.
#include "json_checks.h"
#include "models/pos_user.h"
#include "sqlite_table.h"

#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// Column definitions for the SqliteTable that stands in for the user table, separated by
// semicolons. Some pieces break inside a definition, as in "name " followed by "TEXT; ", so the
// trailing spaces matter. The names must match the keys of PosUser::toJsonDB, which
// roundTripsBothForms compares with the table's columns.
const QString kUserColumns
    = u"id TEXT PRIMARY KEY; company_id TEXT; restaurant_ids TEXT; role_id INTEGER; status INTEGER; name "
      u"TEXT; "
      u"email TEXT; email_confirmed INTEGER; phone TEXT; pin TEXT; language TEXT; block_user INTEGER; "
      u"courier_type INTEGER; commentary TEXT; notification_config TEXT DEFAULT '[]'; stations TEXT DEFAULT "
      u"'{}'; "
      u"sync_date INTEGER"_s;

// A user with values in the nested and optional fields, used for the round trips and as the base
// of the rejection and change tests. Changing a value here means changing the literal texts
// expected in roundTripsBothForms.
PosUser fullUser()
{
    PosUser u(u"u1"_s, u"Marta"_s, Role::courier, 1);
    u.companyId = u"c1"_s;
    u.restaurantIds = {u"r1"_s, u"r2"_s};
    u.email = u"marta@example.com"_s;
    u.emailConfirmed = true;
    u.phone = u"600"_s;
    // The leading zeros show that the pin is text: handled as a number anywhere, "0042" would come
    // back as "42".
    u.pin = u"0042"_s;
    u.language = u"es"_s;
    // Off while emailConfirmed is on, so the row holds both a 0 and a 1 and mixing up the two
    // flags would be noticed.
    u.blockUser = false;
    u.courierType = CourierType::bicycle;
    u.commentary = u"night shifts"_s;
    // The two configurations have opposite flags, one with enable and the other with enableAll, so
    // swapping the two keys cannot go unseen.
    PosNotificationConfig own;
    own.type = 4;
    own.enable = true;
    PosNotificationConfig all;
    all.type = 1;
    all.enableAll = true;
    u.notificationConfig = {own, all};
    // r2 has an empty list on purpose: the restaurant must stay in the map as "r2":[] and not be
    // dropped.
    u.stations = {{u"r1"_s, {1, 2}}, {u"r2"_s, {}}};
    u.syncDate = 9;
    return u;
}

} // namespace

// The slots share no members; each starts from fullUser(), the positional constructor or a small
// JSON text. Most results are compared as whole users, so the equality of PosUser decides what a
// round trip has to keep.
class TestPosUser : public QObject
{
    Q_OBJECT
private slots:
    // The arguments are id, name, role and status. What is not passed keeps its default, such as
    // no courier type and no stations.
    void positionalConstructor()
    {
        const PosUser u(u"u9"_s, u"Leo"_s, Role::admin, 3);
        QCOMPARE(u.id, u"u9"_s);
        QCOMPARE(u.name, u"Leo"_s);
        QCOMPARE(u.roleId, Role::admin);
        QCOMPARE(u.status, 3);
        QCOMPARE(u.courierType, CourierType::none);
        QVERIFY(u.stations.isEmpty());
    }

    // Takes one user through JSON and then through a real SQLite table. The written values are
    // checked as well as the result, since matching mistakes in writing and reading would
    // otherwise cancel out.
    void roundTripsBothForms()
    {
        const PosUser u = fullUser();
        const JsonObject json = u.toJson();
        // The lists are compared in order, so a key in another position fails just as a missing or
        // extra one does.
        QCOMPARE(jsonKeys(json),
            (QStringList {u"id"_s, u"company_id"_s, u"restaurant_ids"_s, u"role_id"_s, u"status"_s, u"name"_s,
                u"email"_s, u"email_confirmed"_s, u"phone"_s, u"pin"_s, u"language"_s, u"block_user"_s,
                u"courier_type"_s, u"commentary"_s, u"notification_config"_s, u"stations"_s,
                u"sync_date"_s}));
        QCOMPARE(json.value(u"restaurant_ids"_s), JsonValue(u"r1,r2"_s));
        // Enumerations are written as numbers: Role::courier as 4 and CourierType::bicycle as 2.
        QCOMPARE(json.value(u"role_id"_s), JsonValue(qint64(4)));
        QCOMPARE(json.value(u"courier_type"_s), JsonValue(qint64(2)));
        QCOMPARE(json.value(u"email_confirmed"_s), JsonValue(true));
        QCOMPARE(json::serialize(json.value(u"stations"_s)), QByteArray(R"({"r1":[1,2],"r2":[]})"));
        QCOMPARE(PosUser::fromJson(throughText(json)), u);

        SqliteTable table(u"pos_user"_s, kUserColumns);
        const Row row = u.toJsonDB();
        // Equal lists mean the row has no column the table lacks and leaves none out.
        QCOMPARE(row.keys(), table.sortedColumns());
        QCOMPARE(row.value(u"email_confirmed"_s), QVariant(qint64(1)));
        QCOMPARE(row.value(u"block_user"_s), QVariant(qint64(0)));
        QCOMPARE(row.value(u"notification_config"_s).toString(),
            u"[{\"type\":4,\"enable\":true,\"enable_all\":false},{\"type\":1,\"enable\":false,\"enable_all\":true}]"_s);
        QCOMPARE(row.value(u"stations"_s).toString(), u"{\"r1\":[1,2],\"r2\":[]}"_s);
        // Checked before reading, so a refused insert is reported here and not as a puzzling
        // difference below. The user is then read from the table's row, after the values have
        // passed through SQLite's column types.
        QCOMPARE(table.insert(row), QString());
        QCOMPARE(PosUser::fromJsonDB(table.rows().value(0)), u);
    }

    // Empty nested values are stored as "[]" and "{}", and they must read back as empty containers
    // equal to the original user's.
    void emptyNestedValuesInTheRow()
    {
        const PosUser u(u"u1"_s, u"Marta"_s, Role::waiter, 1);
        const Row row = u.toJsonDB();
        QCOMPARE(row.value(u"notification_config"_s).toString(), u"[]"_s);
        QCOMPARE(row.value(u"stations"_s).toString(), u"{}"_s);
        QCOMPARE(row.value(u"email_confirmed"_s), QVariant(qint64(0)));
        const PosUser back = PosUser::fromJsonDB(row);
        QVERIFY(back.notificationConfig.isEmpty());
        QVERIFY(back.stations.isEmpty());
        QCOMPARE(back, u);

        // Empty text in the nested columns reads as empty too.
        Row blank = row;
        blank.insert(u"notification_config"_s, QString());
        blank.insert(u"stations"_s, QString());
        QCOMPARE(PosUser::fromJsonDB(blank), u);
    }

    // The text is split at commas, spaces around an id are removed and empty parts are dropped:
    // "r1, r2,,r3" gives r1, r2 and r3. Writing joins them as "r1,r2,r3", so the original spelling
    // is not kept.
    void restaurantIdsAreACommaText()
    {
        const PosUser u = PosUser::fromJson(
            jsonOf(R"({"id": "u", "role_id": 3, "status": 1, "name": "n", "restaurant_ids": "r1, r2,,r3"})"));
        QCOMPARE(u.restaurantIds, (QStringList {u"r1"_s, u"r2"_s, u"r3"_s}));
        QCOMPARE(u.toJson().value(u"restaurant_ids"_s), JsonValue(u"r1,r2,r3"_s));
        QCOMPARE(u.pin, QString());
        QVERIFY(!u.emailConfirmed);
    }

    // Covers the value 1 for block_user, which fullUser() leaves off, so the round trip alone
    // would not notice a flag that cannot be read as on.
    void rowFlagsReadBack()
    {
        Row row = PosUser(u"u"_s, u"n"_s, Role::waiter, 1).toJsonDB();
        row.insert(u"email_confirmed"_s, qint64(1));
        row.insert(u"block_user"_s, qint64(1));
        const PosUser u = PosUser::fromJsonDB(row);
        QVERIFY(u.emailConfirmed);
        QVERIFY(u.blockUser);
    }

    // A restaurant with no stations, one not in the map and an empty id all give an empty list, so
    // a caller cannot tell these cases apart from the result.
    void availableStations_data()
    {
        QTest::addColumn<QString>("restaurantId");
        QTest::addColumn<QList<qint64>>("stations");
        QTest::newRow("r1") << u"r1"_s << QList<qint64> {1, 2};
        QTest::newRow("empty list") << u"r2"_s << QList<qint64> {};
        QTest::newRow("unknown restaurant") << u"r3"_s << QList<qint64> {};
        QTest::newRow("empty id") << QString() << QList<qint64> {};
    }
    void availableStations()
    {
        QFETCH(QString, restaurantId);
        QFETCH(QList<qint64>, stations);
        const PosUser u = PosUser::fromJson(jsonOf(
            R"({"id": "u", "role_id": 5, "status": 1, "name": "n", "stations": {"r1": [1, 2], "r2": []}})"));
        QCOMPARE(u.getAvailableStations(restaurantId), stations);
    }

    void badUserIsRejected_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<JsonValue>("value"); // undefined: the key is removed
        // These four keys are required. Each is tried both missing and null, which gives eight
        // rows, and null must not pass as a default.
        for (const char *key : {"id", "role_id", "status", "name"}) {
            QTest::addRow("no %s", key) << QString::fromLatin1(key) << JsonValue();
            QTest::addRow("null %s", key) << QString::fromLatin1(key) << JsonValue(nullptr);
        }
        QTest::newRow("role_id 6") << u"role_id"_s << JsonValue(qint64(6));
        QTest::newRow("courier_type 9") << u"courier_type"_s << JsonValue(qint64(9));
        QTest::newRow("text status") << u"status"_s << JsonValue(u"1"_s);
        // Stations must be an object whose values are lists of integers. A comma text is not split
        // here, although restaurant_ids is written that way; the last row shows the reverse, a
        // list refused for restaurant_ids.
        QTest::newRow("stations as array") << u"stations"_s << JsonValue(json::parse("[1, 2]"));
        QTest::newRow("stations of text") << u"stations"_s << JsonValue(json::parse(R"({"r1": "1,2"})"));
        QTest::newRow("stations of reals") << u"stations"_s << JsonValue(json::parse(R"({"r1": [1.5]})"));
        // In JSON a flag must be a boolean, while the row columns use the numbers 0 and 1.
        QTest::newRow("numeric enable")
            << u"notification_config"_s << JsonValue(json::parse(R"([{"type": 4, "enable": 1}])"));
        QTest::newRow("restaurant ids as list") << u"restaurant_ids"_s << JsonValue(json::parse(R"(["r1"])"));
    }
    void badUserIsRejected()
    {
        QFETCH(QString, key);
        QFETCH(JsonValue, value);
        // Starts from complete, valid JSON so that the changed key is the sole reason for the
        // exception.
        JsonObject json = fullUser().toJson();
        if (value.isUndefined())
            json.remove(key);
        else
            json.insert(key, value);
        QVERIFY_THROWS_EXCEPTION(ModelError, PosUser::fromJson(json));
    }

    // The rows fix what counts as a change: a user present on one side but not the other, another
    // id or another role. A new name or pin does not count, and two missing users are equal.
    void isChanged_data()
    {
        QTest::addColumn<std::optional<PosUser>>("a");
        QTest::addColumn<std::optional<PosUser>>("b");
        QTest::addColumn<bool>("changed");
        const PosUser waiter = fullUser();
        PosUser renamed = waiter;
        renamed.name = u"Other name"_s;
        renamed.pin = u"9999"_s;
        PosUser promoted = waiter;
        promoted.roleId = Role::manager;
        const PosUser other(u"u2"_s, waiter.name, waiter.roleId, waiter.status);
        const std::optional<PosUser> none;

        QTest::newRow("both missing") << none << none << false;
        QTest::newRow("first missing") << none << std::optional(waiter) << true;
        QTest::newRow("second missing") << std::optional(waiter) << none << true;
        // Parsed twice to get two separate objects, so the answer has to come from their values.
        QTest::newRow("same user read twice") << std::optional(PosUser::fromJson(waiter.toJson()))
                                              << std::optional(PosUser::fromJson(waiter.toJson())) << false;
        QTest::newRow("other fields differ") << std::optional(waiter) << std::optional(renamed) << false;
        QTest::newRow("other role") << std::optional(waiter) << std::optional(promoted) << true;
        QTest::newRow("other id") << std::optional(waiter) << std::optional(other) << true;
    }
    void isChanged()
    {
        QFETCH(std::optional<PosUser>, a);
        QFETCH(std::optional<PosUser>, b);
        // QTEST compares the result with the "changed" column of the current row, so that column
        // needs no QFETCH.
        QTEST(PosUser::isChanged(a, b), "changed");
    }
};

QTEST_GUILESS_MAIN(TestPosUser)
#include "tst_pos_user.moc"
