/*
 * Draws the reservation book as chart and list, the staff header, and the details and form of a
 * booking. world() writes a restaurant, its tables, bookings and one open order to the database,
 * then gives the providers a session and loads from those rows. The book screens go on loading
 * after they are built, so their sheets carry a check that tells when they are ready. Dialog
 * sheets start from an empty page and open their content over it; the refused form is also filled
 * in and submitted by code before the picture.
 */
#include "db/db.h"
#include "gallery.h"
#include "helpers/async.h"
#include "helpers/clock.h"
#include "models/pos_area.h"
#include "models/pos_order.h"
#include "models/pos_reservation.h"
#include "models/pos_restaurant.h"
#include "models/pos_session.h"
#include "models/pos_sync.h"
#include "models/pos_table.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/reservations/reservation_details.h"
#include "screens/reservations/reservation_form.h"
#include "screens/reservations/reservations_screen.h"
#include "services/app_context.h"
#include "sheet_setup.h"
#include "widget/dialogs.h"
#include "widget/navigator.h"
#include "widget/small_button.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

const QString kRestaurant = u"gallery-reservations"_s;

// A restaurant open every day from 12:00 to 23:00 with two areas, its
// reservation lengths, a day of bookings in every status (one online, one
// over two tables) and an open order.
struct ReservationsWorld
{
    // Must stay the first member: context, the tree and the orders provider are handed this clock,
    // and members are destroyed in reverse order, so it outlives context.
    LunchClock clock;
    AppContext context;
    ProviderTree *tree = nullptr;

    // Makes a database row, not an object for the screens, which see the booking when a provider
    // reads it. No server id is set, so the sheets refer to bookings by local id.
    static Row reservation(const QString &localId, const QString &table, const QString &name,
        ReservationStatus status, const QString &start, qint64 minutes, const QString &notice = {},
        const QString &group = {})
    {
        PosReservation r;
        r.localId = localId;
        // Bookings with the same group id are one party over several tables: r-group-a and
        // r-group-b share grp-1 and differ in table only. Left empty, the booking stands alone.
        r.groupId = group;
        r.restaurantId = kRestaurant;
        r.tableId = table;
        r.name = name;
        r.phone = u"+39 347 120 4455"_s;
        // A booking has either the notice or this comment: r-online has the notice "Online" and no
        // comment, the others the reverse.
        r.comment = notice.isEmpty() ? u"Window table, high chair for a child"_s : QString();
        r.notice = notice;
        r.status = status;
        r.eventDate = start;
        r.duration = minutes;
        // The end is worked out from the start: 12:30 and 90 minutes give 14:00, 19:30 and 150
        // give 22:00. A start in another format would parse to an invalid date and leave the end
        // empty.
        r.endDate = QDateTime::fromString(start, u"yyyy-MM-dd HH:mm:ss"_s)
                        .addSecs(minutes * 60)
                        .toString(u"yyyy-MM-dd HH:mm:ss"_s);
        r.guestCount = 4;
        r.syncDate = 1;
        return r.toJsonDB();
    }

