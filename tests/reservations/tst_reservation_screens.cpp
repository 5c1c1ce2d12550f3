// The reservation book on the demo restaurant of the stand-in server: the
// book's modes, days and reloads, the list's rows, the chart's axis, bars
// and now line, the details' status moves and the form's values, checks and
// saving on to the floor plan.
#include "db/db.h"
#include "helpers/async.h"
#include "l10n/app_localizations.h"
#include "models/helpers/date_text.h"
#include "models/helpers/json.h"
#include "navigator_fixture.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "screens/app_routes.h"
#include "screens/reservations/chart_timeline.h"
#include "screens/reservations/reservation_details.h"
#include "screens/reservations/reservation_form.h"
#include "screens/reservations/reservation_texts.h"
#include "screens/reservations/reservations_chart.h"
#include "screens/reservations/reservations_list.h"
#include "screens/reservations/reservations_screen.h"
#include "sign_in_fixture.h"
#include "standin_server.h"
#include "sync/sync_provider.h"
#include "time_zone_rule.h"
#include "widget/back_bar.h"
#include "widget/dialog_guard.h"
#include "widget/dialogs.h"
#include "widget/form_dropdown.h"
#include "widget/form_field_frame.h"
#include "widget/form_input.h"
#include "widget/form_input_date.h"
#include "widget/form_input_time.h"
#include "widget/navigator.h"
#include "widget/notifications_list.h"
#include "widget/overlay_route.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/tab_button.h"
#include "widget/tables_screen_arg.h"
#include "widget/theme.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <ctime>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

// The data functions below use these types as column types, and QTest keeps column values through
// Qt's meta-type system. The macro has to stand outside a namespace, which is why the names are
// written out with quelby:: in spite of the using directives above.
Q_DECLARE_METATYPE(quelby::PosOpeningHours)
Q_DECLARE_METATYPE(quelby::ReservationStatus)
Q_DECLARE_METATYPE(quelby::Role)

namespace {

// These ids have to match rows the signed-in fixture ends up with: the tests store reservations on
// kT1 and kT2 and expect them to read "Dining room - T1" and "Dining room - T2".
const QString kRestaurant = SignInFixture::kRestaurant;
const QString kT1 = u"7a000000-0000-4000-8000-001000000001"_s;
const QString kT2 = u"7a000000-0000-4000-8000-001000000002"_s;
const QString kT3 = u"7a000000-0000-4000-8000-001000000003"_s;
// Format of the date-time texts the tests write into reservation, order and notification rows. It
// carries seconds, which matter here: the clock stands at 35 seconds past the minute, so now()
// plus one hour is written as 15:20:35.
const QString kStamp = u"yyyy-MM-dd HH:mm:ss"_s;

PosTime clockTime(int hour, int minute)
{
    PosTime t;
    t.hour = hour;
    t.min = minute;
    return t;
}

// One opening window. An end that is not later than the start means the next day: 12:00 to 02:00
// lasts 14 hours, and 00:00 to 00:00 a whole day of 24, as the chart tests expect. The second
// window stays unset, so a test that needs one fills it in itself.
PosOpeningHours window(int fromH, int fromM, int toH, int toM)
{
    PosOpeningHours h;
    h.timeFrom = clockTime(fromH, fromM);
    h.timeTo = clockTime(toH, toM);
    return h;
}

// Gives the seven weekdays, keys 0 to 6, the same hours. The signed-in tests run on the real
// current date, so equal days keep their results independent of the weekday they happen to run on.
PosRestaurant openEveryDay(const PosOpeningHours &hours)
{
    PosRestaurant r;
    r.id = kRestaurant;
    for (int day = 0; day < 7; ++day)
        r.restaurantOpeningHours.insert(day, hours);
    return r;
}

// Keeps the order of the buttons, so an index into the returned labels is also an index into the
// buttons. The press column of detailsFooter relies on that.
QStringList texts(const QList<SmallButton *> &buttons)
{
    QStringList out;
    for (SmallButton *b : buttons)
        out.append(b->text());
    return out;
}

} // namespace

// Each test builds its own world. signIn comes first where a provider tree is needed, then rows
// are written straight to the database, then showBook, or showNavigator followed by showInDialog,
// puts the widgets on screen. Rows are best stored before the widget is shown, since a raw insert
// goes past the providers that announce changes. cleanup takes everything down again after each
// test and each data row, so the tests share no state but the application-wide language, which
// those that change it set back to English.
class TestReservationScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInFixture> _f;
    // Widgets shown here work on the tree held by _f, so this has to go first. cleanup resets them
    // in that order, and the order of declaration gives the same when the object itself is
    // destroyed.
    std::unique_ptr<NavigatorFixture> _nav;
    // Borrowed pointer, set again by signIn; a test may use it only after signing in.
    OrdersProvider *_orders = nullptr;
    // What the placeholder routes of showNavigator were opened with: the route's name and its
    // untyped argument, in the order of the pushes. Tests take the argument out with
    // std::any_cast, which throws when the screen pushed another type than expected.
    QList<std::pair<QString, std::any>> _pushed;

    // The fixture's fake time, not the machine's. Rows and expected texts are derived from it, so
    // that they agree with what the screens read from the same clock.
    QDateTime now() const { return _f->clock.now().toLocalTime(); }

    // A signed-in user of the demo restaurant, open every day from 12:00 to
    // 23:00 unless told otherwise, with lengths of 60 and 90 minutes, and
    // the clock at 14:20:35 today.
    void signIn(Role role = Role::waiter, const PosOpeningHours &hours = window(12, 0, 23, 0))
    {
        _f = std::make_unique<SignInFixture>();
        // Only the time of day is fixed; the date is the real one. Expected days are therefore
        // computed from now(), while times such as 15:00:35 can be written out.
        _f->clock.set(QDateTime(QDate::currentDate(), QTime(14, 20, 35)));
        _orders = &OrdersProvider::addTo(*_f->tree, _f->clock);
        _f->signIn(_f->session(u"u-staff"_s, role));
        _f->tree->updateSync();
        QVERIFY(runTask(_f->tree->sync().syncSettings()));
        // The settings call returning is not taken as the end: the wait goes on until no
        // synchronisation runs and one has been recorded, so that the changes below are made on
        // data that has settled.
        QTRY_VERIFY(!_f->tree->sync().isSyncing() && _f->tree->sync().lastSync());
        // Done after the synchronisation because setHours is an UPDATE, which changes nothing
        // unless the restaurant's row is already there.
        setHours(hours);
        // The lengths the form can offer. formNewValues expects the 60 as the proposed one, and
        // formSaysWhichFieldIsWrong uses 45 as a length outside this set.
        for (qint64 minutes : {60, 90}) {
            runTask(DB::insert(u"pos_duration"_s,
                {{u"id"_s, minutes}, {u"restaurant_id"_s, kRestaurant}, {u"value"_s, minutes}}));
        }
        runTask(_f->tree->restaurant().getTables());
        drainLoads();
    }

    // Changes the opening hours in the database and then has the provider fetch the restaurant
    // again, because the raw UPDATE goes past it and screens ask the provider.
    void setHours(const PosOpeningHours &hours)
    {
        // The week is taken out of the model's own JSON, so the column gets the shape the model
        // writes rather than one spelled out by hand.
        const JsonObject week = openEveryDay(hours).toJson().value(u"restaurant_opening_hours"_s).toMap();
        runTask(DB::rawUpdate(u"UPDATE pos_restaurant SET restaurant_opening_hours = ? WHERE id = ?"_s,
            {QString::fromUtf8(json::serialize(week)), kRestaurant}));
        runTask(_f->tree->restaurant().getRestaurant());
    }

    // Writes a reservation of 90 minutes directly to the database and returns the model as
    // written. One starting at 15:20:35 ends at 16:50:35. The guest's name is derived from the
    // local id, "a" giving "Guest a", which later checks rely on. No server id is set, so the row
    // counts as not yet known to the server until a test gives it one.
    PosReservation storeReservation(const QString &localId, const QString &tableId, ReservationStatus status,
        const QDateTime &start, const QString &group = {})
    {
        PosReservation r;
        r.localId = localId;
        r.groupId = group;
        r.restaurantId = kRestaurant;
        r.tableId = tableId;
        r.name = u"Guest "_s + localId;
        r.phone = u"600100200"_s;
        r.status = status;
        r.eventDate = start.toString(kStamp);
        r.duration = 90;
        r.endDate = start.addSecs(90 * 60).toString(kStamp);
        r.guestCount = 2;
        // Any value but 0 serves here: a local status change or save is expected to set the column
        // to 0, and detailsFooter and formSaveKeepsAnotherTillsChange could not see that on a row
        // that started with 0.
        r.syncDate = 1;
        runTask(DB::insert(u"pos_reservation"_s, r.toJsonDB()));
        return r;
    }

    // Reads the whole table without a filter, keyed by local id. An empty map means nothing was
    // stored, which is how the refused saves are checked.
    QMap<QString, PosReservation> storedReservations()
    {
        QMap<QString, PosReservation> out;
        for (const Row &row : runTask(DB::query(u"pos_reservation"_s, {})))
            out.insert(row.value(u"local_id"_s).toString(), readRow<PosReservation>(row));
        return out;
    }

    // Opens a navigator whose window has the given size and registers placeholder routes that
    // record a push and show a blank widget. A test can so check where a screen leads without
    // building the target. The size matters, as the screens choose between wide and narrow layouts
    // by it.
    void showNavigator(QSize size)
    {
        _nav = std::make_unique<NavigatorFixture>(size);
        for (const QString &route :
            {routes::tables, routes::order, routes::reservationAdd, routes::reservationDetails}) {
            // The route name is captured by value because the lambda is called long after the loop
            // variable is gone.
            _nav->get()->addUntypedRoute(route, [this, route](const std::any &a) -> QWidget * {
                _pushed.append({route, a});
                return new QWidget;
            });
        }
    }

    // Shows the reservation book and waits up to ten seconds for its first load. The pointer is
    // good until cleanup takes the navigator down.
    ReservationsScreen *showBook(QSize size = QSize(1024, 768))
    {
        showNavigator(size);
        auto *screen = new ReservationsScreen(_f->platform.context, *_f->tree);
        _nav->get()->pushPage(screen);
        // QVERIFY leaves the function with a plain return and so cannot stand in one that returns
        // a value. A load that takes too long is therefore only reported, and the checks of the
        // calling test decide.
        if (!QTest::qWaitFor([screen] { return !screen->body()->isBusy(); }, 10000))
            qWarning("the book did not load");
        return screen;
    }

    // Puts the content into a form dialog over the current page and returns it with its own type.
    // The dialog's task is started without waiting for it, so the test can work on the content
    // while the dialog is still open.
    template <class T> T *showInDialog(T *content)
    {
        fireAndForget(
            showFormDialog(_nav->page(), u"t"_s, content, {.height = 400, .width = 850}), u"test"_s);
        settle();
        return content;
    }

    // Sends a real mouse press and release to the middle of the widget. Unlike click() this works
    // for widgets that are not buttons, such as the rows of the list and of the notification
    // panel.
    static void tap(QWidget *control)
    {
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() / 2, control->height() / 2));
    }

