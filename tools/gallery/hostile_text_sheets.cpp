// The screens that show what the server, the staff or a customer wrote, with
// texts that look like markup, are very long or change the writing direction:
// every one must show as the letters it is, in a row of a normal size.
#include "db/db.h"
#include "gallery.h"
#include "helpers/clock.h"
#include "models/pos_area.h"
#include "models/pos_client.h"
#include "models/pos_delivery_config.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "models/pos_order_type.h"
#include "models/pos_restaurant.h"
#include "models/pos_session.h"
#include "models/pos_sync.h"
#include "models/pos_table.h"
#include "models/pos_user.h"
#include "orders/order_provider.h"
#include "providers/history_provider.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/customers/customer_info.h"
#include "screens/history/history_list.h"
#include "screens/history/history_receipt.h"
#include "screens/history/history_screen.h"
#include "screens/kitchen/order_comment.h"
#include "screens/online/online_cart_controls.h"
#include "screens/orders/orders_screen.h"
#include "services/app_context.h"
#include "sheet_setup.h"
#include "widget/dialogs.h"
#include "widget/navigator.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"

#include <QCoreApplication>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

// Put on the rows below and on the session alike, so that what the providers load for the
// session's restaurant is what this world inserted.
const QString kRestaurant = u"gallery-hostile"_s;

// The texts of one sheet, each where the server or the staff put it.
struct Texts
{
    QString firstName;
    QString lastName;
    QString channel;
    QString table;
    QString waiter;
    QString comment;
    QString message;
};

// There is one slot for the whole process. The wrapper in sheetsWith fills it just before a page
// is made, and the HostileWorld constructor, detailsPage and openMessages read it afterwards, so
// two sheets with different texts cannot be built side by side.
Texts &texts()
{
    static Texts shown;
    return shown;
}

// The code takes the last character of the id, so "o-3" becomes "H-3"; ids must end in different
// characters for the codes to differ. The user id is that of the waiter inserted by HostileWorld,
// which is how the waiter's text reaches the orders.
PosOrder sample(const QString &id, qint64 type, const QString &created)
{
    PosOrder o(id);
    o.restaurantId = kRestaurant;
    o.orderType = type;
    o.code = u"H-"_s + id.right(1);
    o.created = created;
    o.updated = created;
    o.userId = u"u-hostile"_s;
    o.syncDate = 1;
    return o;
}

// One restaurant whose customer, table, waiter, order comment and outside
// channel carry the texts of the sheet, with open orders for the start page
// and paid ones for the history.
struct HostileWorld
{
    // The tree's options hold the address of this clock, so the world must stay where it is for as
    // long as the tree is in use.
    LunchClock clock;
    AppContext context;
    // These four are plain pointers that the world does not delete: the tree is created with
    // sheetScope(), and the other three point at what the addTo calls return for that tree.
    ProviderTree *tree = nullptr;
    OrdersProvider *orders = nullptr;
    HistoryProvider *history = nullptr;
    OrderProvider *engine = nullptr;

