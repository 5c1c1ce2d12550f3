/*
 * Builds the kitchen display sheets: all orders, the status board, the history and the start
 * dialog. A world made for each sheet inserts a small restaurant into the database, then creates a
 * provider tree and a kitchen store and gives both the same session. The page functions take the
 * tree, store and clock from that world, and the readiness check reads the store's counts from it.
 * Rows must be in place before the providers load, and the display type must be chosen before a
 * page is built.
 */
#include "db/db.h"
#include "gallery.h"
#include "helpers/clock.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_client.h"
#include "models/pos_delivery_config.h"
#include "models/pos_menu.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "models/pos_order_type.h"
#include "models/pos_session.h"
#include "models/pos_station.h"
#include "models/pos_sync.h"
#include "models/pos_table.h"
#include "models/pos_user.h"
#include "providers/kitchen_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/kitchen/history_kitchen_screen.h"
#include "screens/kitchen/order_item_action.h"
#include "screens/kitchen/orders_kitchen_screen.h"
#include "sheet_setup.h"
#include "widget/navigator.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

const QString kRestaurant = u"gallery-kitchen"_s;

// Two stations, three open orders with lines in every kitchen status, a
// multi-component dish, options and comments, and one order finished.
struct KitchenWorld
{
    // The start and end times of the lines are counted back from this clock, and the tree, the
    // store and the pages are given the same one, so the ages shown agree with the rows.
    LunchClock clock;
    ProviderTree *tree = nullptr;
    KitchenProvider *store = nullptr;

    // Top-level entries pass an empty parent and carry the station; the dishes pass station 0 and
    // are tied to such an entry by the parent id. "k-salad", for example, leads through "k-cold"
    // to station 2.
    void menuEntry(const QString &id, const QString &parent, const QString &name, qint64 station, bool option = false)
    {
        PosMenu m;
        m.id = id;
        m.restaurantId = kRestaurant;
        m.parentId = parent;
        m.name = name;
        m.stationId = station;
        m.isOption = option;
        m.price = 9;
        runToEnd(DB::insertRows(u"pos_menu"_s, {m.toJsonDB()}));
    }

    // minutesAgo is turned into a start time before the clock's now: 20 gives addSecs(-1200). A
    // parent id makes the line belong to another line of the order, as the extra parmesan "l1o"
    // does to the lasagne "l1".
    PosOrderItem line(const QString &orderId, const QString &id, const QString &menu, const QString &name,
        OrderItemStatusKitchen status, qint64 feed, int minutesAgo, const QString &parent = {})
    {
        PosOrderItem l;
        l.restaurantId = kRestaurant;
        l.orderId = orderId;
        l.localId = id;
        l.localParentId = parent;
        l.menuId = menu;
        l.name = name;
        l.quantity = 1;
        l.split = 1;
        l.statusKitchen = status;
        l.kitchenFeed = feed;
        l.kitchenStartDate = clock.now().addSecs(-60 * minutesAgo).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        // This relies on the order of the status codes: delivered and those above it get an end
        // time one minute ago, lower ones none. Line l4, delivered and started 30 minutes ago,
        // thus took 29 minutes.
        if (enumCode(status) >= enumCode(OrderItemStatusKitchen::delivered))
            l.kitchenEndDate = clock.now().addSecs(-60).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        return l;
    }

