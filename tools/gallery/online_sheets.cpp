/*
 * Builds the gallery's sheets for the online screens: order and table lists, one order or table in
 * detail, the history and the menu. No server is asked; sample data is made here and handed to the
 * screens. List sheets place their orders in the tree's poller, while detail sheets write an
 * answer as JSON, turn it into CBOR and pass it through the models' own parsing, so a renamed key
 * shows up in the picture. History and menu screens take ready-made objects. All of them use one
 * provider tree per sheet, made on first use.
 */
#include "gallery.h"
#include "models/api/order_full.h"
#include "models/api/order_full_list.h"
#include "network/network.h"
#include "providers/provider_tree.h"
#include "screens/network_failure.h"
#include "screens/online/history_api_screen.h"
#include "screens/online/menu_api_screen.h"
#include "screens/online/order_app_bar.h"
#include "screens/online/orders_api_screen.h"
#include "screens/online/tables_api_screen.h"
#include "sync/order_polling.h"
#include "sync/sync_provider.h"
#include "widget/navigator.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

// Lets the fixtures be written as QJsonObject while the models are given the CBOR map they parse.
JsonObject cbor(const QJsonObject &json)
{
    return QCborMap::fromJsonObject(json);
}

// A provider tree without a session: the screens ask no server, and any
// name look-up answers loopback.
struct OnlineWorld
{
    // Owned by sheetScope(), which is passed as its parent.
    ProviderTree *tree;

    OnlineWorld()
    {
        // Captures nothing, so the resolver does not depend on how long this world lives.
        Network::setHostResolver([](QString) -> QCoro::Task<QList<QHostAddress>> {
            co_return QList<QHostAddress> {QHostAddress::LocalHost};
        });
        ProviderTree::Options options;
        options.loadSession = false;
        // One hour, so the sync interval does not come round while a sheet is drawn.
        options.syncIntervalMs = 3'600'000;
        tree = new ProviderTree(options, sheetScope());
    }
};

OnlineWorld &world()
{
    return perSheet<OnlineWorld>();
}

// Derives most fields from the id, which therefore has to be a number: "3" gives order number
// 1203, code "A-003", start time "12:43" and time text "15 ". Text that is no number would count
// as 0 in the sums.
Order summary(
    const QString &id, const QString &title, qint64 type, OrderStatus status, qint64 count, qint64 orders = 1)
{
    Order o;
    o.id = id;
    o.title = title;
    // Only type 0 gets a table id; orders of other types keep it empty.
    o.tableId = type == 0 ? u"t-"_s + id : QString();
    o.code = u"A-00"_s + id;
    o.orderType = type;
    o.orderNumber = 1200 + id.toInt();
    o.status = status;
    o.itemsCount = count;
    o.ordersCount = orders;
    o.paymentMethod = PosPaymentMethod::card;
    o.startTime = u"12:4"_s + id;
    o.timeText = QString::number(5 * id.toInt()) + u" "_s;
    return o;
}

QList<Order> sampleOrders()
{
    // The four entries vary what a card must cope with: titled and untitled orders, one ready to
    // pay without items, and one with a four-digit item count and three orders.
    return {summary(u"1"_s, u"Terrace 10"_s, 0, OrderStatus::isNew, 3),
        summary(u"2"_s, QString(), 2, OrderStatus::isNew, 1),
        summary(u"3"_s, QString(), 1, OrderStatus::ready2pay, 0),
        summary(u"4"_s, u"T2"_s, 0, OrderStatus::isNew, 1250, 3)};
}

QWidget *ordersPage(ApiTabs tab, QList<Order> orders)
{
    OrderPolling *polls = world().tree->sync().polling();
    // The tab and the orders are put into the poller before the screen is built, so it finds both
    // at its start. The tab is only set when it differs, which spares a change that is none.
    if (polls->apiTab() != tab)
        polls->setApiTab(tab);
    polls->setApiOrdersForTest(orders);
    auto *screen = new OrdersApiScreen(*world().tree);
    // The picture shows the list: a poll's failure (another sheet may have
    // left a session behind) opens no dialog over it.
    QObject::disconnect(&world().tree->sync(), &SyncProvider::apiError, screen, nullptr);
    return screen;
}

QJsonObject header(const QString &id, int status, int type, const QJsonObject &more = {})
{
    QJsonObject h {{u"id"_s, id}, {u"code"_s, u"B-"_s + id}, {u"order_number"_s, 1041}, {u"status"_s, status},
        {u"order_type"_s, type}, {u"created"_s, u"01-05-2024 12:40"_s}, {u"time_ago"_s, 25},
        {u"items_count"_s, 4}, {u"payment_method"_s, 2}};
    // Inserting an existing key replaces its value, so a caller can override a default as well as
    // add a field such as ready_to_pay.
    for (auto it = more.begin(); it != more.end(); ++it)
        h.insert(it.key(), it.value());
    return h;
}

