// The online order detail against the stand-in server: rows of an order and
// of a table, quantity steps, save, confirm with its kitchen tickets and
// receipts, cancel, failures, and the outside channel's actions.
#include "answer_relay.h"
#include "db/db.h"
#include "escpos_render.h"
#include "message_dialog_probe.h"
#include "models/api/order_full.h"
#include "models/api/order_full_list.h"
#include "models/helpers/print_task.h"
#include "models/helpers/print_task_online.h"
#include "navigator_fixture.h"
#include "network/network.h"
#include "network/server_url.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "screens/network_failure.h"
#include "screens/online/online_cart.h"
#include "screens/online/online_cart_controls.h"
#include "screens/online/online_controls.h"
#include "screens/online/online_external_actions.h"
#include "screens/online/online_print.h"
#include "screens/online/tables_api_screen.h"
#include "screens/order/order_action_forms.h"
#include "sign_in_fixture.h"
#include "standin_printer.h"
#include "standin_restaurants.h"
#include "standin_server.h"
#include "standin_state.h"
#include "sync/print_task_queue.h"
#include "sync/sync_provider.h"
#include "widget/dialog_guard.h"
#include "widget/form_input.h"
#include "widget/overlay_route.h"
#include "widget/print_queue_control.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// The order models parse this CBOR-backed JsonObject, so an answer written as Qt JSON goes through
// here before fromJson(). That lets the row, quantity and print tests feed a model directly, with
// no request in between.
JsonObject cbor(const QJsonObject &json)
{
    return QCborMap::fromJsonObject(json);
}

// Channel paths are built from this id and posted bodies are compared with it, so it has to be the
// restaurant the fixture signs in to.
const QString kRestaurant = SignInFixture::kRestaurant;
// Table T1 holds the stand-in's orders ...0001 (confirmed, a line with an
// option and a second line) and ...0002 (new, one line).
const QString kTableT1 = u"7a000000-0000-4000-8000-001000000001"_s;
// Its lines are 1001 with option 1002, and 1003. When the whole table is confirmed, the new order
// is merged into this one, so this is the id the kitchen ticket must carry.
const QString kOrderA = u"7d000000-0000-4000-8000-000000000001"_s;
const QString kOrderB = u"7d000000-0000-4000-8000-000000000002"_s;
// line() gives its rows this menu id, so a row belongs to station 1 until a test passes another
// menu_id.
const QString kMenuStarter = u"7e000000-0000-4000-8000-001000000002"_s; // station 1
// An order of the outside channel: its detail shows the channel's actions instead of the
// restaurant's own buttons, and its id ends the path those actions are read from.
const QString kChannelOrder = u"7d000000-0000-4000-8000-000000000007"_s;
const QString kMenuDrink = u"7e000000-0000-4000-8000-001000000009"_s; // station 2

// An order header as the server sends it, with defaults for a waiting order of 40 minutes. Note
// that created is written day-month-year with dashes; the detail shows the same day with dots.
QJsonObject header(const QString &id, const QString &code, int status, const QJsonObject &more = {})
{
    QJsonObject h {{u"id"_s, id}, {u"table_id"_s, QString()}, {u"code"_s, code}, {u"order_number"_s, 12},
        {u"status"_s, status}, {u"status_kitchen"_s, 0}, {u"payment_method"_s, 1}, {u"order_type"_s, 0},
        {u"created"_s, u"05-03-2024 13:40"_s}, {u"time_ago"_s, 40}, {u"items_count"_s, 3},
        {u"start_time"_s, u"13:40"_s}, {u"ready_to_pay"_s, false}, {u"copy"_s, false}};
    // QJsonObject::insert replaces the value of a key already present, so more can override a
    // default as well as add a field: {{"time_ago", 55}} turns the 40 above into 55 for this
    // header alone.
    for (auto it = more.begin(); it != more.end(); ++it)
        h.insert(it.key(), it.value());
    return h;
}

// One ordered line. order_id ties it to its header when several orders share an answer.
// item_parent_id 0 makes it a dish, while the id of another line makes it an option of that line,
// as Salad with parent 1 is under Steak.
QJsonObject line(qint64 id, const QString &orderId, const QString &name, int quantity, double price,
    const QJsonObject &more = {})
{
    QJsonObject l {{u"id"_s, id}, {u"order_id"_s, orderId}, {u"name"_s, name}, {u"quantity"_s, quantity},
        {u"price"_s, price}, {u"item_parent_id"_s, 0}, {u"split"_s, 0}, {u"menu_id"_s, kMenuStarter},
        {u"discount"_s, 0}, {u"discount_promo"_s, 0}};
    for (auto it = more.begin(); it != more.end(); ++it)
        l.insert(it.key(), it.value());
    return l;
}

// The answer for one order: a single header under item and its lines under items. totals belongs
// directly to that order here, whereas in a table's answer each total sits under the id of its
// order.
QJsonObject single(const QJsonObject &h, const QJsonArray &lines)
{
    return {{u"item"_s, h}, {u"items"_s, lines}, {u"client"_s, QJsonValue()},
        {u"client_address"_s, QJsonValue()}, {u"totals"_s, QJsonObject {{u"total"_s, 10}}}};
}

// The answer for a table: the headers go under items and the lines of all orders together under
// sub_items, to be sorted out by order_id. totals stays empty until a test puts an entry under an
// order id.
QJsonObject table(const QJsonArray &headers, const QJsonArray &lines)
{
    return {
        {u"status"_s, u"ok"_s}, {u"items"_s, headers}, {u"sub_items"_s, lines}, {u"totals"_s, QJsonObject()}};
}

// A body that is not JSON gives an empty object, not an error. A check for 0 therefore asks
// toInt(-1), which tells a sent 0 from an absent key, where plain toInt() would return 0 for both.
QJsonObject bodyOf(const standin::RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// Each row of a cart as "header|title", "line|title|count", "info|title|price".
QStringList rowsOf(const OnlineCart &cart)
{
    // Rows are flattened in cart order, so one list comparison covers kind, title, count and
    // position. Options do not appear, because the cart keeps them apart from its items, in
    // options.
    QStringList rows;
    for (const OrderItem &row : cart.items) {
        if (row.isOrder)
            rows << u"header|"_s + row.title;
        else if (row.isInfo)
            rows << u"info|%1|%2"_s.arg(row.title, QString::number(row.price, 'f', 2));
        else
            rows << u"line|%1|%2"_s.arg(row.title).arg(row.count);
    }
    return rows;
}

// Returns the cart by value, so it outlives the detail it was loaded into and a test can step
// quantities without a screen.
OnlineCart cartOf(const QJsonObject &answer)
{
    OnlineDetail detail;
    detail.loadOrder(OrderFull::fromJson(cbor(answer)), RestaurantIntegration::menuOrder);
    return detail.cart;
}

PrinterSettings printer(qint64 id, bool kitchen, QList<qint64> stations)
{
    PrinterSettings p(std::move(stations));
    p.id = id;
    p.printer = true;
    p.isKitchen = kitchen;
    p.printerWifi = u"127.0.0.1"_s;
    return p;
}

} // namespace

Q_DECLARE_METATYPE(QJsonObject)

class TestOnlineDetail : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInFixture> _f;
    // Null until a test pushes a page, so tests of the model alone run without it. Its pages are
    // built on the fixture's provider tree, and for that reason it is declared after the fixture
    // and reset before it.
    std::unique_ptr<NavigatorFixture> _nav;

    // The balancer alone. What the server has stored is looked up here and the answer relay is put
    // in front of it, but requests are counted with received(), which adds up both hosts.
    standin::StandinServer &server() { return _f->hosts->balancer(); }
    // A busy machine may move the terminal to the direct host: both answer alike.
    void fault(const QString &path, const standin::Fault &f)
    {
        // A once() fault is armed on each of the two hosts. A test that needs its second post to
        // get through, whichever host takes it, arms the host in use instead of calling this.
        _f->hosts->balancer().setFault(path, f);
        _f->hosts->direct().setFault(path, f);
    }
    QList<standin::RecordedRequest> received(const QString &path)
    {
        // The balancer's requests come first and the direct host's after them, so the list is in
        // order of time only while a single host took them all.
        return _f->hosts->balancer().requests(path) + _f->hosts->direct().requests(path);
    }
    PrintTaskQueue &queue() { return *_f->tree->sync().printQueue(); }

    void signIn()
    {
        _f->signIn(_f->session(u"u-owner"_s, Role::manager));
        _f->tree->updateSync();
        // A QVERIFY that fails returns from this helper alone. As the helper runs inside init(),
        // QtTest then records init() as failed and skips the test function, so no test goes on
        // with a half-loaded restaurant.
        QVERIFY(runTask(_f->tree->sync().syncSettings()));
        QTRY_VERIFY(!_f->tree->sync().isSyncing() && _f->tree->sync().lastSync());
        // Restaurant, menu and POS configuration are loaded once the sync has ended, and before a
        // test opens a detail, which needs them to decide what to show and print.
        runTask(_f->tree->restaurant().getRestaurant());
        runTask(_f->tree->restaurant().getMenu());
        runTask(_f->tree->restaurant().getPosConfig());
        drainLoads();
    }

    void addPrinters(const QList<PrinterSettings> &printers)
    {
        for (const PrinterSettings &p : printers)
            runTask(_f->tree->restaurant().savePrinterConfig(p));
        // Loaded again after the last save, so the provider holds the whole set by the time a
        // confirm looks for printers. Tests call addPrinters() before they open the detail.
        runTask(_f->tree->restaurant().getPrinterConfig(true));
    }

    // The detail on top of a first page, its load asked for.
    TablesApiScreen *push(const QString &orderId, const QString &tableId, QSize size = QSize(1280, 800))
    {
        // Each push makes a new navigator and drops the one before it together with its pages, so
        // a screen pointer from an earlier push or open must not be used afterwards.
        _nav = std::make_unique<NavigatorFixture>(size);
        // A blank page stands under the login route, so a failure that leads to signing in needs
        // no real login screen.
        _nav->get()->addUntypedRoute(
            routes::login, [](const std::any &) -> QWidget * { return new QWidget; });
        auto *screen = new TablesApiScreen(*_f->tree, {orderId, tableId});
        _nav->get()->pushPage(screen);
        return screen;
    }

    // The same, its load answered.
    TablesApiScreen *open(const QString &orderId, const QString &tableId, QSize size = QSize(1280, 800))
    {
        TablesApiScreen *screen = push(orderId, tableId, size);
        // Waits for rows, not for the answer itself, so a load that is meant to show none has to
        // use push(). It can only warn, because QVERIFY needs a function returning void; the
        // checks of the calling test then fail.
        if (!QTest::qWaitFor([screen] { return !screen->detail().cart.items.isEmpty(); }))
            qWarning("the detail loaded no rows");
        return screen;
    }

    // Compares addresses and does not follow the pointer, so it may be asked about a screen that
    // has already closed or been deleted.
    bool isOpen(QWidget *screen) const { return _nav && _nav->get()->currentPage() == screen; }