    ReservationsWorld()
    {
        context.setClock(clock);
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        restaurant.name = u"Trattoria"_s;
        restaurant.currency = u"EUR"_s;
        // Just the hours are set, and the same value is stored under the seven day keys 0 to 6.
        // The closing hour 23 is what the refused form below runs into.
        PosOpeningHours hours;
        hours.timeFrom.hour = 12;
        hours.timeTo.hour = 23;
        for (int day = 0; day < 7; ++day)
            restaurant.restaurantOpeningHours.insert(day, hours);
        runToEnd(DB::insertRows(u"pos_restaurant"_s, {restaurant.toJsonDB()}));
        QList<Row> areas;
        const QStringList areaNames {u"Dining room"_s, u"Terrace"_s};
        for (int i = 0; i < areaNames.size(); ++i) {
            PosArea area;
            // Ids count from 0 while num counts from 1, so res-area-0 is number 1. The tables
            // below refer to the ids.
            area.id = u"res-area-%1"_s.arg(i);
            area.restaurantId = kRestaurant;
            area.num = i + 1;
            area.name = areaNames[i];
            areas << area.toJsonDB();
        }
        runToEnd(DB::insertRows(u"pos_area"_s, areas));
        QList<Row> tables;
        for (int n = 1; n <= 8; ++n) {
            PosTable t;
            t.id = u"res-table-%1"_s.arg(n);
            t.restaurantId = kRestaurant;
            t.num = n;
            t.name = u"T%1"_s.arg(n);
            // Tables 1 to 5 stand in the dining room and 6 to 8 on the terrace, which puts both
            // tables of the group booking, 6 and 7, in one area.
            t.areaId = n <= 5 ? u"res-area-0"_s : u"res-area-1"_s;
            tables << t.toJsonDB();
        }
        runToEnd(DB::insertRows(u"pos_table"_s, tables));
        QList<Row> lengths;
        // The length doubles as the row's id, which works as long as no length is listed twice.
        // The group's 150 minutes are not among these, so its edit form opens on a length outside
        // the list.
        for (qint64 minutes : {60, 90, 120}) {
            lengths << Row {{u"id"_s, minutes}, {u"restaurant_id"_s, kRestaurant}, {u"value"_s, minutes}};
        }
        runToEnd(DB::insertRows(u"pos_duration"_s, lengths));
        // The bookings sit on different tables, so none overlaps another, and r-tomorrow is dated
        // a day later than the rest.
        runToEnd(DB::insertRows(u"pos_reservation"_s,
            {reservation(u"r-new"_s, u"res-table-1"_s, u"Marina Bianchi"_s, ReservationStatus::isNew,
                 u"2024-05-01 12:30:00"_s, 90),
                reservation(u"r-online"_s, u"res-table-2"_s, u"Giulia Romano"_s, ReservationStatus::success,
                    u"2024-05-01 14:00:00"_s, 120, u"Online"_s),
                reservation(u"r-arrived"_s, u"res-table-3"_s, u"Paolo Greco"_s, ReservationStatus::arrived,
                    u"2024-05-01 12:00:00"_s, 60),
                reservation(u"r-group-a"_s, u"res-table-6"_s, u"Famiglia Esposito Ricci"_s,
                    ReservationStatus::success, u"2024-05-01 19:30:00"_s, 150, {}, u"grp-1"_s),
                reservation(u"r-group-b"_s, u"res-table-7"_s, u"Famiglia Esposito Ricci"_s,
                    ReservationStatus::success, u"2024-05-01 19:30:00"_s, 150, {}, u"grp-1"_s),
                reservation(u"r-tomorrow"_s, u"res-table-4"_s, u"Luca Conti"_s, ReservationStatus::success,
                    u"2024-05-02 20:00:00"_s, 90)}));
        // Table 5 has no booking, so it can count as occupied through this order alone.
        PosOrder order(u"res-order"_s);
        order.restaurantId = kRestaurant;
        order.tableId = u"res-table-5"_s;
        order.code = u"A-1077"_s;
        order.created = u"2024-05-01 12:20:00"_s;
        order.updated = order.created;
        order.syncDate = 1;
        runToEnd(DB::insertRows(u"pos_order"_s, {order.toJsonDB()}));

        ProviderTree::Options options;
        options.clock = &clock;
        options.loadSession = false;
        options.syncIntervalMs = 3'600'000;
        // Owned by sheetScope() through Qt's parent link; the struct just keeps the pointer.
        tree = new ProviderTree(options, sheetScope());
        OrdersProvider *store = &OrdersProvider::addTo(*tree, clock);
        PosSession session;
        session.id = u"u-reservations"_s;
        session.roleId = Role::manager;
        session.token = u"gallery"_s;
        // Seconds since the epoch, in the year 2096, so the session is valid under the real clock
        // as well as the set one.
        session.expires = 4'000'000'000;
        session.restaurantId = kRestaurant;
        session.deviceId = u"gallery-device"_s;
        PosSync mark;
        mark.syncDate = 1;
        mark.syncType = PosSync::kSettings;
        // Both providers need the session before the loads below, which read the rows of its
        // restaurant. Settling the database in between lets work queued by these calls finish
        // first.
        tree->restaurant().setSession(session);
        tree->restaurant().setLastSync(mark);
        store->setSession(session);
        settleDatabase();
        runToEnd(tree->restaurant().getRestaurant());
        runToEnd(tree->restaurant().getTables());
        // Comes after the restaurant and the tables, so that the tables are known when it is found
        // which of them the open order occupies.
        runToEnd(store->getTablesOccupied());
        settleDatabase();
    }
};

ReservationsWorld &world()
{
    return perSheet<ReservationsWorld>();
}

