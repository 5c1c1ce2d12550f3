/*
 * Builds the gallery pictures of the actions on an open order: the actions menu, the print
 * buttons, the comment and kitchen dialogs, and the form and screen of a single line. The builders
 * get their data from ActionsWorld, reached through world(). Its constructor works in a fixed
 * order: it writes the database rows, creates the provider tree and the order engine, hands them a
 * session, and then loads what the widgets read. The dialog sheets put up a blank page first and
 * open the dialog from their Navigator step.
 */
#include "db/db.h"
#include "gallery.h"
#include "helpers/async.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_menu.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "models/pos_restaurant.h"
#include "models/pos_session.h"
#include "models/pos_station.h"
#include "models/pos_sync.h"
#include "models/printer_settings.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/order/comment_form.h"
#include "screens/order/kitchen_form.h"
#include "screens/order/order_actions.h"
#include "screens/order/order_item_form.h"
#include "screens/order/order_item_screen.h"
#include "screens/order/print_button.h"
#include "services/app_context.h"
#include "sheet_setup.h"
#include "stores/kitchen_ticket_journal.h"
#include "widget/dialogs.h"
#include "widget/navigator.h"
#include "widget/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

const QString kRestaurant = u"gallery-actions"_s;
const QString kRoot = QStringView(kZeroUuid).toString();

// Runs four rounds of waiting for a trivial query and then delivering posted events, so that a
// load whose result triggers another load can get through as well. Four is a fixed number of
// rounds, not a test that the work is finished; a longer chain would need more.
void drain()
{
    for (int i = 0; i < 4; ++i) {
        QCoro::waitFor(DB::rawQuery({}, u"SELECT 1"_s));
        QCoreApplication::sendPostedEvents();
    }
}

// Makes a pos_menu row for any level of the menu, the level being set by the parent: ga-c1 hangs
// from kRoot, ga-p1 from ga-c1 and the extra ga-e1 from ga-p1. Only the two categories pass a
// station; products and extras keep 0.
PosMenu menuEntry(
    const QString &id, const QString &parent, const QString &name, double price, qint64 station = 0)
{
    PosMenu m;
    m.id = id;
    m.restaurantId = kRestaurant;
    m.parentId = parent;
    m.name = name;
    m.price = price;
    m.stationId = station;
    return m;
}

// A restaurant with a kitchen and a bar station, two printers, a pizza with
// extras, and one table order whose lines are partly in the kitchen.
struct ActionsWorld
{
    AppContext context;
    ProviderTree *tree = nullptr;
    OrderProvider *engine = nullptr;
    OrderCalls calls;
    // Copies of the inserted lines, kept because their localId is generated at run time and the
    // item form and item screen need the same lines that are in the database.
    PosOrderItem pizza;
    PosOrderItem soup;

