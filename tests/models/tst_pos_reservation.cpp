// Reservations: both forms, status codes, the plain local id, the day label
// and the time helpers.
#include "json_checks.h"
#include "models/pos_reservation.h"
#include "sqlite_table.h"

#include <QLocale>
#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// Column names and types for the test table, parted by semicolons. They must match the keys of
// toJsonDB, since roundTripsBothForms compares the two sets.
const QString kColumns
    = u"id INTEGER; local_id TEXT; group_id TEXT; restaurant_id TEXT; table_id TEXT; user_id TEXT; client_id "
      u"TEXT; "
      u"name TEXT; phone TEXT; email TEXT; comment TEXT; event_date TEXT; end_date TEXT; duration INTEGER; "
      u"guest_count INTEGER; status INTEGER; notice TEXT; is_deleted INTEGER; sync_date INTEGER"_s;

// Passed to fromJsonDB as the current day, so that labels falling back to today read "1 May"
// whenever the tests run.
const QDate kToday(2024, 5, 1);

// A booking with each stored field given. dayLabel is left empty because only the row reader fills
// it, and the test for that sets the expected label itself.
PosReservation booking()
{
    PosReservation r;
    // With id 0 the row is identified by localId; rowIdentity depends on this.
    r.id = 0;
    r.localId = u"1d6c3a8e-1b2c-11ef-9a3b-0242ac120002"_s;
    r.groupId = u"2e7d4b9f-1b2c-11ef-9a3b-0242ac120002"_s;
    r.restaurantId = u"r1"_s;
    r.tableId = u"t4"_s;
    r.userId = u"u1"_s;
    r.clientId = u"c1"_s;
    r.name = u"Ana"_s;
    r.phone = u"600"_s;
    r.email = u"ana@example.com"_s;
    r.comment = u"birthday"_s;
    r.eventDate = u"2024-03-05 20:30:00"_s;
    r.endDate = u"2024-03-05 22:00:00"_s;
    r.duration = 90;
    r.guestCount = 6;
    r.status = ReservationStatus::success;
    r.notice = u"Online"_s;
    r.isDeleted = true;
    r.syncDate = 0;
    return r;
}

} // namespace