QJsonObject line(qint64 id, const QString &orderId, const QString &name, int qty, double price,
    qint64 parent = 0, double discount = 0)
{
    return {{u"id"_s, id}, {u"order_id"_s, orderId}, {u"name"_s, name}, {u"quantity"_s, qty},
        {u"price"_s, price}, {u"item_parent_id"_s, parent}, {u"discount"_s, discount},
        {u"menu_id"_s, u"m"_s}};
}

QJsonArray sampleLines(const QString &orderId)
{
    return {line(11, orderId, u"Croquettes of the house with a long name"_s, 2, 7.5),
        line(12, orderId, u"Extra aioli"_s, 2, 1, 11), line(13, orderId, u"Grilled steak"_s, 1, 22.5, 0, 2.5),
        line(14, orderId, u"Sparkling water"_s, 3, 2.5)};
}

// The lines take their order_id from the header, so the two agree whatever id the caller chose.
// The total is a set figure of 52, not summed from the lines, and does not follow when they
// change.
OnlineDetail orderDetail(const QJsonObject &h, bool withClient = false)
{
    QJsonObject answer {{u"item"_s, h}, {u"items"_s, sampleLines(h[u"id"_s].toString())},
        {u"totals"_s, QJsonObject {{u"total"_s, 52}}}};
    if (withClient) {
        answer.insert(u"client"_s,
            QJsonObject {{u"id"_s, u"c1"_s}, {u"first_name"_s, u"Ane"_s}, {u"last_name"_s, u"Etxeberria"_s},
                {u"phone"_s, u"+34600000001"_s}, {u"email"_s, u"ane@example.com"_s}});
        answer.insert(u"client_address"_s,
            QJsonObject {
                {u"address1"_s, u"Calle Mayor 5"_s}, {u"city"_s, u"Bilbao"_s}, {u"zip"_s, u"48001"_s}});
    }
    OnlineDetail d;
    d.loadOrder(OrderFull::fromJson(cbor(answer)), RestaurantIntegration::menuOrder);
    return d;
}

// Two orders on one table, the second ready to pay; the sample lines all belong to order "1", so
// order "2" has none.
OnlineDetail tableDetail()
{
    const QJsonObject answer {
        {u"items"_s, QJsonArray {header(u"1"_s, 1, 0), header(u"2"_s, 0, 0, {{u"ready_to_pay"_s, true}})}},
        {u"sub_items"_s, sampleLines(u"1"_s)}};
    OnlineDetail d;
    d.loadTable(OrderFullList::fromJson(cbor(answer)), RestaurantIntegration::menuOrder);
    return d;
}

QList<PrinterSettings> tillPrinter()
{
    PrinterSettings p;
    p.id = 1;
    p.printer = true;
    return {p};
}

QWidget *detailPage(
    OnlineDetail detail, bool withPrinter = false, std::optional<QList<OrderAction>> actions = {})
{
    // Worked out before the detail is moved into the screen, since its tableMode may not be read
    // after that. A table has no single order, hence the null id; otherwise "1" has to match the
    // id in the header the caller used.
    const QString orderId = detail.tableMode ? QString() : u"1"_s;
    // Actions stay an optional, so "none given" remains distinct from an empty list.
    return new TablesApiScreen(*world().tree, {orderId, u"t-1"_s}, std::move(detail),
        withPrinter ? tillPrinter() : QList<PrinterSettings> {}, std::move(actions));
}

OrderAction action(const QString &type, const QString &color)
{
    OrderAction a;
    a.actionType = type;
    a.color = color;
    // The type doubles as the token, which keeps the tokens of a sheet's actions different as long
    // as their types are.
    a.token = type;
    return a;
}

// Three flags in a row are easy to swap at the call: category, then disabled, then options.
MenuItemOut menuItem(const QString &id, const QString &name, double price, bool category = false,
    bool disabled = false, bool options = false)
{
    MenuItemOut m;
    m.id = id;
    m.name = name;
    m.price = price;
    m.isCategory = category;
    m.disabled = disabled;
    m.withOption = options;
    return m;
}

// Starts from a paid summary() and replaces the time text with the day. In the samples a section
// other than 0 falls on the first order of a day: 1 at the head of the list, 2 where a later day
// begins.
Order historyOrder(const QString &id, qint64 section, const QString &day)
{
    Order o = summary(id, u"T"_s + id, 0, OrderStatus::paid, 2);
    o.section = section;
    o.timeText = day;
    return o;
}

} // namespace