    // The order matters: first the rows, then the tree and its providers, then the session, and
    // last the loads, which can find only what is already in the database.
    HostileWorld()
    {
        // The texts are read here once and copied into rows. Changing texts() after the world
        // exists alters neither the database nor what the providers have loaded.
        const Texts &t = texts();
        context.setClock(clock);
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        restaurant.name = u"Trattoria"_s;
        restaurant.currency = u"EUR"_s;
        restaurant.country = u"ES"_s;
        restaurant.enableExternalDelivery = true;
        restaurant.externalDeliveryPos = true;
        runToEnd(DB::insertRows(u"pos_restaurant"_s, {restaurant.toJsonDB()}));
        PosDeliveryConfig delivery;
        delivery.id = u"dc-hostile"_s;
        delivery.restaurantId = kRestaurant;
        delivery.active = true;
        delivery.activePickup = true;
        runToEnd(DB::insertRows(u"pos_delivery_config"_s, {delivery.toJsonDB()}));
        QList<Row> types;
        const QStringList names {u"Dining room service"_s, u"Counter pick-up"_s, u"Courier delivery"_s};
        // The loop value is the type's code, its offset from id 300 and its index into names: code
        // 2 gives id 302 and "Courier delivery". The orders below refer to the same codes through
        // sample's second argument.
        for (qint64 code = 0; code < 3; ++code) {
            PosOrderType type;
            type.id = 300 + code;
            type.restaurantId = kRestaurant;
            type.orderType = code;
            type.name = names[code];
            type.displayPos = true;
            types << type.toJsonDB();
        }
        runToEnd(DB::insertRows(u"pos_order_type"_s, types));
        PosArea area;
        area.id = u"area-hostile"_s;
        area.restaurantId = kRestaurant;
        area.name = u"Terrace"_s;
        runToEnd(DB::insertRows(u"pos_area"_s, {area.toJsonDB()}));
        PosTable table;
        table.id = u"table-hostile"_s;
        table.restaurantId = kRestaurant;
        table.areaId = area.id;
        table.name = t.table;
        table.num = 4;
        runToEnd(DB::insertRows(u"pos_table"_s, {table.toJsonDB()}));
        PosUser waiter(u"u-hostile"_s, t.waiter, Role::manager, 1);
        waiter.restaurantIds = {kRestaurant};
        runToEnd(DB::insertRows(u"pos_user"_s, {waiter.toJsonDB()}));
        PosClient client;
        client.id = u"client-hostile"_s;
        client.restaurantId = kRestaurant;
        client.firstName = t.firstName;
        client.lastName = t.lastName;
        client.comment = t.comment;
        client.fiscalName = t.lastName;
        client.email = u"guest@example.test"_s;
        runToEnd(DB::insertRows(u"pos_client"_s, {client.toJsonDB()}));

        // The three open orders keep the default status. This one carries the table, customer and
        // comment texts together, while the pick-up order has the customer and a number, and the
        // outside order has the channel.
        PosOrder dineIn = sample(u"o-1"_s, 0, u"2024-05-01 12:10:00"_s);
        dineIn.tableId = table.id;
        dineIn.clientId = client.id;
        dineIn.comment = t.comment;
        PosOrder pickUp = sample(u"o-2"_s, 1, u"2024-05-01 12:40:00"_s);
        pickUp.clientId = client.id;
        pickUp.orderNumber = 7;
        PosOrder outside = sample(u"o-3"_s, 2, u"2024-05-01 13:01:00"_s);
        outside.externalSystem = t.channel;
        outside.clientId = client.id;
        PosOrder paid = sample(u"o-4"_s, 0, u"2024-05-01 11:30:00"_s);
        paid.tableId = table.id;
        paid.clientId = client.id;
        paid.comment = t.comment;
        // Paid and processed together set this order and o-5 apart from the open ones. It repeats
        // the table, customer and comment of o-1, so the history gets the same texts as the start
        // page.
        paid.status = OrderStatus::paid;
        paid.statusKitchen = OrderStatusKitchen::processed;
        PosOrder paidOutside = sample(u"o-5"_s, 2, u"2024-05-01 11:40:00"_s);
        paidOutside.externalSystem = t.channel;
        paidOutside.status = OrderStatus::paid;
        paidOutside.statusKitchen = OrderStatusKitchen::processed;
        // Each order gets one line whose local id comes from the order's id, such as "o-4-line",
        // so the lines stay distinct. The braces copy the orders, which is fine because none is
        // changed after this point.
        for (const PosOrder &o : {dineIn, pickUp, outside, paid, paidOutside}) {
            runToEnd(DB::insertRows(u"pos_order"_s, {o.toJsonDB()}));
            PosOrderItem line;
            line.restaurantId = kRestaurant;
            line.orderId = o.id;
            line.localId = o.id + u"-line"_s;
            line.name = u"Lasagne"_s;
            line.price = 12.5;
            line.quantity = 1;
            line.split = 1;
            line.printed = true;
            runToEnd(DB::insertRows(u"pos_order_item"_s, {line.toJsonDB()}));
        }

        ProviderTree::Options options;
        options.clock = &clock;
        // The session is handed over by hand further down, so the tree is told not to load one
        // itself.
        options.loadSession = false;
        // 3,600,000 ms is one hour, far longer than drawing a sheet should take.
        options.syncIntervalMs = 3'600'000;
        tree = new ProviderTree(options, sheetScope());
        // This has to come before saveSession below: with the connection in place, a change of the
        // session would call updateSync on the tree in the middle of the setup.
        QObject::disconnect(&tree->session(), &SessionProvider::changed, tree, &ProviderTree::updateSync);
        orders = &OrdersProvider::addTo(*tree, clock);
        history = &HistoryProvider::addTo(*tree, clock);
        engine = &OrderProvider::addTo(*tree, clock);
        PosSession session;
        session.id = u"u-hostile"_s;
        session.roleId = Role::manager;
        session.token = u"gallery"_s;
        session.expires = 4'000'000'000;
        session.restaurantId = kRestaurant;
        session.deviceId = u"gallery-device"_s;
        PosSync mark;
        mark.syncDate = 1;
        mark.syncType = PosSync::kSettings;
        // The session is saved to the end first; then the restaurant, orders, history and order
        // providers are each given the same one directly. A provider left out here would have no
        // session from this setup.
        runToEnd(tree->session().saveSession(session));
        tree->restaurant().setSession(session);
        tree->restaurant().setLastSync(mark);
        orders->setSession(session);
        history->setSession(session);
        engine->setSession(session);
        // Lets the database work begun so far finish, so that a late answer does not mix with the
        // loads below.
        settleDatabase();
        RestaurantProvider &r = tree->restaurant();
        // The results of these three calls are dropped: they are made for the loading they set
        // off, which the settleDatabase after them waits for.
        r.posConfig();
        r.clientGroups();
        r.deliveryConfig();
        settleDatabase();
        // Each load runs to its end before the next starts, the restaurant's data before the
        // orders and their counts, so the page built afterwards meets filled providers.
        runToEnd(r.getRestaurant());
        runToEnd(r.getTables());
        runToEnd(r.getOrderTypes());
        runToEnd(r.getWaiters());
        runToEnd(orders->getOrders());
        runToEnd(orders->getOrdersCounts());
        runToEnd(orders->getOrdersCountsByType());
        settleDatabase();
    }
};

