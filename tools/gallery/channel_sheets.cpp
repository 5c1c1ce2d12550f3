#include "db/db.h"
#include "gallery.h"
#include "helpers/async.h"
#include "models/api/order_action.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_client.h"
#include "models/pos_client_address.h"
#include "models/pos_delivery_config.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "models/pos_restaurant.h"
#include "models/pos_session.h"
#include "models/pos_sync.h"
#include "models/pos_user.h"
#include "network/network.h"
#include "network/server_url.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/customers/customer_info.h"
#include "screens/customers/customer_list.h"
#include "screens/order/cart_footer.h"
#include "screens/order/external_order_actions.h"
#include "screens/order/order_action_forms.h"
#include "screens/order/tab_customer.h"
#include "screens/order/tab_delivery.h"
#include "services/app_context.h"
#include "sheet_setup.h"
#include "standin_server.h"
#include "widget/navigator.h"
#include "widget/theme.h"

#include <QApplication>
#include <QHostAddress>
#include <QJsonArray>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

const QString kRestaurant = u"gallery-channel"_s;
const QString kClient = u"gc-client"_s;
const QString kToken = u"gallery-channel-token"_s;

// Gives asynchronous work time to settle. Waiting for a trivial query and delivering posted events
// alternate, because a handler run by one round can start work that the next round has to wait
// for. The number of rounds is fixed and nothing checks that the work is over, so a longer chain
// of follow-ups would need more of them.
void drain()
{
    for (int i = 0; i < 4; ++i) {
        QCoro::waitFor(DB::rawQuery({}, u"SELECT 1"_s));
        QCoreApplication::sendPostedEvents();
    }
}

// Puts the user in this world's restaurant. The id matters beyond the row: the order with a
// customer names `gc-u1` as its courier.
PosUser courier(const QString &id, const QString &name, CourierType type)
{
    PosUser u(id, name, Role::courier, 1);
    u.restaurantIds = {kRestaurant};
    u.courierType = type;
    return u;
}

// A restaurant delivering to two zones, with couriers, a customer with three
// addresses, and a delivery order with that customer, one without customer,
// a pick-up order and an order of an outside channel. A stand-in server on
// 127.0.0.1 answers the channel's list of actions.
struct ChannelWorld
{
    AppContext context;
    standin::StandinServer server;
    // The struct deletes neither pointer: the tree is handed `sheetScope()` when it is made, and
    // the engine is the provider that `addTo` puts on that tree.
    ProviderTree *tree = nullptr;
    OrderProvider *engine = nullptr;
    // Ids of the four sample orders. They are generated anew in each world, so pages take them
    // from here and pass them to `open`.
    QString withCustomer;
    QString withoutCustomer;
    QString takeout;
    QString outside;
    // Kept after construction so that `signIn` can save it again. The constructor gives it to the
    // restaurant provider and the engine but does not save it, so a page that searches the
    // signed-in restaurant's customers has to call `signIn` first.
    PosSession session;

    // The customer list searches the customers of the process's signed-in
    // restaurant, which the other sheets' worlds change too.
    void signIn()
    {
        runToEnd(tree->session().saveSession(session));
        drain();
    }

    // Inserts an order with one line and returns its new id. `patch` is the inside of a SET
    // clause, with its own quotes and commas, and goes into the statement as it stands; the order
    // id is bound. For the outside order the statement reads `UPDATE pos_order SET external_system
    // = 'marketplace', delivery_rate = 'Casco Viejo' WHERE id = ?`. An empty patch skips the
    // update.
    QString addOrder(qint64 type, const QString &clientId, const QString &patch = {})
    {
        PosOrder order(newTimeUuid());
        order.restaurantId = kRestaurant;
        order.orderType = type;
        order.clientId = clientId;
        order.code = u"D-12"_s;
        order.created = u"2024-05-01 13:00:00"_s;
        runToEnd(DB::insertRows(u"pos_order"_s, {order.toJsonDB()}));
        PosOrderItem line(u"gc-p1"_s, u"Paella valenciana"_s, 14.5, 2, 1);
        line.orderId = order.id;
        line.restaurantId = kRestaurant;
        // The lines of the four orders are built from the same `gc-p1` values, so the fresh local
        // id is what tells them apart besides their order.
        line.localId = newTimeUuid();
        runToEnd(DB::insertRows(u"pos_order_item"_s, {line.toJsonDB()}));
        if (!patch.isEmpty())
            QCoro::waitFor(
                DB::rawUpdate(u"UPDATE pos_order SET "_s + patch + u" WHERE id = ?"_s, {order.id}));
        return order.id;
    }

