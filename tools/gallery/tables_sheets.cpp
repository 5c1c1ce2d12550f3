/*
 * Fills a database with one restaurant's areas, tables, orders and reservations, then builds the
 * floor-plan pages that are drawn from it. The rows go in first; the provider tree is created
 * next, given a saved session and a waiter, and told to load its settings, orders and table
 * states. `screen` hands that prepared tree to a `TablesScreen`, and `loaded` says when the page
 * has its tables. The menus sheet stands apart: it needs neither the database nor the tree.
 */
#include "db/db.h"
#include "gallery.h"
#include "helpers/clock.h"
#include "models/pos_area.h"
#include "models/pos_order.h"
#include "models/pos_reservation.h"
#include "models/pos_restaurant.h"
#include "models/pos_session.h"
#include "models/pos_sync.h"
#include "models/pos_table.h"
#include "models/pos_user.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/tables/table_actions.h"
#include "screens/tables/tables_screen.h"
#include "services/app_context.h"
#include "sheet_setup.h"
#include "widget/theme.h"

#include <QCoreApplication>
#include <QFrame>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

// Ties the rows together: config, areas, tables, orders, reservations, waiter and session all
// carry this id.
const QString kRestaurant = u"gallery-tables"_s;
// Both the session's id and the `userId` of three of the orders. The fourth order has another user
// id, which makes it another waiter's.
const QString kUser = u"u-tables"_s;

// A restaurant with three areas; the dining room's tables in every state:
// free, the user's own order, another waiter's, a printed bill, a
// reservation, and two tables stored without a size.
struct TablesWorld
{
    // The tree's options hold this member's address, so a world must stay where it is for as long
    // as its tree is in use.
    LunchClock clock;
    AppContext context;
    // This and `store` are null until the constructor has written the restaurant's rows.
    ProviderTree *tree = nullptr;
    OrdersProvider *store = nullptr;
    // Kept after the constructor because the reservation sheet passes it to its page; the stored
    // row and this copy are the same reservation.
    PosReservation placed;

