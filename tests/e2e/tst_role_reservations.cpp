// Reservation staff on the real main window against the stand-in server.
// The booking desk signs in to its reservation book, takes a reservation and
// places it on table 5 through the floor plan; after its synchronisation the
// server holds it, and the till, at its own next synchronisation, shows table
// 5 reserved for the guest on its floor plan.
//
// The till and the booking desk are two terminals of the restaurant, each
// with its own files; the database is one per process, so they take turns
// and meet only through the server, as two machines do.
#include "db/db.h"
#include "e2e_terminal.h"
#include "fake_clock.h"
#include "navigator_fixture.h"
#include "run_task.h"
#include "screens/reservations/reservation_form.h"
#include "screens/reservations/reservations_screen.h"
#include "screens/tables/floor_plan.h"
#include "screens/tables/table_item.h"
#include "screens/tables/tables_screen.h"
#include "widget/dialog_guard.h"
#include "widget/form_input.h"
#include "widget/form_input_time.h"
#include "widget/overlay_route.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/time_picker_popup.h"

#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>

#include <memory>

using namespace Qt::StringLiterals;
using namespace quelby;
using namespace quelby::test;

namespace {

const QString kTable5 = u"7a000000-0000-4000-8000-003000000005"_s;
// The demo restaurant takes guests from 12:00 to 23:30 every day. The
// terminals' clock stands at 11:00 of today whatever the hour of the run, so
// the guests' hour is always still to come that day.
const QTime kClockTime(11, 0);
const QTime kGuestsCome(13, 0);

TableItem *table5(E2eTerminal &terminal)
{
    auto *tables = terminal.page<TablesScreen>();
    return tables && !tables->isLoading() ? tables->floorPlan()->item(kTable5) : nullptr;
}

} // namespace

class TestRoleReservations : public QObject
{
    Q_OBJECT

    std::unique_ptr<E2eService> _service;
    std::unique_ptr<FakeClock> _clock;

    // A terminal on the test's clock.
    std::unique_ptr<E2eTerminal> terminal()
    {
        auto made = std::make_unique<E2eTerminal>();
        made->platform().context.setClock(*_clock);
        return made;
    }

    // From the book's "+ New reservation": the guest's name, phone and hour,
    // then "Choose table" and table 5 on the floor plan. Gives the
    // reservation's local id.
    void reserveTable5(E2eTerminal &desk, QTime hour, QString &localId)
    {
        auto *book = desk.page<ReservationsScreen>();
        QVERIFY(book);
        QTRY_VERIFY(!book->body()->isBusy());
        tap(book->body()->header()->addButton());
        QTRY_VERIFY(DialogGuard::form().isSet());
        auto *form = DialogGuard::form().route()->findChild<ReservationForm *>();
        QVERIFY(form);
        QTRY_VERIFY(form->isLoaded());
        QTest::keyClicks(form->nameInput()->findChild<QLineEdit *>(), u"Garcia"_s);
        QTest::keyClicks(form->phoneInput()->findChild<QLineEdit *>(), u"600100200"_s);
        TimePickerPopup *picker = form->timeInput()->openPicker();
        QVERIFY(picker);
        picker->editor()->setTime(hour);
        picker->confirm();
        QCOMPARE(form->values().value(u"event_date"_s).toString(),
            QDateTime(_clock->now().date(), hour).toString(u"yyyy-MM-dd HH:mm:ss"_s));
        QCOMPARE(form->mainButton()->text(), u"Choose table"_s);
        tap(form->mainButton());

        // The floor plan in its reservation mode: table 5 takes it.
        QTRY_COMPARE_WITH_TIMEOUT(desk.route(), routes::tables, kServerWaitMs);
        QTRY_VERIFY(table5(desk));
        tap(table5(desk));
        QTRY_COMPARE_WITH_TIMEOUT(desk.route(), routes::reservations, kServerWaitMs);
        const QList<Row> rows = runTask(DB::query(u"pos_reservation"_s, {.where = u"is_deleted = 0"_s}));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(u"table_id"_s).toString(), kTable5);
        QCOMPARE(rows.first().value(u"name"_s).toString(), u"Garcia"_s);
        QCOMPARE(rows.first().value(u"status"_s).toInt(), enumCode(ReservationStatus::success));
        localId = rows.first().value(u"local_id"_s).toString();
    }

    void openFloorPlan(E2eTerminal &till)
    {
        till.openTab(u"Tables"_s);
        QTRY_COMPARE(till.route(), routes::tables);
        QTRY_VERIFY(table5(till));
    }

private slots:
    void initTestCase() { NavigatorFixture themed; }

    void init()
    {
        _service = std::make_unique<E2eService>();
        _clock = std::make_unique<FakeClock>(QDateTime(QDate::currentDate(), kClockTime));
    }

    void cleanup()
    {
        _service.reset();
        _clock.reset();
    }

    void reservationOnTable5ShowsOnTheTill()
    {
        // The till, set up before the booking: table 5 is free.
        auto till = terminal();
        till->signInFresh(u"manager@quelby.test"_s, u"manager-secret"_s, routes::orders);
        openFloorPlan(*till);
        QTRY_VERIFY(!table5(*till)->look().hasReservation);
        till->end();

        // Reservation staff land on the book, with no shift to open.
        auto desk = terminal();
        desk->signInFresh(u"booking@quelby.test"_s, u"booking-secret"_s, routes::reservations);
        QString localId;
        reserveTable5(*desk, kGuestsCome, localId);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(desk->syncUntil([&] { return _service->record(u"reservations"_s, localId).has_value(); }));
        const QJsonObject held = *_service->record(u"reservations"_s, localId);
        QCOMPARE(held.value(u"table_id"_s).toString(), kTable5);
        QCOMPARE(held.value(u"name"_s).toString(), u"Garcia"_s);
        desk->end();

        // The till's next synchronisation marks table 5 reserved for the
        // guest at her hour.
        till->signInAgain(kDemoManager, routes::orders);
        openFloorPlan(*till);
        QTRY_VERIFY_WITH_TIMEOUT(table5(*till)->look().hasReservation, kSyncWaitMs);
        const TableLook look = table5(*till)->look();
        QCOMPARE(look.reservationName, u"Garcia"_s);
        QVERIFY2(look.reservationTimes.startsWith(kGuestsCome.toString(u"HH:mm"_s)),
            qPrintable(look.reservationTimes));
    }
};

QTEST_MAIN(TestRoleReservations)
#include "tst_role_reservations.moc"