    // The order of the steps matters: the rows go in first, then the session is filled and the
    // tree and engine are made, and the restaurant provider's lists are read last. A row inserted
    // after those reads would not be among what they loaded.
    ChannelWorld()
    {
        server.start();
        server.state().addToken(kToken, QString());
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        restaurant.name = u"Casa Lola"_s;
        restaurant.currency = u"EUR"_s;
        restaurant.country = u"ES"_s;
        restaurant.enableExternalCourier = true;
        runToEnd(DB::insertRows(u"pos_restaurant"_s, {restaurant.toJsonDB()}));
        runToEnd(DB::insertRows(
            u"pos_config"_s, {{{u"id"_s, u"gc-config"_s}, {u"restaurant_id"_s, kRestaurant}}}));
        QList<Row> staff;
        for (const PosUser &u : {courier(u"gc-u1"_s, u"Marta Ruiz"_s, CourierType::car),
                 courier(u"gc-u2"_s, u"Iker Etxeberria"_s, CourierType::bicycle)})
            staff.append(u.toJsonDB());
        runToEnd(DB::insertRows(u"pos_user"_s, staff));

        const auto rate = [](const QString &name, double price, CourierType type, qint64 minutes) {
            PosDeliveryRate r;
            r.name = name;
            r.rate = price;
            r.deliveryTime = minutes;
            r.courierType = type;
            return r;
        };
        PosDeliveryConfig config;
        config.id = u"gc-delivery"_s;
        config.restaurantId = kRestaurant;
        config.active = true;
        config.city = u"Bilbao"_s;
        // Casco Viejo is listed twice, at 2.5 and 30 minutes by car and at 3.9 and 45 minutes by
        // bicycle, so a zone's name alone does not pick a rate; the courier type is needed too.
        config.rates = QList<PosDeliveryRate> {rate(u"Casco Viejo"_s, 2.5, CourierType::car, 30),
            rate(u"Casco Viejo"_s, 3.9, CourierType::bicycle, 45),
            rate(u"Deusto"_s, 4, CourierType::car, 40)};
        runToEnd(DB::insertRows(u"pos_delivery_config"_s, {config.toJsonDB()}));

        PosClient client;
        client.id = kClient;
        client.restaurantId = kRestaurant;
        client.firstName = u"Lucía"_s;
        client.lastName = u"Fernández"_s;
        runToEnd(DB::insertRows(u"pos_client"_s, {client.toJsonDB()}));
        QList<Row> addresses;
        // Returns a finished database row. The sync id is derived from the id, so 701 becomes
        // `gc-a701`, and `zone` has to repeat the name of a rate in the delivery config above.
        const auto address = [](qint64 id, const QString &street, const QString &zip, const QString &zone) {
            PosClientAddress a;
            a.id = id;
            a.syncId = u"gc-a"_s + QString::number(id);
            a.restaurantId = kRestaurant;
            a.clientId = kClient;
            a.city = u"Bilbao"_s;
            a.state = u"Bizkaia"_s;
            a.country = u"Spain"_s;
            a.zip = zip;
            a.address1 = street;
            a.deliveryRate = zone;
            return a.toJsonDB();
        };
        // Two addresses share a zone and one lies in the other. 701 is the one the order with a
        // customer refers to, so that id has to stay in step with the patch below.
        addresses << address(701, u"Calle Somera 12, 3º izquierda"_s, u"48005"_s, u"Casco Viejo"_s)
                  << address(702, u"Avenida de las Universidades 24"_s, u"48007"_s, u"Deusto"_s)
                  << address(703, u"Plaza Nueva 2"_s, u"48005"_s, u"Casco Viejo"_s);
        runToEnd(DB::insertRows(u"pos_client_address"_s, addresses));

        // The adjacent literals join into one string before `_s` applies, and the last piece takes
        // the `u` prefix of the others. The delivery time is 45 minutes after the 13:00 that
        // `addOrder` writes as the creation time.
        withCustomer = addOrder(2, kClient,
            u"client_address_id = 701, delivery_rate = 'Casco Viejo', courier_type = 3, courier_id = "
            u"'gc-u1', "
            "delivery_date = '2024-05-01 13:45:00'"_s);
        // No patch here: the order has no customer, address, zone or courier, which is the state
        // the pages without a customer show.
        withoutCustomer = addOrder(2, QString());
        takeout = addOrder(1, QString(), u"delivery_date = '2024-05-01 13:30:00'"_s);
        outside = addOrder(2, QString(), u"external_system = 'marketplace', delivery_rate = 'Casco Viejo'"_s);

        session.id = u"gc-manager"_s;
        session.roleId = Role::manager;
        session.token = kToken;
        session.expires = 4'000'000'000;
        session.restaurantId = kRestaurant;
        session.deviceId = u"gallery-device"_s;
        ProviderTree::Options options;
        options.loadSession = false;
        // 3,600,000 ms is one hour, which keeps a timed sync out of a short gallery run.
        options.syncIntervalMs = 3'600'000;
        tree = new ProviderTree(options, sheetScope());
        // Cuts the tree's own reaction to a changed session. This has to come before the first
        // `signIn`, whose save would otherwise lead to `updateSync`.
        QObject::disconnect(&tree->session(), &SessionProvider::changed, tree, &ProviderTree::updateSync);
        engine = &OrderProvider::addTo(*tree, context.clock());
        // A settings sync mark made by hand, handed to the restaurant provider below together with
        // the session.
        PosSync mark;
        mark.syncDate = 1;
        mark.syncType = PosSync::kSettings;
        tree->restaurant().setSession(session);
        tree->restaurant().setLastSync(mark);
        engine->setSession(session);
        drain();
        // The results of these three calls are dropped; they are made for the loading they set
        // off, which the `drain` after them gives time to finish.
        RestaurantProvider &r = tree->restaurant();
        r.posConfig();
        r.waiters();
        r.deliveryConfig();
        drain();
        // Run to its end, so that the restaurant has been read before a page is built on this
        // world.
        runToEnd(r.getRestaurant());
    }