// The page functions of a sheet reach their data through this. Since the constructor reads
// texts(), the first call for a sheet must come after the texts are set.
HostileWorld &world()
{
    return perSheet<HostileWorld>();
}

QWidget *ordersPage()
{
    HostileWorld &w = world();
    return new OrdersScreen(w.context, *w.tree);
}

QWidget *customerPage()
{
    HostileWorld &w = world();
    auto *page = new QWidget;
    page->setObjectName(u"hostilePage"_s);
    page->setAttribute(Qt::WA_StyledBackground);
    // The selector by object name keeps the background on this widget; a bare background rule
    // would also apply to the child widgets and hide their own look.
    page->setStyleSheet(u"#hostilePage { background: %1; }"_s.arg(Theme::background.name()));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(10, 10, 10, 10);
    // The card sits one level below the page, which is why customerReady searches for it instead
    // of casting the page.
    column->addWidget(new CustomerInfo(*w.tree, *w.engine, {.clientId = u"client-hostile"_s}), 1);
    return page;
}

QWidget *historyPage()
{
    HostileWorld &w = world();
    // Selected before the screen is built, so the receipt has an order to show. o-4 is the paid
    // order with the table, customer and comment texts; the other paid one, o-5, carries the
    // channel.
    w.history->setSelected(u"o-4"_s);
    return new HistoryScreen(w.context, *w.tree);
}

