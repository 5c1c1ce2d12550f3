// Opening hours: windows past midnight, two windows a day, the closing moment,
// and the JSON forms of the hours, times and reservation durations.
#include "models/pos_duration.h"
#include "models/pos_opening_hours.h"
#include "record_checks.h"

#include <QTest>

#include <ctime>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// A zone with daylight saving, fixed before anything reads the local time.
const bool kZoneFixed = [] {
    // This lambda runs during static initialization, before main and so before QtTest builds a
    // date. The clock-change rows of workingDay depend on the zone set here.
    qputenv("TZ", "Europe/Madrid");
    // Makes the C library read TZ again after the change above.
    tzset();
    return true;
}();

// 2024-05-06 is a Monday.
QDateTime at(const char *day, int hour, int min)
{
    // The seven dates follow one another from Friday 3 May to Thursday 9 May, so "Sat" is the day
    // after "Fri" and "Tue" the day after "Mon". The rows about windows past midnight rely on that
    // order.
    static const QHash<QByteArray, QDate> days {
        {"Fri", QDate(2024, 5, 3)},
        {"Sat", QDate(2024, 5, 4)},
        {"Sun", QDate(2024, 5, 5)},
        {"Mon", QDate(2024, 5, 6)},
        {"Tue", QDate(2024, 5, 7)},
        {"Wed", QDate(2024, 5, 8)},
        {"Thu", QDate(2024, 5, 9)},
    };
    // An unknown day name gives a null date and with it an invalid QDateTime. In the until column
    // of workingDay that would read as "no second moment", so a misspelt name changes what a row
    // tests.
    return QDateTime(days.value(day), QTime(hour, min));
}

PosTime time(const QString &text)
{
    // Missing parts read as 0: an empty text gives 00:00 and "9" gives 09:00. Nothing is
    // range-checked here.
    const QStringList parts = text.split(u':');
    PosTime t;
    t.hour = parts.value(0).toLongLong();
    t.min = parts.value(1).toLongLong();
    return t;
}

// "18:00-02:00", "!18:00-02:00" (disabled), "12:00-15:00+19:00-23:00" (two
// windows), "10:00-11:00+" (second window without times).
PosOpeningHours entry(const QString &spec)
{
    PosOpeningHours e;
    QString rest = spec;
    if (rest.startsWith(u'!')) {
        e.disabled = true;
        rest.remove(0, 1);
    }
    const QStringList windows = rest.split(u'+');
    const QStringList first = windows.value(0).split(u'-');
    e.timeFrom = time(first.value(0));
    e.timeTo = time(first.value(1));
    if (windows.size() > 1) {
        // The flag is set by the "+" alone. With nothing after it, timeFrom2 and timeTo2 stay
        // unset, which is how the rows build a second window without times.
        e.second = true;
        if (!windows[1].isEmpty()) {
            const QStringList second = windows[1].split(u'-');
            e.timeFrom2 = time(second.value(0));
            e.timeTo2 = time(second.value(1));
        }
    }
    return e;
}

// "5=18:00-02:00;6=12:00-23:00"
PosWeekHours week(const QString &spec)
{
    // Keys are weekday numbers counted from 1 for Monday, so "5=" is Friday. Skipping empty parts
    // makes an empty text give an empty map, used by the "empty map" row.
    PosWeekHours out;
    for (const QString &day : spec.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = day.indexOf(u'=');
        out.insert(day.left(eq).toInt(), entry(day.mid(eq + 1)));
    }
    return out;
}

} // namespace