private slots:
    // QTest calls this after each test function and data row, failed ones included, so a dialog
    // may still be open and either fixture may be missing: the pure text and axis tests create
    // neither. The order counts: dialogs are dismissed while there is still a page to find them
    // by, then the widgets go, then the loads still running are let out, and only then the tree
    // they work on is destroyed.
    void cleanup()
    {
        if (_nav) {
            dismissFormDialog(_nav->page());
            dismissMessageDialog(_nav->page());
        }
        _nav.reset();
        settle();
        if (_f) {
            drainLoads();
            _f.reset();
        }
        _pushed.clear();
    }

    // ---- texts

    void durations_data()
    {
        // The hours part stays even when it is zero, so 59 minutes read "0h 59m", while a minutes
        // part of zero is dropped: 120 minutes are "2h" and 0 minutes "0h". The wide form follows
        // the same rule with spaces and "min".
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("narrow");
        QTest::addColumn<QString>("wide");
        QTest::newRow("90") << qint64(90) << u"1h 30m"_s << u"1 h 30 min"_s;
        QTest::newRow("120") << qint64(120) << u"2h"_s << u"2 h"_s;
        QTest::newRow("0") << qint64(0) << u"0h"_s << u"0 h"_s;
        QTest::newRow("59") << qint64(59) << u"0h 59m"_s << u"0 h 59 min"_s;
    }
    void durations()
    {
        QFETCH(qint64, minutes);
        QFETCH(QString, narrow);
        QFETCH(QString, wide);
        QCOMPARE(ReservationTexts::durationShort(minutes), narrow);
        QCOMPARE(ReservationTexts::duration(minutes), wide);
    }

    // ---- chart axis

    void chartScale_data()
    {
        QTest::addColumn<PosOpeningHours>("hours");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("labels");
        // Labels of the longest ordinary case, 12:00 to 02:00. The other rows take their expected
        // labels from its beginning, so mid(0, 12) stands for 12 to 23.
        const QStringList night {u"12"_s, u"13"_s, u"14"_s, u"15"_s, u"16"_s, u"17"_s, u"18"_s, u"19"_s,
            u"20"_s, u"21"_s, u"22"_s, u"23"_s, u"00"_s, u"01"_s};
        // The end is an instant, not an hour of the day: closing at 02:00 lands on 2 May for an
        // axis that starts on 1 May. An end within an hour is moved up to the next full one, so
        // 22:15 gives 23:00.
        QTest::newRow("12:00-02:00") << window(12, 0, 2, 0) << true << u"2024-05-02 02:00"_s << night;
        QTest::newRow("12:30-22:15") << window(12, 30, 22, 15) << true << u"2024-05-01 23:00"_s
                                     << night.mid(0, 10);
        // Two windows make one axis from the first opening to the last closing, with the break
        // from 16:00 to 19:00 left in: twelve labels from 12 to 23. The closing at 23:30 is moved
        // up to midnight, which is already the next date.
        PosOpeningHours split = window(12, 0, 16, 0);
        split.second = true;
        split.timeFrom2 = clockTime(19, 0);
        split.timeTo2 = clockTime(23, 30);
        QTest::newRow("two windows") << split << true << u"2024-05-02 00:00"_s << night.mid(0, 12);
        // From here on come hours that give no axis at all: a disabled day, a window of only 30
        // minutes, and a second window that ends at 10:00 although the first one starts at 20:00.
        PosOpeningHours closed = window(12, 0, 23, 0);
        closed.disabled = true;
        QTest::newRow("disabled") << closed << false << QString() << QStringList();
        QTest::newRow("under an hour") << window(12, 30, 13, 0) << false << QString() << QStringList();
        PosOpeningHours backwards = window(20, 0, 22, 0);
        backwards.second = true;
        backwards.timeFrom2 = clockTime(8, 0);
        backwards.timeTo2 = clockTime(10, 0);
        QTest::newRow("ends before it starts") << backwards << false << QString() << QStringList();
        // An hour from the server is kept within the day and the night after.
        QStringList twoDays = night.mid(0, 12);
        // Twelve labels of the first day and these 24 of the second make 36 hours, from 12:00 on 1
        // May to the midnight that ends 2 May. The test goes through fromJson, the way a value
        // from the server enters the model.
        for (int hour = 0; hour < 24; ++hour)
            twoDays.append(u"%1"_s.arg(hour, 2, 10, QChar(u'0')));
        QTest::newRow("an hour of two million from the server")
            << PosOpeningHours::fromJson(json::parseObject(QByteArray(
                   "{\"time_from\":{\"hour\":12},\"time_to\":{\"hour\":2000000},\"disabled\":false}")))
            << true << u"2024-05-03 00:00"_s << twoDays;
    }
    void chartScale()
    {
        QFETCH(PosOpeningHours, hours);
        QFETCH(bool, shown);
        QFETCH(QString, end);
        QFETCH(QStringList, labels);
        const QDate day(2024, 5, 1);
        const std::optional<ChartScale> scale = ChartScale::of(openEveryDay(hours), day, 1024);
        QCOMPARE(scale.has_value(), shown);
        // The rows without an axis end here; the checks below read through the optional and need a
        // value.
        if (!scale)
            return;
        QCOMPARE(scale->end.toString(u"yyyy-MM-dd HH:mm"_s), end);
        QCOMPARE(scale->labels(), labels);
        // 120 pixels of the width are not shared out among the hours. For the 14 labels of the
        // first row that leaves 904 / 14, about 64.6 pixels an hour; for ten labels it is 90.4.
        QCOMPARE(scale->hourWidth, (1024.0 - 120) / labels.size());
        QCOMPARE(scale->x(scale->start), 0.0);
        // Nothing before the body is laid out.
        QVERIFY(!ChartScale::of(openEveryDay(hours), day, 0));
    }

    // The hour header paints the labels of the hours it shows, not of the
    // whole day: a repaint of a few cells costs a few labels.
    void theHourHeaderPaintsWhatIsVisible()
    {
        PosOpeningHours allDay = window(0, 0, 0, 0); // 24 hours
        // The width is chosen for round numbers: 2520 less the 120 pixels kept back is 2400, which
        // over 24 hours makes 100 pixels each.
        const std::optional<ChartScale> scale = ChartScale::of(openEveryDay(allDay), QDate(2024, 5, 1), 2520);
        QVERIFY(scale);
        QCOMPARE(scale->hours, 24);
        QStringList painted;
        // The label callback paints nothing and only notes the hour it was asked for, so the list
        // shows which cells the header took the trouble to label.
        ChartTimeline header({.scale = *scale,
            .stripHeight = 20,
            .label = [&painted](QPainter &, const QRectF &, const QDateTime &moment) {
                painted.append(moment.toString(u"HH"_s));
            }});
        header.resize(int(std::ceil(scale->fullWidth())), 20);
        // The region runs from x = 520 to 770 and so touches the cells 500 to 600, 600 to 700 and
        // 700 to 800. Those three have to be painted; the limit of five leaves room for one
        // neighbour on either side.
        QPixmap target(header.size());
        // Hours 05 to 07 (each 100 pixels wide).
        header.render(&target, QPoint(), QRegion(520, 0, 250, 20));
        QVERIFY2(painted.size() <= 5, qPrintable(painted.join(u' ')));
        for (const QString &hour : {u"05"_s, u"06"_s, u"07"_s})
            QVERIFY2(painted.contains(hour), qPrintable(painted.join(u' ')));
    }

    // Bars are placed by the real seconds from the axis start, as QDateTime
    // counts them, also across a daylight-saving switch (the night of 30 to
    // 31 March 2024 in central Europe loses 02:00 to 03:00); a text that is
    // no date-time has no place.
    void axisSeconds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds"); // -1: none
        // Seconds are counted from 12:00 on 30 March. Times before the axis start are negative,
        // 09:30 giving two and a half hours or -9000, so -1 can mark "no date-time" only because
        // none of the rows comes out at that value.
        QTest::newRow("same day") << u"2024-03-30 23:00:00"_s << qint64(11 * 3600);
        QTest::newRow("before the start") << u"2024-03-30 09:30:00"_s << qint64(-9000);
        QTest::newRow("on the switch") << u"2024-03-31 01:30:00"_s << qint64(13 * 3600 + 1800);
        // By the clock on the wall 04:00 is 16 hours after the start, but one hour was skipped in
        // the night, which leaves 15. In the same way noon of the next day but one is 47 hours
        // away, not 48, while 01:30 still lies before the gap and keeps its full 13 and a half.
        QTest::newRow("after the switch") << u"2024-03-31 04:00:00"_s << qint64(15 * 3600);
        QTest::newRow("the day after") << u"2024-04-01 12:00:00"_s << qint64(47 * 3600);
        QTest::newRow("with a T") << u"2024-03-30T13:00:00"_s << qint64(3600);
        QTest::newRow("no hour 25") << u"2024-03-30 25:00:00"_s << qint64(-1);
        QTest::newRow("empty") << QString() << qint64(-1);
    }
    void axisSeconds()
    {
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        // Set up before the start is built, because the local date-times below are turned into
        // instants by the zone then in force. The expected numbers hold only under this rule,
        // whatever zone the machine is set to.
        const test::ScopedTimeZoneRule zone(test::kCentralEuropeanRule);
        const QDateTime start(QDate(2024, 3, 30), QTime(12, 0));
        AxisSeconds axis(start);
        const std::optional<AxisSeconds::Stamp> stamp = AxisSeconds::read(text);
        QCOMPARE(stamp.has_value(), seconds != -1);
        if (!stamp)
            return;
        // Checked twice: against the number written in the table, and against Qt's own count
        // between the same two moments, so that the quick reader and QDateTime cannot drift apart.
        QCOMPARE(axis.secondsTo(*stamp), seconds);
        QCOMPARE(axis.secondsTo(*stamp), start.secsTo(parseDateText(text)));
    }

    // The now line sits on the axis, at x = 0 at opening, and hides (for
    // good) off the axis.
    void nowLine_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<double>("x");
        QTest::newRow("at opening") << QTime(12, 0) << true << 0.0;
        // An hour and a half at 100 pixels an hour is 150. The 40 seconds would add a good pixel
        // if they counted, so the row also shows that the line goes by whole minutes.
        QTest::newRow("13:30") << QTime(13, 30, 40) << true << 150.0;
        QTest::newRow("before opening") << QTime(11, 59) << false << 0.0;
        // One second past the end is enough to hide the line. The x given for the hidden rows is a
        // filler, since the position is compared only when the line is shown.
        QTest::newRow("after the end") << QTime(23, 0, 1) << false << 0.0;
    }
    void nowLine()
    {
        QFETCH(QTime, time);
        QFETCH(bool, shown);
        QFETCH(double, x);
        FakeClock clock(QDateTime(QDate(2024, 5, 1), time));
        // Built by hand instead of through ChartScale::of, so that an hour is exactly 100 pixels
        // and the expected positions do not depend on opening hours or window width.
        ChartScale scale {.start = QDateTime(QDate(2024, 5, 1), QTime(12, 0)),
            .end = QDateTime(QDate(2024, 5, 1), QTime(23, 0)),
            .hours = 11,
            .hourWidth = 100};
        QWidget area;
        area.resize(1300, 200);
        ChartCurrentTimeLine line(scale, clock, true, 100, &area);
        QCOMPARE(line.isLineShown(), shown);
        // The timer has to follow the line: a line that is not shown has nothing left to move, so
        // no timer may keep running for it.
        QCOMPARE(line.isTimerActive(), shown);
        if (shown) {
            QCOMPARE(line.lineX(), x);
            // The 100 is the offset handed to the constructor, and the widget begins 50 pixels to
            // the left of the line it draws. At 13:30 that gives 100 + 150 - 50 = 200.
            QCOMPARE(line.geometry().left(), 100 + int(x) - 50);
            QCOMPARE(line.label(), time.toString(u"HH:mm"_s));
        }
    }

    // ---- the book

    // A waiter at 1024 pixels: chart mode on today, the day buttons that go
    // back inert; two days on the title names the day; "Today" clears it;
    // the list groups every live reservation from today on.
    void bookDaysAndModes()
    {
        signIn(Role::waiter);
        const QDateTime today = now();
        // Of the seven rows stored here the chart of today may show one, the day after tomorrow
        // two, and the list three. Draft, failure and canceled lie on today on purpose, half an
        // hour ahead, so that only their status can keep them out; yesterday's row has a good
        // status and is left out for its date.
        storeReservation(u"today"_s, kT1, ReservationStatus::success, today.addSecs(3600));
        storeReservation(u"later"_s, kT2, ReservationStatus::isNew, today.addDays(2));
        storeReservation(u"arrived"_s, kT3, ReservationStatus::arrived, today.addDays(2).addSecs(600));
        for (auto [id, status] : {std::pair {u"draft"_s, ReservationStatus::draft},
                 std::pair {u"failure"_s, ReservationStatus::failure},
                 std::pair {u"canceled"_s, ReservationStatus::canceled}})
            storeReservation(id, kT1, status, today.addSecs(1800));
        storeReservation(u"yesterday"_s, kT1, ReservationStatus::success, today.addDays(-1));

        ReservationsScreen *screen = showBook();
        Reservations *book = screen->body();
        QVERIFY(book->chartMode());
        QCOMPARE(screen->title(), u"Reservation"_s);
        ReservationsHeader *header = book->header();
        QVERIFY(header->previousDay()->options().disabled);
        QVERIFY(header->today()->options().disabled);
        QVERIFY(!header->nextDay()->options().disabled);
        QVERIFY(book->wrapper() && book->wrapper()->chart());
        QCOMPARE(book->dayLabels(), QStringList {ReservationTexts::date(today, u"d MMMM"_s)});
        QCOMPARE(book->reservations().size(), 1);

        // The header is asked for again after each load instead of being kept in a variable, so
        // the test does not depend on the book keeping the same header widget. The wait between
        // the taps makes the second one start from the day the first one reached.
        tap(book->header()->nextDay());
        QTRY_VERIFY(!book->isBusy());
        tap(book->header()->nextDay());
        QTRY_VERIFY(!book->isBusy());
        QCOMPARE(screen->title(), u"Reservation "_s + ReservationTexts::date(today.addDays(2), u"d MMM"_s));
        QVERIFY(!book->header()->previousDay()->options().disabled);
        QCOMPARE(book->reservations().size(), 2);
        tap(book->header()->today());
        QTRY_VERIFY(!book->isBusy());
        QCOMPARE(screen->title(), u"Reservation"_s);

        // In list mode there is no single day to step through, so the header has no next-day
        // button at all: the accessor gives null, where the chart showed a disabled button.
        tap(book->header()->listChoice());
        QTRY_VERIFY(!book->isBusy());
        QVERIFY(!book->chartMode());
        QVERIFY(!book->header()->nextDay());
        QVERIFY(book->list());
        const QStringList days {ReservationTexts::date(today, u"d MMMM"_s),
            ReservationTexts::date(today.addDays(2), u"d MMMM"_s)};
        // The day in between has no reservations and gets no group, so the two titles are not
        // consecutive days. Within a day the rows follow the time, "arrived" being ten minutes
        // after "later".
        QCOMPARE(book->list()->groupTitles(), days);
        QStringList listed;
        for (ReservationsListRow *row : book->list()->rows())
            listed.append(row->reservation().localId);
        QCOMPARE(listed, (QStringList {u"today"_s, u"later"_s, u"arrived"_s}));
    }

    // Below 700 pixels the book offers no chart and ends in list mode.
    void narrowBookEndsInList()
    {
        signIn(Role::waiter);
        // One pixel under the limit. The wait covers the mode as well as the load, because the
        // book may reach list mode only after it has been shown.
        ReservationsScreen *screen = showBook(QSize(699, 800));
        QTRY_VERIFY(!screen->body()->chartMode() && !screen->body()->isBusy());
        QVERIFY(screen->body()->list());
        QVERIFY(!screen->body()->header()->chartChoice());
    }

    // The reservation staff's bar names its two modes, in the language
    // the screen is shown in and after a switch.
    void staffTabsShowTheirNames_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("list");
        QTest::newRow("en") << u"en"_s << u"Diagram"_s << u"List"_s;
        QTest::newRow("es") << u"es"_s << u"Diagrama"_s << u"Lista"_s;
        QTest::newRow("it") << u"it"_s << u"Diagramma"_s << u"Lista"_s;
    }

    void staffTabsShowTheirNames()
    {
        QFETCH(QString, language);
        QFETCH(QString, chart);
        QFETCH(QString, list);
        signIn(Role::reservation);
        ReservationsScreen *screen = showBook(QSize(1280, 800));
        QTRY_VERIFY(!screen->body()->isBusy() && screen->body()->header());
        // The language is changed after the book is on screen, so the tabs have to rename
        // themselves. The change reaches widgets as a posted event, and sending the posted events
        // at once saves waiting for the event loop.
        AppLocalizations::setCurrent(QLocale(language));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        settle();
        // A header whose choices are not tab buttons gives null here and with it an empty text, so
        // the comparison fails with a readable message instead of a crash.
        auto *chartTab = qobject_cast<TabButton *>(screen->body()->header()->chartChoice());
        auto *listTab = qobject_cast<TabButton *>(screen->body()->header()->listChoice());
        const QString shown
            = chartTab && listTab ? chartTab->shownLabel() + u'|' + listTab->shownLabel() : QString();
        // English is restored before the comparison, because a failing QCOMPARE leaves the
        // function at once and the following tests expect English texts.
        AppLocalizations::setCurrent(QLocale(u"en"_s));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(shown, chart + u'|' + list);
    }

    // "+ New reservation" shows whole in every language when the header
    // has room for it, narrow windows included.
    void theNewReservationButtonShowsWhole_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        for (const QString &language : {u"en"_s, u"es"_s, u"it"_s}) {
            QTest::addRow("600, %s", qPrintable(language)) << QSize(600, 900) << language;
            QTest::addRow("1280, %s", qPrintable(language)) << QSize(1280, 800) << language;
        }
    }

    void theNewReservationButtonShowsWhole()
    {
        QFETCH(QSize, size);
        QFETCH(QString, language);
        signIn(Role::waiter);
        AppLocalizations::setCurrent(QLocale(language));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        ReservationsScreen *screen = showBook(size);
        QTRY_VERIFY(!screen->body()->isBusy() && screen->body()->header());
        settle();
        SmallButton *add = screen->body()->header()->addButton();
        // Text, width and needed width are read while the tested language is still set. Switching
        // back to English renames the button, and its size hint would then belong to another text.
        const QString shown = add->text();
        const int width = add->width();
        const int needed = add->sizeHint().width();
        AppLocalizations::setCurrent(QLocale(u"en"_s));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QVERIFY2(width >= needed, qPrintable(u"%1: %2 of %3"_s.arg(shown).arg(width).arg(needed)));
    }

    // A form save, a status change and a synchronisation bringing
    // reservations each reload the book; the last load started decides.
    void bookReloads()
    {
        signIn(Role::waiter);
        ReservationsScreen *screen = showBook(QSize(1280, 800));
        Reservations *book = screen->body();
        // The checks below count from here, so it does not matter how many loads it took to open
        // the book.
        const int first = book->loadsStarted();

        const PosReservation r
            = storeReservation(u"r1"_s, kT1, ReservationStatus::isNew, now().addSecs(3600));
        // The row was put into the database behind the book's back. It is the status change
        // through the provider that makes the book load, once, and find it.
        runTask(_f->tree->restaurant().reservations().changeReservationStatus(r, ReservationStatus::success));
        QTRY_COMPARE(book->loadsStarted(), first + 1);
        QTRY_VERIFY(!book->isBusy());
        QCOMPARE(book->reservations().size(), 1);

        // Saved through the provider as the form does it, without a local id or restaurant id of
        // its own. It starts two hours from now, still today, so the day now has two reservations.
        PosReservation fresh;
        fresh.name = u"New"_s;
        fresh.tableId = kT2;
        fresh.eventDate = now().addSecs(7200).toString(kStamp);
        fresh.duration = 60;
        runTask(_f->tree->restaurant().reservations().saveReservation(fresh));
        QTRY_COMPARE(book->loadsStarted(), first + 2);
        QTRY_VERIFY(!book->isBusy());
        QCOMPARE(book->reservations().size(), 2);

        // A synchronisation arriving while a day change loads: the last one
        // started shows, on the day now chosen.
        book->onDateChanged(1);
        storeReservation(u"tomorrow"_s, kT3, ReservationStatus::success, now().addDays(1));
        emit _f->tree->sync().reservationsUpdated(1);
        // Compared without waiting: the day change and the signal have each started a load by now,
        // which brings the count from two to four. One result from tomorrow proves that the
        // synchronisation's load used the day just chosen and not the one before it.
        QCOMPARE(book->loadsStarted(), first + 4);
        QTRY_VERIFY(!book->isBusy());
        QCOMPARE(book->reservations().size(), 1);
        QCOMPARE(book->reservations().first().localId, u"tomorrow"_s);
    }

    // ---- the list

    void listRow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<bool>("highlighted");
        // Both layouts have seven cells. The narrow one folds the duration under the time and the
        // phone under the guest's name and leaves their own cells empty, so the columns keep their
        // positions. The notices differ only in their capital letter, and only "Online" is
        // expected to colour the row.
        QTest::newRow("wide, online") << QSize(1280, 800) << u"Online"_s
                                      << QStringList {u"15:00"_s, u"Dining room - T1"_s, u"Guest r"_s,
                                             u"600100200"_s, u"2"_s, u"1 h 30 min"_s, QString()}
                                      << true;
        QTest::newRow("narrow, lower-case notice")
            << QSize(600, 800) << u"online"_s
            << QStringList {u"15:00\n1h 30m"_s, u"Dining room - T1"_s, u"Guest r\n600100200"_s, QString(),
                   u"2"_s, QString(), QString()}
            << false;
    }
    void listRow()
    {
        QFETCH(QSize, size);
        QFETCH(QString, notice);
        QFETCH(QStringList, cells);
        QFETCH(bool, highlighted);
        signIn();
        // The copy given to the list is changed after it was stored: notice and day label exist
        // only in memory, and the label is the same text as the single day title passed to the
        // list.
        PosReservation r = storeReservation(
            u"r"_s, kT1, ReservationStatus::success, QDateTime(now().date(), QTime(15, 0)));
        r.notice = notice;
        r.dayLabel = u"day"_s;
        showNavigator(size);
        auto *list = new ReservationsList(*_f->tree, {r}, {u"day"_s});
        _nav->get()->pushPage(list);
        QCOMPARE(list->rows().size(), 1);
        ReservationsListRow *row = list->rows().first();
        QCOMPARE(row->cellTexts(), cells);
        QCOMPARE(row->background(), highlighted ? Theme::lightGreen : QColor(Qt::white));
        // A tap opens the details: a dialog in a wide window, else the page.
        tap(row);
        settle();
        // The flag also stands for the wide window here, as the highlighted row is the wide one. A
        // new data row that mixes the two would need a column of its own.
        if (highlighted) {
            QVERIFY(DialogGuard::form().route()->findChild<ReservationDetails *>());
        } else {
            QCOMPARE(_pushed.size(), 1);
            QCOMPARE(std::any_cast<ReservationDetailsScreenArg>(_pushed[0].second).localId, u"r"_s);
        }
    }

    // A phone number with its country prefix shows whole in the list of a
    // wide window.
    void aPhoneNumberShowsWholeInTheList_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1024") << 1024;
        QTest::newRow("1280") << 1280;
        QTest::newRow("1920") << 1920;
    }

    void aPhoneNumberShowsWholeInTheList()
    {
        QFETCH(int, width);
        // Works on the column layout alone, without a window or a sign-in: the room is the phone
        // column's width less the inset on both sides, compared with the number's width in the
        // font at size 16.
        const auto [from, to] = ReservationsListColumns::ranges(width, true)[ReservationsListColumns::phone];
        const int room = to - from - 2 * ReservationsListColumns::inset(true);
        const int needed = QFontMetrics(Theme::font(16)).horizontalAdvance(u"+39 347 120 4567"_s);
        QVERIFY2(needed <= room, qPrintable(u"%1 needed, %2 given"_s.arg(needed).arg(room)));
    }

    // A tapped online-reservation notification opens the reservation its
    // link names: in a dialog in a wide window, on the page in a narrow one.
    // A link that is no number finds nothing, not a booking still waiting
    // for its server id.
    void notificationOpensItsReservation_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("shown"); // local id; empty: "No data found"
        QTest::newRow("wide") << 1280 << u"7"_s << u"web"_s;
        QTest::newRow("narrow") << 600 << u"7"_s << u"web"_s;
        QTest::newRow("no number") << 600 << u"web-7"_s << QString();
    }
    void notificationOpensItsReservation()
    {
        QFETCH(int, width);
        QFETCH(QString, link);
        QFETCH(QString, shown);
        signIn();
        storeReservation(u"web"_s, kT1, ReservationStatus::isNew, now().addSecs(3600));
        // Gives the booking the server id the link refers to. The second booking stays without
        // one, and so would be the wrong hit if a link that is no number were looked up as "no
        // id".
        runTask(DB::rawUpdate(u"UPDATE pos_reservation SET id = 7 WHERE local_id = 'web'"_s, {}));
        storeReservation(u"not uploaded"_s, kT2, ReservationStatus::success, now().addSecs(3600));
        // The waiter needs this type of notification switched on and the restaurant in the list of
        // their own; the configuration is handed over before the notification is stored and the
        // panel opened.
        PosNotificationConfig config;
        config.type = enumCode(NotificationType::onlineReservation);
        config.enable = true;
        PosUser waiter(u"u-staff"_s, u"Valentina"_s, Role::waiter, 1);
        waiter.restaurantIds = {kRestaurant};
        waiter.notificationConfig = {config};
        _f->tree->sync().setWaiter(waiter);
        PosNotification notice;
        notice.id = 1;
        notice.restaurantId = kRestaurant;
        notice.type = NotificationType::onlineReservation;
        notice.linkId = link;
        notice.eventDate = now().toString(kStamp);
        runTask(DB::insert(u"pos_notification"_s, notice.toJsonDB()));

        // Uses the application's real routes instead of the recording ones of showNavigator,
        // because this test follows the tap through to the details that open. _pushed therefore
        // stays empty here.
        _nav = std::make_unique<NavigatorFixture>(QSize(width, 800));
        AppRoutes::registerAll(*_nav->get(), _f->platform.context, *_f->tree);
        _nav->get()->pushPage(new QWidget);
        showNotificationsDialog(_nav->get(), _f->tree.get());
        // The panel has just been opened, so it is looked for in the topmost overlay.
        NotificationsList *panel = _nav->get()->overlays().last()->findChild<NotificationsList *>();
        QVERIFY(panel);
        QTRY_COMPARE(panel->rows().size(), 1);
        tap(panel->rows().first());
        ReservationDetails *details = nullptr;
        if (width >= 700) {
            QTRY_VERIFY(DialogGuard::form().isSet());
            details = DialogGuard::form().route()->findChild<ReservationDetails *>();
        } else {
            QTRY_VERIFY(qobject_cast<ReservationDetailsScreen *>(_nav->page()));
            details = qobject_cast<ReservationDetailsScreen *>(_nav->page())->details();
        }
        QVERIFY(details);
        QTRY_VERIFY(!details->isBusy());
        if (shown.isEmpty()) {
            QCOMPARE(details->message(), std::optional<QString>(u"No data found"_s));
        } else {
            QVERIFY(details->reservation());
            QCOMPARE(details->reservation()->localId, shown);
        }
    }

    // ---- the chart

    // Bars: a reservation over two tables is two bars; a table in no area
    // has no row; open orders only today, and reservation staff cannot open
    // them.
    void chartBars_data()
    {
        QTest::addColumn<Role>("role");
        QTest::newRow("waiter") << Role::waiter;
        QTest::newRow("reservation staff") << Role::reservation;
    }
    void chartBars()
    {
        QFETCH(Role, role);
        signIn(role);
        // Takes the table out of its area, then loads the tables again so that the provider knows.
        // The reservation stored on it below has to stay in the data and still get no row.
        runTask(DB::rawUpdate(u"UPDATE pos_table SET area_id = '' WHERE id = ?"_s, {kT3}));
        runTask(_f->tree->restaurant().getTables());
        const QDateTime start = now().addSecs(3600);
        const PosReservation seated = storeReservation(u"g"_s, kT1, ReservationStatus::draft, start);
        // Completing the draft for two tables makes two rows out of the one, tied together by a
        // group id that the test reads back further down.
        runTask(_f->tree->restaurant().reservations().completeReservation(seated, {kT1, kT2}));
        storeReservation(u"lost"_s, kT3, ReservationStatus::success, start);
        PosOrder order(u"o-1"_s);
        order.restaurantId = kRestaurant;
        order.tableId = kT2;
        // Created half an hour ago, at 13:50:35, so the bar has a length and its right end can be
        // told from its left. The occupied tables are fetched afterwards so that the provider
        // knows this order before the chart is built.
        order.created = now().addSecs(-1800).toString(kStamp);
        order.syncDate = 1;
        runTask(DB::insert(u"pos_order"_s, order.toJsonDB()));
        runTask(_orders->getTablesOccupied());

        ReservationsScreen *screen = showBook(QSize(1280, 800));
        ReservationsChart *chart = screen->body()->wrapper()->chart();
        QVERIFY(chart);
        QVERIFY(!chart->tableIds().contains(kT3));
        QMap<QString, int> rows;
        const QList<ChartTimeline::Item> items = chart->rowsTimeline()->items();
        QSet<QString> groups;
        for (const ChartTimeline::Item &item : items)
            rows.insert(item.key, item.row);
        // Four different keys: one for each of the two tables of the group, one for the
        // reservation on the table without area, and one for the order. A reservation's key joins
        // local id and table id, as "lost_" with kT3 shows, since the local id alone could not
        // tell a group's bars apart from other bars on the table; an order's key is its own id.
        // Row -1 means there is no line to draw the bar on.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.value(u"lost_"_s + kT3), -1);
        QCOMPARE(rows.value(u"o-1"_s), int(chart->tableIds().indexOf(kT2)));
        const ChartTimeline::Item &orderBar = items.last();
        QCOMPARE(orderBar.key, u"o-1"_s);
        QCOMPARE(bool(orderBar.onTap), role != Role::reservation);
        // The order's bar ends where the chart was built.
        QVERIFY(qAbs(chart->rowsTimeline()->itemRect(orderBar).right() - chart->scale().x(now())) < 0.01);
        // The reservation on the table without area belongs to no group and is left out; what
        // remains has to share one group id that is not empty.
        for (const PosReservation &r : screen->body()->reservations()) {
            if (r.localId != u"lost"_s)
                groups.insert(r.groupId);
        }
        QCOMPARE(groups.size(), 1);
        QVERIFY(!groups.values().first().isEmpty());
        // Tomorrow has no order bars.
        const QList<ChartTimeline::Item> tomorrow = ReservationsChart::bars(
            *_f->tree, chart->scale(), chart->tableIds(), now().date().addDays(1), {}, chart);
        QVERIFY(tomorrow.isEmpty());

        // The grouped rows go to the stand-in at the next synchronisation.
        QVERIFY(runTask(_f->tree->sync().syncOrders()));
        // Counted over all requests sent to this address, so exactly two means that both rows of
        // the group were sent and neither was sent twice.
        int sent = 0;
        for (const auto &request : _f->hosts->balancer().requests(u"/pos/sync-pos-orders/"_s + kRestaurant)) {
            const QJsonArray list
                = QJsonDocument::fromJson(request.body).object().value(u"reservations"_s).toArray();
            for (const QJsonValue &v : list) {
                if (v.toObject().value(u"group_id"_s).toString() == groups.values().first())
                    ++sent;
            }
        }
        QCOMPARE(sent, 2);
    }

    // ---- details

    void detailsFooter_data()
    {
        QTest::addColumn<ReservationStatus>("status");
        QTest::addColumn<QStringList>("buttons");
        // Index into the buttons of the same row, or -1 when nothing is pressed and only the
        // footer is compared. "Reject" and "Not arrived" both end in the status failure.
        QTest::addColumn<int>("press");
        QTest::addColumn<ReservationStatus>("stored");
        QTest::newRow("new: reject") << ReservationStatus::isNew
                                     << QStringList {u"Reject"_s, u"Edit"_s, u"Confirm"_s} << 0
                                     << ReservationStatus::failure;
        QTest::newRow("new: confirm")
            << ReservationStatus::isNew << QStringList {u"Reject"_s, u"Edit"_s, u"Confirm"_s} << 2
            << ReservationStatus::success;
        const QStringList confirmed {u"Cancel booking"_s, u"Not arrived"_s, u"Edit"_s, u"Guests arrived"_s};
        QTest::newRow("confirmed: cancel")
            << ReservationStatus::success << confirmed << 0 << ReservationStatus::canceled;
        QTest::newRow("confirmed: not arrived")
            << ReservationStatus::success << confirmed << 1 << ReservationStatus::failure;
        QTest::newRow("confirmed: arrived")
            << ReservationStatus::success << confirmed << 3 << ReservationStatus::arrived;
        QTest::newRow("arrived: no footer")
            << ReservationStatus::arrived << QStringList() << -1 << ReservationStatus::arrived;
        QTest::newRow("canceled: edit only")
            << ReservationStatus::canceled << QStringList {u"Edit"_s} << -1 << ReservationStatus::canceled;
    }
    void detailsFooter()
    {
        QFETCH(ReservationStatus, status);
        QFETCH(QStringList, buttons);
        QFETCH(int, press);
        QFETCH(ReservationStatus, stored);
        signIn();
        const QDateTime start = now().addSecs(3600);
        const QString group = u"grp"_s;
        // Two rows of one group, of which only "a" is opened. The details have to list the tables
        // of both, and a status change has to reach "b" as well.
        storeReservation(u"a"_s, kT1, status, start, group);
        storeReservation(u"b"_s, kT2, status, start, group);
        showNavigator(QSize(1280, 800));
        auto *details = showInDialog(new ReservationDetails(*_f->tree, 0, u"a"_s, true));
        QTRY_VERIFY(details->reservation() && !details->isBusy());
        QCOMPARE(texts(details->footerButtons()), buttons);
        QCOMPARE(details->shownRows().at(3).second, u"Dining room - T1\nDining room - T2"_s);
        if (press < 0)
            return;
        // The spy is set up before the click, so a dialog that closes at once is not missed. After
        // it has closed the details may be gone, so the checks that follow read the database and
        // not the widget.
        QSignalSpy closed(DialogGuard::form().route(), &OverlayRoute::finished);
        details->footerButtons().at(press)->click();
        QTRY_COMPARE(closed.size(), 1);
        const auto rows = storedReservations();
        QCOMPARE(rows[u"a"_s].status, stored);
        QCOMPARE(rows[u"b"_s].status, stored); // the whole group
        // The row began with 1, so the 0 was written by the status change.
        QCOMPARE(rows[u"a"_s].syncDate, 0);
    }

    // The booking moved on elsewhere before the change: nothing is stored,
    // and the details show it again instead of closing as if done.
    void detailsStatusMovedMeanwhile()
    {
        signIn();
        storeReservation(u"a"_s, kT1, ReservationStatus::isNew, now().addSecs(3600));
        showNavigator(QSize(1280, 800));
        auto *details = showInDialog(new ReservationDetails(*_f->tree, 0, u"a"_s, true));
        QTRY_VERIFY(details->reservation() && !details->isBusy());
        // Written past the provider, so the open details still believe the booking is new. The 3
        // is read back as canceled at the end of the test.
        runTask(DB::rawUpdate(u"UPDATE pos_reservation SET status = 3 WHERE local_id = 'a'"_s, {}));
        // Called directly with the status the "Confirm" button would set, since the details still
        // offer it. What is shown afterwards has to come from the database again: canceled, with
        // the footer reduced to "Edit".
        details->changeStatus(ReservationStatus::success);
        QTRY_VERIFY(!details->isBusy());
        QVERIFY(DialogGuard::form().isSet());
        QCOMPARE(details->reservation()->status, ReservationStatus::canceled);
        QCOMPARE(texts(details->footerButtons()), QStringList {u"Edit"_s});
    }

    // Neither id: "No data found", never a reservation still without a
    // server id.
    void detailsWithoutIds()
    {
        signIn();
        storeReservation(u"a"_s, kT1, ReservationStatus::isNew, now().addSecs(3600));
        showNavigator(QSize(1280, 800));
        // 0 stands for "no server id", and the local id is empty. The stored reservation has no
        // server id either, so a lookup by 0 alone would find it.
        auto *details = showInDialog(new ReservationDetails(*_f->tree, 0, QString(), true));
        QTRY_VERIFY(!details->isBusy() && details->message());
        QCOMPARE(*details->message(), u"No data found"_s);
        QVERIFY(!details->reservation());
        QVERIFY(details->footerButtons().isEmpty());
    }

    // ---- the form

    // A new reservation opened at 14:20:35 starts at 15:00:35 with one guest
    // and 60 minutes; picking a time writes ":00" seconds.
    void formNewValues()
    {
        signIn();
        showNavigator(QSize(1280, 800));
        auto *form = showInDialog(new ReservationForm(*_f->tree, {}, true));
        QTRY_VERIFY(form->isLoaded());
        // The proposal moves on to the next full hour and keeps the seconds of the clock, hence
        // 15:00:35, while the field shows hours and minutes only.
        const QString day = now().date().toString(u"yyyy-MM-dd"_s);
        QCOMPARE(form->values().value(u"event_date"_s).toString(), day + u" 15:00:35"_s);
        QCOMPARE(form->values().value(u"guest_count"_s).toInteger(), 1);
        QCOMPARE(form->values().value(u"duration"_s).toInteger(), 60);
        QCOMPARE(form->timeInput()->shownText(), u"15:00"_s);
        QCOMPARE(form->mainButton()->text(), u"Choose table"_s);
        QVERIFY(form->chooseButton()->isHidden());
        // Date and time are fields of their own in the form but one value, event_date. A change of
        // the time replaces the time part and leaves the day alone.
        form->onFormChanged(u"event_time"_s, u"16:45"_s);
        QCOMPARE(form->values().value(u"event_date"_s).toString(), day + u" 16:45:00"_s);
    }

    // A new reservation is offered at an hour the restaurant is open for
    // its whole length: the nearest hour when it fits, else the first
    // quarter hour after it that does (another day too); with no opening
    // hours at all the nearest hour, which the time field then refuses.
    void formProposesAnOpenHour_data()
    {
        // Also the expected answer of the time field: with opening hours the proposal has to pass
        // the field's own check, without them it is refused.
        QTest::addColumn<bool>("open"); // false: no opening hours at all
        QTest::addColumn<PosOpeningHours>("hours");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("start");
        QTest::newRow("open at the nearest hour") << true << window(12, 0, 23, 0) << 0 << u"15:00:35"_s;
        // At the clock's 14:20:35 the nearest hour is 15:00:35, and 60 minutes are needed. If the
        // place closes at 15:30, the hour would run until 16:00:35 and no later quarter fits
        // either, so the proposal moves to 12:00 tomorrow. A search that finds a later start
        // writes ":00" seconds; only the nearest hour keeps the clock's 35.
        QTest::newRow("opens later today") << true << window(18, 0, 23, 0) << 0 << u"18:00:00"_s;
        QTest::newRow("the nearest hour too close to closing")
            << true << window(12, 0, 15, 30) << 1 << u"12:00:00"_s;
        QTest::newRow("opens at a quarter") << true << window(19, 15, 22, 0) << 0 << u"19:15:00"_s;
        QTest::newRow("closed today, open tomorrow") << true << window(9, 0, 14, 0) << 1 << u"09:00:00"_s;
        QTest::newRow("no opening hours") << false << window(12, 0, 23, 0) << 0 << u"15:00:35"_s;
    }
    void formProposesAnOpenHour()
    {
        QFETCH(bool, open);
        QFETCH(PosOpeningHours, hours);
        QFETCH(int, days);
        QFETCH(QString, start);
        signIn(Role::waiter, hours);
        if (!open) {
            // Replaces the hours signIn has stored by an empty week, then fetches the restaurant
            // again, as setHours does.
            runTask(DB::rawUpdate(u"UPDATE pos_restaurant SET restaurant_opening_hours = '{}'"_s, {}));
            runTask(_f->tree->restaurant().getRestaurant());
        }
        showNavigator(QSize(1280, 800));
        auto *form = showInDialog(new ReservationForm(*_f->tree, {}, true));
        QTRY_VERIFY(form->isLoaded());
        const QString day = now().date().addDays(days).toString(u"yyyy-MM-dd"_s);
        QCOMPARE(form->values().value(u"event_date"_s).toString(), day + u' ' + start);
        QCOMPARE(form->timeInput()->shownText(), start.left(5));
        QCOMPARE(form->timeInput()->validate(), open);
    }

    // A refused save names the field at fault and why, in the snack bar and
    // under the field itself.
    void formSaysWhichFieldIsWrong_data()
    {
        QTest::addColumn<QString>("time"); // empty: as proposed
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("message");
        // Each row has one fault, so the message can name only that field. 14:00 lies before the
        // clock's 14:20:35; 23:30 lies after closing at 23:00; 22:30 is open, but its 60 minutes
        // end at 23:30. The last row leaves out the name and keeps the rest valid.
        QTest::newRow("a time gone by")
            << u"14:00"_s << qint64(60) << true << u"Time and date: This time has already passed"_s;
        QTest::newRow("closed at that time")
            << u"23:30"_s << qint64(60) << true << u"Time and date: The restaurant is closed at this time"_s;
        QTest::newRow("ends after closing")
            << u"22:30"_s << qint64(60) << true
            << u"Duration: The restaurant is not open for the whole reservation"_s;
        QTest::newRow("no duration chosen")
            << QString() << qint64(45) << true << u"Duration: Choose a duration"_s;
        QTest::newRow("no guest name")
            << QString() << qint64(60) << false << u"Guest name: Fill in the field"_s;
    }
    void formSaysWhichFieldIsWrong()
    {
        QFETCH(QString, time);
        QFETCH(qint64, minutes);
        QFETCH(bool, named);
        QFETCH(QString, message);
        signIn();
        showNavigator(QSize(1280, 800));
        auto *form = showInDialog(new ReservationForm(*_f->tree, {}, true));
        QTRY_VERIFY(form->isLoaded());
        if (!time.isEmpty())
            form->onFormChanged(u"event_time"_s, time);
        // The length is given to the form's values and to the dropdown, so that both agree on what
        // is chosen, also for the 45 minutes that are not on offer.
        form->onFormChanged(u"duration"_s, minutes);
        form->durationInput()->setValue(minutes);
        if (named)
            form->nameInput()->findChild<QLineEdit *>()->insert(u"Garcia"_s);
        form->phoneInput()->findChild<QLineEdit *>()->insert(u"600100200"_s);
        form->mainButton()->click();
        QTRY_VERIFY(SnackBar::current(_nav->get()));
        QCOMPARE(SnackBar::current(_nav->get())->text(), u"The form is invalid\n"_s + message);
        // Cuts off the field's name in front of the first colon: "Duration: Choose a duration"
        // leaves "Choose a duration", the text expected under the field.
        const QString reason = message.section(u": "_s, 1);
        const QList<FormFieldFrame *> fields = form->findChildren<FormFieldFrame *>();
        QVERIFY(std::any_of(fields.cbegin(), fields.cend(), [&reason](const FormFieldFrame *field) {
            return field->errorLabel()->isVisible() && field->errorLabel()->text() == reason;
        }));
        QVERIFY(storedReservations().isEmpty());
    }

    // The date and the time of the form show whole in each language, at
    // the widths a till has: 600 (a page), 800 and 1280 (a dialog). At 800
    // the date once lost its first digit.
    void formDateAndTimeShowWhole_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        for (const QString &language : {u"en"_s, u"es"_s, u"it"_s}) {
            for (const QSize size : {QSize(600, 900), QSize(800, 600), QSize(1280, 800)})
                QTest::addRow("%d, %s", size.width(), qPrintable(language)) << size << language;
        }
    }
    void formDateAndTimeShowWhole()
    {
        QFETCH(QSize, size);
        QFETCH(QString, language);
        signIn();
        AppLocalizations::setCurrent(QLocale(language));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        // A guard, because the checks below can leave the function in several places and the
        // language has to be back to English after each of them.
        const auto english = qScopeGuard([] {
            AppLocalizations::setCurrent(QLocale(u"en"_s));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        });
        showNavigator(size);
        auto *form = showInDialog(new ReservationForm(*_f->tree, {}, true));
        QTRY_VERIFY(form->isLoaded());
        for (PickerField *field : QList<PickerField *> {form->dateInput(), form->timeInput()}) {
            auto *line = field->findChild<QLineEdit *>();
            QVERIFY(line);
            QTRY_VERIFY(line->isVisible() && !line->text().isEmpty());
            // Started at the line's start, the text ends where the caret at
            // its end stands: nothing of it scrolled out of sight.
            line->setCursorPosition(0);
            // QLineEdit works out how far its text is scrolled while it paints. Without a repaint
            // after moving the caret, the caret's rectangle could still come from the old scroll
            // position.
            line->repaint();
            const int start = line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
            line->setCursorPosition(int(line->text().size()));
            line->repaint();
            const int end = line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
            const int advance = line->fontMetrics().horizontalAdvance(line->text());
            // If the text is too wide, the line scrolls to keep the caret in view and the distance
            // falls short by what was scrolled: a text of 80 pixels moved by 10 gives 70. One
            // pixel is allowed for rounding, and the caret itself has to stand inside the line.
            QVERIFY2(end - start >= advance - 1 && end < line->width(),
                qPrintable(u"%1: %2 pixels of %3 shown in a line %4 wide"_s.arg(line->text())
                               .arg(end - start)
                               .arg(advance)
                               .arg(line->width())));
        }
    }

    void formPhone_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("valid");
        // The number is cut at the first character that does not belong, not cleaned of it:
        // "600a12" leaves "600", without the 12, and the blank in "+34 600" ends it after the
        // prefix. A lone plus may stay in the field, as the start of a prefix, but does not pass
        // as a number.
        QTest::newRow("+34 600") << u"+34 600"_s << u"+34"_s << true;
        QTest::newRow("600a12") << u"600a12"_s << u"600"_s << true;
        QTest::newRow("lone +") << u"+"_s << u"+"_s << false;
        QTest::newRow("empty") << QString() << QString() << false;
    }
    void formPhone()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(bool, valid);
        signIn();
        showNavigator(QSize(1280, 800));
        auto *form = showInDialog(new ReservationForm(*_f->tree, {}, true));
        QTRY_VERIFY(form->isLoaded());
        auto *line = form->phoneInput()->findChild<QLineEdit *>();
        // The field is emptied first so that only the typed text counts. The result is checked in
        // the input and in the form's values, which have to agree.
        line->clear();
        line->insert(typed);
        QCOMPARE(form->phoneInput()->text(), kept);
        QCOMPARE(form->values().value(u"phone"_s).toString(), kept);
        QCOMPARE(form->phoneInput()->validate(), valid);
    }

    // The time must lie in an opening window and not before now; after
    // midnight the previous weekday's window counts.
    void formTime_data()
    {
        QTest::addColumn<PosOpeningHours>("hours");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("valid");
        QTest::newRow("open") << window(12, 0, 23, 0) << 0 << u"20:00"_s << true;
        QTest::newRow("before now") << window(12, 0, 23, 0) << 0 << u"14:00"_s << false;
        QTest::newRow("after closing") << window(12, 0, 23, 0) << 1 << u"23:30"_s << false;
        // At 01:00 tomorrow the window that opened at 12:00 today is still running until 02:00, so
        // the time is open; 03:00 lies after that and before the next opening. Both rows use
        // tomorrow because the same times today lie before the clock's 14:20:35 and would be
        // refused for that reason.
        QTest::newRow("after midnight, yesterday's window") << window(12, 0, 2, 0) << 1 << u"01:00"_s << true;
        QTest::newRow("after midnight, closed by then") << window(12, 0, 2, 0) << 1 << u"03:00"_s << false;
    }
    void formTime()
    {
        QFETCH(PosOpeningHours, hours);
        QFETCH(int, days);
        QFETCH(QString, time);
        QFETCH(bool, valid);
        signIn(Role::waiter, hours);
        showNavigator(QSize(1280, 800));
        auto *form = showInDialog(new ReservationForm(*_f->tree, {}, true));
        QTRY_VERIFY(form->isLoaded());
        form->onFormChanged(u"event_date"_s, now().date().addDays(days).toString(u"yyyy-MM-dd"_s));
        form->onFormChanged(u"event_time"_s, time);
        QCOMPARE(form->timeInput()->validate(), valid);
    }

    // "Choose table" stores a draft and opens the floor plan in its
    // reservation mode; a table given makes "Reserve", stored confirmed.
    void formSave_data()
    {
        QTest::addColumn<QString>("tableId");
        QTest::addColumn<QString>("button");
        QTest::addColumn<ReservationStatus>("status");
        QTest::newRow("no table") << QString() << u"Choose table"_s << ReservationStatus::draft;
        QTest::newRow("table") << kT1 << u"Reserve"_s << ReservationStatus::success;
    }
    void formSave()
    {
        QFETCH(QString, tableId);
        QFETCH(QString, button);
        QFETCH(ReservationStatus, status);
        signIn();
        showNavigator(QSize(1280, 800));
        auto *form = showInDialog(new ReservationForm(*_f->tree, {.tableId = tableId}, true));
        QTRY_VERIFY(form->isLoaded());
        QCOMPARE(form->mainButton()->text(), button);
        // The first click comes with name and phone still empty. It has to be refused without
        // leaving a row behind, so that the single row found after the second click can only come
        // from that one.
        form->mainButton()->click();
        QTRY_VERIFY(SnackBar::current(_nav->get()));
        QCOMPARE(
            SnackBar::current(_nav->get())->text(), u"The form is invalid\nGuest name: Fill in the field"_s);
        QVERIFY(storedReservations().isEmpty());
        form->nameInput()->findChild<QLineEdit *>()->insert(u"Garcia"_s);
        form->phoneInput()->findChild<QLineEdit *>()->insert(u"600100200"_s);
        // Set up only now, after the refused attempt and while the dialog is still open, to count
        // the closing that belongs to the successful save.
        QSignalSpy closed(DialogGuard::form().route(), &OverlayRoute::finished);
        form->mainButton()->click();
        QTRY_COMPARE(closed.size(), 1);
        const auto rows = storedReservations();
        QCOMPARE(rows.size(), 1);
        const PosReservation saved = rows.first();
        QCOMPARE(saved.status, status);
        QCOMPARE(saved.name, u"Garcia"_s);
        QCOMPARE(saved.userId, u"u-staff"_s);
        if (tableId.isEmpty()) {
            QCOMPARE(_pushed.size(), 1);
            QCOMPARE(_pushed[0].first, routes::tables);
            const auto arg = std::any_cast<TablesScreenArg>(_pushed[0].second);
            // The floor plan has to be handed the very draft that was stored, recognised by its
            // local id, and the orders provider has to hold a reservation as well.
            QVERIFY(arg.reservation && arg.reservation->localId == saved.localId);
            QVERIFY(_orders->reservation());
        } else {
            QVERIFY(_pushed.isEmpty());
            QCOMPARE(SnackBar::current(_nav->get())->text(), u"Reservation saved!"_s);
        }
    }

    // Editing one reservation of a group: the switch on, every table
    // listed, and "Save" writes the shared fields of every row.
    void formGroupedEdit()
    {
        signIn();
        const QDateTime start = now().addSecs(3600);
        storeReservation(u"a"_s, kT1, ReservationStatus::success, start, u"grp"_s);
        storeReservation(u"b"_s, kT2, ReservationStatus::success, start, u"grp"_s);
        showNavigator(QSize(1280, 800));
        // Opened by the local id of one row only; the second table has to be found through the
        // group.
        auto *form = showInDialog(new ReservationForm(*_f->tree, {.localId = u"a"_s}, true));
        QTRY_VERIFY(form->isLoaded());
        QVERIFY(form->severalTables());
        QCOMPARE(form->tableLines(), (QStringList {u"Dining room - T1"_s, u"Dining room - T2"_s}));
        QCOMPARE(form->mainButton()->text(), u"Save"_s);
        QVERIFY(!form->chooseButton()->isHidden());
        auto *comment = form->commentInput()->findChild<QPlainTextEdit *>();
        QVERIFY(comment);
        comment->insertPlainText(u"window seat"_s);
        form->mainButton()->click();
        QTRY_VERIFY(!DialogGuard::form().isSet());
        const auto rows = storedReservations();
        QCOMPARE(rows[u"a"_s].comment, u"window seat"_s);
        QCOMPARE(rows[u"b"_s].comment, u"window seat"_s);
        // The table is not one of the shared fields: "b" takes over the comment but stays at its
        // own table.
        QCOMPARE(rows[u"b"_s].tableId, kT2);
    }

    // Another till changes the guest count and phone while the form is
    // open; the staff add a comment and save. The stored row keeps the other
    // till's guest count and phone beside the comment.
    void formSaveKeepsAnotherTillsChange()
    {
        signIn();
        storeReservation(u"a"_s, kT1, ReservationStatus::success, now().addSecs(3600));
        showNavigator(QSize(1280, 800));
        auto *form = showInDialog(new ReservationForm(*_f->tree, {.localId = u"a"_s}, true));
        QTRY_VERIFY(form->isLoaded());
        // Written past the provider while the form holds the values it loaded, two guests and
        // 600100200. A save that wrote the form's whole copy back would undo this change; only the
        // comment, edited here, may be written over the stored row.
        runTask(DB::rawUpdate(
            u"UPDATE pos_reservation SET guest_count = 7, phone = '611222333', sync_date = 8 WHERE local_id = 'a'"_s));
        form->commentInput()->findChild<QPlainTextEdit *>()->insertPlainText(u"window seat"_s);
        form->mainButton()->click();
        QTRY_VERIFY(!DialogGuard::form().isSet());
        const PosReservation row = storedReservations().value(u"a"_s);
        QCOMPARE(row.comment, u"window seat"_s);
        QCOMPARE(row.guestCount, 7);
        QCOMPARE(row.phone, u"611222333"_s);
        QCOMPARE(row.name, u"Guest a"_s);
        // Neither the 1 from the start nor the other till's 8: the save marks the merged row as
        // changed here.
        QCOMPARE(row.syncDate, 0);
    }
};

// Supplies main() with the application object that widgets need. The class with Q_OBJECT is
// defined in a source file and not in a header, so its generated moc code has to be included after
// it.
QTEST_MAIN(TestReservationScreens)
#include "tst_reservation_screens.moc"
