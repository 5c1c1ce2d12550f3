/*
 * Draws the orders list, as it opens and with its previous orders unfolded, and a page of single
 * time, status and action cells. OrdersWorld stores a restaurant and seven orders, creates the
 * providers on one shared clock, signs in, and loads the orders and their counts. The list sheets
 * wait for listed(), while the cells are built straight from values written in the code. The dates
 * of the rows and cells are fixed around 2024-05-01 to suit that clock, so they have to be changed
 * together.
 */
#include "db/db.h"
#include "gallery.h"
#include "helpers/clock.h"
#include "models/pos_area.h"
#include "models/pos_delivery_config.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "models/pos_order_type.h"
#include "models/pos_restaurant.h"
#include "models/pos_session.h"
#include "models/pos_sync.h"
#include "models/pos_table.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/orders/order_action_button.h"
#include "screens/orders/order_delivery_time.h"
#include "screens/orders/order_status_box.h"
#include "screens/orders/order_time.h"
#include "screens/orders/orders_screen.h"
#include "services/app_context.h"
#include "sheet_setup.h"

#include <QCoreApplication>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

const QString kRestaurant = u"gallery-orders"_s;

// Sets what the orders have in common; updated is made equal to created, and the status fields
// keep their defaults unless the caller changes them. The user is the one signed in below.
PosOrder sample(const QString &id, qint64 type, const QString &created)
{
    PosOrder o(id);
    o.restaurantId = kRestaurant;
    o.orderType = type;
    o.created = created;
    o.updated = created;
    o.userId = u"u-orders"_s;
    o.syncDate = 1;
    return o;
}

void line(const QString &orderId, const QString &name, double price, qint64 quantity)
{
    PosOrderItem l;
    l.restaurantId = kRestaurant;
    l.orderId = orderId;
    // Built from order and name, such as g-dine-Lasagne, so one order cannot hold two lines of the
    // same name without repeating an id.
    l.localId = orderId + u'-' + name;
    l.name = name;
    l.price = price;
    l.quantity = quantity;
    l.split = 1;
    l.printed = true;
    runToEnd(DB::insertRows(u"pos_order_item"_s, {l.toJsonDB()}));
}

// A restaurant with delivery, pick-up and the outside channels on, its
// tables and order types, and open orders of today and of an earlier day.
struct OrdersWorld
{
    // Declared first so that it is destroyed last of the members; the tree's options are given its
    // address.
    LunchClock clock;
    AppContext context;
    ProviderTree *tree = nullptr;
    OrdersProvider *store = nullptr;