    ActionsWorld()
    {
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        restaurant.name = u"Trattoria"_s;
        restaurant.currency = u"EUR"_s;
        restaurant.country = u"IT"_s;
        runToEnd(DB::insertRows(u"pos_restaurant"_s, {restaurant.toJsonDB()}));
        runToEnd(DB::insertRows(u"pos_config"_s,
            {{{u"id"_s, u"c-actions"_s}, {u"restaurant_id"_s, kRestaurant}, {u"show_floor_plan"_s, 1},
                {u"show_guest_count"_s, 1}}}));
        QList<Row> stations;
        for (const auto &[id, name] :
            QList<std::pair<qint64, QString>> {{901, u"Kitchen"_s}, {902, u"Bar"_s}}) {
            PosStation s;
            s.id = id;
            s.restaurantId = kRestaurant;
            s.name = name;
            stations.append(s.toJsonDB());
        }
        runToEnd(DB::insertRows(u"pos_station"_s, stations));
        QList<Row> printers;
        for (const auto &[id, kitchen] : QList<std::pair<qint64, bool>> {{901, true}, {902, false}}) {
            PrinterSettings p(kitchen ? QList<qint64> {901} : QList<qint64> {});
            p.id = id;
            p.printer = true;
            p.isKitchen = kitchen;
            p.printerWifi = u"127.0.0.1"_s;
            printers.append(p.toJsonDB());
        }
        runToEnd(DB::insertRows(u"pos_printer_config"_s, printers));

        PosMenu pizzaMenu = menuEntry(u"ga-p1"_s, u"ga-c1"_s, u"Pizza Margherita"_s, 9.5);
        pizzaMenu.additionsLimit = 3;
        QList<Row> menu;
        for (const PosMenu &m : {menuEntry(u"ga-c1"_s, kRoot, u"Pizzas"_s, 0, 901),
                 menuEntry(u"ga-c2"_s, kRoot, u"Drinks"_s, 0, 902), pizzaMenu,
                 menuEntry(u"ga-p2"_s, u"ga-c1"_s, u"Minestrone soup"_s, 6),
                 menuEntry(u"ga-p3"_s, u"ga-c2"_s, u"Sparkling water"_s, 2.5),
                 menuEntry(u"ga-e1"_s, u"ga-p1"_s, u"Mozzarella"_s, 1.5),
                 menuEntry(u"ga-e2"_s, u"ga-p1"_s, u"Olives"_s, 1),
                 menuEntry(u"ga-e3"_s, u"ga-p1"_s, u"Basil"_s, 0.5)})
            menu.append(m.toJsonDB());
        runToEnd(DB::insertRows(u"pos_menu"_s, menu));

        PosOrder order(newTimeUuid());
        order.restaurantId = kRestaurant;
        order.tableId = u"ga-t1"_s;
        order.code = u"T-7"_s;
        order.created = u"2024-05-01 13:00:00"_s;
        runToEnd(DB::insertRows(u"pos_order"_s, {order.toJsonDB()}));
        // Inserts a line and returns it, so that the caller can pass on its localId: the
        // mozzarella is tied to the pizza that way, which is why the pizza has to be added first.
        const auto add = [&order](const QString &menuId, const QString &name, double price, qint64 quantity,
                             OrderItemStatusKitchen kitchen, const QString &parent = {}) {
            PosOrderItem item(menuId, name, price, quantity, 1);
            item.orderId = order.id;
            item.restaurantId = kRestaurant;
            item.localId = newTimeUuid();
            item.localParentId = parent;
            item.statusKitchen = kitchen;
            // Derived from the kitchen status so that the two cannot disagree: the soup is
            // processing and counts as printed, the pizza and the water are none and do not.
            item.printed = kitchen != OrderItemStatusKitchen::none;
            if (parent.isEmpty())
                item.comment = menuId == u"ga-p1"_s ? u"Well done, cut in eight"_s : QString();
            runToEnd(DB::insertRows(u"pos_order_item"_s, {item.toJsonDB()}));
            return item;
        };
        pizza = add(u"ga-p1"_s, u"Pizza Margherita"_s, 9.5, 2, OrderItemStatusKitchen::none);
        add(u"ga-e1"_s, u"Mozzarella"_s, 1.5, 2, OrderItemStatusKitchen::none, pizza.localId);
        soup = add(u"ga-p2"_s, u"Minestrone soup"_s, 6, 1, OrderItemStatusKitchen::processing);
        const PosOrderItem water
            = add(u"ga-p3"_s, u"Sparkling water"_s, 2.5, 3, OrderItemStatusKitchen::none);
        // The pizza's last ticket failed, the water's may have printed: the
        // kitchen form marks both.
        for (const auto &[line, state] : QList<std::pair<PosOrderItem, KitchenTicketState>> {
                 {pizza, KitchenTicketState::failed}, {water, KitchenTicketState::uncertain}}) {
            // record() returns SQL and arguments, which rawUpdate then executes. The device id has
            // to be the one set in the session below, or the marks would belong to another device.
            const KitchenTicketJournal::Statement mark
                = KitchenTicketJournal::record(u"gallery-device"_s, order.id, line, state);
            QCoro::waitFor(DB::rawUpdate(mark.sql, mark.args));
        }

        PosSession session;
        session.id = u"u-actions"_s;
        session.roleId = Role::manager;
        session.token = u"gallery"_s;
        session.expires = 4'000'000'000;
        session.restaurantId = kRestaurant;
        session.deviceId = u"gallery-device"_s;
        ProviderTree::Options options;
        // The session is set by hand below, so none is loaded here; the sync interval is one hour
        // (3,600,000 ms), far longer than a sheet takes to draw.
        options.loadSession = false;
        options.syncIntervalMs = 3'600'000;
        tree = new ProviderTree(options, sheetScope());
        // Cuts the link by which a session change would call updateSync. This can only be done
        // once the tree exists.
        QObject::disconnect(&tree->session(), &SessionProvider::changed, tree, &ProviderTree::updateSync);
        engine = &OrderProvider::addTo(*tree, context.clock());
        PosSync mark;
        mark.syncDate = 1;
        mark.syncType = PosSync::kSettings;
        tree->restaurant().setSession(session);
        tree->restaurant().setLastSync(mark);
        engine->setSession(session);
        drain();
        RestaurantProvider &r = tree->restaurant();
        // The return values are ignored: the calls are made to start the loads, and the drain
        // after them lets the results arrive before a widget asks.
        r.posConfig();
        r.menu();
        r.stations();
        r.printers();
        drain();
        runToEnd(r.getRestaurant());
        // Makes this the engine's current order; the comment sheet later reads its id through
        // engine->orderId().
        runToEnd(engine->getOrder(order.id, RestaurantIntegration::menuOrder, true, u"ga-t1"_s));
    }
};