// A new screen starts as a chart, so only the list needs a switch of tab. The screen is returned
// while it may still be loading.
ReservationsScreen *book(bool chart)
{
    ReservationsWorld &w = world();
    auto *screen = new ReservationsScreen(w.context, *w.tree);
    if (!chart)
        screen->body()->onTabChanged(false);
    return screen;
}

// The cast is unchecked, so this may be attached only to sheets whose page comes from book().
bool bookLoaded(QWidget *page)
{
    return !static_cast<ReservationsScreen *>(page)->body()->isBusy();
}

// The title is called once for the first text and also passed on as a function. The task is not
// waited for, so control returns with the dialog still open; the refused form depends on this to
// work on its content afterwards.
void openDialog(Navigator *navigator, std::function<QString()> title, QWidget *content)
{
    fireAndForget(
        showFormDialog(navigator, title(), content, {.titleText = title, .height = 400, .width = 850}),
        u"gallery"_s);
}

// The reservation staff's teal header in both modes.
QWidget *staffHeaders()
{
    // Read once, so the three headers agree on the present moment.
    const QDateTime now = world().clock.now();
    QList<QWidget *> parts;
    for (bool chart : {true, false}) {
        parts << new ReservationsHeader(
            {.staff = true, .chartMode = chart, .wide = true, .shownDate = now, .now = now});
    }
    // A third header in chart mode shows a day three days ahead, where the shown date and the
    // present one differ.
    parts << new ReservationsHeader(
        {.staff = true, .chartMode = true, .wide = true, .shownDate = now.addDays(3), .now = now});
    return column(u"Reservation staff header"_s, parts);
}

} // namespace

QList<Sheet> reservationsSheets()
{
    return {
        Sheet {u"reservations_chart"_s, [] { return book(true); }, {}, bookLoaded},
        Sheet {u"reservations_list"_s, [] { return book(false); }, {}, bookLoaded},
        Sheet {u"reservations_staff_header"_s, [] { return staffHeaders(); }, {}},
        Sheet {u"reservation_details"_s, [] { return new QWidget; },
            [](Navigator *n) {
                // r-group-a is one half of the booking over two tables, so the details have a
                // group to show. The 0 stands in the place of the id, and the booking is found by
                // its local id.
                openDialog(
                    n, [] { return ReservationDetails::tr("Reservation details"); },
                    new ReservationDetails(*world().tree, 0, u"r-group-a"_s, true));
            }},
        Sheet {u"reservation_details_new"_s,
            [] { return new ReservationDetailsScreen(*world().tree, 0, u"r-new"_s); }, {}},
        alsoSmall(Sheet {u"reservation_form"_s, [] { return new QWidget; },
            [](Navigator *n) {
                openDialog(
                    n, [] { return ReservationForm::tr("Add new reservation"); },
                    new ReservationForm(*world().tree, {.tableId = u"res-table-2"_s}, true));
            }}),
        // A save refused: the snack bar names the field at fault and why,
        // and each faulty field says it under itself.
        alsoSmall(Sheet {u"reservation_form_refused"_s, [] { return new QWidget; },
            [](Navigator *n) {
                // Made before the dialog call so that there is a pointer to fill it in by.
                auto *form = new ReservationForm(*world().tree, {.tableId = u"res-table-2"_s}, true);
                openDialog(
                    n, [] { return ReservationForm::tr("Add new reservation"); }, form);
                // Events are processed below, and in that time the dialog could close and delete
                // the form. QPointer then turns null, which ends the loop and the step, where a
                // plain pointer would dangle.
                QPointer<ReservationForm> shown(form);
                // Waits up to five seconds, in slices of at most 20 ms, for the form to load. If
                // the time runs out while the form still exists, the steps below are carried out
                // all the same.
                QDeadlineTimer deadline(5000);
                while (shown && !shown->isLoaded() && !deadline.hasExpired())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                if (!shown)
                    return;
                // 23:30 lies after the closing hour of 23:00, and the form was opened with a table
                // but no name. The value goes in through the form's own change handler, before the
                // click that submits it.
                shown->onFormChanged(u"event_time"_s, u"23:30"_s);
                shown->mainButton()->click();
                // One more turn of the event loop, so that what the click has posted is handled
                // before the step ends.
                QCoreApplication::processEvents();
            }}),
        Sheet {u"reservation_form_edit"_s,
            [] { return new ReservationAddScreen(*world().tree, {.localId = u"r-group-a"_s}); }, {}},
    };
}

} // namespace quelby::gallery