// The online order's bar (table and outside channel), a kitchen comment and
// a server's message in a dialog and a snack bar.
QWidget *detailsPage()
{
    // The world is needed here just for the tree that the bar takes. The texts go straight into
    // the widgets, without passing through the database.
    HostileWorld &w = world();
    const Texts &t = texts();
    auto *page = new QWidget;
    page->setObjectName(u"hostilePage"_s);
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(u"#hostilePage { background: %1; }"_s.arg(Theme::background.name()));
    auto *column = new QVBoxLayout(page);
    auto *bar = new TableAppBar(*w.tree);
    bar->setTitle(t.table, t.channel);
    column->addWidget(bar);
    column->addWidget(new OrderComment(t.comment));
    // The stretch takes the height left over, so the bar and the comment get the height they ask
    // for and are not pulled apart to fill the page.
    column->addStretch(1);
    return page;
}

// Both the dialog and the snack bar get the same message. It is read when the sheet is opened,
// after the page's wrapper has set the texts.
void openMessages(Navigator *navigator)
{
    const QString message = texts().message;
    showMessageDialog(navigator, message, u"OK"_s);
    SnackBar::open(navigator, message);
}

// The cast is unchecked: it holds because sheetsWith pairs this check with ordersPage. The same
// goes for historyReady and historyPage.
bool ordersReady(QWidget *page)
{
    return !static_cast<OrdersScreen *>(page)->isBusy();
}

bool historyReady(QWidget *page)
{
    auto *screen = static_cast<HistoryScreen *>(page);
    // The list and the receipt are checked separately, since one may be finished while the other
    // still loads. Any receipt state other than loading counts as ready.
    return !screen->list()->isLoading() && screen->receipt()->shown() != HistoryReceipt::Shown::loading;
}

bool customerReady(QWidget *page)
{
    const auto *card = page->findChild<CustomerInfo *>();
    // A page without a card counts as ready, so that waiting on it can end.
    return !card || !card->loading();
}

QList<Sheet> sheetsWith(const QString &prefix, const Texts &shown)
{
    // The wrapper keeps its own copy of the texts and sets them when the sheet is made, not when
    // the list is built; lists with different texts can therefore exist together. The texts must
    // be set before make(), which may build the world from them.
    const auto with = [shown](QWidget *(*make)()) {
        return [shown, make] {
            texts() = shown;
            return make();
        };
    };
    return {
        Sheet {prefix + u"_orders"_s, with(ordersPage), {}, ordersReady},
        Sheet {prefix + u"_customer"_s, with(customerPage), {}, customerReady},
        Sheet {prefix + u"_history"_s, with(historyPage), {}, historyReady},
        Sheet {prefix + u"_details"_s, with(detailsPage), openMessages, {}, {.message = true}},
    };
}

} // namespace

// The braces fill the seven fields of Texts by position. A field added there would stay empty here
// until another text is added.
QList<Sheet> hostileTextSheets(const QString &text)
{
    return sheetsWith(u"hostile_one"_s, {text, text, text, text, text, text, text});
}

// The table name starts with a right-to-left override, so "elbat" is displayed as "table", and it
// holds a zero-width space before the 4. The waiter's name hides a zero-width space and a joiner.
// The comment is 10,000 letters without a space, which leaves word wrapping no place to break; the
// message mixes markup with right-to-left letters.
QList<Sheet> hostileTextSheets()
{
    // Each place with another of the texts that once broke a screen.
    return sheetsWith(u"hostile_text"_s,
        {.firstName = u"<img src=/dev/zero>"_s,
            .lastName = u"<b>x</b>"_s,
            .channel = u"<img src=x width=20000 height=20000>"_s,
            .table = u"\u202Eelbat"_s + u"\u200B4"_s,
            .waiter = u"Wen\u200Bdy\u200D"_s,
            .comment = QString(10'000, u'w'),
            .message = u"<img src=/etc/hostname> \u05E9\u05DC\u05D5\u05DD <b>x</b>"_s});
}

} // namespace quelby::gallery