    // Loads the order into the engine that the world's pages share, so it has to run before the
    // widget is made. The `drain` lets the handlers of that change run first.
    void open(const QString &orderId)
    {
        runToEnd(engine->getOrder(orderId, RestaurantIntegration::menuOrder, true, QString()));
        drain();
    }
};

ChannelWorld &world()
{
    return perSheet<ChannelWorld>();
}

// Returns a page without a parent, which the caller takes over; the layout makes `inner` its
// child. With `stretch` the widget fills the height, without it the widget keeps to the top and
// the empty stretch below takes the rest.
QWidget *onBackground(QWidget *inner, bool stretch = true)
{
    auto *page = new QWidget;
    page->setObjectName(u"channelPage"_s);
    page->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the colour on the page itself; a rule without a selector would reach
    // the widgets inside it as well.
    page->setStyleSheet(u"#channelPage { background: %1; }"_s.arg(Theme::background.name()));
    auto *column = new QVBoxLayout(page);
    column->addWidget(inner, stretch ? 1 : 0);
    if (!stretch)
        column->addStretch(1);
    return page;
}

// The token joins type and text, so offers of one type still differ: `ACCEPT` with "Ready in 15
// minutes" gives `ACCEPTReady in 15 minutes`.
OrderAction offer(const QString &type, const QString &text, const QString &transport = {})
{
    OrderAction a;
    a.token = type + text;
    a.actionType = type;
    a.callToAction = text;
    a.transportType = transport;
    return a;
}

QJsonObject offerJson(const QString &type, const QString &text)
{
    return {{u"token"_s, type + text}, {u"callToAction"_s, text}, {u"color"_s, u"#4CAF50"_s},
        {u"actionType"_s, type}, {u"transportType"_s, QString()}};
}