private slots:
    // Runs before each test and each data row, so an order confirmed or changed in one row is back
    // in its first state for the next.
    void init()
    {
        _f = std::make_unique<SignInFixture>();
        signIn();
    }

    void cleanup()
    {
        // The guards are reached through static calls and so live on between tests. A message or
        // form that a test left open is finished while its navigator still exists, or the next
        // test would find the guard taken.
        if (OverlayRoute *route = DialogGuard::message().route())
            route->finish();
        if (OverlayRoute *route = DialogGuard::form().route())
            route->finish();
        settle();
        // The pages go while the provider tree they were built on is still there; swapped with the
        // reset of the fixture below, they would be torn down over a tree that has gone.
        _nav.reset();
        settle();
        drainLoads();
        // queue() reaches through the fixture, so it has to be emptied before the fixture is
        // reset.
        queue().clear();
        _f.reset();
    }

    // ---- rows

    void rowsOfTheLoadedOrders_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<bool>("isTable");
        QTest::addColumn<QStringList>("rows");
        // Each order keeps its own header, line and discount. Were the two taken together, there
        // would be one Discount row of 0.75 instead of 0.50 and 0.25, and nobody could tell whose
        // cider is whose.
        QTest::newRow("table keeps orders apart")
            << table({header(u"A"_s, u"A-1"_s, 1), header(u"B"_s, u"B-2"_s, 0)},
                   {line(1, u"A"_s, u"Cider"_s, 1, 3, {{u"discount"_s, 0.5}}),
                       line(2, u"B"_s, u"Cider"_s, 1, 3, {{u"discount"_s, 0.25}})})
            << true
            << QStringList {u"header|Order # A-1"_s, u"line|Cider|1"_s, u"info|Discount|0.50"_s,
                   u"header|Order # B-2"_s, u"line|Cider|1"_s, u"info|Discount|0.25"_s};
        // The discounts of both lines are summed into one row after the last line: 0.125 + 0.2 =
        // 0.325, shown as 0.33.
        QTest::newRow("discounts to the cent") << single(header(u"A"_s, u"A-1"_s, 0),
            {line(1, u"A"_s, u"Steak"_s, 1, 20, {{u"discount"_s, 0.125}}),
                line(2, u"A"_s, u"Hake"_s, 1, 18, {{u"discount"_s, 0.2}})})
                                               << false
                                               << QStringList {u"header|Order # A-1"_s, u"line|Steak|1"_s,
                                                      u"line|Hake|1"_s, u"info|Discount|0.33"_s};
        // The row depends on the kind of order, not on the price: order_type 2 gets a delivery
        // cost even at 0, while the orders of type 0 in this table get none.
        QTest::newRow("delivery costs even at 0")
            << single(header(u"A"_s, u"A-1"_s, 0, {{u"order_type"_s, 2}, {u"delivery_price"_s, 0}}),
                   {line(1, u"A"_s, u"Steak"_s, 2, 20)})
            << false
            << QStringList {u"header|Order # A-1"_s, u"line|Steak|2"_s, u"info|Delivery cost|0.00"_s};
        // Lines are edited and sent by id, and receipts printed per order:
        // what the server repeats is shown once.
        QTest::newRow("a repeated order shows once")
            << table({header(u"A"_s, u"A-1"_s, 0), header(u"A"_s, u"A-1"_s, 0)},
                   {line(1, u"A"_s, u"Cider"_s, 1, 3)})
            << true << QStringList {u"header|Order # A-1"_s, u"line|Cider|1"_s};
        // Both the dish and its option come twice. The option is not among the expected rows, as
        // options are held apart, so a doubled one is caught by the size check in the test itself.
        QTest::newRow("a repeated line shows once")
            << single(header(u"A"_s, u"A-1"_s, 0),
                   {line(1, u"A"_s, u"Steak"_s, 2, 20), line(1, u"A"_s, u"Steak"_s, 2, 20),
                       line(2, u"A"_s, u"Salad"_s, 1, 2, {{u"item_parent_id"_s, 1}}),
                       line(2, u"A"_s, u"Salad"_s, 1, 2, {{u"item_parent_id"_s, 1}})})
            << false << QStringList {u"header|Order # A-1"_s, u"line|Steak|2"_s};
        // With ready_to_pay set on a confirmed order the cart stays wholly empty: not even the
        // header is left.
        QTest::newRow("ready to pay, confirmed: no rows") << single(
            header(u"A"_s, u"A-1"_s, 1, {{u"ready_to_pay"_s, true}}), {line(1, u"A"_s, u"Steak"_s, 2, 20)})
                                                          << false << QStringList {};
    }

    void rowsOfTheLoadedOrders()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(bool, isTable);
        QFETCH(QStringList, rows);
        OnlineDetail detail;
        if (isTable)
            detail.loadTable(OrderFullList::fromJson(cbor(answer)), RestaurantIntegration::menuOrder);
        else
            detail.loadOrder(OrderFull::fromJson(cbor(answer)), RestaurantIntegration::menuOrder);
        QCOMPARE(rowsOf(detail.cart), rows);
        // Each line and option once: an edit of a shown row is what a save sends.
        const QList<OrderItem> shown = detail.cart.items;
        // Walks a copy, because minus() changes the cart's own rows during the loop. Headers and
        // info rows carry id 0 and are passed over, as there is no quantity to send for them.
        for (const OrderItem &row : shown) {
            if (row.id == 0)
                continue;
            // One step down must appear in saveData() under the line's id: Steak at 2 has to be
            // sent as 1. If the line were held twice, the step could land on one copy and the save
            // on the other.
            detail.cart.minus(row.id, false);
            QCOMPARE(detail.cart.saveData().value(row.id), row.count - 1);
        }
        for (const QList<OrderItem> &options : std::as_const(detail.cart.options))
            QCOMPARE(options.size(), 1);
        if (isTable) {
            QStringList ids;
            for (const OrderOut &h : detail.tableOrders->items)
                ids << h.id;
            // A set drops repeats, so equal sizes show that each header is held once; A, A would
            // give 1 against 2.
            QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), ids.size());
        }
    }

    // An answer that cannot be read, or that holds another restaurant's
    // order, shows nothing of it: the person sees the failure and a retry.
    void refusedAnswerOffersRetry_data()
    {
        // header() writes no restaurant_id, so adding one with another id is all that makes an
        // order foreign. The same field inside the totals does it for the totals.
        const QJsonObject other {{u"restaurant_id"_s, u"another-restaurant"_s}};
        const QJsonObject otherTotals {{u"restaurant_id"_s, u"another-restaurant"_s}, {u"total"_s, 3}};
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("orderId");
        QTest::addColumn<QJsonObject>("answer");
        const QString list = u"/api/list-orders"_s;
        const QString one = u"/api/order/"_s + kOrderA;
        // One foreign order is enough to refuse the whole answer: the first header belongs to this
        // restaurant and table, and still must not be shown.
        QTest::newRow("table: another restaurant's order")
            << list << QString()
            << table({header(kOrderA, u"A-1"_s, 0, {{u"table_id"_s, kTableT1}}),
                         header(kOrderB, u"B-2"_s, 0, other)},
                   {line(1, kOrderA, u"Cider"_s, 1, 3)});
        // Header and line are ordinary here. The foreign restaurant id sits deeper, in the totals
        // entry of the order, so a check of the headers alone would let the answer through.
        QJsonObject foreignTotals
            = table({header(kOrderA, u"A-1"_s, 0)}, {line(1, kOrderA, u"Cider"_s, 1, 3)});
        foreignTotals.insert(u"totals"_s, QJsonObject {{kOrderA, otherTotals}});
        QTest::newRow("table: another restaurant's totals") << list << QString() << foreignTotals;
        // The status says ok, but items is a text where a list belongs, so the answer has to be
        // turned down for its shape.
        QTest::newRow("table: unreadable")
            << list << QString() << QJsonObject {{u"status"_s, u"ok"_s}, {u"items"_s, u"none"_s}};
        QTest::newRow("order: another restaurant's")
            << one << kOrderA
            << single(header(kOrderA, u"A-1"_s, 0, other), {line(1, kOrderA, u"Cider"_s, 1, 3)});
        // A single order's totals are not keyed by order id, so the foreign totals replace the
        // object itself instead of going in under an id.
        QJsonObject foreignOrderTotals
            = single(header(kOrderA, u"A-1"_s, 0), {line(1, kOrderA, u"Cider"_s, 1, 3)});
        foreignOrderTotals.insert(u"totals"_s, otherTotals);
        QTest::newRow("order: another restaurant's totals") << one << kOrderA << foreignOrderTotals;
        QTest::newRow("order: unreadable") << one << kOrderA << QJsonObject {{u"item"_s, u"none"_s}};
    }

    void refusedAnswerOffersRetry()
    {
        QFETCH(QString, path);
        QFETCH(QString, orderId);
        QFETCH(QJsonObject, answer);
        // Armed for one request, so the first load meets the refused answer and the retry further
        // down reaches the server's own.
        fault(path, standin::Fault::jsonAnswer(answer).once());
        // Uses push(), since no rows will come and open() would sit out its whole wait for them.
        TablesApiScreen *screen = push(orderId, kTableT1);
        QTRY_VERIFY(MessageDialogProbe::isShown());
        QVERIFY(MessageDialogProbe::buttons().contains(u"retry"_s));
        QVERIFY(screen->detail().cart.items.isEmpty());
        // Empty rows alone would not prove that the answer was dropped: the parsed order must not
        // linger behind the empty list either.
        QVERIFY(!screen->detail().order && !screen->detail().tableOrders);
        // The retry asks again and shows this restaurant's own answer.
        QVERIFY(MessageDialogProbe::press(u"retry"_s));
        QTRY_VERIFY(!screen->detail().cart.items.isEmpty());
    }

    void orderHeaderFields_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("shown");
        // The number is cut to its last three digits with the zeros kept, 1005 to 005. In the row
        // below, the single digit 7 gives no number at all.
        QTest::newRow("1005") << 1005 << u"005"_s;
        QTest::newRow("7") << 7 << QString();
    }

    void orderHeaderFields()
    {
        QFETCH(int, number);
        QFETCH(QString, shown);
        OnlineDetail detail;
        // Loaded without lines, as only header fields are looked at. With status 3 the waiting
        // text is taken from created, 05-03-2024, and the 40 minutes of time_ago are not shown.
        detail.loadOrder(
            OrderFull::fromJson(cbor(single(header(u"A"_s, u"A"_s, 3, {{u"order_number"_s, number}}), {}))),
            RestaurantIntegration::menuOnly);
        QCOMPARE(detail.orderNumber, shown);
        // A paid order shows its day instead of the minutes waited.
        QCOMPARE(detail.waitingText(), u"05.03.2024"_s);
        QCOMPARE(detail.time, u"13:40"_s);
        QVERIFY(!detail.actionsEnabled);
    }

    void tableTakesLowestStatusAndFirstTimes()
    {
        OnlineDetail detail;
        // The two headers disagree in both fields, so each check tells which one was used: the
        // colour follows B, whose status 0 is lower than A's 1, while the minutes are A's 55 and
        // not B's 5.
        detail.loadTable(
            OrderFullList::fromJson(cbor(table({header(u"A"_s, u"A"_s, 1, {{u"time_ago"_s, 55}}),
                                                   header(u"B"_s, u"B"_s, 0, {{u"time_ago"_s, 5}})},
                {}))),
            RestaurantIntegration::menuOrder);
        QCOMPARE(detail.statusColor, QColor(0xF9, 0xC8, 0x4E));
        QCOMPARE(detail.waitingText(), u"55 min(s)"_s);
    }

    // ---- quantity steps

    void quantitySteps_data()
    {
        // Each row gives the counts before and after, with a short script of taps between them;
        // the test replays the script character by character.
        QTest::addColumn<QList<int>>("start"); // the line, then its two options
        QTest::addColumn<QString>("steps"); // "-" minus on the line, "+" plus, "o" the first option's button
        QTest::addColumn<QList<int>>("end");
        // A minus on the line takes one off each option too: the line goes from 2 to 1 and both
        // options from 1 to 0.
        QTest::newRow("minus takes options along") << QList<int> {2, 1, 1} << u"-"_s << QList<int> {1, 0, 0};
        // The counts run 2, 1, 0, and the third minus changes nothing, so neither the line nor an
        // option goes below 0.
        QTest::newRow("line stops at 0") << QList<int> {2, 1, 1} << u"---"_s << QList<int> {0, 0, 0};
        // An option at 0 has been taken off by the guest, and a plus on the line must not bring it
        // back; the option still wanted goes up with the line, from 1 to 2.
        QTest::newRow("plus skips options taken off")
            << QList<int> {1, 1, 0} << u"+"_s << QList<int> {2, 2, 0};
        // An option is switched, not counted: its button takes it from 0 straight to the line's 3,
        // and in the row below from 3 straight to 0, while the other option stays as it was.
        QTest::newRow("option back at the line's count")
            << QList<int> {3, 0, 3} << u"o"_s << QList<int> {3, 3, 3};
        QTest::newRow("option off") << QList<int> {3, 3, 3} << u"o"_s << QList<int> {3, 0, 3};
    }

    void quantitySteps()
    {
        QFETCH(QList<int>, start);
        QFETCH(QString, steps);
        QFETCH(QList<int>, end);
        OnlineCart cart = cartOf(single(header(u"A"_s, u"A"_s, 0),
            {line(1, u"A"_s, u"Steak"_s, start[0], 20),
                line(2, u"A"_s, u"Salad"_s, start[1], 2, {{u"item_parent_id"_s, 1}}),
                line(3, u"A"_s, u"Chips"_s, start[2], 2, {{u"item_parent_id"_s, 1}})}));
        // The "o" does what one tap on the option's button would: minus while the option has a
        // count, plus when it is at 0.
        for (const QChar step : steps) {
            if (step == u'-')
                cart.minus(1, false);
            else if (step == u'+')
                cart.plus(1, false);
            else if (cart.find(2, true)->count > 0)
                cart.minus(2, true);
            else
                cart.plus(2, true);
        }
        QCOMPARE((QList<int> {int(cart.find(1, false)->count), int(cart.find(2, true)->count),
                     int(cart.find(3, true)->count)}),
            end);
        // "Cancel" of the edit brings every stored quantity back.
        cart.restore();
        // After "---" both of these stood at 0 and must be back at the loaded 2 and 1. The loaded
        // counts are what restore() goes by, not the last step taken.
        QCOMPARE(cart.find(1, false)->count, start[0]);
        QCOMPARE(cart.find(3, true)->count, start[2]);
    }

    void lineShowsSplitAndAmount()
    {
        OrderItem row;
        row.id = 1;
        row.title = u"Steak"_s;
        row.price = 3.5;
        row.count = 3;
        row.split = 2;
        // Split two ways, three steaks at 3.50 cost 3 x 3.50 / 2 = 5.25, and the quantity reads
        // 3/2. The item is built alone, with no cart behind it.
        OnlineCartItem item(row, u"EUR"_s, false, {}, {});
        QCOMPARE(item.quantityText(), u"3/2"_s);
        QCOMPARE(item.amountText(), u"5.25 EUR"_s);
        // The same widget is shown a changed row. A split of 1 means not split: the "/1" is left
        // out and the amount is the full 3 x 3.50 = 10.50.
        row.split = 1;
        item.show(row);
        QCOMPARE(item.quantityText(), u"3"_s);
        QCOMPARE(item.amountText(), u"10.50 EUR"_s);
    }

    // ---- save

    void saveSendsEveryQuantityOfTheTable()
    {
        TablesApiScreen *screen = open(QString(), kTableT1);
        QVERIFY(screen->editButton()->isVisible());
        screen->editButton()->click();
        // detail() is read-only and find() is not a const method, hence the casts in these tests.
        // The row is copied, because the steps that follow change the very cart the pointer leads
        // into.
        const OrderItem croquettes = *const_cast<OnlineCart &>(screen->detail().cart).find(1001, false);
        screen->minus(croquettes); // 2 -> 1, its option follows
        // The second line goes altogether.
        screen->dismiss(*const_cast<OnlineCart &>(screen->detail().cart).find(1003, false));
        screen->saveButton()->click();
        QTRY_VERIFY(!screen->detail().editMode);
        const auto sent = received(u"/api/order-update"_s);
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = bodyOf(sent.first());
        QCOMPARE(body.value(u"order_id"_s).toString(), QString());
        QCOMPARE(body.value(u"table_id"_s).toString(), kTableT1);
        // data maps a line id to its new quantity. The line's step from 2 to 1 takes option 1002
        // along, so both are sent as 1 although only the line was touched.
        const QJsonObject data = body.value(u"data"_s).toObject();
        QCOMPARE(data.value(u"1001"_s).toInt(), 1);
        QCOMPARE(data.value(u"1002"_s).toInt(), 1);
        // A swiped line is sent as an explicit 0, which is how the server learns to drop it. The
        // default of -1 makes an absent key fail here instead of passing for 0.
        QCOMPARE(data.value(u"1003"_s).toInt(-1), 0);
        QVERIFY(isOpen(screen));
        // Once saved, the new quantity becomes the stored one, so cancelling a later edit goes
        // back to 1 and not to the earlier 2.
        QCOMPARE(const_cast<OnlineCart &>(screen->detail().cart).find(1001, false)->countStore, 1);
        // The server dropped the swiped line and holds the new quantity.
        QCOMPARE(server().state().restaurants().orderHeader(kOrderA)->value(u"items_count"_s).toInt(), 1);
    }

    void cancelledSwipeKeepsTheLineAtTheNextSave()
    {
        TablesApiScreen *screen = open(QString(), kTableT1);
        // The lambda returns a copy of the cart, since a plain auto return type drops the
        // reference. A pointer from cart().find() is good only until the end of its statement, so
        // each one is used on the spot and not kept.
        const auto cart = [screen] { return const_cast<OnlineCart &>(screen->detail().cart); };
        const QStringList before = rowsOf(cart());
        // One button does both jobs: the first click opens the edit and a click while it is open
        // cancels it.
        screen->editButton()->click();
        screen->dismiss(*cart().find(1003, false));
        QVERIFY(!cart().find(1003, false));
        // "Cancel" of the edit row: the swiped line is back where it was.
        screen->editButton()->click();
        QVERIFY(!screen->detail().editMode);
        QCOMPARE(rowsOf(cart()), before);
        // Another change is saved later: the line goes with its own quantity.
        screen->editButton()->click();
        screen->minus(*cart().find(1001, false));
        screen->saveButton()->click();
        QTRY_VERIFY(!screen->detail().editMode);
        const auto sent = received(u"/api/order-update"_s);
        QCOMPARE(sent.size(), 1);
        const QJsonObject data = bodyOf(sent.first()).value(u"data"_s).toObject();
        QCOMPARE(data.value(u"1001"_s).toInt(), 1);
        QCOMPARE(data.value(u"1003"_s).toInt(), 2);
        // The server's order still holds both dishes, and so does the detail
        // opened again from it.
        // Its units: one of the first line, two of the second.
        QCOMPARE(server().state().restaurants().orderHeader(kOrderA)->value(u"items_count"_s).toInt(), 3);
        // The order is opened afresh in a new navigator, which removes the first screen; the cart
        // lambda above captured that screen and must not be called from here on.
        TablesApiScreen *again = open(QString(), kTableT1);
        QCOMPARE(const_cast<OnlineCart &>(again->detail().cart).find(1003, false)->count, 2);
    }

    void failedSaveStaysInEditModeAndRetriesTheRows()
    {
        TablesApiScreen *screen = open(QString(), kTableT1);
        screen->edit();
        // Raises the second line from 2 to 3, the number the checks below follow through a failed
        // and then a good save.
        screen->plus(*const_cast<OnlineCart &>(screen->detail().cart).find(1003, false));
        fault(u"/api/order-update"_s, standin::Fault::answer(500, "boom").once());
        screen->saveButton()->click();
        QTRY_VERIFY(MessageDialogProbe::isShown());
        QVERIFY(screen->detail().editMode);
        // The stored quantity moves only when the server has taken the save. Had it gone to 3
        // already, cancelling the edit would show a quantity the server does not hold.
        QCOMPARE(const_cast<OnlineCart &>(screen->detail().cart).find(1003, false)->countStore, 2);
        QVERIFY(MessageDialogProbe::press(u"retry"_s));
        QTRY_VERIFY(!screen->detail().editMode);
        // Two posts: the failed one and its retry. The retry sends the edited rows still on the
        // screen, so no step has to be entered again.
        QCOMPARE(received(u"/api/order-update"_s).size(), 2);
        QCOMPARE(const_cast<OnlineCart &>(screen->detail().cart).find(1003, false)->countStore, 3);
    }

    // ---- confirm and print

    void confirmMergesPrintsAndClosesWhenTheTicketEnds()
    {
        // One kitchen printer serves both stations and the second printer is for receipts, so a
        // confirm makes a single kitchen ticket with all dishes on it.
        addPrinters({printer(1, true, {1, 2}), printer(2, false, {})});
        TablesApiScreen *screen = open(QString(), kTableT1);
        QCOMPARE(screen->detail().cart.items.first().title, u"Order # A-0001"_s);
        screen->confirmButton()->click();
        screen->confirmButton()->click(); // a second tap sends nothing more
        QTRY_VERIFY(!queue().queue().isEmpty());
        QCOMPARE(received(u"/api/order-update-status"_s).size(), 1);
        QVERIFY(isOpen(screen));
        QCOMPARE(queue().queue().size(), 1); // integration menuOrder, table order: no receipt
        // The queue holds tasks by their base type, and the cast proves that this one is the
        // kitchen ticket of an online order.
        auto task = std::dynamic_pointer_cast<PrintTaskOnline>(queue().queue().first());
        QVERIFY(task);
        QCOMPARE(task->printerNum, 1);
        // The table was opened without an order id, so the ticket has to take its id from the
        // order the others were merged into.
        QCOMPARE(task->orderId, kOrderA);
        QStringList headers;
        for (const OrderItem &row : task->items) {
            if (row.isOrder)
                headers << row.title;
        }
        // The merged order's header only, over the lines of both orders.
        QCOMPARE(headers, QStringList {u"Order # A-0001"_s});
        QVERIFY(task->callback);
        // No print control runs in this test, so the callback is called by hand, as it would be
        // when the ticket has been printed. The screen stays open up to this point and closes
        // because of it.
        task->callback();
        QTRY_VERIFY(!isOpen(screen));
        // The ticket keeps its rows after the screen has gone.
        QTRY_VERIFY(_nav->get()->pageCount() == 1);
        settle();
        // At least the header and one line from each order. Index 0 is the header, so the first
        // dish is found at 1.
        QVERIFY(task->items.size() >= 3);
        QCOMPARE(task->items.at(1).title, u"Croquettes"_s);
    }

    void confirmWithoutPrinterClosesAtOnce()
    {
        // No printer is set up, so there is no ticket whose callback could close the screen; the
        // confirm's own answer has to do it.
        TablesApiScreen *screen = open(QString(), kTableT1);
        screen->confirmButton()->click();
        QTRY_VERIFY(!isOpen(screen));
        QVERIFY(queue().queue().isEmpty());
    }

    // A dish or an option the waiter took down to 0 and saved stays off the
    // kitchen ticket that "Confirm" prints: the kitchen would cook it.
    void confirmedTicketLeavesOutWhatWasTakenOff_data()
    {
        // Both widths are tried because the text is laid out for the paper: the check below reads
        // the ticket at 48 characters a line for 80 mm and 32 for 58 mm.
        QTest::addColumn<PrinterPaperSize>("size");
        QTest::newRow("80 mm") << PrinterPaperSize::mm80;
        QTest::newRow("58 mm") << PrinterPaperSize::mm58;
    }
    void confirmedTicketLeavesOutWhatWasTakenOff()
    {
        QFETCH(PrinterPaperSize, size);
        standin::StandinPrinter device;
        QVERIFY(device.start());
        PrinterSettings kitchen = printer(1, true, {1, 2});
        kitchen.paperSize = size;
        kitchen.printerWifiPort = device.port();
        // The detail prints only where a receipt printer is set up.
        addPrinters({kitchen, printer(2, false, {})});
        TablesApiScreen *screen = open(QString(), kTableT1);
        // Takes the tasks from the queue and sends them to the device. It needs the navigator, so
        // it is made after open().
        PrintQueueControl printing(_nav->get(), *_f->tree);
        // Returns a copy of the row as it stands at the moment of the call, so each check sees the
        // latest count. The id has to exist, as the result of find() is followed without a test
        // for null.
        const auto row = [screen](qint64 id, bool option) {
            return *const_cast<OnlineCart &>(screen->detail().cart).find(id, option);
        };
        screen->editButton()->click();
        screen->minus(row(1002, true)); // the option's button takes it off
        QCOMPARE(row(1002, true).count, 0);
        screen->minus(row(1003, false)); // the water, 2 -> 0
        screen->minus(row(1003, false));
        QCOMPARE(row(1003, false).count, 0);
        screen->saveButton()->click();
        QTRY_VERIFY(!screen->detail().editMode);
        screen->confirmButton()->click();
        // The kitchen printer's bytes; the screen closes when they are sent.
        QTRY_COMPARE(device.documentCount(), 1);
        QTRY_VERIFY(!isOpen(screen));
        const QString paper
            = standin::renderEscPos(device.documents().first(), size == PrinterPaperSize::mm58 ? 32 : 48);
        // Looks for a word both as written and with its letters set apart, "W a t e r". Without
        // the second form, a word printed wide would count as left out and the two checks for
        // absence would pass wrongly.
        const auto prints = [&paper](const QString &word) {
            QString spaced;
            for (const QChar c : word)
                spaced += spaced.isEmpty() ? QString(c) : u' ' + QString(c);
            return paper.contains(word) || paper.contains(spaced);
        };
        // What stays on the order has to be printed: without this check, a blank ticket would
        // satisfy the two that follow.
        QVERIFY2(prints(u"Croquettes"_s) && prints(u"Grilled"_s), qPrintable(paper));
        QVERIFY2(!prints(u"aioli"_s), qPrintable(paper));
        QVERIFY2(!prints(u"Water"_s), qPrintable(paper));
    }

    void failedActionOffersLoginOrRetry_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("buttons");
        // A 401 leaves signing in as the one way on. Server errors and refusals instead leave a
        // retry or working offline.
        QTest::newRow("401") << u"/api/order-update-status"_s << 401 << QByteArray("no")
                             << QStringList {u"Login"_s};
        QTest::newRow("500") << u"/api/order-update-status"_s << 500 << QByteArray("no")
                             << QStringList {u"retry"_s, u"Continue offline"_s};
        // An HTTP 200 alone is not success: the status in the body has to say ok, and here it says
        // error.
        QTest::newRow("not ok") << u"/api/order-update-status"_s << 200
                                << QByteArray(R"({"status":"error","errors":["closed"]})")
                                << QStringList {u"retry"_s, u"Continue offline"_s};
        // A readable body without a status counts as a refusal, the same as one that says error.
        QTest::newRow("no status") << u"/api/order-update-status"_s << 200 << QByteArray(R"({"errors":[]})")
                                   << QStringList {u"retry"_s, u"Continue offline"_s};
        // An unreadable answer is not the server's word: the confirm may
        // have happened, and is read again rather than retried.
        QTest::newRow("unreadable") << u"/api/order-update-status"_s << 200
                                    << QByteArray(R"({"status":"ok",)") << QStringList {u"OK"_s};
        // The JSON is readable and the word ok even occurs in it, but status is an object and not
        // a text, so it is handled like a refusal and not like an unreadable answer.
        QTest::newRow("status not a text")
            << u"/api/order-update-status"_s << 200 << QByteArray(R"({"status":{"ok":true}})")
            << QStringList {u"retry"_s, u"Continue offline"_s};
    }

    void failedActionOffersLoginOrRetry()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, buttons);
        addPrinters({printer(1, true, {1, 2}), printer(2, false, {})});
        TablesApiScreen *screen = open(QString(), kTableT1);
        fault(path, standin::Fault::answer(status, body, "application/json").once());
        screen->confirmButton()->click();
        QTRY_VERIFY(MessageDialogProbe::isShown());
        QStringList shown = MessageDialogProbe::buttons();
        // Both lists are sorted, so the check covers which buttons there are and not the order
        // they stand in.
        shown.sort();
        buttons.sort();
        QCOMPARE(shown, buttons);
        QVERIFY(queue().queue().isEmpty()); // nothing printed
        QVERIFY(isOpen(screen));
        // The failed confirm has to release the button, or the waiter could not try again without
        // leaving the order.
        QVERIFY(screen->confirmButton()->isEnabled());
        if (status == 401)
            return;
        if (buttons == QStringList {u"OK"_s}) {
            // The row with the cut-off answer: one post, a message that the order was read again,
            // and no way to send the confirm twice.
            QVERIFY(MessageDialogProbe::texts().contains(NetworkFailure::orderReadAgainText()));
            QCOMPARE(received(path).size(), 1);
            return;
        }
        QVERIFY(MessageDialogProbe::press(u"retry"_s));
        QTRY_VERIFY(!queue().queue().isEmpty());
        QCOMPARE(received(path).size(), 2);
        // The retry has to carry the same body as the first attempt, so it cannot confirm
        // something else than what was tapped.
        QCOMPARE(bodyOf(received(path).at(1)), bodyOf(received(path).at(0)));
    }

    // A confirmed cancel removes the order asked about on the server, also
    // when the screen was rebuilt under its question; a failure then is told
    // on the window, and its retry asks for the same order.
    void cancelAsksThenRemovesAndCloses_data()
    {
        QTest::addColumn<bool>("rebuilt");
        QTest::addColumn<bool>("failsOnce");
        QTest::newRow("screen still there") << false << false;
        QTest::newRow("screen rebuilt under the question") << true << false;
        QTest::newRow("screen rebuilt, the server fails once") << true << true;
    }

    void cancelAsksThenRemovesAndCloses()
    {
        QFETCH(bool, rebuilt);
        QFETCH(bool, failsOnce);
        // A QPointer turns null when the screen is deleted, which lets the test prove that the
        // question goes on without it.
        QPointer<TablesApiScreen> screen = open(QString(), kTableT1);
        screen->cancelButton()->click();
        QTRY_VERIFY(DialogGuard::confirm().isSet());
        if (rebuilt) {
            // Removes the page from under its open question. The dialog has a route of its own and
            // must be able to act without the screen that opened it.
            delete screen.data();
            QVERIFY(!screen);
        }
        const QString path = u"/api/order-update-status"_s;
        if (failsOnce)
            fault(path, standin::Fault::answer(500, QByteArray("no"), "application/json").once());
        // Found through the guard and not through the screen, which may be gone by now.
        OverlayRoute *route = DialogGuard::confirm().route();
        SmallButton *yes = _nav->findIn<SmallButton>(route, u"Yes"_s);
        QVERIFY(yes);
        yes->click();
        if (failsOnce) {
            QTRY_VERIFY(MessageDialogProbe::isShown());
            QCOMPARE(received(path).size(), 1);
            QVERIFY(MessageDialogProbe::press(u"retry"_s));
        }
        // The failed post counts as well, so a retry makes it two. Waiting for the exact number
        // also catches a cancel that is sent twice.
        const int asks = failsOnce ? 2 : 1;
        QTRY_COMPARE(received(path).size(), asks);
        // A deleted screen cannot be seen to close, so this is asked only while it still exists.
        if (!rebuilt)
            QTRY_VERIFY(!isOpen(screen));
        // Each post is looked at, the retry included: a cancel is sent as status 4 and must name
        // the table the question was about.
        for (const auto &request : received(path)) {
            const QJsonObject body = bodyOf(request);
            QCOMPARE(body.value(u"status"_s).toInt(), 4);
            QCOMPARE(body.value(u"table_id"_s).toString(), kTableT1);
        }
        QVERIFY(queue().queue().isEmpty());
    }

    // A save, confirm or cancel whose answer was lost may have been carried
    // out: the order (or the table) is read again; a confirm or cancel that
    // read shows carried out is finished, anything else is told to the
    // staff, and only what the read shows did not happen is offered again. The server
    // either acted before the answer was lost, or had the connection dropped
    // once the post was read.
    void postWhoseAnswerWasLostReadsTheOrderAgain_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("table");
        QTest::addColumn<bool>("carriedOut");
        QTest::addColumn<bool>("timedOut"); // no answer at all, rather than a dropped connection
        // Three actions by three ways to lose the answer, all on one order, and then the confirm
        // again on a whole table: twelve rows.
        for (const QString &action : {u"save"_s, u"confirm"_s, u"cancel"_s}) {
            QTest::addRow("%s, carried out", qPrintable(action)) << action << false << true << false;
            QTest::addRow("%s, dropped", qPrintable(action)) << action << false << false << false;
            QTest::addRow("%s, timed out", qPrintable(action)) << action << false << false << true;
        }
        QTest::newRow("table confirm, carried out") << u"confirm"_s << true << true << false;
        QTest::newRow("table confirm, dropped") << u"confirm"_s << true << false << false;
        QTest::newRow("table confirm, timed out") << u"confirm"_s << true << false << true;
    }

    void postWhoseAnswerWasLostReadsTheOrderAgain()
    {
        QFETCH(QString, action);
        QFETCH(bool, table);
        QFETCH(bool, carriedOut);
        QFETCH(bool, timedOut);
        // Order ...0002, new, holds one steak (line 1004); on table T1 it
        // stands beside the confirmed order ...0001.
        TablesApiScreen *screen = table ? open(QString(), kTableT1) : open(kOrderB, kTableT1);
        // A save has a path of its own, while confirm and cancel share one and differ only in the
        // status they send.
        const QString path = action == u"save"_s ? u"/api/order-update"_s : u"/api/order-update-status"_s;
        const QString readPath = table ? u"/api/list-orders"_s : u"/api/order/"_s + kOrderB;
        // Counted after the detail has loaded, so reads + 1 below means exactly one further read
        // caused by the lost answer.
        const qsizetype reads = received(readPath).size();
        // Gives -1 when the line is not in the cart, a number that no quantity takes, so a
        // vanished line fails the comparison without a null pointer being followed.
        const auto steak = [screen] {
            const OrderItem *row = const_cast<OnlineCart &>(screen->detail().cart).find(1004, false);
            return row ? row->count : -1;
        };
        // On the host the terminal talks to now, for the first post only.
        standin::StandinServer &host = ServerUrl::useBalancer() ? _f->hosts->balancer() : _f->hosts->direct();
        // With lostAnswer() the server has acted although no answer arrives. With timeout() and
        // drop() the order is left as it was, and the read afterwards has to tell these cases
        // apart.
        const standin::Fault loss = carriedOut ? standin::Fault::lostAnswer()
            : timedOut                         ? standin::Fault::timeout()
                                               : standin::Fault::drop();
        host.setFault(path, loss.once());
        // Carries out the action as a waiter would, through the buttons. It is kept as a lambda
        // because a confirm or cancel that did not happen is done a second time below. A check
        // failing in here leaves only the lambda.
        const auto post = [this, screen, action, steak] {
            if (action == u"save"_s) {
                screen->editButton()->click();
                screen->plus(*const_cast<OnlineCart &>(screen->detail().cart).find(1004, false));
                QCOMPARE(steak(), 2);
                screen->saveButton()->click();
            } else if (action == u"confirm"_s) {
                screen->confirmButton()->click();
            } else {
                screen->cancelButton()->click();
                QTRY_VERIFY(DialogGuard::confirm().isSet());
                SmallButton *yes = _nav->findIn<SmallButton>(DialogGuard::confirm().route(), u"Yes"_s);
                QVERIFY(yes);
                yes->click();
            }
        };
        // A time-out is fixed as the post leaves: a short one for it, the
        // usual one for the read that follows.
        if (timedOut)
            Network::setTimeoutSecond(std::chrono::milliseconds(40));
        // The time-out is one setting for the whole program. The guard puts it back even when a
        // check returns early; otherwise the tests after this one would run with 40 ms.
        const auto restore = qScopeGuard([] { Network::setTimeoutSecond(std::chrono::seconds(1)); });
        post();
        // The longer time-out may be set only once the post is known to have left, since the post
        // must keep the short one.
        QTRY_COMPARE(received(path).size(), 1);
        Network::setTimeoutSecond(std::chrono::seconds(1));

        if (carriedOut && action != u"save"_s) {
            // The read shows the confirm or cancel carried out: the screen
            // does what the answer would have made it do (without a
            // printer, a confirm closes at once), and sends nothing again.
            QTRY_VERIFY(!isOpen(screen));
            QTRY_COMPARE(received(readPath).size(), reads + 1);
            QVERIFY(!MessageDialogProbe::isShown());
            QCOMPARE(received(path).size(), 1);
            return;
        }
        // Told, once the order has been read again; no retry of the post.
        QTRY_VERIFY(MessageDialogProbe::isShown());
        QVERIFY(
            MessageDialogProbe::texts().contains(u"The server did not confirm the action; it may have taken "
                                                 u"it. The order shows what the server holds now"_s));
        QCOMPARE(MessageDialogProbe::buttons(), QStringList {u"OK"_s});
        QCOMPARE(received(readPath).size(), reads + 1);
        // The read has settled what became of the post, so the screen has to leave both states;
        // while it is in either, the order is not free for a new action.
        QVERIFY(!screen->isBusy() && !screen->isUnsure());
        QVERIFY(isOpen(screen));
        QCOMPARE(received(path).size(), 1);
        QVERIFY(MessageDialogProbe::press(u"OK"_s));
        QTRY_VERIFY(!MessageDialogProbe::isShown());

        if (action == u"save"_s) {
            // The screen shows the server's quantity; a save is always open
            // to the waiter, as quantities are sent whole.
            QVERIFY(!screen->detail().editMode);
            // Carried out, the server holds 2 and the read brings it. Dropped or timed out, the
            // step to 2 is gone and the server's 1 is shown, not the waiter's number.
            QCOMPARE(steak(), carriedOut ? 2 : 1);
            QVERIFY(screen->editButton()->isVisible() && screen->editButton()->isEnabled());
            return;
        }
        // What was not carried out is offered again.
        QVERIFY(screen->confirmButton()->isVisible() && screen->cancelButton()->isVisible());
        QVERIFY(screen->confirmButton()->isEnabled());
        // The fault was armed for one request, so this second post gets its answer and the screen
        // closes in the usual way.
        post();
        QTRY_COMPARE(received(path).size(), 2);
        QTRY_VERIFY(!isOpen(screen));
    }

    // A confirm whose answer is not the server's readable word, after the
    // server confirmed: the order is read again and, shown confirmed, gets
    // its kitchen ticket once, as the answer would have given it; the
    // confirm is never sent again. A refusal the server reads out prints
    // nothing and offers "retry".
    void confirmWhoseAnswerWasSpoiledPrintsTheTicketOnce_data()
    {
        using Relay = AnswerRelay;
        QTest::addColumn<bool>("table");
        QTest::addColumn<Relay::Misbehaviour>("how");
        // Seven ways to spoil the answer, for one order and for the table: fourteen rows. In all
        // of them but refused the post reaches the server, which confirms before the answer is
        // spoiled.
        for (const bool table : {false, true}) {
            for (const Relay::Misbehaviour how :
                {Relay::Misbehaviour::drop, Relay::Misbehaviour::hold, Relay::Misbehaviour::badGateway,
                    Relay::Misbehaviour::gatewayTimeout, Relay::Misbehaviour::unreadable,
                    Relay::Misbehaviour::cut, Relay::Misbehaviour::refused}) {
                QTest::addRow("%s, %s", table ? "table" : "order", qPrintable(Relay::name(how)))
                    << table << how;
            }
        }
    }
    void confirmWhoseAnswerWasSpoiledPrintsTheTicketOnce()
    {
        QFETCH(bool, table);
        QFETCH(AnswerRelay::Misbehaviour, how);
        const bool refused = how == AnswerRelay::Misbehaviour::refused;
        standin::StandinPrinter device;
        QVERIFY(device.start());
        PrinterSettings kitchen = printer(1, true, {1, 2});
        kitchen.printerWifiPort = device.port();
        addPrinters({kitchen, printer(2, false, {})});
        // The relay stands between terminal and server. Sign-in and sync went to the server
        // directly, and from the next line on the terminal's balancer address leads through the
        // relay, so the detail already loads that way.
        AnswerRelay relay(server().baseUrl());
        _f->hosts->pointBalancerAt(relay.baseUrl());
        // Order ...0002, new, holds one steak; on table T1 it stands beside
        // the confirmed order ...0001.
        TablesApiScreen *screen = table ? open(QString(), kTableT1) : open(kOrderB, kTableT1);
        PrintQueueControl printing(_nav->get(), *_f->tree);
        const QString path = u"/api/order-update-status"_s;
        // Set for this one path, so the load of the detail and the read after the lost answer pass
        // through unharmed.
        relay.misbehave(path, how);
        // A time-out is fixed as the post leaves: a short one for the one
        // held past it.
        if (how == AnswerRelay::Misbehaviour::hold)
            Network::setTimeoutSecond(std::chrono::milliseconds(40));
        const auto restore = qScopeGuard([] { Network::setTimeoutSecond(std::chrono::seconds(1)); });
        screen->confirmButton()->click();
        // Passed on, the post has its time-out: the reads that follow get
        // the usual one.
        QTRY_VERIFY(relay.passedOn(path) + relay.spoiled(path) >= 1);
        // The post has left with its own time-out by now. Left at 40 ms, the read that follows
        // could time out as well, and the screen would not learn that the order is confirmed.
        Network::setTimeoutSecond(std::chrono::seconds(1));
        QTRY_COMPARE(relay.spoiled(path), 1);

        if (refused) {
            QTRY_VERIFY(MessageDialogProbe::isShown());
            QVERIFY(MessageDialogProbe::buttons().contains(u"retry"_s));
            // The refusal comes from the relay itself, so the server has not seen the confirm and
            // holds the order as new.
            QCOMPARE(received(path).size(), 0);
            QVERIFY(isOpen(screen));
            // Gives a ticket printed by mistake the time to arrive before the count is taken as 0.
            settle();
            QCOMPARE(device.documentCount(), 0);
            return;
        }
        // The server acted once; the kitchen gets its ticket once and the
        // screen closes when it is printed.
        QTRY_COMPARE(device.documentCount(), 1);
        QTRY_VERIFY(!isOpen(screen));
        const QString paper = standin::renderEscPos(device.documents().first(), 48);
        QVERIFY2(paper.contains(u"Grilled"_s) || paper.contains(u"G r i l l e d"_s), qPrintable(paper));
        // Everything is counted once more after a pause: a second confirm or a second ticket would
        // come late, and the checks above would have missed it.
        settle();
        QCOMPARE(received(path).size(), 1);
        QCOMPARE(relay.passedOn(path), 1);
        QCOMPARE(device.documentCount(), 1);
        QVERIFY(!MessageDialogProbe::isShown());
    }

    // ---- printing rules

    void printTasksByStationAndReceipt_data()
    {
        QTest::addColumn<bool>("allStations");
        // One above the value of the enum: the test takes 1 off, so 3 here becomes
        // RestaurantIntegration(2).
        QTest::addColumn<int>("integration");
        QTest::addColumn<bool>("noReceipt");
        QTest::addColumn<QStringList>("tasks"); // per task: "k<printer>:<rows>|<others>" or "r<printer>"
        // Read "k1:H,Croq,I|" as printer 1 with the header, the dish of its own station and the
        // discount row, and nothing under others. Water belongs to station 2 and is on the second
        // ticket alone.
        QTest::newRow("a printer per station")
            << false << 2 << false << QStringList {u"k1:H,Croq,I|"_s, u"k2:H,Water,I|"_s};
        // Each ticket still leads with its own station's dish, and the dishes of the other station
        // follow under a header of their own. The discount row moves to the end of that second
        // part.
        QTest::newRow("every station on each ticket")
            << true << 2 << false << QStringList {u"k1:H,Croq|H,Water,I"_s, u"k2:H,Water|H,Croq,I"_s};
        // The receipt of printer 3 joins the two kitchen tickets and comes last. With noReceipt,
        // in the row below, it is left out and the kitchen tickets stay as they are.
        QTest::newRow("online payments print the receipt")
            << false << 3 << false << QStringList {u"k1:H,Croq,I|"_s, u"k2:H,Water,I|"_s, u"r3"_s};
        QTest::newRow("receipt not wanted")
            << false << 3 << true << QStringList {u"k1:H,Croq,I|"_s, u"k2:H,Water,I|"_s};
    }

    void printTasksByStationAndReceipt()
    {
        QFETCH(bool, allStations);
        QFETCH(int, integration);
        QFETCH(bool, noReceipt);
        QFETCH(QStringList, tasks);
        OnlineDetail detail;
        // Croq keeps the default menu id and so goes to station 1, while Water is given the
        // drink's id for station 2. The discount of 1 on Croq is what makes the info row "I".
        detail.loadOrder(OrderFull::fromJson(cbor(single(header(u"A"_s, u"A-1"_s, 0),
                             {line(1, u"A"_s, u"Croq"_s, 1, 5, {{u"discount"_s, 1}}),
                                 line(2, u"A"_s, u"Water"_s, 1, 2, {{u"menu_id"_s, kMenuDrink}})}))),
            RestaurantIntegration(integration - 1));
        detail.noReceipt = noReceipt;
        // Filled by hand with everything the rules ask for, so they run here without a screen, a
        // provider or a server.
        OnlinePrintContext context;
        context.orderId = u"A"_s;
        context.tableId = u"T"_s;
        context.restaurant = PosRestaurant();
        context.restaurant->integration = RestaurantIntegration(integration - 1);
        context.posConfig = PosConfig();
        context.posConfig->onlineReceipt = true;
        context.posConfig->kitchenReceiptAllStations = allStations;
        // Printer 1 serves station 1, printer 2 station 2; printer 3 is the till.
        context.printers = {printer(1, true, {1}), printer(2, true, {2}), printer(3, false, {})};
        // Maps each station to itself: {1, 2} becomes 1 -> {1} and 2 -> {2}, so that no station
        // stands in for another.
        context.printerStations = [](const QList<qint64> &stations) {
            QMap<qint64, QList<qint64>> map;
            for (qint64 s : stations)
                map[s].append(s);
            return map;
        };
        context.stationOf = [](const QString &menuId) { return menuId == kMenuDrink ? 2 : 1; };
        bool called = false;
        // The empty third argument says that no orders were merged, so the cart keeps the header
        // it was loaded with.
        const OnlinePrintTasks made = onlinePrintTasks(detail, context, {}, [&called] { called = true; });
        QStringList shown;
        const auto names = [](const QList<OrderItem> &rows) {
            QStringList n;
            for (const OrderItem &r : rows)
                n << (r.isOrder ? u"H"_s : r.isInfo ? u"I"_s : r.title);
            return n.join(u',');
        };
        for (const auto &task : made.tasks) {
            // Kitchen tickets and receipts come in one list, and only the kitchen type has items
            // and others to print, so the cast decides which text is made.
            if (auto *k = dynamic_cast<PrintTaskOnline *>(task.get()))
                shown << u"k%1:%2|%3"_s.arg(k->printerNum).arg(names(k->items), names(k->others));
            else
                shown << u"r%1"_s.arg(task->printerNum);
        }
        QCOMPARE(shown, tasks);
        // The callback goes with the last printer's ticket.
        QVERIFY(made.callbackQueued);
        // Each row of the table makes two or three tasks, so the first is not the last. A callback
        // on it would close the detail while other tickets were still waiting.
        QVERIFY(!made.tasks.first()->callback);
    }

    void mergeRetitlesOneHeader_data()
    {
        QTest::addColumn<QString>("routeOrder");
        QTest::addColumn<QStringList>("headers");
        // Seen from the table, the two headers become one that carries the merged order's number 7
        // and its id M.
        QTest::newRow("table") << QString() << QStringList {u"Order # 7|M"_s};
        // Opened by the id of the merged order itself, the rows are left alone and both headers
        // keep their titles and ids.
        QTest::newRow("the merged order itself")
            << u"M"_s << QStringList {u"Order # A|A"_s, u"Order # B|B"_s};
    }

    void mergeRetitlesOneHeader()
    {
        QFETCH(QString, routeOrder);
        QFETCH(QStringList, headers);
        OnlineDetail detail;
        detail.loadTable(
            OrderFullList::fromJson(cbor(table({header(u"A"_s, u"A"_s, 0), header(u"B"_s, u"B"_s, 0)},
                {line(1, u"A"_s, u"Croq"_s, 1, 5), line(2, u"B"_s, u"Croq"_s, 1, 5)}))),
            RestaurantIntegration::menuOrder);
        OnlinePrintContext context;
        context.orderId = routeOrder;
        // The third argument names the merged order M, its number 7 and the orders A and B that
        // went into it. The cart inside detail is changed in place, so the test looks there and
        // not at the returned tasks.
        onlinePrintTasks(detail, context, {u"M"_s, u"7"_s, {u"A"_s, u"B"_s}}, {});
        QStringList shown;
        for (const OrderItem &row : detail.cart.items) {
            if (row.isOrder)
                shown << row.title + u"|"_s + row.orderId;
        }
        QCOMPARE(shown, headers);
        // Only a header may go in the merge. Were a line dropped with it, the kitchen would not
        // cook that dish.
        QCOMPARE(detail.cart.items.size() - shown.size(), 2); // both lines stay
    }

    // ---- outside channels

    void channelActionsOnePerType()
    {
        const QString orderId = u"7d000000-0000-4000-8000-000000000007"_s;
        const auto offer = [](const QString &type, const QString &text, const QString &color) {
            return QJsonObject {
                {u"token"_s, text}, {u"callToAction"_s, text}, {u"color"_s, color}, {u"actionType"_s, type}};
        };
        // No once() here: however often the actions are read, this list is the answer. It has
        // three offers of two types, with ACCEPT on both sides of CANCEL.
        fault(u"/auth/vizeri-order-actions/%1/%2"_s.arg(kRestaurant, orderId),
            standin::Fault::jsonAnswer({{u"actions"_s,
                QJsonArray {offer(u"ACCEPT"_s, u"15"_s, u"#00ff00"_s),
                    offer(u"CANCEL"_s, u"No"_s, u"#F44336"_s), offer(u"ACCEPT"_s, u"30"_s, u"#00FF00"_s)}}}));
        _nav = std::make_unique<NavigatorFixture>();
        auto *screen = new TablesApiScreen(*_f->tree, {orderId, u"x"_s});
        _nav->get()->pushPage(screen);
        // The row of actions may not exist until the order has loaded, so the pointer is tested
        // before it is asked whether it is busy.
        QTRY_VERIFY(screen->externalActions() && !screen->externalActions()->isBusy());
        OnlineExternalOrderActions *row = screen->externalActions();
        // One button per type, in the order the types first occur: ACCEPT, CANCEL, ACCEPT gives
        // two buttons and not three.
        QTRY_COMPARE(row->types(), (QStringList {u"ACCEPT"_s, u"CANCEL"_s}));
        // The caption comes from the type. The offers' own texts, 15 and 30, would not fit a
        // button that stands for both.
        QCOMPARE(row->buttons().first()->text(), u"Accept"_s);
        QCOMPARE(row->buttons().first()->fillColor(), QColor(0, 255, 0));
        // The restaurant's own confirm and edit are hidden, since an order from the channel is
        // handled through the channel's actions.
        QVERIFY(!screen->confirmButton()->isVisible());
        QVERIFY(!screen->editButton()->isVisible());
    }

    // The stand-in's outside order ...0007 offers two "ACCEPT" and a "CANCEL".
    TablesApiScreen *openChannelOrder()
    {
        // Although it stands among the slots, QtTest does not take this for a test, as it runs
        // only slots that return void.
        _nav = std::make_unique<NavigatorFixture>();
        auto *screen = new TablesApiScreen(*_f->tree, {kChannelOrder, u"x"_s});
        _nav->get()->pushPage(screen);
        // Waits for the buttons themselves: the row can be there before its list of actions has
        // arrived, and the tests click on buttons by index.
        if (!QTest::qWaitFor([screen] {
                return screen->externalActions() && !screen->externalActions()->buttons().isEmpty();
            }))
            qWarning("no channel actions");
        return screen;
    }

    void channelCancelAsksTheReasonFirst()
    {
        TablesApiScreen *screen = openChannelOrder();
        OnlineExternalOrderActions *row = screen->externalActions();
        QCOMPARE(row->types(), (QStringList {u"ACCEPT"_s, u"CANCEL"_s}));
        // Index 1 is the cancel, as the comparison above has just made sure.
        row->buttons().at(1)->click();
        QTRY_VERIFY(DialogGuard::form().isSet());
        auto *form = DialogGuard::form().route()->findChild<CancelOrderForm *>();
        QVERIFY(form);
        // A tap on the button must send nothing yet, because the channel is to get the reason in
        // the same post.
        QVERIFY(received(u"/auth/vizeri-order-action"_s).isEmpty());
        form->rows().at(0)->click(); // "Guest left"
        // The comment field may be an editor of several lines or of one; whichever is found takes
        // the keys.
        QWidget *field = form->commentInput()->findChild<QPlainTextEdit *>();
        if (!field)
            field = form->commentInput()->findChild<QLineEdit *>();
        QTest::keyClicks(field, u"Left early"_s);
        form->confirmButton()->click();
        QTRY_COMPARE(received(u"/auth/vizeri-order-action"_s).size(), 1);
        const QJsonObject body = bodyOf(received(u"/auth/vizeri-order-action"_s).first());
        QCOMPARE(body.value(u"action_type"_s).toString(), u"CANCEL"_s);
        // Reasons are counted from 1 in the post, so the first row, index 0, goes out as 1. An
        // accept sends 0, which thus stands for no reason.
        QCOMPARE(body.value(u"close_reason"_s).toInt(), 1);
        QCOMPARE(body.value(u"cancellation_comment"_s).toString(), u"Left early"_s);
        // Any action but an accepting one closes the detail at once.
        QTRY_VERIFY(!isOpen(screen));
    }

    void channelAcceptChoosesAnOfferThenPrints()
    {
        addPrinters({printer(1, true, {1, 2}), printer(2, false, {})});
        TablesApiScreen *screen = openChannelOrder();
        screen->externalActions()->buttons().at(0)->click();
        QTRY_VERIFY(DialogGuard::form().isSet());
        auto *form = DialogGuard::form().route()->findChild<ActionForm *>();
        QVERIFY(form);
        // Both accepting offers sit behind one button, so the form has to list the two for the
        // choice.
        QCOMPARE(form->rows().size(), 2);
        form->confirmButton()->click(); // nothing chosen: nothing sent
        QVERIFY(DialogGuard::form().isSet());
        form->rows().at(1)->click();
        form->confirmButton()->click();
        QTRY_COMPARE(received(u"/auth/vizeri-order-action"_s).size(), 1);
        const QJsonObject body = bodyOf(received(u"/auth/vizeri-order-action"_s).first());
        QCOMPARE(body.value(u"action_type"_s).toString(), u"ACCEPT"_s);
        // The -1 makes sure that the 0 was really sent and is not just the default for an absent
        // key.
        QCOMPARE(body.value(u"close_reason"_s).toInt(-1), 0);
        // The kitchen ticket goes first; the detail closes once it is done.
        QTRY_VERIFY(!queue().queue().isEmpty());
        QVERIFY(isOpen(screen));
        // Called by hand in place of a printer. An accepted order waits for its ticket, whereas a
        // cancel closes the detail straight away.
        queue().queue().first()->callback();
        QTRY_VERIFY(!isOpen(screen));
    }

    void channelFailureShowsANoticeAndKeepsTheActions_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("401") << 401 << QByteArray("no");
        // (An unreadable answer may have reached the channel:
        // channelPostThatMayHaveArrivedIsToldSo.)
        QTest::newRow("actions not a list") << 200 << QByteArray(R"({"actions":"none"})");
    }

    void channelFailureShowsANoticeAndKeepsTheActions()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        TablesApiScreen *screen = openChannelOrder();
        fault(
            u"/auth/vizeri-order-action"_s, standin::Fault::answer(status, body, "application/json").once());
        screen->externalActions()->buttons().at(0)->click();
        QTRY_VERIFY(DialogGuard::form().isSet());
        auto *form = DialogGuard::form().route()->findChild<ActionForm *>();
        form->rows().at(0)->click();
        form->confirmButton()->click();
        // Both conditions are needed: the row is also not busy before the post has left, so the
        // first alone could hold too early.
        QTRY_VERIFY(
            !screen->externalActions()->isBusy() && received(u"/auth/vizeri-order-action"_s).size() == 1);
        QCOMPARE(screen->externalActions()->types(), (QStringList {u"ACCEPT"_s, u"CANCEL"_s}));
        // A plain notice is enough for this kind of failure. The message that must be closed by
        // hand is kept for a post that may have reached the channel.
        QVERIFY(!MessageDialogProbe::isShown());
        QVERIFY(isOpen(screen));
    }

    // A confirmed channel action is sent for the order it was offered for
    // whether or not the detail still exists: the detail goes while the
    // offer's choice or the cancel's reason is open, or after the accept
    // went out and before the answer. An accepted order's kitchen tickets
    // are printed all the same, and a failure is told on the window.
    void channelActionOutlivesTheDetail_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("limbo");
        QTest::addColumn<bool>("fails");
        QTest::newRow("accept chosen, the detail gone under the choice") << u"ACCEPT"_s << false << false;
        QTest::newRow("accept answered after the detail went") << u"ACCEPT"_s << true << false;
        QTest::newRow("cancel, the detail gone under its reason") << u"CANCEL"_s << false << false;
        QTest::newRow("cancel refused, the detail gone under its reason") << u"CANCEL"_s << false << true;
    }

    void channelActionOutlivesTheDetail()
    {
        QFETCH(QString, type);
        QFETCH(bool, limbo);
        QFETCH(bool, fails);
        addPrinters({printer(1, true, {1, 2}), printer(2, false, {})});
        QPointer<TablesApiScreen> screen = openChannelOrder();
        const QString path = u"/auth/vizeri-order-action"_s;
        if (limbo) {
            // The delay keeps the answer away long enough for the screen to be deleted while its
            // post is still waiting.
            standin::Fault slow = standin::Fault::jsonAnswer({{u"actions"_s, QJsonArray()}});
            slow.delayMs = 1500;
            fault(path, slow);
        } else if (fails) {
            fault(path, standin::Fault::answer(500, QByteArray("no"), "application/json").once());
        }
        const bool accept = type == u"ACCEPT"_s;
        // The offer chosen: the second accept ("Ready in 30 minutes"), or the cancel.
        QStringList tokens;
        // Collected while the screen still exists. The last token is that of the offer picked
        // below: row 1 of the two accepts, or the single cancel.
        for (const OrderAction &offered : screen->externalActions()->actions()) {
            if (offered.actionType == type)
                tokens << offered.token;
        }
        QCOMPARE(tokens.size(), accept ? 2 : 1);
        screen->externalActions()->buttons().at(accept ? 0 : 1)->click();
        QTRY_VERIFY(DialogGuard::form().isSet());
        if (accept) {
            auto *form = DialogGuard::form().route()->findChild<ActionForm *>();
            QVERIFY(form);
            // The detail goes while the form is open, so the form must hold the order, the offer
            // and the way to send it by itself. In the other accept case the detail stays until
            // the post has left.
            if (!limbo)
                delete screen.data();
            form->rows().at(1)->click();
            form->confirmButton()->click();
        } else {
            auto *form = DialogGuard::form().route()->findChild<CancelOrderForm *>();
            QVERIFY(form);
            delete screen.data();
            form->rows().at(0)->click(); // "Guest left"
            QTest::keyClicks(form->commentInput()->findChild<QPlainTextEdit *>(), u"Left early"_s);
            form->confirmButton()->click();
        }
        QTRY_COMPARE(received(path).size(), 1);
        if (limbo) {
            // A busy row proves that the answer has not come yet, so the deletion really falls
            // between post and answer.
            QVERIFY(screen && screen->externalActions()->isBusy());
            delete screen.data();
        }
        QVERIFY(!screen);
        const QJsonObject body = bodyOf(received(path).first());
        QCOMPARE(body.value(u"action_type"_s).toString(), type);
        QCOMPARE(body.value(u"order_id"_s).toString(), kChannelOrder);
        QCOMPARE(body.value(u"restaurant_id"_s).toString(), kRestaurant);
        QCOMPARE(body.value(u"close_reason"_s).toInt(-1), accept ? 0 : 1);
        QCOMPARE(body.value(u"cancellation_comment"_s).toString(), accept ? QString() : u"Left early"_s);
        // Proves that the chosen offer was sent: both accepts share a type, and the token is what
        // tells them apart.
        QCOMPARE(body.value(u"token"_s).toString(), tokens.last());
        if (accept) {
            // The order's kitchen ticket, as the detail would have printed it.
            QTRY_VERIFY(!queue().queue().isEmpty());
            const auto *ticket = dynamic_cast<const PrintTaskOnline *>(queue().queue().first().get());
            QVERIFY(ticket);
            QCOMPARE(ticket->orderId, kChannelOrder);
            QVERIFY(!ticket->items.isEmpty());
        }
        // With the detail gone, the notice has to appear on the window's navigator. After a
        // success none may be there.
        if (fails)
            QTRY_VERIFY(SnackBar::current(_nav->get()));
        else
            QVERIFY(!SnackBar::current(_nav->get()));
    }

    // A channel action whose post may have reached the channel although no
    // answer came (none at all, or the connection dropped once the post was
    // read) is no failure: the staff are told the channel may have taken it
    // until they close the message, the detail stays with the channel's
    // actions asked again, nothing follows the action yet, and the action
    // sent again is carried out.
    void channelPostThatMayHaveArrivedIsToldSo_data()
    {
        QTest::addColumn<QString>("type");
        // "no answer", "dropped" or "unreadable" before the channel acted,
        // "carried out" when it acted and the answer was lost
        QTest::addColumn<QString>("how");
        // Two types by four ways to lose the answer: eight rows.
        for (const QString &type : {u"CANCEL"_s, u"ACCEPT"_s}) {
            for (const QString &how : {u"no answer"_s, u"dropped"_s, u"unreadable"_s, u"carried out"_s})
                QTest::addRow("%s, %s", qPrintable(type), qPrintable(how)) << type << how;
        }
    }

    void channelPostThatMayHaveArrivedIsToldSo()
    {
        QFETCH(QString, type);
        QFETCH(QString, how);
        addPrinters({printer(1, true, {1, 2}), printer(2, false, {})});
        TablesApiScreen *screen = openChannelOrder();
        const QString path = u"/auth/vizeri-order-action"_s;
        const QString listPath = u"/auth/vizeri-order-actions/"_s + kRestaurant + u'/' + kChannelOrder;
        QTRY_VERIFY(!screen->externalActions()->isBusy());
        // Counted once the first list has arrived, so loads + 1 below stands for exactly one fresh
        // read of the actions.
        const qsizetype loads = received(listPath).size();
        // On the host the terminal talks to now, for the first post only.
        standin::StandinServer &host = ServerUrl::useBalancer() ? _f->hosts->balancer() : _f->hosts->direct();
        host.setFault(path,
            (how == u"carried out"_s      ? standin::Fault::lostAnswer()
                    : how == u"dropped"_s ? standin::Fault::drop()
                    : how == u"unreadable"_s
                    ? standin::Fault::answer(200, R"({"actions":[)", "application/json")
                    : standin::Fault::timeout())
                .once());
        const bool accept = type == u"ACCEPT"_s;
        // Chooses the first offer, or cancels with a reason and comment, from button to confirmed
        // form. It is used again below, when the same action is sent a second time.
        const auto send = [screen, accept] {
            screen->externalActions()->buttons().at(accept ? 0 : 1)->click();
            QTRY_VERIFY(DialogGuard::form().isSet());
            if (accept) {
                auto *form = DialogGuard::form().route()->findChild<ActionForm *>();
                QVERIFY(form);
                form->rows().at(0)->click();
                form->confirmButton()->click();
            } else {
                auto *form = DialogGuard::form().route()->findChild<CancelOrderForm *>();
                QVERIFY(form);
                form->rows().at(0)->click(); // "Guest left"
                QTest::keyClicks(form->commentInput()->findChild<QPlainTextEdit *>(), u"Left early"_s);
                form->confirmButton()->click();
            }
        };
        // The shortest time-out: the post's own is fixed as it leaves.
        Network::setTimeoutSecond(std::chrono::milliseconds(20));
        const auto restore = qScopeGuard([] { Network::setTimeoutSecond(std::chrono::seconds(1)); });
        send();
        QTRY_COMPARE(received(path).size(), 1);
        Network::setTimeoutSecond(std::chrono::seconds(1));

        if (how == u"carried out"_s) {
            // The read shows the channel took it: done as its answer would
            // have done it, once, with nothing to tell.
            if (accept) {
                // Exactly one ticket: the read shows the accept was taken, and the kitchen must
                // not get the order twice. Running its callback then closes the detail, while a
                // cancel has nothing to wait for.
                QTRY_COMPARE(queue().queue().size(), 1);
                queue().queue().first()->callback();
            }
            QTRY_VERIFY(!isOpen(screen));
            QCOMPARE(received(listPath).size(), loads + 1);
            QCOMPARE(received(path).size(), 1);
            QVERIFY(!MessageDialogProbe::isShown());
            return;
        }
        QTRY_VERIFY(MessageDialogProbe::isShown());
        QVERIFY(MessageDialogProbe::texts().contains(
            u"The channel did not confirm the action; it may have taken it. The buttons show what it allows now"_s));
        QTRY_COMPARE(received(listPath).size(), loads + 1);
        QTRY_VERIFY(!screen->externalActions()->isBusy());
        QCOMPARE(screen->externalActions()->types(), (QStringList {u"ACCEPT"_s, u"CANCEL"_s}));
        // A notice would tell the staff that the action failed, and that is not known here.
        QVERIFY(!SnackBar::current(_nav->get()));
        QVERIFY(isOpen(screen));
        // An accept that is not known to have been taken prints nothing, or the kitchen might cook
        // an order the channel does not count as accepted.
        QVERIFY(queue().queue().isEmpty());
        // Told until seen.
        QVERIFY(MessageDialogProbe::press(u"OK"_s));
        QTRY_VERIFY(!MessageDialogProbe::isShown());

        // The fault was armed for one request, so this post gets its answer and the action runs to
        // its end, ticket included.
        send();
        QTRY_COMPARE(received(path).size(), 2);
        QCOMPARE(bodyOf(received(path).last()).value(u"action_type"_s).toString(), type);
        if (accept) {
            QTRY_VERIFY(!queue().queue().isEmpty());
            queue().queue().first()->callback();
        }
        QTRY_VERIFY(!isOpen(screen));
    }

    void channelColour_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("lower") << u"#1e88e5"_s << QColor(0x1E, 0x88, 0xE5);
        QTest::newRow("upper") << u"#1E88E5"_s << QColor(0x1E, 0x88, 0xE5);
        // QColor itself would read a name, #RGB and #AARRGGBB. The channel's colour is accepted
        // here as # with six hex digits in either case, and the other three forms give the default
        // colour.
        QTest::newRow("name") << u"red"_s << QColor(0x2C, 0x5C, 0x5D);
        QTest::newRow("short") << u"#fff"_s << QColor(0x2C, 0x5C, 0x5D);
        QTest::newRow("alpha") << u"#801e88e5"_s << QColor(0x2C, 0x5C, 0x5D);
    }

    void channelColour()
    {
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        QCOMPARE(OnlineExternalOrderActions::colorOf(text), colour);
    }
};

// Builds the application object the widgets need and runs the private slots as tests. The class is
// defined in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestOnlineDetail)
#include "tst_online_detail.moc"