class TestPosReservation : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the other slots. A fixed zone keeps local QDateTime values
    // free of daylight saving jumps, and a fixed locale keeps the results independent of the
    // machine's settings.
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void roundTripsBothForms()
    {
        PosReservation r = booking();
        r.tableIds = {u"t4"_s, u"t5"_s}; // transient: in neither form

        const JsonObject json = r.toJson();
        // The 19 stored fields. Neither tableIds nor dayLabel may appear among them.
        QCOMPARE(jsonKeys(json),
            (QStringList {u"id"_s, u"local_id"_s, u"group_id"_s, u"restaurant_id"_s, u"table_id"_s,
                u"user_id"_s, u"client_id"_s, u"name"_s, u"phone"_s, u"email"_s, u"comment"_s,
                u"event_date"_s, u"end_date"_s, u"duration"_s, u"guest_count"_s, u"status"_s, u"notice"_s,
                u"is_deleted"_s, u"sync_date"_s}));
        QCOMPARE(json.value(u"is_deleted"_s), JsonValue(true));
        QCOMPARE(json.value(u"status"_s), JsonValue(qint64(1)));

        // Built afresh and not copied from r, so its tableIds is empty. The comparison thus also
        // proves that the list is dropped.
        PosReservation expected = booking();
        QCOMPARE(PosReservation::fromJson(throughText(json)), expected);

        SqliteTable table(u"pos_reservation"_s, kColumns);
        const Row row = r.toJsonDB();
        // Fails on a key without a column as well as on a column without a key.
        QCOMPARE(row.keys(), table.sortedColumns());
        QCOMPARE(row.value(u"is_deleted"_s), QVariant(qint64(1)));
        QCOMPARE(table.insert(row), QString());
        // Unlike the JSON reader, the row reader derives a label from the event date: 2024-03-05
        // gives "5 March".
        expected.dayLabel = u"5 March"_s;
        QCOMPARE(PosReservation::fromJsonDB(table.rows().value(0), kToday), expected);
    }

    void status_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("status");
        // Absent, null and -1 all read as draft. Code 0 is a status of its own, isNew, so a
        // missing value must not be treated as 0.
        QTest::newRow("absent") << QByteArray(R"({"id": 1})") << int(ReservationStatus::draft);
        QTest::newRow("null") << QByteArray(R"({"status": null})") << int(ReservationStatus::draft);
        QTest::newRow("-1") << QByteArray(R"({"status": -1})") << int(ReservationStatus::draft);
        QTest::newRow("0") << QByteArray(R"({"status": 0})") << int(ReservationStatus::isNew);
        QTest::newRow("4") << QByteArray(R"({"status": 4})") << int(ReservationStatus::arrived);
    }
    void status()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, status);
        const PosReservation r = PosReservation::fromJson(json::parseObject(json));
        QCOMPARE(r.status, ReservationStatus(status));
        // Whatever is written for a draft has to read back as a draft, so the status survives a
        // second trip.
        QCOMPARE(PosReservation::fromJson(r.toJson()).status, ReservationStatus(status));
    }

    void badReservationIsRejected_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Codes run from -1 to 4. This row and the next lie just outside each end, and they are
        // refused instead of falling back to draft.
        QTest::newRow("status 5") << QByteArray(R"({"status": 5})");
        QTest::newRow("status -2") << QByteArray(R"({"status": -2})");
        QTest::newRow("text id") << QByteArray(R"({"id": "1"})");
        // An integer field refuses a real number even when its fraction is zero.
        QTest::newRow("real duration") << QByteArray(R"({"duration": 90.0})");
        // A number is not turned into text, not even 0 for a local id.
        QTest::newRow("number local id") << QByteArray(R"({"local_id": 0})");
    }
    void badReservationIsRejected()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(ModelError, PosReservation::fromJson(json::parseObject(json)));
    }

    void zeroLocalIdStaysAsItIs()
    {
        const QString zero = u"00000000-0000-0000-0000-000000000000"_s;
        const PosReservation r = PosReservation::fromJson(jsonOf(
            R"({"local_id": "00000000-0000-0000-0000-000000000000", "event_date": "0001-01-01 00:00:00"})"));
        // The zero UUID is kept letter for letter, while the year-one date in the same object is
        // read as empty text.
        QCOMPARE(r.localId, zero);
        QCOMPARE(r.eventDate, QString());
        QCOMPARE(r.toJson().value(u"local_id"_s).toString(), zero);
        QCOMPARE(r.toJsonDB().value(u"local_id"_s).toString(), zero);
        // An empty local id is written empty, not as the zero UUID.
        QCOMPARE(PosReservation().toJsonDB().value(u"local_id"_s).toString(), QString());
    }

    // The label is the day without a leading zero and the English month name. A date that is
    // empty, unreadable or year one gives the label of kToday.
    void dayLabel_data()
    {
        QTest::addColumn<QString>("eventDate");
        QTest::addColumn<QString>("label");
        QTest::newRow("fifth of March") << u"2024-03-05 20:30:00"_s << u"5 March"_s;
        QTest::newRow("empty: today") << QString() << u"1 May"_s;
        QTest::newRow("unreadable: today") << u"soon"_s << u"1 May"_s;
        QTest::newRow("zero date: today") << u"0001-01-01 00:00:00"_s << u"1 May"_s;
    }
    void dayLabel()
    {
        QFETCH(QString, eventDate);
        QFETCH(QString, label);
        PosReservation r = booking();
        r.eventDate = eventDate;
        const PosReservation back = PosReservation::fromJsonDB(r.toJsonDB(), kToday);
        QCOMPARE(back.dayLabel, label);
        // The month stays English on a terminal set to another language.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        const QString underSpanish = PosReservation::fromJsonDB(r.toJsonDB(), kToday).dayLabel;
        // Restored before the comparison, because a failing QCOMPARE returns from the function at
        // once and would leave the Spanish locale set for later tests.
        QLocale::setDefault(before);
        QCOMPARE(underSpanish, label);
        // The JSON reader leaves it empty.
        QCOMPARE(PosReservation::fromJson(r.toJson()).dayLabel, QString());
    }

    // The result is hours and minutes, with seconds cut off and not rounded: 08:05:59 gives 08:05.
    // Text that holds no valid date gives an empty string.
    void getTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("time");
        QTest::newRow("evening") << u"2024-03-05 20:30:00"_s << u"20:30"_s;
        QTest::newRow("morning") << u"2024-03-05 08:05:59"_s << u"08:05"_s;
        QTest::newRow("T separator") << u"2024-03-05T21:15:00"_s << u"21:15"_s;
        QTest::newRow("without seconds") << u"2024-03-05 07:45"_s << u"07:45"_s;
        // A date without a time counts as midnight, not as unreadable.
        QTest::newRow("bare date") << u"2024-03-05"_s << u"00:00"_s;
        // The time part alone would be readable, but 30 February makes the whole text invalid.
        QTest::newRow("impossible day") << u"2024-02-30 10:00:00"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("unreadable") << u"20:30"_s << QString();
    }
    void getTime()
    {
        QFETCH(QString, text);
        // QTEST compares with the "time" column of the current row, so that column needs no
        // QFETCH.
        QTEST(PosReservation::getTime(text), "time");
    }

    // Despite the name it moves on to the next hour, even from a full hour: 10:00:00 gives
    // 11:00:00. Minutes go to zero but seconds stay, so 10:25:37 gives 11:00:37.
    void getNearestHour_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("nearest");
        const QDate day(2024, 5, 1);
        QTest::newRow("10:25:37") << QDateTime(day, QTime(10, 25, 37)) << QDateTime(day, QTime(11, 0, 37));
        QTest::newRow("10:00:00") << QDateTime(day, QTime(10, 0, 0)) << QDateTime(day, QTime(11, 0, 0));
        // Past 23:00 the day has to move on too. The next row carries this over the end of a
        // leap-year February into March.
        QTest::newRow("23:40:00") << QDateTime(day, QTime(23, 40, 0))
                                  << QDateTime(day.addDays(1), QTime(0, 0, 0));
        QTest::newRow("end of month") << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))
                                      << QDateTime(QDate(2024, 3, 1), QTime(0, 0, 59));
    }
    void getNearestHour()
    {
        QFETCH(QDateTime, now);
        QTEST(PosReservation::getNearestHour(now), "nearest");
    }

    void rowIdentity()
    {
        PosReservation r = booking();
        // While id is 0 the local id is the key. Once id is set to 31, both the column name and
        // the value switch to it, and they must switch together or a lookup would search the wrong
        // column.
        QCOMPARE(r.rowIdColumn(), u"local_id"_s);
        QCOMPARE(r.rowId(), ItemId(r.localId));
        r.id = 31;
        QCOMPARE(r.rowIdColumn(), u"id"_s);
        // The key is then a 64-bit number and no longer text.
        QCOMPARE(r.rowId(), ItemId(qint64(31)));
    }
};

QTEST_GUILESS_MAIN(TestPosReservation)
#include "tst_pos_reservation.moc"