    TablesWorld()
    {
        context.setClock(clock);
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        restaurant.name = u"Osteria"_s;
        restaurant.currency = u"EUR"_s;
        runToEnd(DB::insertRows(u"pos_restaurant"_s, {restaurant.toJsonDB()}));
        runToEnd(DB::insertRows(u"pos_config"_s,
            {Row {{u"id"_s, u"c-tables"_s}, {u"restaurant_id"_s, kRestaurant}, {u"show_floor_plan"_s, 1},
                {u"show_guest_count"_s, 1}}}));
        QList<Row> areas;
        const QStringList areaNames {u"Dining room"_s, u"Terrace"_s, u"Bar"_s};
        // Ids count from 0 but `num` counts from 1, so "Dining room" is `area-0` with number 1.
        // The tables below name their area by this id; "Bar" (`area-2`) gets none and stays empty.
        for (int i = 0; i < areaNames.size(); ++i) {
            PosArea area;
            area.id = u"area-%1"_s.arg(i);
            area.restaurantId = kRestaurant;
            area.num = i + 1;
            area.name = areaNames[i];
            areas << area.toJsonDB();
        }
        runToEnd(DB::insertRows(u"pos_area"_s, areas));
        QList<Row> tables;
        // The number gives both the id and the name: 7 becomes `table-7` and "T7". Orders and
        // reservations refer to tables by that id, so renumbering a table means changing them too.
        auto addTable = [&](int n, const QString &area, qint64 x, qint64 y, qint64 w, qint64 h) {
            PosTable t;
            t.id = u"table-%1"_s.arg(n);
            t.restaurantId = kRestaurant;
            t.num = n;
            t.name = u"T%1"_s.arg(n);
            t.areaId = area;
            t.x = x;
            t.y = y;
            t.width = w;
            t.height = h;
            tables << t.toJsonDB();
        };
        // Two rows of four. Table 6 has i = 5, so x = 20 + 1 * 130 = 150 and y = 20 + 1 * 140 =
        // 160; at 100 by 100 this leaves gaps of 30 across and 40 down.
        for (int i = 0; i < 8; ++i)
            addTable(i + 1, u"area-0"_s, 20 + (i % 4) * 130, 20 + (i / 4) * 140, 100, 100);
        // The fourth column ends at 20 + 3 * 130 + 100 = 510, so x = 560 puts the two tables
        // without a size clear of the grid.
        addTable(9, u"area-0"_s, 560, 20, 0, 0);
        addTable(10, u"area-0"_s, 560, 160, 0, 0);
        addTable(20, u"area-1"_s, 20, 20, 160, 80);
        addTable(21, u"area-1"_s, 220, 20, 160, 80);
        runToEnd(DB::insertRows(u"pos_table"_s, tables));

        auto order
            = [](const QString &id, const QString &table, const QString &user, const QString &printed) {
                  PosOrder o(id);
                  o.restaurantId = kRestaurant;
                  o.tableId = table;
                  o.userId = user;
                  // `mid(6)` drops the prefix "table-", leaving the number: `table-20` gives
                  // "A-1060". An id without that prefix would not yield its number here.
                  o.code = u"A-%1"_s.arg(1040 + table.mid(6).toInt());
                  o.printed = printed;
                  o.created = u"2024-05-01 12:30:00"_s;
                  o.updated = o.created;
                  o.syncDate = 1;
                  return o.toJsonDB();
              };
        // The orders take tables 2, 3, 6 and 20, and the reservations below take 5 and 7. Keep
        // these apart, since a table used twice would no longer show one plain state.
        runToEnd(DB::insertRows(u"pos_order"_s,
            {order(u"g-own"_s, u"table-2"_s, kUser, {}), order(u"g-other"_s, u"table-3"_s, u"u-other"_s, {}),
                order(u"g-printed"_s, u"table-6"_s, kUser, u"2024-05-01 12:58:00"_s),
                order(u"g-terrace"_s, u"table-20"_s, kUser, {})}));
        PosReservation booked;
        booked.localId = u"r-booked"_s;
        booked.restaurantId = kRestaurant;
        booked.tableId = u"table-5"_s;
        booked.name = u"Marina Bianchi"_s;
        booked.status = ReservationStatus::isNew;
        booked.eventDate = u"2024-05-01 13:00:00"_s;
        booked.endDate = u"2024-05-01 14:30:00"_s;
        // Has to agree with the two times above: 13:00 to 14:30 is 90 minutes.
        booked.duration = 90;
        runToEnd(DB::insertRows(u"pos_reservation"_s, {booked.toJsonDB()}));
        // The second reservation keeps the restaurant, status and times of the first. It needs its
        // own `localId` to be a separate row, and it also lists its table in `tableIds`.
        placed = booked;
        placed.localId = u"r-placed"_s;
        placed.tableId = u"table-7"_s;
        placed.name = u"Luca Conti"_s;
        placed.tableIds = {u"table-7"_s};
        runToEnd(DB::insertRows(u"pos_reservation"_s, {placed.toJsonDB()}));

        ProviderTree::Options options;
        options.clock = &clock;
        // The session is not loaded by the tree but saved by hand further down, once the tree
        // exists.
        options.loadSession = false;
        options.syncIntervalMs = 3'600'000;
        tree = new ProviderTree(options, sheetScope());
        // The pictures never synchronise.
        QObject::disconnect(&tree->session(), &SessionProvider::changed, tree, &ProviderTree::updateSync);
        store = &OrdersProvider::addTo(*tree, clock);
        PosSession session;
        session.id = kUser;
        session.roleId = Role::manager;
        session.token = u"gallery"_s;
        session.expires = 4'000'000'000;
        session.restaurantId = kRestaurant;
        session.deviceId = u"gallery-device"_s;
        PosSync mark;
        mark.syncDate = 1;
        mark.syncType = PosSync::kSettings;
        // A waiter with a long name works the till: the bar's tabs must
        // keep their whole labels beside it.
        PosUser waiter(u"w-tables"_s, u"Chris Chain"_s, Role::waiter, 1);
        waiter.restaurantIds = {kRestaurant};
        // `addWaiter` is given only the id, so the row with the name, role and restaurant is
        // stored before it is called.
        runToEnd(DB::insertRows(u"pos_user"_s, {waiter.toJsonDB()}));
        runToEnd(tree->session().saveSession(session));
        QCoro::Task<bool> adding = tree->session().addWaiter(waiter.id);
        // Blocks in a nested event loop until the coroutine has finished, so the waiter is added
        // before the session is passed on.
        QCoro::waitFor(std::move(adding));
        // The restaurant provider and the order store each get the session directly, and both have
        // it before the loads below begin.
        tree->restaurant().setSession(session);
        tree->restaurant().setLastSync(mark);
        store->setSession(session);
        settleDatabase();
        // Each load is run to its end before the next starts, so a world is ready to draw when its
        // constructor returns.
        runToEnd(tree->restaurant().getPosConfig());
        runToEnd(store->getOrders());
        runToEnd(store->getTablesOccupied());
        runToEnd(store->getTablesReserved());
        settleDatabase();
    }
};