// Gives the other sheets their server back (one panel page at a time).
std::function<void()> pendingRestore;

// Points the network at the world's stand-in; the call returned (also kept
// in `pendingRestore`) gives the other sheets their server back.
std::function<void()> useWorldServer(ChannelWorld &w)
{
    const std::optional<QByteArray> server = qEnvironmentVariableIsSet("QUELBY_SERVER_URL")
        ? std::optional(qgetenv("QUELBY_SERVER_URL"))
        : std::nullopt;
    const std::optional<QByteArray> direct = qEnvironmentVariableIsSet("QUELBY_DIRECT_SERVER_URL")
        ? std::optional(qgetenv("QUELBY_DIRECT_SERVER_URL"))
        : std::nullopt;
    qputenv("QUELBY_SERVER_URL", w.server.baseUrl().toUtf8());
    qputenv("QUELBY_DIRECT_SERVER_URL", w.server.baseUrl().toUtf8());
    // Comes after both variables are written, here and in the restore, so that an address worked
    // out from now on uses the new values.
    ServerUrl::reset();
    Network::setSessionTokenSource([] { return std::optional<QString>(kToken); });
    // Shared by the copies of `restore`, one in `pendingRestore` and one connected to the widget's
    // `destroyed`. Whichever runs first does the work and the other does nothing. Without the
    // flag, the late destruction of one page could take the server away from the next page that
    // had just switched to its own.
    auto restored = std::make_shared<bool>(false);
    const auto restore = [restored, server, direct] {
        if (*restored)
            return;
        *restored = true;
        // A variable that was not set before is removed again rather than left empty.
        const auto put = [](const char *name, const std::optional<QByteArray> &value) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        };
        put("QUELBY_SERVER_URL", server);
        put("QUELBY_DIRECT_SERVER_URL", direct);
        ServerUrl::reset();
        SessionProvider::installTokenSource();
    };
    pendingRestore = restore;
    return restore;
}

// The channel's panel of the world's outside order, on the world's stand-in;
// `wire` (when given) connects the panel before its list arrives.
QWidget *panelPage(ChannelWorld &w, const std::function<void(ExternalOrderActions *)> &wire)
{
    const std::function<void()> restore = useWorldServer(w);
    auto *panel = new ExternalOrderActions(*w.tree, *w.engine, {});
    if (wire)
        wire(panel);
    // The width limit sits on a box of its own, so the page's background still fills the space
    // beside the panel.
    auto *box = new QWidget;
    box->setMaximumWidth(420);
    auto *column = new QVBoxLayout(box);
    column->addWidget(panel);
    auto *page = onBackground(box, false);
    // The other sheets get their server back once the panel has its answer,
    // or when the page goes without one.
    QObject::connect(panel, &QObject::destroyed, restore);
    return page;
}

// The panel asks the world's stand-in, whose answer lists the offers of a
// delivery the restaurant's couriers take.
QWidget *externalActions()
{
    ChannelWorld &w = world();
    w.open(w.outside);
    // Ends in the generated order id, so the path can be put together only once the world exists.
    const QString path = u"/auth/vizeri-order-actions/"_s + kRestaurant + u'/' + w.outside;
    // Despite its name, `setFault` supplies an ordinary answer here. It has to be in place before
    // `panelPage` makes the panel, and `once()` limits it to one request.
    w.server.setFault(path,
        standin::Fault::jsonAnswer(
            {{u"ext_delivery"_s, false}, {u"order_paid"_s, false},
                {u"actions"_s,
                    QJsonArray {offerJson(u"ACCEPT"_s, u"Ready in 15 minutes"_s),
                        offerJson(u"ACCEPT"_s, u"Ready in 30 minutes"_s),
                        offerJson(u"DELIVERING"_s, u"Out"_s), offerJson(u"CANCEL"_s, u"Reject"_s),
                        offerJson(u"REFUND_PARTIAL"_s, u"Refund"_s)}}})
            .once());
    // A null `wire` becomes an empty function, which `panelPage` tests for and skips.
    return panelPage(w, nullptr);
}