    KitchenWorld()
    {
        QList<Row> stations;
        // The ids 1 and 2 are the stations that "k-hot" and "k-cold" name further down, so they
        // have to change together.
        for (const auto &[id, name] : {std::pair {1, u"Hot kitchen"_s}, std::pair {2, u"Cold kitchen"_s}}) {
            PosStation s;
            s.id = id;
            s.restaurantId = kRestaurant;
            s.name = name;
            stations << s.toJsonDB();
        }
        runToEnd(DB::insertRows(u"pos_station"_s, stations));
        QList<Row> types;
        const QStringList names {u"Dining room"_s, u"Counter pick-up"_s, u"Courier delivery"_s};
        for (qint64 code = 0; code < 3; ++code) {
            PosOrderType t;
            t.id = 200 + code;
            t.restaurantId = kRestaurant;
            t.orderType = code;
            t.name = names[code];
            t.displayPos = true;
            types << t.toJsonDB();
        }
        runToEnd(DB::insertRows(u"pos_order_type"_s, types));
        PosDeliveryConfig delivery;
        delivery.id = u"dc-kitchen"_s;
        delivery.restaurantId = kRestaurant;
        delivery.active = true;
        delivery.activePickup = true;
        runToEnd(DB::insertRows(u"pos_delivery_config"_s, {delivery.toJsonDB()}));
        PosTable table;
        table.id = u"k-table"_s;
        table.restaurantId = kRestaurant;
        table.name = u"Terrace 12"_s;
        runToEnd(DB::insertRows(u"pos_table"_s, {table.toJsonDB()}));
        PosUser waiter(u"k-waiter"_s, u"Giulia"_s, Role::waiter, 1);
        runToEnd(DB::insertRows(u"pos_user"_s, {waiter.toJsonDB()}));
        PosClient client;
        client.id = u"k-client"_s;
        client.firstName = u"Alessandra"_s;
        runToEnd(DB::insertRows(u"pos_client"_s, {client.toJsonDB()}));

        menuEntry(u"k-hot"_s, {}, u"Mains"_s, 1);
        menuEntry(u"k-cold"_s, {}, u"Starters"_s, 2);
        menuEntry(u"k-lasagne"_s, u"k-hot"_s, u"Lasagne"_s, 0);
        menuEntry(u"k-risotto"_s, u"k-hot"_s, u"Mushroom risotto"_s, 0);
        menuEntry(u"k-menu"_s, u"k-hot"_s, u"Lunch menu"_s, 0);
        menuEntry(u"k-parmesan"_s, u"k-hot"_s, u"Extra parmesan"_s, 0, true);
        menuEntry(u"k-salad"_s, u"k-cold"_s, u"Caprese salad"_s, 0);

        using S = OrderItemStatusKitchen;
        PosOrder dineIn(u"k-dine"_s);
        dineIn.orderType = 0;
        dineIn.tableId = table.id;
        dineIn.userId = waiter.id;
        dineIn.comment = u"Guest allergic to nuts, please check every dish"_s;
        PosOrder pickUp(u"k-pick"_s);
        pickUp.orderType = 1;
        pickUp.orderNumber = 7;
        pickUp.clientId = client.id;
        PosOrder deliveryOrder(u"k-deliv"_s);
        deliveryOrder.orderType = 2;
        deliveryOrder.orderNumber = 123;
        deliveryOrder.clientId = client.id;
        deliveryOrder.userId = waiter.id;
        int n = 0;
        // The loop goes through pointers so that the orders themselves are changed, not copies. n
        // counts up from 0, which gives the codes A-101, A-102 and A-103 in the order of the list.
        for (PosOrder *o : {&dineIn, &pickUp, &deliveryOrder}) {
            o->restaurantId = kRestaurant;
            o->code = u"A-"_s + QString::number(101 + n++);
            o->created = u"2024-05-01 12:30:00"_s;
            o->statusKitchen = OrderStatusKitchen::processing;
            runToEnd(DB::insertRows(u"pos_order"_s, {o->toJsonDB()}));
        }
        // The dine-in order has lines that are new, processing, ready and delivered, and the
        // delivery order adds a cancelled one. The feed values 0, 1 and 2 are spread over the
        // lines too. The changes below go by position, so a line inserted in the middle would
        // shift them.
        QList<PosOrderItem> lines {
            line(dineIn.id, u"l1"_s, u"k-lasagne"_s, u"Lasagne"_s, S::isNew, 1, 20),
            line(dineIn.id, u"l1o"_s, u"k-parmesan"_s, u"Extra parmesan"_s, S::isNew, 1, 20, u"l1"_s),
            line(dineIn.id, u"l2"_s, u"k-risotto"_s, u"Mushroom risotto"_s, S::processing, 1, 8),
            line(dineIn.id, u"l3"_s, u"k-lasagne"_s, u"Lasagne"_s, S::ready, 2, 5),
            line(dineIn.id, u"l4"_s, u"k-risotto"_s, u"Mushroom risotto"_s, S::delivered, 2, 30),
            line(pickUp.id, u"p1"_s, u"k-menu"_s, u"Lunch menu[nbsp]Lasagne"_s, S::isNew, 0, 3),
            line(pickUp.id, u"p2"_s, u"k-menu"_s, u"Lunch menu[nbsp]Caprese salad"_s, S::isNew, 0, 3),
            line(pickUp.id, u"p3"_s, u"k-salad"_s, u"Caprese salad"_s, S::isNew, 0, 2),
            line(deliveryOrder.id, u"d1"_s, u"k-risotto"_s, u"Mushroom risotto"_s, S::processing, 0, 12),
            line(deliveryOrder.id, u"d2"_s, u"k-lasagne"_s, u"Lasagne"_s, S::cancelled, 0, 12),
        };
        // Position 2 is the risotto "l2", as the option "l1o" takes position 1.
        lines[2].comment = u"No butter"_s;
        // Positions 5 and 6 are "p1" and "p2". They share the component id and the menu id, which
        // ties them together as one lunch menu, while menuSubId names the dish that each of them
        // stands for.
        lines[5].componentId = u"k-combo"_s;
        lines[5].menuSubId = u"k-lasagne"_s;
        lines[6].componentId = u"k-combo"_s;
        lines[6].menuSubId = u"k-salad"_s;
        // Position 7 is the separate salad "p3", the one line with a weight.
        lines[7].weight = 250;
        for (const PosOrderItem &l : std::as_const(lines))
            runToEnd(DB::insertRows(u"pos_order_item"_s, {l.toJsonDB()}));

        ProviderTree::Options options;
        options.clock = &clock;
        options.loadSession = false;
        options.syncIntervalMs = 3'600'000;
        tree = new ProviderTree(options, sheetScope());
        // Fed by hand: the process's current session belongs to other sheets.
        auto kitchen = std::make_unique<KitchenProvider>(clock, nullptr);
        // The plain pointer has to be taken before the move in the next statement, which leaves
        // kitchen empty. From then on the tree owns the store.
        store = kitchen.get();
        // The update function is empty, so the tree passes nothing on to the store; that is why
        // setSession is called on the store directly below.
        tree->addDependent(std::move(kitchen), [](QObject &, const ProviderTree &) {});
        PosSession session;
        session.id = u"u-kitchen"_s;
        session.roleId = Role::kitchen;
        session.token = u"gallery"_s;
        session.expires = 4'000'000'000;
        session.restaurantId = kRestaurant;
        session.deviceId = u"gallery-device"_s;
        PosSync mark;
        mark.syncDate = 1;
        mark.syncType = PosSync::kSettings;
        tree->restaurant().setSession(session);
        tree->restaurant().setLastSync(mark);
        store->setSession(session);
        // Work begun by handing over the sessions ends here, before the restaurant's data is
        // loaded step by step.
        settleDatabase();
        // Stations, types, tables, delivery settings, waiters and menu are loaded now, so a page
        // can name them at once. The orders are not loaded here; that is left to the store and the
        // page once a type is chosen.
        runToEnd(tree->restaurant().getStations());
        runToEnd(tree->restaurant().getOrderTypes());
        runToEnd(tree->restaurant().getTables());
        runToEnd(tree->restaurant().getDeliveryConfig());
        runToEnd(tree->restaurant().getWaiters());
        runToEnd(tree->restaurant().getMenu());
        settleDatabase();
    }
};