// QtTest calls the private slots in order and runs a slot once for each row of its _data partner.
// Rows describe hours as short texts, which entry() and week() turn into the models under test,
// and at() supplies moments from one fixed week.
class TestOpeningHours : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(kZoneFixed); }

    // Each row gives the hours, one moment, an optional second moment, and the weekday whose entry
    // must come back.
    void workingDay_data()
    {
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QDateTime>("until"); // invalid: none
        QTest::addColumn<int>("weekday"); // -1: none

        const QString friSat = u"5=18:00-02:00;6=12:00-23:00"_s;
        // The opening minute belongs to the window: 18:00 matches and 17:59 does not.
        QTest::newRow("Fri 18:00 opens") << friSat << at("Fri", 18, 0) << QDateTime() << 5;
        QTest::newRow("Fri 17:59 closed") << friSat << at("Fri", 17, 59) << QDateTime() << -1;
        // Saturday's own window opens only at 12:00, so the match comes from Friday's window,
        // which runs until Saturday 02:00.
        QTest::newRow("Sat 01:30 belongs to Fri") << friSat << at("Sat", 1, 30) << QDateTime() << 5;
        // The closing moment is still inside; one minute later, in the next row, nothing matches.
        QTest::newRow("Sat 02:00 still Fri") << friSat << at("Sat", 2, 0) << QDateTime() << 5;
        QTest::newRow("Sat 02:01 none") << friSat << at("Sat", 2, 1) << QDateTime() << -1;
        QTest::newRow("Sat 12:00") << friSat << at("Sat", 12, 0) << QDateTime() << 6;
        QTest::newRow("Sat 23:30 none") << friSat << at("Sat", 23, 30) << QDateTime() << -1;
        // There is no Sunday entry, and Saturday's window closed at 23:00 without passing
        // midnight, so looking back a day finds nothing either.
        QTest::newRow("Sun 00:30 none") << friSat << at("Sun", 0, 30) << QDateTime() << -1;
        QTest::newRow("until in the same window past midnight")
            << friSat << at("Fri", 23, 0) << at("Sat", 1, 30) << 5;
        // 01:00 is inside Friday's window but 03:00 is past its 02:00 end. Both moments have to
        // fit, so there is no match.
        QTest::newRow("until after the window") << friSat << at("Sat", 1, 0) << at("Sat", 3, 0) << -1;

        const QString monday = u"1=10:00-22:00"_s;
        QTest::newRow("Mon 10:00") << monday << at("Mon", 10, 0) << QDateTime() << 1;
        QTest::newRow("Mon 22:00") << monday << at("Mon", 22, 0) << QDateTime() << 1;
        QTest::newRow("Mon 22:01") << monday << at("Mon", 22, 1) << QDateTime() << -1;

        // Sunday has no entry, so yesterday's window, Saturday 20:00 to Sunday 03:00, decides.
        QTest::newRow("Sun 00:30 checks Sat last")
            << u"6=20:00-03:00"_s << at("Sun", 0, 30) << QDateTime() << 6;
        QTest::newRow("disabled never matches")
            << u"6=!20:00-03:00"_s << at("Sat", 21, 0) << QDateTime() << -1;
        QTest::newRow("disabled yesterday never matches")
            << u"6=!20:00-03:00"_s << at("Sun", 0, 30) << QDateTime() << -1;
        // Saturday 01:00 lies both in Friday's window, open until 04:00, and in Saturday's own
        // from 00:00. The entry of the moment's own day is returned.
        QTest::newRow("today wins over yesterday")
            << u"5=18:00-04:00;6=00:00-03:00"_s << at("Sat", 1, 0) << QDateTime() << 6;

        const QString split = u"1=12:00-15:00+19:00-23:00"_s;
        QTest::newRow("between windows") << split << at("Mon", 16, 0) << QDateTime() << -1;
        QTest::newRow("second window") << split << at("Mon", 20, 0) << QDateTime() << 1;
        // 14:00 is in the first window and 16:00 in the gap before 19:00, so no single window
        // holds both.
        QTest::newRow("moment and until in different windows")
            << split << at("Mon", 14, 0) << at("Mon", 16, 0) << -1;
        QTest::newRow("moment and until in the second window")
            << split << at("Mon", 19, 30) << at("Mon", 21, 0) << 1;
        // 16:00 is outside 10:00-11:00, yet Wednesday matches: a second window that is switched on
        // but has no times covers the day.
        QTest::newRow("second window without times spans the day")
            << u"3=10:00-11:00+"_s << at("Wed", 16, 0) << QDateTime() << 3;

        // Equal start and end mean a full day, not an empty window: Tuesday 09:00 to Wednesday
        // 09:00, with the end included.
        const QString allDay = u"2=09:00-09:00"_s;
        QTest::newRow("24 h window start") << allDay << at("Tue", 9, 0) << QDateTime() << 2;
        QTest::newRow("24 h window next morning") << allDay << at("Wed", 8, 59) << QDateTime() << 2;
        QTest::newRow("24 h window end") << allDay << at("Wed", 9, 0) << QDateTime() << 2;
        QTest::newRow("24 h window after") << allDay << at("Wed", 9, 1) << QDateTime() << -1;

        QTest::newRow("empty map") << QString() << at("Mon", 12, 0) << QDateTime() << -1;

        // A window past midnight ends 86 400 s after its end time on the first
        // day: on the night the clocks go back (Sunday 2024-10-27 03:00 CEST ->
        // 02:00 CET) a 04:00 end falls at 03:00 wall-clock time.
        const QString autumn = u"6=20:00-04:00"_s;
        // 20:00 CEST plus eight elapsed hours is 04:00 CEST, which the clock shows as 03:00 CET.
        // So 01:30 is inside and 03:30, in the next row, is already outside.
        QTest::newRow("clocks back: 01:30 inside")
            << autumn << QDateTime(QDate(2024, 10, 27), QTime(1, 30)) << QDateTime() << 6;
        QTest::newRow("clocks back: 03:30 after the end")
            << autumn << QDateTime(QDate(2024, 10, 27), QTime(3, 30)) << QDateTime() << -1;
    }
    void workingDay()
    {
        QFETCH(QString, hours);
        QFETCH(QDateTime, moment);
        QFETCH(QDateTime, until);
        QFETCH(int, weekday);
        const PosWeekHours map = week(hours);
        // Only a valid until is passed on as a second moment.
        const std::optional<QDateTime> second = until.isValid() ? std::optional(until) : std::nullopt;
        const std::optional<PosOpeningHours> found = PosOpeningHours::getWorkingDay(moment, &map, second);
        if (weekday < 0) {
            QVERIFY(!found);
        } else {
            QVERIFY(found);
            // The result is an entry without its weekday, so the whole entry is compared. Rows
            // with two days give them different hours, otherwise a match from the wrong day would
            // pass.
            QCOMPARE(*found, map.value(weekday));
        }
    }

    // A null map is a separate case from the empty map in the table above; both give no entry.
    void noMapGivesNone() { QVERIFY(!PosOpeningHours::getWorkingDay(at("Mon", 12, 0), nullptr)); }

    // The first argument picks the day on which the window starts. From Friday it spans Friday
    // 18:00 to Saturday 02:00 and holds Saturday 01:30; from Saturday it starts at 18:00 that
    // evening, too late for that moment.
    void workingTimePlacesWindowsOnTheGivenDay()
    {
        const PosOpeningHours friday = entry(u"18:00-02:00"_s);
        QVERIFY(friday.isWorkingTime(at("Fri", 0, 0), at("Sat", 1, 30)));
        QVERIFY(!friday.isWorkingTime(at("Sat", 0, 0), at("Sat", 1, 30)));
    }

    void lastDateTime_data()
    {
        QTest::addColumn<QString>("hours");
        QTest::addColumn<bool>("roundUp");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("one window") << u"12:00-23:30"_s << false << at("Mon", 23, 30);
        // Rounding up goes to the next whole hour and may change the date: Monday 23:30 becomes
        // Tuesday 00:00.
        QTest::newRow("one window rounded up") << u"12:00-23:30"_s << true << at("Tue", 0, 0);
        QTest::newRow("whole hour stays") << u"12:00-23:00"_s << true << at("Mon", 23, 0);
        QTest::newRow("second window past midnight")
            << u"12:00-15:00+19:00-01:15"_s << false << at("Tue", 1, 15);
        QTest::newRow("second window past midnight rounded up")
            << u"12:00-15:00+19:00-01:15"_s << true << at("Tue", 2, 0);
        // The second window's end is taken because it is the second, not because it is later:
        // 12:00 replaces 23:00.
        QTest::newRow("an earlier second window still replaces")
            << u"18:00-23:00+10:00-12:00"_s << false << at("Mon", 12, 0);
        // Without an end in the second window, the first window's 23:00 stands.
        QTest::newRow("second on without an end") << u"18:00-23:00+"_s << false << at("Mon", 23, 0);
        QTest::newRow("disabled still has its end") << u"!18:00-02:00"_s << false << at("Tue", 2, 0);
    }
    void lastDateTime()
    {
        QFETCH(QString, hours);
        QFETCH(bool, roundUp);
        QFETCH(QDateTime, expected);
        QCOMPARE(PosOpeningHours::getLastDateTime(entry(hours), at("Mon", 8, 0), roundUp), expected);
    }

    // Hours and minutes beyond their usual range carry over: 25 h is one day and 1 h, 70 min is 1
    // h 10 min, together 02:10 the next day.
    void hoursCarryPastTheDay()
    {
        PosTime late;
        late.hour = 25;
        late.min = 70;
        QCOMPARE(late.placeOn(QDate(2024, 5, 6)), QDateTime(QDate(2024, 5, 7), QTime(2, 10)));
    }

    void jsonRoundTrip()
    {
        const PosOpeningHours two = entry(u"12:00-15:30+19:00-01:15"_s);
        const JsonObject json = two.toJson();
        // Comparing the serialized text also fixes the key order, which comparing parsed objects
        // might not show.
        QCOMPARE(json::serialize(json),
            QByteArray("{\"time_from\":{\"hour\":12,\"min\":0},\"time_to\":{\"hour\":15,\"min\":30},"
                       "\"disabled\":false,\"second\":true,\"time_from2\":{\"hour\":19,\"min\":0},"
                       "\"time_to2\":{\"hour\":1,\"min\":15}}"));
        QCOMPARE(PosOpeningHours::fromJson(throughText(json)), two);

        const PosOpeningHours one = entry(u"!09:00-17:00"_s);
        // An unset second window time is written as an explicit null, not left out.
        QCOMPARE(one.toJson().value(u"time_from2"_s), JsonValue(nullptr));
        QCOMPARE(PosOpeningHours::fromJson(throughText(one.toJson())), one);
    }

    // A null time_from2 and an absent time_to2 both read as unset, an absent second reads as
    // false, and a time object may lack hour or min.
    void optionalKeysReadEmpty()
    {
        const PosOpeningHours e = PosOpeningHours::fromJson(
            jsonOf("{\"time_from\":{},\"time_to\":{\"hour\":2},\"disabled\":false,\"time_from2\":null}"));
        QCOMPARE(e.timeFrom, PosTime {});
        QCOMPARE(e.timeTo.hour, 2);
        QVERIFY(!e.second);
        QVERIFY(!e.timeFrom2);
        QVERIFY(!e.timeTo2);
    }

    // Each row is well-formed JSON with one key wrong or missing, so the ModelError comes from
    // reading the fields. The key second may be absent, but when present it must be a boolean.
    void badHoursFail_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("disabled as number") << QByteArray("{\"time_from\":{},\"time_to\":{},\"disabled\":1}");
        QTest::newRow("disabled missing") << QByteArray("{\"time_from\":{},\"time_to\":{}}");
        QTest::newRow("time_to missing") << QByteArray("{\"time_from\":{},\"disabled\":false}");
        QTest::newRow("time_from not an object")
            << QByteArray("{\"time_from\":\"10:00\",\"time_to\":{},\"disabled\":false}");
        QTest::newRow("second as number")
            << QByteArray("{\"time_from\":{},\"time_to\":{},\"disabled\":false,\"second\":1}");
        QTest::newRow("hour as real")
            << QByteArray("{\"time_from\":{\"hour\":1.5},\"time_to\":{},\"disabled\":false}");
    }
    void badHoursFail()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(ModelError, PosOpeningHours::fromJson(json::parseObject(json)));
    }

    // Keys may be missing from a duration, leaving 0 or an empty text, but a fractional value is
    // refused, not rounded.
    void durationForms()
    {
        const PosDuration empty = PosDuration::fromJson(JsonObject());
        QCOMPARE(empty.id, 0);
        QCOMPARE(empty.restaurantId, QString());
        QCOMPARE(empty.value, 0);

        PosDuration d;
        d.id = 4;
        d.restaurantId = u"r1"_s;
        d.value = 90;
        const Row row = d.toJsonDB();
        QVERIFY(rowHasColumns(row, u"id restaurant_id value"_s));
        QCOMPARE(PosDuration::fromJsonDB(row), d);
        QCOMPARE(PosDuration::fromJson(throughText(d.toJson())), d);
        QVERIFY_THROWS_EXCEPTION(ModelError, PosDuration::fromJson(jsonOf("{\"value\":1.5}")));
    }
};

// The class is defined in this source file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestOpeningHours)
#include "tst_opening_hours.moc"
