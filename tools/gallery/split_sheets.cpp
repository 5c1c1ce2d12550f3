/*
 * Shows the ways to split or quickly pay an order, as dialogs over a plain page and as widgets on
 * a page of their own. SplitWorld fills the database with one table order and one delivery order,
 * then sets up the providers and the order engine. The engine works on one opened order at a time,
 * so every page callback opens its order before any form is built on the engine. Dialogs are added
 * by the second callback, which present() runs after the page is in place.
 */
#include "db/db.h"
#include "gallery.h"
#include "helpers/async.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "models/pos_restaurant.h"
#include "models/pos_session.h"
#include "models/pos_sync.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/order/fast_payment.h"
#include "screens/order/fast_payment_confirm.h"
#include "screens/order/part_payment_form.h"
#include "screens/order/split_equal_form.h"
#include "screens/order/split_header.h"
#include "screens/order/split_item.h"
#include "screens/order/split_person_form.h"
#include "screens/payment/payment_method.h"
#include "services/app_context.h"
#include "sheet_setup.h"
#include "widget/dialogs.h"
#include "widget/navigator.h"
#include "widget/numeric_pad_button.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTabBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

// Ties the restaurant, its configuration, table, orders, items and session together; a row with
// another id would not belong to the signed-in restaurant.
const QString kRestaurant = u"gallery-split"_s;

// Alternates a trivial query with delivery of posted events; the repeats leave time for queries
// that are issued by an earlier result.
void drain()
{
    for (int i = 0; i < 4; ++i) {
        QCoro::waitFor(DB::rawQuery({}, u"SELECT 1"_s));
        QCoreApplication::sendPostedEvents();
    }
}

// A restaurant with a bar-mode table, a dine-in order of guests 1 and 2
// with a three-component menu and options, and a delivery order, in a
// private database; nothing synchronises.
struct SplitWorld
{
    AppContext context;
    // Both pointers are null while the constructor writes its rows, and are set before it first
    // calls into a provider.
    ProviderTree *tree = nullptr;
    OrderProvider *engine = nullptr;
    QString tableOrder;
    QString deliveryOrder;

    // Writes an order and its lines, and returns the order's id for open(). Each line is a name, a
    // unit price, a quantity and a guest group; the order of the lines matters, because an option
    // attaches to a menu line that came before it.
    QString addOrder(qint64 type, const QList<std::tuple<QString, double, qint64, qint64>> &lines)
    {
        PosOrder order(newTimeUuid());
        order.restaurantId = kRestaurant;
        // Type 0 is the order at the table and gets table t1; type 2 is the delivery and gets a
        // fee of 3.5 instead.
        order.tableId = type == 0 ? u"t1"_s : QString();
        order.orderType = type;
        order.deliveryPrice = type == 2 ? 3.5 : 0;
        order.code = u"T-12"_s;
        order.created = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
        runToEnd(DB::insertRows(u"pos_order"_s, {order.toJsonDB()}));
        QString combo;
        for (const auto &[name, price, quantity, group] : lines) {
            PosOrderItem item(u"m"_s, name, price, quantity, 1);
            item.orderId = order.id;
            item.restaurantId = kRestaurant;
            item.localId = newTimeUuid();
            item.grouping = group;
            item.prepareQtyParts();
            // The name alone decides what a line becomes. Lines with this prefix share one
            // componentId and so form a single menu, and the first of them lends its localId as
            // the parent for options. Renaming a dish in the list below can therefore change its
            // role.
            if (name.startsWith(u"Menu del día"_s)) {
                item.componentId = u"combo-1"_s;
                if (combo.isEmpty())
                    combo = item.localId;
            } else if (name == u"Extra cheese"_s) {
                // With no menu line before it, combo would still be empty and the option would
                // have no parent. The quantity parts are prepared again, now with an argument, so
                // this call has to come before the row is written.
                item.localParentId = combo;
                item.prepareQtyParts(1);
            }
            // Each insert is finished before the next starts, so the rows are written in the order
            // of the list.
            runToEnd(DB::insertRows(u"pos_order_item"_s, {item.toJsonDB()}));
        }
        return order.id;
    }