// The same panel after a cancellation whose post reached the stand-in and
// got no answer (the connection dropped): the panel says the channel may
// have taken it above the channel's list, asked again.
QWidget *externalActionsUnsure()
{
    ChannelWorld &w = world();
    w.open(w.outside);
    // Set without `once()`, because the list is asked for twice: when the panel opens and again
    // after the dropped post.
    w.server.setFault(u"/auth/vizeri-order-actions/"_s + kRestaurant + u'/' + w.outside,
        standin::Fault::jsonAnswer({{u"ext_delivery"_s, true}, {u"order_paid"_s, false},
            {u"actions"_s,
                QJsonArray {offerJson(u"READY"_s, u"Ready"_s), offerJson(u"CANCEL"_s, u"Reject"_s)}}}));
    w.server.setFault(u"/auth/vizeri-order-action"_s, standin::Fault::drop().once());
    // `loadChanged` comes again when the list is reloaded after the cancellation. The flag keeps
    // that second signal from sending another one.
    const auto sent = std::make_shared<bool>(false);
    return panelPage(w, [sent](ExternalOrderActions *panel) {
        QObject::connect(panel, &ExternalOrderActions::loadChanged, panel, [panel, sent] {
            if (*sent || panel->busy() || panel->actions().isEmpty())
                return;
            *sent = true;
            // `last()` is the `CANCEL` offer because the answer above lists it after `READY`;
            // reordering that array would send a different action.
            panel->action(panel->actions().last(), OrderCloseReason::guestLeft, u"Closed early"_s);
        });
    });
}

// The cart's footer of the channel's order in the kitchen while the channel
// has not said yet whether the guest paid online: "Pay" waits, and says so.
QWidget *cartWaitingForTheChannel()
{
    ChannelWorld &w = world();
    // Written before `open`, so that the engine reads the order with its new kitchen status.
    QCoro::waitFor(DB::rawUpdate(u"UPDATE pos_order SET status_kitchen = ? WHERE id = ?"_s,
        {enumCode(OrderStatusKitchen::processing), w.outside}));
    w.open(w.outside);
    // Set without `once()`, so asking again does not get the footer out of its waiting state.
    w.server.setFault(
        u"/auth/vizeri-order-actions/"_s + kRestaurant + u'/' + w.outside, standin::Fault::timeout());
    const std::function<void()> restore = useWorldServer(w);
    // Static, so it is still there however long the footer lives after this function returns.
    static const OrderCalls calls;
    auto *footer = new CartFooter(w.context, *w.tree, *w.engine, calls);
    QObject::connect(footer, &QObject::destroyed, restore);
    return onBackground(footer, false);
}

// The same footer after the channel's answer failed: the panel says so and
// offers to ask again, and the line under "Pay" says it too.
QWidget *cartAfterAFailedAnswer()
{
    ChannelWorld &w = world();
    QCoro::waitFor(DB::rawUpdate(u"UPDATE pos_order SET status_kitchen = ? WHERE id = ?"_s,
        {enumCode(OrderStatusKitchen::processing), w.outside}));
    w.open(w.outside);
    // Also without `once()`: a repeated request gets the same 500, and the footer stays in the
    // failed state.
    w.server.setFault(u"/auth/vizeri-order-actions/"_s + kRestaurant + u'/' + w.outside,
        standin::Fault::answer(500, "down"));
    const std::function<void()> restore = useWorldServer(w);
    static const OrderCalls calls;
    auto *footer = new CartFooter(w.context, *w.tree, *w.engine, calls);
    QObject::connect(footer, &QObject::destroyed, restore);
    return onBackground(footer, false);
}

// True once the dropped cancellation has left the panel unsure and the list is back. Before the
// cancellation is sent the panel can be idle with a full list too, so `unsure()` is what tells the
// two moments apart.
bool externalActionsUnsureReady(QWidget *page)
{
    auto *panel = page->findChild<ExternalOrderActions *>();
    if (!panel || panel->busy() || !panel->unsure() || panel->actions().isEmpty())
        return false;
    // May run on more than one check, or again when the panel is destroyed; the flag inside the
    // restore makes the repeats do nothing.
    if (pendingRestore)
        pendingRestore();
    return true;
}