    OrdersWorld()
    {
        // Set before any provider exists, so that nothing starts out on another clock.
        context.setClock(clock);
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        restaurant.name = u"Trattoria"_s;
        restaurant.currency = u"EUR"_s;
        restaurant.enableExternalDelivery = true;
        restaurant.externalDeliveryPos = true;
        runToEnd(DB::insertRows(u"pos_restaurant"_s, {restaurant.toJsonDB()}));
        PosDeliveryConfig delivery;
        delivery.id = u"dc-orders"_s;
        delivery.restaurantId = kRestaurant;
        delivery.active = true;
        delivery.activePickup = true;
        delivery.statusReady = true;
        delivery.statusDelivered = true;
        runToEnd(DB::insertRows(u"pos_delivery_config"_s, {delivery.toJsonDB()}));
        QList<Row> types;
        const QStringList names {u"Dining room service"_s, u"Counter pick-up"_s, u"Courier delivery"_s};
        // The code is both the order type and the index into names, so the loop bound must match
        // the length of that list: code 1 gives row 101, Counter pick-up.
        for (qint64 code = 0; code < 3; ++code) {
            PosOrderType t;
            t.id = 100 + code;
            t.restaurantId = kRestaurant;
            t.orderType = code;
            t.name = names[code];
            t.displayPos = true;
            types << t.toJsonDB();
        }
        runToEnd(DB::insertRows(u"pos_order_type"_s, types));
        PosArea area;
        area.id = u"area-in"_s;
        area.restaurantId = kRestaurant;
        area.name = u"Dining room"_s;
        runToEnd(DB::insertRows(u"pos_area"_s, {area.toJsonDB()}));
        PosTable table;
        table.id = u"table-4"_s;
        table.restaurantId = kRestaurant;
        table.areaId = area.id;
        table.name = u"T4"_s;
        runToEnd(DB::insertRows(u"pos_table"_s, {table.toJsonDB()}));

        // The one order dated before 2024-05-01, which gives the list's previous section something
        // to show.
        PosOrder yesterday = sample(u"g-old"_s, 0, u"2024-04-30 21:40:00"_s);
        yesterday.tableId = table.id;
        PosOrder dineIn = sample(u"g-dine"_s, 0, u"2024-05-01 12:10:00"_s);
        dineIn.tableId = table.id;
        dineIn.comment = u"No onions please"_s;
        PosOrder pickUp = sample(u"g-pick"_s, 1, u"2024-05-01 12:40:00"_s);
        pickUp.deliveryDate = u"2024-05-01 13:30:00"_s;
        pickUp.statusKitchen = OrderStatusKitchen::processing;
        pickUp.orderNumber = 7;
        PosOrder delivery2 = sample(u"g-deliv"_s, 2, u"2024-05-01 12:55:00"_s);
        delivery2.deliveryDate = u"2024-05-01 12:58:00"_s;
        delivery2.courierId = u"c1"_s;
        delivery2.statusKitchen = OrderStatusKitchen::delivery;
        delivery2.deliveryPrice = 3;
        // The order from an outside channel is the one that gets no lines below.
        PosOrder outside = sample(u"g-out"_s, 2, u"2024-05-01 13:01:00"_s);
        outside.externalSystem = u"marketplace"_s;
        PosOrder paid = sample(u"g-paid"_s, 0, u"2024-05-01 11:30:00"_s);
        paid.status = OrderStatus::paid;
        paid.statusKitchen = OrderStatusKitchen::ready;
        // The widest status of the list, on a row whose step is payment.
        PosOrder readyToPay = sample(u"g-ready"_s, 0, u"2024-05-01 11:50:00"_s);
        readyToPay.tableId = table.id;
        readyToPay.readyToPay = true;
        readyToPay.readyToPayDate = u"2024-05-01 12:45:00"_s;
        // Orders are written before their lines, which refer to them by id.
        for (const PosOrder &o : {yesterday, dineIn, pickUp, delivery2, outside, paid, readyToPay})
            runToEnd(DB::insertRows(u"pos_order"_s, {o.toJsonDB()}));
        line(yesterday.id, u"Tiramisu"_s, 6.5, 2);
        // With the water this order comes to 2 × 12.5 + 3 × 2.8 = 33.4.
        line(dineIn.id, u"Lasagne"_s, 12.5, 2);
        line(dineIn.id, u"Sparkling water"_s, 2.8, 3);
        line(pickUp.id, u"Margherita"_s, 9, 1);
        line(delivery2.id, u"Carbonara"_s, 11, 2);
        line(paid.id, u"Espresso"_s, 1.8, 2);
        line(readyToPay.id, u"Risotto"_s, 14, 1);

        ProviderTree::Options options;
        // The tree and the orders provider get the same clock as the cells, so that times are
        // measured from one moment throughout.
        options.clock = &clock;
        options.loadSession = false;
        options.syncIntervalMs = 3'600'000;
        tree = new ProviderTree(options, sheetScope());
        store = &OrdersProvider::addTo(*tree, clock);
        PosSession session;
        session.id = u"u-orders"_s;
        session.roleId = Role::manager;
        session.token = u"gallery"_s;
        session.expires = 4'000'000'000;
        session.restaurantId = kRestaurant;
        session.deviceId = u"gallery-device"_s;
        PosSync mark;
        mark.syncDate = 1;
        mark.syncType = PosSync::kSettings;
        // A manager works the till, so every row's step can be pressed.
        runToEnd(tree->session().saveSession(session));
        tree->restaurant().setSession(session);
        tree->restaurant().setLastSync(mark);
        store->setSession(session);
        settleDatabase();
        tree->restaurant().posConfig();
        tree->restaurant().waiters();
        runToEnd(tree->restaurant().getTables());
        // The loads are run to their end one after another, so that orders and counts are in place
        // when the screen is built.
        runToEnd(store->getOrders());
        runToEnd(store->getOrdersCounts());
        runToEnd(store->getOrdersCountsByType());
        settleDatabase();
    }
};