    SplitWorld()
    {
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        restaurant.name = u"Trattoria"_s;
        restaurant.currency = u"EUR"_s;
        restaurant.country = u"ES"_s;
        runToEnd(DB::insertRows(u"pos_restaurant"_s, {restaurant.toJsonDB()}));
        runToEnd(DB::insertRows(u"pos_config"_s, {{{u"id"_s, u"c1"_s}, {u"restaurant_id"_s, kRestaurant}}}));
        runToEnd(DB::insertRows(u"pos_table"_s,
            {{{u"id"_s, u"t1"_s}, {u"restaurant_id"_s, kRestaurant}, {u"name"_s, u"Table 4"_s},
                {u"enable_bar_mode"_s, 1}}}));
        // Group 1 holds the three menu dishes, 6 + 8 + 4 = 18, and group 2 the pasta and two
        // waters, 12.5 + 2 x 2.5 = 17.5. The cheese has group 0 and adds 2 x 1 = 2, which makes
        // 37.5 for all lines.
        tableOrder = addOrder(0,
            {{u"Menu del día[nbsp]Gazpacho andaluz"_s, 6.0, 1, 1},
                {u"Menu del día[nbsp]Merluza a la plancha"_s, 8.0, 1, 1},
                {u"Menu del día[nbsp]Tarta de queso"_s, 4.0, 1, 1}, {u"Extra cheese"_s, 1.0, 2, 0},
                {u"Spaghetti alla carbonara"_s, 12.5, 1, 2}, {u"Acqua frizzante"_s, 2.5, 2, 2}});
        // Two pizzas at 9.5 make 19, and the delivery fee of 3.5 set in addOrder() brings the
        // order to 22.5.
        deliveryOrder = addOrder(2, {{u"Pizza margherita"_s, 9.5, 2, 0}});

        PosSession session;
        session.id = u"u-manager"_s;
        session.roleId = Role::manager;
        session.token = u"gallery"_s;
        session.expires = 4'000'000'000;
        session.restaurantId = kRestaurant;
        session.deviceId = u"gallery-device"_s;
        ProviderTree::Options options;
        options.loadSession = false;
        options.syncIntervalMs = 3'600'000;
        tree = new ProviderTree(options, sheetScope());
        // Must come before a session is set below, so that no change of session can reach
        // updateSync().
        QObject::disconnect(&tree->session(), &SessionProvider::changed, tree, &ProviderTree::updateSync);
        // Added to the finished tree and given the context's clock. The engine receives its
        // session separately from the restaurant provider, so both setSession() calls are needed.
        engine = &OrderProvider::addTo(*tree, context.clock());
        // No synchronisation runs here to leave a mark, so the restaurant provider is given a
        // settings mark by hand.
        PosSync mark;
        mark.syncDate = 1;
        mark.syncType = PosSync::kSettings;
        tree->restaurant().setSession(session);
        tree->restaurant().setLastSync(mark);
        engine->setSession(session);
        drain();
        // Loaded only after the session is set, which names the restaurant. The pages then find
        // the restaurant and its tables already in the provider.
        runToEnd(tree->restaurant().getRestaurant());
        runToEnd(tree->restaurant().getTables());
        tree->restaurant().posConfig();
        drain();
    }

    // Blocks until the engine has loaded the order, then drains what the load has posted. Call it
    // before building a widget on the engine, which would otherwise start without this order.
    void open(const QString &orderId)
    {
        runToEnd(engine->getOrder(orderId, RestaurantIntegration::menuOrder, true));
        drain();
    }
};

SplitWorld &world()
{
    return perSheet<SplitWorld>();
}

// A plain page standing for the order screen under a dialog.
QWidget *backdrop(const QString &orderId)
{
    // The order is opened here, in the page callback, so it is loaded by the time the dialog
    // callback builds its form.
    world().open(orderId);
    auto *page = new QWidget;
    page->setStyleSheet(u"background: #F2F0F0;"_s);
    return page;
}

// A function rather than a constant: it gives the title when the dialog opens and is also passed
// on as titleText, to be translated again when needed.
QString splitTitle()
{
    return QCoreApplication::translate("quelby::OrderActions", "How many people to split the bill into?");
}

} // namespace