ActionsWorld &world()
{
    return perSheet<ActionsWorld>();
}

// Puts the widget at the top left on a page filled with the theme's background. The id selector
// keeps that background off the child widgets, and WA_StyledBackground makes a plain QWidget paint
// it. The layout gives the inner widget to the page, which then deletes it with itself.
QWidget *onGreen(QWidget *inner)
{
    auto *page = new QWidget;
    page->setObjectName(u"actionsPage"_s);
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(u"#actionsPage { background: %1; }"_s.arg(Theme::background.name()));
    auto *column = new QVBoxLayout(page);
    column->addWidget(inner, 0, Qt::AlignLeft | Qt::AlignTop);
    column->addStretch(1);
    return page;
}

QWidget *actionsMenu(OrderActions::Mode mode)
{
    ActionsWorld &w = world();
    auto *holder = new QWidget;
    auto *actions = new OrderActions(w.context, *w.tree, *w.engine, w.calls, holder);
    // OrderActions only supplies the list here. It is a child of holder but not in its layout, so
    // it is hidden to keep it out of the picture. The mode has to be set before buildList() runs,
    // since the list is built once.
    actions->hide();
    actions->setMode(mode);
    auto *row = new QVBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(actions->buildList());
    return onGreen(holder);
}

QWidget *buttons()
{
    ActionsWorld &w = world();
    auto *bar = new QWidget;
    bar->setObjectName(u"buttonsBar"_s);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(u"#buttonsBar { background: %1; }"_s.arg(Theme::main.name()));
    auto *row = new QHBoxLayout(bar);
    row->addWidget(new OrderActions(w.context, *w.tree, *w.engine, w.calls));
    row->addWidget(new PrintButton(w.context, *w.tree, *w.engine, false));
    row->addWidget(new PrintButton(w.context, *w.tree, *w.engine, true));
    row->addStretch(1);
    return onGreen(bar);
}

QWidget *blank()
{
    // Called for its effect: the rows and providers are in place before the dialog step runs.
    world();
    return onGreen(new QWidget);
}

} // namespace

QList<Sheet> orderActionsSheets()
{
    return {
        {u"order_actions_menu"_s, [] { return actionsMenu(OrderActions::Mode::items); }, {}},
        {u"order_actions_guests"_s, [] { return actionsMenu(OrderActions::Mode::guestCount); }, {}},
        {u"order_print_buttons"_s, buttons, {}},
        {u"order_comment_form"_s, blank,
            [](Navigator *n) {
                ActionsWorld &w = world();
                auto *form = new CommentForm(
                    *w.engine, w.engine->orderId(), u"Birthday table, bring the cake at 21:00"_s);
                // A function rather than a string, because it is used twice: called now for the
                // title and passed on as titleText. Context and source text together are the
                // lookup key of the translation, so the leading space must stay.
                const auto title
                    = [] { return QCoreApplication::translate("quelby::OrderActions", " Receipt comment"); };
                fireAndForget(
                    showFormDialog(n->currentPage(), title(), form, {.titleText = title, .height = 400}),
                    u"gallery comment"_s);
            }},
        {u"order_kitchen_form"_s, blank,
            [](Navigator *n) {
                ActionsWorld &w = world();
                auto *form = new KitchenForm(*w.tree, *w.engine, {.hasPrinters = true});
                const auto title
                    = [] { return QCoreApplication::translate("quelby::PrintButton", "Send to kitchen"); };
                fireAndForget(
                    showFormDialog(n->currentPage(), title(), form, {.titleText = title, .width = 600}),
                    u"gallery kitchen"_s);
            }},
        {u"order_item_form"_s,
            [] {
                ActionsWorld &w = world();
                // The trailing callback is empty, so whatever the form reports through it has no
                // effect.
                return new OrderItemForm(w.context, *w.tree, *w.engine, w.pizza, true, [] {});
            },
            {}},
        {u"order_item_screen_in_kitchen"_s,
            [] {
                ActionsWorld &w = world();
                // The soup is the line with status processing, so the screen opens on an item the
                // kitchen already has.
                return new OrderItemScreen(w.context, *w.tree, *w.engine, {w.soup});
            },
            {}},
    };
}

} // namespace quelby::gallery