TablesWorld &world()
{
    return perSheet<TablesWorld>();
}

// Sets the store's reservation for every page, also when the argument has none, so that the store
// and the new page agree. This happens before the screen is built.
QWidget *screen(const TablesScreenArg &arg)
{
    TablesWorld &w = world();
    // Only a reservation being seated is kept in the store while its page is up.
    w.store->setReservation(arg.reservation);
    settleDatabase();
    return new TablesScreen(w.context, *w.tree, arg);
}

// The guest-count and new-reservation menus as they open over a table.
QWidget *menus()
{
    auto guests = std::make_shared<TableActions>();
    guests->context.askGuests = true;
    auto staff = std::make_shared<TableActions>();
    staff->context.reservationRole = true;
    QList<QWidget *> parts;
    for (const auto &actions : {guests, staff}) {
        auto *frame = new QFrame;
        frame->setFrameShape(QFrame::StyledPanel);
        auto *layout = new QVBoxLayout(frame);
        // Without margins the panel's border lies directly around the menu.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(
            TableMenu::frame(*actions, u"table-1"_s, FloorGeometry::kMenuMaxHeight, nullptr, frame));
        // Fixed only after the menu is in the layout, because the size hint is computed from it.
        frame->setFixedSize(frame->sizeHint());
        parts << frame;
    }
    return column(u"Table menus"_s, {grid(parts, 2)});
}

// A page that is not loading but has no tables yet is not ready either, so both conditions are
// needed. The cast is valid only for pages made by `screen`.
bool loaded(QWidget *page)
{
    auto *s = static_cast<TablesScreen *>(page);
    return !s->isLoading() && !s->tables().isEmpty();
}

} // namespace

// The menus sheet has no readiness check: its widget is not a `TablesScreen`, so `loaded` must not
// be given to it.
QList<Sheet> tablesSheets()
{
    return {
        alsoSmall(Sheet {u"tables_plan"_s, [] { return screen({}); }, {}, loaded}),
        Sheet {u"tables_move"_s,
            [] {
                // The order and the table must match the stored rows: `g-own` was written for
                // `table-2`.
                return screen(
                    {.orderId = u"g-own"_s, .tableId = u"table-2"_s, .orderType = 0, .pickMode = true});
            },
            {}, loaded},
        Sheet {u"tables_reservation"_s,
            [] { return screen({.reservation = world().placed, .multiSelect = true}); }, {}, loaded},
        Sheet {u"tables_menus"_s, [] { return menus(); }, {}},
    };
}

} // namespace quelby::gallery
