// Cash and waiter shifts: plain-text dates, the row's blank zero end date.
#include "json_checks.h"
#include "models/pos_cash_shift.h"
#include "models/pos_user_shift.h"
#include "sqlite_table.h"

#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// Checks that cash and waiter shift records keep their values through JSON text and through the
// row form stored in an SQLite table. Tests start from a filled record or a small JSON text,
// convert it, and compare the whole record or single fields. The column lists below build the
// table, and its column names are compared with the keys of the row, so a column and a row key
// have to change together. The two forms differ on one point that several tests follow: a zero end
// date stays in JSON but becomes empty text in the row.
const QString kCashShiftColumns
    = u"id INTEGER; num INTEGER; restaurant_id TEXT; user_id TEXT; start_date TEXT; "
      u"end_date TEXT; is_open INTEGER; lid TEXT; start_of_shift REAL; "
      u"end_of_shift REAL; start_comm TEXT; end_comm TEXT; sync_date INTEGER"_s;
const QString kUserShiftColumns
    = u"id INTEGER; lid TEXT; restaurant_id TEXT; user_id TEXT; start_date TEXT; end_date TEXT; sync_date INTEGER"_s;

// Sets every field that is written out except isOpen, which keeps its default of false. The values
// differ from one another, so two swapped fields would break a round trip.
PosCashShift closedCashShift()
{
    PosCashShift s(u"0f3a8c9e-1b2c-11ef-9a3b-0242ac120002"_s);
    s.id = 41;
    s.num = 7;
    s.restaurantId = u"r1"_s;
    s.userId = u"u1"_s;
    s.startDate = u"2024-05-01 09:00:00"_s;
    s.endDate = u"2024-05-01 23:10:00"_s;
    s.startOfShift = 100;
    s.endOfShift = 1234.5;
    s.startComm = u"morning"_s;
    s.endComm = u"night"_s;
    // Too large for 32 bits (the limit is 2147483647), so a round trip also shows that the full
    // 64-bit value is kept.
    s.syncDate = 1714600000000;
    return s;
}

} // namespace

class TestShifts : public QObject
{
    Q_OBJECT
private slots:
    void cashShiftJsonKeysInOrder()
    {
        const JsonObject json = closedCashShift().toJson();
        // Compares an ordered list, so a moved key fails just as a missing or added one does.
        QCOMPARE(jsonKeys(json),
            (QStringList {u"id"_s, u"num"_s, u"restaurant_id"_s, u"user_id"_s, u"start_date"_s, u"end_date"_s,
                u"is_open"_s, u"lid"_s, u"start_of_shift"_s, u"end_of_shift"_s, u"start_comm"_s,
                u"end_comm"_s, u"sync_date"_s}));
        QCOMPARE(json.value(u"is_open"_s), JsonValue(false));
        // The fixture amount is the whole number 100, the case where a real could turn into an
        // integer.
        QVERIFY(json.value(u"start_of_shift"_s).isDouble());
    }