KitchenWorld &world()
{
    return perSheet<KitchenWorld>();
}

// The type is set on the store of the sheet's own world, so a board in one sheet does not carry
// over to the next sheet's orders.
QWidget *display(qint64 type)
{
    KitchenWorld &w = world();
    w.store->setTypeId(type);
    w.store->setType(type);
    // The load the type starts ends before the page starts its own: its
    // answer, for no station yet, must not land over the page's.
    settleDatabase();
    return new OrdersKitchenScreen(*w.tree, w.clock, {});
}

// The cast is unchecked, so this check may be paired only with pages derived from KitchenPage, the
// history screen included.
bool loaded(QWidget *page)
{
    auto *screen = static_cast<KitchenPage *>(page);
    // Not being busy is not enough: a page with neither cards nor an empty state has not been
    // filled yet, so it is asked again later.
    if (screen->isBusy() || (!screen->emptyState() && screen->cards().isEmpty()))
        return false;
    // The counts of the filter's tabs come in by loads of their own: every
    // sheet shows orders, so the count of all of them is above 0 once in.
    settleDatabase();
    // A missing count reads as 0, so the page stays not ready until the count has arrived.
    return world().store->countsType().value(KitchenProvider::kAll, 0) > 0;
}

// The start dialog of the first line of the dine-in order: a lasagne with
// extra parmesan.
void openStart(Navigator *navigator)
{
    KitchenWorld &w = world();
    // The line is put together by hand rather than read from the store. Its order and line ids
    // match the inserted "l1", but the comment exists only here, to give the dialog one to show.
    PosOrderItem line;
    line.orderId = u"k-dine"_s;
    line.localId = u"l1"_s;
    line.menuId = u"k-lasagne"_s;
    line.name = u"Lasagne"_s;
    line.quantity = 1;
    line.comment = u"One without cheese"_s;
    line.statusKitchen = OrderItemStatusKitchen::isNew;
    auto *action = new OrderItemAction(
        {w.tree, w.store, &w.clock}, line, OrderStatus::isNew, 0, navigator->currentPage());
    // The action widget is needed just to open its dialog; left visible, it could appear on top of
    // the page behind it.
    action->hide();
    action->openStart();
}

} // namespace

// The first and last sheets build the same page and differ only in openStart. The history sheet
// sets no type on the store before its screen is made.
QList<Sheet> kitchenSheets()
{
    return {
        Sheet {u"kitchen_orders"_s, [] { return display(KitchenProvider::kAll); }, {}, loaded},
        Sheet {u"kitchen_status_board"_s, [] { return display(KitchenProvider::kBoard); }, {}, loaded},
        Sheet {u"kitchen_history"_s, [] { return new HistoryKitchenScreen(*world().tree, world().clock); }, {},
            loaded},
        Sheet {u"kitchen_start_dialog"_s, [] { return display(KitchenProvider::kAll); }, openStart, loaded},
    };
}

} // namespace quelby::gallery