QList<Sheet> onlineSheets()
{
    return {
        {u"online_orders"_s, [] { return ordersPage(ApiTabs::orders, sampleOrders()); }, {}},
        {u"online_tables"_s, [] { return ordersPage(ApiTabs::tables, sampleOrders()); }, {}},
        {u"online_orders_empty"_s, [] { return ordersPage(ApiTabs::orders, {}); }, {}},
        {u"online_drawer"_s, [] { return ordersPage(ApiTabs::orders, sampleOrders()); },
            [](Navigator *n) { UserDrawer::open(n->currentPage(), *world().tree); }},
        {u"online_detail_order"_s,
            [] {
                return detailPage(orderDetail(header(u"1"_s, 0, 0,
                    {{u"comment"_s, u"No onions in the salad, please; the guest is allergic."_s}})));
            },
            {}},
        {u"online_detail_edit"_s, [] { return detailPage(orderDetail(header(u"1"_s, 0, 0))); },
            [](Navigator *n) {
                // The cast gives null when the current page is of another kind, and the step then
                // does nothing.
                if (auto *screen = qobject_cast<TablesApiScreen *>(n->currentPage()))
                    screen->edit();
            }},
        {u"online_detail_delivery"_s,
            [] {
                // The one order that also carries a client and an address, to go with its delivery
                // fields.
                return detailPage(orderDetail(
                    header(u"1"_s, 0, 2, {{u"delivery_rate"_s, u"Centre"_s}, {u"courier_type"_s, 3}}), true));
            },
            {}},
        {u"online_detail_table"_s, [] { return detailPage(tableDetail()); }, {}},
        // A save, confirm or cancel whose answer was lost, told once the
        // order has been read again.
        alsoSmall({u"online_detail_read_again_message"_s,
            [] { return detailPage(orderDetail(header(u"1"_s, 0, 0))); },
            [](Navigator *n) {
                NetworkFailure::tellMayHaveHappened(n->currentPage(), &NetworkFailure::orderReadAgainText);
            },
            {}, {.message = true}}),
        {u"online_detail_paid"_s, [] { return detailPage(orderDetail(header(u"1"_s, 3, 0)), true); }, {}},
        {u"online_detail_channel"_s,
            [] {
                // Passes its own actions, accept and cancel, where the other detail sheets leave
                // them unset.
                return detailPage(
                    orderDetail(header(u"1"_s, 0, 1, {{u"external_system"_s, u"marketplace"_s}})), false,
                    QList<OrderAction> {
                        action(u"ACCEPT"_s, u"#4CAF50"_s), action(u"CANCEL"_s, u"#F44336"_s)});
            },
            {}},
        alsoSmall({u"online_history"_s,
            [] {
                return new HistoryApiScreen(*world().tree,
                    QList<Order> {historyOrder(u"1"_s, 1, u"01.05.2024"_s),
                        historyOrder(u"2"_s, 0, u"01.05.2024"_s), historyOrder(u"3"_s, 2, u"30.04.2024"_s)});
            },
            {}}),
        // A history longer than an answer brings: its first orders under
        // the note that says the list was cut.
        alsoSmall({u"online_history_cut"_s,
            [] {
                // Orders "1" to "4" fall on 01.05.2024 and "5" to "2000" on 30.04.2024. Index 0
                // therefore gets section 1, index 4, the first of the earlier day, gets 2, and the
                // rest 0. The day switch and the section test must use the same index.
                QList<Order> orders;
                for (int i = 0; i < 2000; ++i)
                    orders.append(historyOrder(QString::number(i + 1),
                        i == 0       ? 1
                            : i == 4 ? 2
                                     : 0,
                        i < 4 ? u"01.05.2024"_s : u"30.04.2024"_s));
                return new HistoryApiScreen(*world().tree, orders, 350);
            },
            {}}),
        {u"online_menu"_s,
            [] {
                // Mixes two categories, a product with options, one with a long name, a disabled
                // one and a plain one, so the different kinds of entry appear in one picture.
                return new MenuApiScreen(*world().tree,
                    QList<MenuItemOut> {menuItem(u"c1"_s, u"Starters"_s, 0, true),
                        menuItem(u"m1"_s, u"Croquettes"_s, 7.5, false, false, true),
                        menuItem(u"m2"_s, u"Potato omelette with caramelised onion"_s, 12.5),
                        menuItem(u"m3"_s, u"Grilled steak"_s, 22.5, false, true),
                        menuItem(u"c2"_s, u"Drinks"_s, 0, true), menuItem(u"m4"_s, u"Cider"_s, 3)});
            },
            {}},
    };
}

} // namespace quelby::gallery