QList<Sheet> splitSheets()
{
    return {
        {u"split_equal"_s, [] { return backdrop(world().tableOrder); },
            [](Navigator *navigator) {
                auto *form = new SplitEqualForm(*world().tree, *world().engine);
                form->setPerson(3);
                // The dialog has to stay open for the picture, so its task is started and not
                // waited for; blocking on it here would stop present() before the picture.
                fireAndForget(
                    showFormDialog(navigator->currentPage(), splitTitle(), form, {.titleText = &splitTitle}),
                    u"gallery"_s);
            }},
        {u"split_person"_s, [] { return backdrop(world().tableOrder); },
            [](Navigator *navigator) {
                auto *form = new SplitPersonForm(*world().engine);
                fireAndForget(
                    showFormDialog(navigator->currentPage(), splitTitle(), form, {.titleText = &splitTitle}),
                    u"gallery"_s);
            }},
        {u"part_payment"_s, [] { return backdrop(world().tableOrder); },
            [](Navigator *navigator) {
                auto *form = new PartPaymentForm(*world().tree, *world().engine);
                // Selects the first dish so that the form shows a choice. The check is needed
                // because first() must not be called on an empty list.
                if (!form->rows().isEmpty())
                    form->rows().first()->click();
                // Captures nothing, so the copy kept as titleText stays valid after this callback
                // has returned.
                const auto title = [] {
                    return QCoreApplication::translate(
                        "quelby::OrderActions", "Which dishes would you like to pay for?");
                };
                fireAndForget(showFormDialog(navigator->currentPage(), title(), form, {.titleText = title}),
                    u"gallery"_s);
            }},
        {u"payment_method"_s,
            [] {
                // Opens the delivery order, the only one with a delivery fee, directly, because
                // the widget sits on the page itself and not in a dialog over backdrop().
                world().open(world().deliveryOrder);
                auto *page = new QWidget;
                auto *column = new QVBoxLayout(page);
                column->addWidget(new PaymentMethod(*world().tree, *world().engine));
                column->addStretch(1);
                return page;
            },
            {}},
        {u"split_cart"_s,
            [] {
                world().open(world().tableOrder);
                auto *page = new QWidget;
                // The page only: a bare rule would paint every text of the
                // bills white over the chosen bill's green.
                page->setObjectName(u"splitCartSheet"_s);
                page->setStyleSheet(u"#splitCartSheet { background: white; }"_s);
                auto *column = new QVBoxLayout(page);
                column->setContentsMargins(0, 0, 0, 0);
                column->addWidget(new SplitHeader(true, [](bool) {}));
                // The bills below take their units by position, so a change to the lines of the
                // table order shifts what they show. mid() returns fewer units, or none, when the
                // list is too short. The totals are written by hand and are not summed from the
                // units.
                const QList<PosOrderItem> units = world().engine->singleOutItems();
                PosOrderPart paid {.person = 1, .items = units.mid(0, 2), .total = 14.0};
                paid.status = InvoiceStatus::paid;
                PosOrderPart open {.person = 2, .items = units.mid(5, 2), .total = 15.0};
                column->addWidget(new SplitItem({.split = paid, .currency = u"EUR"_s}));
                column->addWidget(new SplitItem({.split = open, .selected = true, .currency = u"EUR"_s}));
                // The units no bill lists, after the bills.
                PosOrderPart unassigned {.person = 0, .items = units.mid(2, 1), .total = 8.0};
                // Person 0 stands for no guest, while the two bills above use 1 and 2. Neither
                // paid nor selected, it shows the plain look of an entry.
                column->addWidget(new SplitItem({.split = unassigned, .currency = u"EUR"_s}));
                column->addStretch(1);
                return page;
            },
            {}},
        {u"fast_payment"_s,
            [] {
                world().open(world().tableOrder);
                auto *page = new QWidget;
                auto *column = new QVBoxLayout(page);
                // The stretch comes first here, which pushes the payment widget to the bottom of
                // the page.
                column->addStretch(1);
                column->addWidget(new FastPayment(world().context, *world().tree, *world().engine));
                return page;
            },
            {}},
        {u"fast_payment_cash"_s, [] { return backdrop(world().tableOrder); },
            [](Navigator *navigator) {
                // The cash variant: a payment method is named and the flag after it is false. The
                // sheet after this one uses the same form the other way round.
                auto *body = new FastPaymentConfirm(
                    world().context, *world().tree, *world().engine, PosPaymentMethod::cash, false, 0);
                const auto title
                    = [] { return QCoreApplication::translate("quelby::FastPayment", "Pay with cash"); };
                fireAndForget(showFormDialog(navigator->currentPage(), title(), body,
                                  {.titleText = title, .height = 150}),
                    u"gallery"_s);
            }},
        {u"fast_payment_close"_s, [] { return backdrop(world().tableOrder); },
            [](Navigator *navigator) {
                // No payment method and the flag set to true turn the same form into closing
                // without payment; its dialog is given 280 of height instead of 150.
                auto *body = new FastPaymentConfirm(
                    world().context, *world().tree, *world().engine, PosPaymentMethod::none, true, 0);
                const auto title = [] {
                    return QCoreApplication::translate("quelby::FastPayment", "Close without payment");
                };
                fireAndForget(showFormDialog(navigator->currentPage(), title(), body,
                                  {.titleText = title, .height = 280}),
                    u"gallery"_s);
            }},
    };
}

} // namespace quelby::gallery