// Asks only that the panel is no longer busy, whatever the outcome, so it serves both the list of
// offers and the footer whose answer failed.
bool externalActionsReady(QWidget *page)
{
    auto *panel = page->findChild<ExternalOrderActions *>();
    if (!panel || panel->busy())
        return false;
    if (pendingRestore)
        pendingRestore();
    return true;
}

// The customer tab is seen once its list and card have loaded.
bool customerTabReady(QWidget *page)
{
    auto *tab = page->findChild<TabCustomer *>();
    if (!tab)
        return true;
    // A control the tab has not made counts as loaded, so the check does not wait for something
    // that is absent.
    const CustomerList *list = tab->listControl();
    const CustomerInfo *card = tab->infoControl();
    return (!list || !list->isLoading()) && (!card || !card->loading());
}

// `world()` is called for its effect alone: the data is set up before a dialog opens over the
// empty page.
QWidget *blank()
{
    world();
    return onBackground(new QWidget);
}

} // namespace

// An entry gives a name, a function that makes the page, a step run with the navigator, a ready
// check and options; trailing parts may be left out. Making the list builds no page and no world,
// as the builders are only stored.
QList<Sheet> channelSheets()
{
    return {
        {u"channel_action_form"_s, blank,
            [](Navigator *n) {
                // The three offers share a type and differ in text and transport; the last has no
                // transport and a longer text. The callback is empty, so a choice made in the form
                // leads nowhere.
                ActionForm::show(n->currentPage(), u"ACCEPT"_s,
                    {offer(u"ACCEPT"_s, u"Ready in 15 minutes"_s, u"BICYCLE"_s),
                        offer(u"ACCEPT"_s, u"Ready in 30 minutes"_s, u"CAR"_s),
                        offer(u"ACCEPT"_s, u"Ready in 45 minutes, the courier waits at the door"_s)},
                    [](const OrderAction &) {});
            }},
        {u"channel_cancel_form"_s, blank,
            [](Navigator *n) {
                CancelOrderForm::show(n->currentPage(), [](OrderCloseReason, const QString &) {});
            }},
        {u"channel_external_actions"_s, externalActions, {}, externalActionsReady},
        alsoSmall(
            {u"channel_external_actions_unsure"_s, externalActionsUnsure, {}, externalActionsUnsureReady}),
        // Told where the panel that sent the action is gone, and on the
        // online detail.
        alsoSmall({u"channel_may_have_acted_message"_s, blank,
            [](Navigator *n) { tellChannelMayHaveActed(n->currentPage()); }, {}, {.message = true}}),
        {u"channel_cart_waiting"_s, cartWaitingForTheChannel, {}, {}, {.spinner = true}},
        {u"channel_cart_failed_answer"_s, cartAfterAFailedAnswer, {}, externalActionsReady},
        {u"channel_tab_customer"_s,
            [] {
                ChannelWorld &w = world();
                w.open(w.withCustomer);
                // Signed in just before the tab is made, since another sheet's world may have
                // saved its own restaurant's session in the meantime.
                w.signIn();
                return onBackground(new TabCustomer(*w.tree, *w.engine, {}));
            },
            {}, customerTabReady},
        {u"channel_tab_customer_no_customer"_s,
            [] {
                ChannelWorld &w = world();
                w.open(w.withoutCustomer);
                w.signIn();
                return onBackground(new TabCustomer(*w.tree, *w.engine, {}));
            },
            {}, customerTabReady},
        {u"channel_tab_delivery"_s,
            [] {
                ChannelWorld &w = world();
                w.open(w.withCustomer);
                return onBackground(new TabDelivery(w.context, *w.tree, *w.engine));
            },
            {}},
        {u"channel_tab_delivery_no_customer"_s,
            [] {
                ChannelWorld &w = world();
                w.open(w.withoutCustomer);
                return onBackground(new TabDelivery(w.context, *w.tree, *w.engine));
            },
            {}},
        {u"channel_tab_takeout"_s,
            [] {
                ChannelWorld &w = world();
                w.open(w.takeout);
                return onBackground(new TabTakeout(w.context, *w.tree, *w.engine));
            },
            {}},
    };
}

} // namespace quelby::gallery