    // Qt Test finds this function by its _data suffix and runs the test once per row; the column
    // name must match the one in QFETCH.
    void cashShiftRoundTripsBothForms_data()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("closed") << false;
        QTest::newRow("open") << true;
    }
    void cashShiftRoundTripsBothForms()
    {
        QFETCH(bool, open);
        PosCashShift s = closedCashShift();
        if (open) {
            s.isOpen = true;
            s.endDate.clear();
        }
        QCOMPARE(PosCashShift::fromJson(throughText(s.toJson())), s);

        SqliteTable table(u"pos_cash_shift"_s, kCashShiftColumns);
        const Row row = s.toJsonDB();
        QCOMPARE(row.keys(), table.sortedColumns());
        // The row holds the flag as a 64-bit 0 or 1, while JSON has a boolean. Reading the row
        // back must turn 1 into true again for the last comparison to hold.
        QCOMPARE(row.value(u"is_open"_s), QVariant(qint64(open ? 1 : 0)));
        QCOMPARE(table.insert(row), QString());
        QCOMPARE(PosCashShift::fromJsonDB(table.rows().value(0)), s);
    }

    void zeroEndDateStaysInMemoryAndJsonButNotInTheRow()
    {
        const PosCashShift s = PosCashShift::fromJson(jsonOf(
            R"({"lid": "l1", "start_date": "0001-01-01 00:00:00", "end_date": "0001-01-01 00:00:00"})"));
        QCOMPARE(s.endDate, u"0001-01-01 00:00:00"_s);
        QCOMPARE(s.toJson().value(u"end_date"_s).toString(), u"0001-01-01 00:00:00"_s);

        const Row row = s.toJsonDB();
        QCOMPARE(row.value(u"end_date"_s), QVariant(QString()));
        // Only the end date is blanked: a zero start date is stored unchanged.
        QCOMPARE(row.value(u"start_date"_s), QVariant(u"0001-01-01 00:00:00"_s));

        SqliteTable table(u"pos_cash_shift"_s, kCashShiftColumns);
        QCOMPARE(table.insert(row), QString());
        // The blanking is one-way: a row read back gives an empty end date, not the zero date.
        QCOMPARE(PosCashShift::fromJsonDB(table.rows().value(0)).endDate, QString());
    }

    void cashShiftOpenFlag_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("open");
        QTest::newRow("absent: closed") << QByteArray(R"({"lid": "l1"})") << false;
        // fromJson takes the row's integer form of the flag as well as the JSON boolean.
        QTest::newRow("row 1: open") << QByteArray(R"({"lid": "l1", "is_open": 1})") << true;
        QTest::newRow("row 0: closed") << QByteArray(R"({"lid": "l1", "is_open": 0})") << false;
        QTest::newRow("true: open") << QByteArray(R"({"lid": "l1", "is_open": true})") << true;
    }
    void cashShiftOpenFlag()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, open);
        QCOMPARE(PosCashShift::fromJson(json::parseObject(json)).isOpen, open);
    }

    void badCashShiftIsRejected_data()
    {
        QTest::addColumn<QByteArray>("json");
        // The id and flag are valid here, so the missing lid is the only cause of the error. The
        // last three rows carry a lid for the same reason.
        QTest::newRow("no lid") << QByteArray(R"({"id": 1, "is_open": true})");
        QTest::newRow("null lid") << QByteArray(R"({"lid": null})");
        QTest::newRow("text id") << QByteArray(R"({"lid": "l1", "id": "1"})");
        QTest::newRow("text amount") << QByteArray(R"({"lid": "l1", "start_of_shift": "10"})");
        QTest::newRow("number date") << QByteArray(R"({"lid": "l1", "end_date": 0})");
    }
    void badCashShiftIsRejected()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(ModelError, PosCashShift::fromJson(json::parseObject(json)));
    }

    void userShiftWithoutLidReadsEmpty()
    {
        const PosUserShift s = PosUserShift::fromJson(jsonOf(R"({"id": 3, "user_id": "u1"})"));
        QCOMPARE(s.lid, QString());
        QCOMPARE(s.id, 3);
        // A fractional id must raise an error rather than be cut down to 3.
        QVERIFY_THROWS_EXCEPTION(ModelError, PosUserShift::fromJson(jsonOf(R"({"id": 3.5})")));
    }

    void userShiftEndDate_data()
    {
        QTest::addColumn<QString>("endDate");
        QTest::addColumn<QString>("rowEndDate");
        QTest::newRow("running") << QString() << QString();
        QTest::newRow("server zero") << u"0001-01-01 00:00:00"_s << QString();
        QTest::newRow("ended") << u"2024-05-01 18:00:00"_s << u"2024-05-01 18:00:00"_s;
    }
    void userShiftEndDate()
    {
        QFETCH(QString, endDate);
        QFETCH(QString, rowEndDate);
        PosUserShift s;
        s.id = 9;
        s.lid = u"9b1f6a2e-1b2c-11ef-9a3b-0242ac120002"_s;
        s.restaurantId = u"r1"_s;
        s.userId = u"u1"_s;
        s.startDate = u"2024-05-01 09:00:00"_s;
        s.endDate = endDate;
        s.syncDate = 5;

        const JsonObject json = s.toJson();
        QCOMPARE(jsonKeys(json),
            (QStringList {u"id"_s, u"lid"_s, u"restaurant_id"_s, u"user_id"_s, u"start_date"_s, u"end_date"_s,
                u"sync_date"_s}));
        QCOMPARE(json.value(u"end_date"_s).toString(), endDate);
        QCOMPARE(PosUserShift::fromJson(throughText(json)), s);

        SqliteTable table(u"pos_user_shift"_s, kUserShiftColumns);
        const Row row = s.toJsonDB();
        QCOMPARE(row.keys(), table.sortedColumns());
        QCOMPARE(row.value(u"end_date"_s).toString(), rowEndDate);
        QCOMPARE(table.insert(row), QString());
        PosUserShift back = PosUserShift::fromJsonDB(table.rows().value(0));
        QCOMPARE(back.endDate, rowEndDate);
        // For the "server zero" row the table returns an empty end date, so the original is put
        // back first; the comparison then covers the remaining fields.
        back.endDate = s.endDate;
        QCOMPARE(back, s);
    }
};

// Runs the tests on a QCoreApplication, without a GUI. The .moc include after it is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestShifts)
#include "tst_shifts.moc"