OrdersWorld &world()
{
    return perSheet<OrdersWorld>();
}

QWidget *listPage(bool openPrevious)
{
    OrdersWorld &w = world();
    auto *screen = new OrdersScreen(w.context, *w.tree);
    // The heading is clicked right after construction and without a null check, so OrdersScreen
    // must have created it by the time its constructor returns.
    if (openPrevious)
        screen->previousHeading()->click();
    return screen;
}

// The time and status cells and the action button in their states.
QWidget *cells()
{
    OrdersWorld &w = world();
    QList<QWidget *> parts;
    // The moments run from 13:03:30 back to two days earlier, so the same cell is seen at
    // different distances from the clock; the delivery times that follow do the same from 13:34:05
    // back to 11:00.
    parts << new OrderTime(w.clock, u"2024-05-01 13:03:30"_s)
          << new OrderTime(w.clock, u"2024-05-01 12:20:00"_s)
          << new OrderTime(w.clock, u"2024-05-01 10:00:00"_s)
          << new OrderTime(w.clock, u"2024-04-29 10:00:00"_s)
          << new OrderDeliveryTime(w.clock, u"2024-05-01 13:34:05"_s)
          << new OrderDeliveryTime(w.clock, u"2024-05-01 12:59:05"_s)
          << new OrderDeliveryTime(w.clock, u"2024-05-01 11:00:00"_s);
    using S = OrderStatus;
    using K = OrderStatusKitchen;
    // Five boxes vary the kitchen status of a new order; the other two show a paid order and one
    // that is ready to pay, the third value being that flag.
    const QList<std::tuple<S, K, bool>> states {{S::isNew, K::isNew, false}, {S::isNew, K::processing, false},
        {S::processed, K::isNew, true}, {S::paid, K::isNew, false}, {S::isNew, K::ready, false},
        {S::isNew, K::delivery, false}, {S::isNew, K::delivered, false}};
    for (const auto &[status, kitchen, ready] : states)
        parts << new OrderStatusBox(w.clock, status, kitchen, u"2024-05-01 12:30:00"_s, ready);
    PosOrder unpaid = sample(u"c-1"_s, 0, u"2024-05-01 12:00:00"_s);
    unpaid.dishes = u"Soup[oid]"_s;
    PosOrder paid = unpaid;
    paid.status = OrderStatus::paid;
    PosOrder delivery = unpaid;
    delivery.orderType = 2;
    delivery.statusKitchen = OrderStatusKitchen::ready;
    // The copies build on one another: enRoute is taken from delivery and so keeps order type 2,
    // while outside and courier start again from unpaid.
    PosOrder enRoute = delivery;
    enRoute.statusKitchen = OrderStatusKitchen::delivery;
    PosOrder outside = unpaid;
    outside.externalSystem = u"marketplace"_s;
    PosOrder courier = unpaid;
    courier.courierType = CourierType::external;
    // The action buttons three to a row: a courier chooser and its button
    // need the room the list's status column gives them.
    QList<QWidget *> buttons;
    for (const PosOrder &o : {unpaid, paid, delivery, enRoute, outside, courier})
        buttons << new OrderActionButton(*w.tree, nullptr, o);
    // Fourteen cells in rows of four leave two in the last row; the six buttons fill two rows of
    // three.
    return column(u"Order cells"_s, {grid(parts, 4), grid(buttons, 3)});
}

bool listed(QWidget *page)
{
    // The cast is unchecked, so this may be used only on sheets whose builder returns an
    // OrdersScreen, as both list sheets do.
    return !static_cast<OrdersScreen *>(page)->isBusy();
}

} // namespace

QList<Sheet> ordersSheets()
{
    // The lambdas fix the argument of listPage() and put off building the page until the sheet is
    // asked for. The cells sheet names no readiness test.
    return {
        alsoSmall(Sheet {u"orders_list"_s, [] { return listPage(false); }, {}, listed}),
        Sheet {u"orders_list_previous_open"_s, [] { return listPage(true); }, {}, listed},
        Sheet {u"orders_cells"_s, [] { return cells(); }, {}},
    };
}

} // namespace quelby::gallery
