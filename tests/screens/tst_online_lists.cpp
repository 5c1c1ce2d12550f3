// The online waiter mode's lists against the stand-in server: pending orders
// and active tables, the app bar and side drawer, the order history and the
// server menu's stock switch.
#include "db/db.h"
#include "l10n/app_localizations.h"
#include "message_dialog_probe.h"
#include "navigator_fixture.h"
#include "network/menu_api.h"
#include "network/network.h"
#include "network/order_api.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "screens/online/history_api_screen.h"
#include "screens/online/menu_api_screen.h"
#include "screens/online/online_controls.h"
#include "screens/online/order_app_bar.h"
#include "screens/online/orders_api_screen.h"
#include "screens/online/tables_api_screen_arg.h"
#include "screens/queue/queue_api_screen.h"
#include "sign_in_fixture.h"
#include "standin_server.h"
#include "sync/order_polling.h"
#include "sync/sync_provider.h"
#include "widget/count_badge.h"
#include "widget/dialog_guard.h"
#include "widget/no_data.h"
#include "widget/overlay_route.h"
#include "widget/route_names.h"
#include "widget/small_button.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// Builds one order entry as the server's list would send it. Keys in `more` win over the defaults,
// so a test names only what matters to it: {copy: true} makes a copy, and a key the defaults lack,
// such as restaurant_id, is added.
QJsonObject onlineOrder(const QString &id, const QString &tableId, int status, const QJsonObject &more = {})
{
    // The expected texts further down are worked out from these defaults: time_ago 40 gives "40
    // min(s)", items_count 2 gives "2 items", payment_method 2 gives "Payment (Card)" and id 1
    // gives "Order # C-1". Changing a default here changes what many tests must expect.
    QJsonObject h {{u"id"_s, id}, {u"table_id"_s, tableId}, {u"code"_s, u"C-"_s + id},
        {u"order_number"_s, 1234}, {u"status"_s, status}, {u"payment_method"_s, 2}, {u"order_type"_s, 0},
        {u"time_ago"_s, 40}, {u"items_count"_s, 2}, {u"start_time"_s, u"12:10"_s},
        {u"created"_s, u"12-05-2024 18:40"_s}, {u"copy"_s, false}, {u"today"_s, true}};
    // insert() replaces the value of a key that is already there, which is what lets `more`
    // override a default instead of doubling it.
    for (auto it = more.begin(); it != more.end(); ++it)
        h.insert(it.key(), it.value());
    return h;
}

// Wraps entries in the envelope that the pending list and the history share. Tests that need
// further keys, such as user_queue_items, write the whole answer themselves.
QJsonObject listAnswer(const QJsonArray &orders)
{
    return {{u"status"_s, u"ok"_s}, {u"items"_s, orders}, {u"totals"_s, QJsonObject()}};
}

// A body that is not a JSON object comes back as an empty one, so a key looked up in it reads as
// its default (false for toBool()) and the comparison fails without a crash.
QJsonObject bodyOf(const standin::RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// Counts the paint events a widget receives.
struct PaintCount : QObject
{
    // The filter is not given a parent: the test keeps it on its stack, and Qt drops a destroyed
    // filter object from the widget by itself.
    explicit PaintCount(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false lets the event go on to the widget, so counting does not stop it from
        // being drawn.
        return false;
    }
    int count = 0;
};

} // namespace

Q_DECLARE_METATYPE(QJsonArray)

class TestOnlineLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInFixture> _f;
    // Declared after _f because its screens keep references into the fixture's provider tree:
    // members are destroyed in reverse order, so the navigator goes first.
    std::unique_ptr<NavigatorFixture> _nav;
    // Holds the names of the opened routes in order. A detail page adds a second entry,
    // "orderId|tableId": "1|" is order 1 without a table, and "|T" is table T as a whole.
    QStringList _pushed;

    standin::StandinServer &server() { return _f->hosts->balancer(); }
    // A busy machine may move the terminal to the direct host: both answer alike.
    void fault(const QString &path, const standin::Fault &f)
    {
        // Each host has to be given the fault. One limited with once() is used up only on the host
        // that was asked and stays pending on the other.
        _f->hosts->balancer().setFault(path, f);
        _f->hosts->direct().setFault(path, f);
    }
    QList<standin::RecordedRequest> received(const QString &path)
    {
        // The balancer's requests are listed before the direct host's, whatever their times. The
        // size is therefore the total over both hosts, while the order says something only when
        // one host took all the requests.
        return _f->hosts->balancer().requests(path) + _f->hosts->direct().requests(path);
    }
    // Dereferences the polling object unchecked, so it is for use after signIn(), which sets up
    // the sync.
    OrderPolling &polls() { return *_f->tree->sync().polling(); }

    // Brings the terminal to the state the online screens start from: a manager's session, a
    // finished settings sync and a loaded restaurant. A QVERIFY that fails in here returns from
    // this helper only, but the failure counts for init(), and Qt Test then does not run the test
    // function.
    void signIn()
    {
        _f->signIn(_f->session(u"u-owner"_s, Role::manager));
        _f->tree->updateSync();
        QVERIFY(runTask(_f->tree->sync().syncSettings()));
        // Being idle is also true before a sync has begun, so lastSync() is asked as well:
        // together they mean that one has ended.
        QTRY_VERIFY(!_f->tree->sync().isSyncing() && _f->tree->sync().lastSync());
        // Comes after the sync so that the provider loads the restaurant with the synced settings
        // in place.
        runTask(_f->tree->restaurant().getRestaurant());
        drainLoads();
    }

    // A navigator whose routes away from the screen only record their name.
    void navigator(QSize size)
    {
        _nav = std::make_unique<NavigatorFixture>(size);
        for (const QString &route : {routes::login, routes::queueApi, routes::ordersApi, routes::menuApi,
                 routes::historyApi, routes::tablesApi}) {
            // The route name is captured by value, as the builder runs long after the loop
            // variable is gone.
            _nav->get()->addUntypedRoute(route, [this, route](const std::any &arg) -> QWidget * {
                _pushed << route;
                // The pointer form of any_cast gives null for another type instead of throwing, so
                // routes opened with other arguments, or none, record their name alone.
                if (const auto *detail = std::any_cast<TablesApiScreenArg>(&arg))
                    _pushed << detail->orderId + u"|"_s + detail->tableId;
                return new QWidget;
            });
        }
    }

    // Opens the orders screen in a new navigator and waits for its first load. A test that needs a
    // certain list has to call report() before this, or the first load gets the server's own
    // answer.
    OrdersApiScreen *showOrders(QSize size = QSize(1280, 800))
    {
        navigator(size);
        auto *screen = new OrdersApiScreen(*_f->tree);
        _nav->get()->pushPage(screen);
        // QVERIFY cannot be used here, since it returns without a value and this function must
        // return the screen. A load that never ends is only logged, and the caller's own checks
        // then fail.
        if (!QTest::qWaitFor([screen] { return !screen->isLoading(); }))
            qWarning("the orders stayed loading");
        return screen;
    }

    void report(const QJsonArray &orders)
    {
        // The fault is not limited with once(), so every later poll gets the same list and cannot
        // undo what a test is looking at.
        fault(u"/api/list-orders"_s, standin::Fault::jsonAnswer(listAnswer(orders)));
    }

    void useLanguage(const QString &code)
    {
        // The current language is global and outlives the fixtures, which is why cleanup() sets
        // English again for the next test.
        AppLocalizations::setCurrent(QLocale(code));
        settle();
    }

private slots:
    // Qt Test runs this before each data row as well as each plain test, so request counts and
    // recorded routes start from nothing every time.
    void init()
    {
        _f = std::make_unique<SignInFixture>();
        _pushed.clear();
        signIn();
    }

    // Takes things down from the outside in: the open dialog, the navigator with its screens, then
    // the fixture whose provider tree those screens refer to. Resetting _f earlier would leave the
    // screens with dangling references.
    void cleanup()
    {
        useLanguage(u"en"_s);
        // The dialog guard is reached through a static call, not through the fixture, so a message
        // left open by one test would still be found by the next one.
        if (OverlayRoute *route = DialogGuard::message().route())
            route->finish();
        settle();
        _nav.reset();
        settle();
        drainLoads();
        _f.reset();
    }

    // ---- pending orders and active tables

    void tableRowCountsOrdersButCopies_data()
    {
        // The style travels as an int, which Qt Test can store and print without the enum being
        // registered as a metatype.
        QTest::addColumn<QJsonArray>("orders");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("style");
        // Three orders at one table, the middle one a copy: it is left out, so the row counts 2.
        QTest::newRow("second a copy") << QJsonArray {onlineOrder(u"1"_s, u"T"_s, 1),
            onlineOrder(u"2"_s, u"T"_s, 1, {{u"copy"_s, true}}), onlineOrder(u"3"_s, u"T"_s, 1)}
                                       << u"2 pendng"_s << int(OnlineBtnStyle::yellow);
        // The same three orders with the copy in front give 3: the order that starts the row is
        // counted even when it is a copy, and only later copies are left out.
        QTest::newRow("first a copy") << QJsonArray {onlineOrder(u"1"_s, u"T"_s, 1, {{u"copy"_s, true}}),
            onlineOrder(u"2"_s, u"T"_s, 1), onlineOrder(u"3"_s, u"T"_s, 1)}
                                      << u"3 pendng"_s << int(OnlineBtnStyle::yellow);
        // A table whose single order has status 2 shows the way of payment in place of a count.
        QTest::newRow("ready to pay") << QJsonArray {onlineOrder(u"1"_s, u"T"_s, 2)} << u"Payment (Card)"_s
                                      << int(OnlineBtnStyle::violet);
        // One order of status 1 is enough to turn the row back from payment to a count, and the
        // count takes in the order that is ready to pay: 2, not 1.
        QTest::newRow("ready then confirmed")
            << QJsonArray {onlineOrder(u"1"_s, u"T"_s, 2), onlineOrder(u"2"_s, u"T"_s, 1)} << u"2 pendng"_s
            << int(OnlineBtnStyle::yellow);
    }

    void tableRowCountsOrdersButCopies()
    {
        QFETCH(QJsonArray, orders);
        QFETCH(QString, label);
        QFETCH(int, style);
        report(orders);
        OrdersApiScreen *screen = showOrders();
        // The screen opens on the orders tab; the table rows are there only after this switch and
        // the load it starts.
        screen->tabPress(ApiTabs::tables);
        // All the orders carry table_id T, so they must fold into exactly one row.
        QTRY_VERIFY(!screen->isLoading() && screen->tableRows().size() == 1);
        QCOMPARE(screen->titleText(), u"Active tables"_s);
        TableItemOut *row = screen->tableRows().first();
        QCOMPARE(row->statusButton()->button()->text(), label);
        QCOMPARE(int(row->statusButton()->button()->style()), style);
        // The entries hold no number of guests, and the row then reads as one person.
        QCOMPARE(row->subtitleText(), u"1 person"_s);
        // A table opens as a whole.
        row->click();
        // The order id is empty and the table id is set, which is how the detail page is asked for
        // a table and not for one order.
        QCOMPARE(_pushed, (QStringList {routes::tablesApi, u"|T"_s}));
    }

    void cardTexts_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QStringList>("texts"); // title, code, time, right
        // The title takes the last two digits of the order number, so 1234 becomes "34". Zero
        // items have a wording of their own instead of "0 items".
        QTest::newRow("delivery") << onlineOrder(u"1"_s, {}, 0, {{u"order_type"_s, 2}, {u"items_count"_s, 0}})
                                  << QStringList {
                                         u"Delivery 34"_s, u"Order # C-1"_s, u"40 min(s)"_s, u"no items"_s};
        // A number below 10 is shown as it is, "7" and not "07", and a single item takes the
        // singular.
        QTest::newRow("pick-up") << onlineOrder(
            u"1"_s, {}, 0, {{u"order_type"_s, 1}, {u"order_number"_s, 7}, {u"items_count"_s, 1}})
                                 << QStringList {
                                        u"Pick-up order 7"_s, u"Order # C-1"_s, u"40 min(s)"_s, u"1 item"_s};
        // With status 2 the right-hand text is the payment, and the item count of 2 is not shown.
        // The title is empty because the order has type 0 and no table.
        QTest::newRow("ready to pay")
            << onlineOrder(u"1"_s, {}, 2, {{u"payment_method"_s, 1}})
            << QStringList {QString(), u"Order # C-1"_s, u"40 min(s)"_s, u"Payment (Cash)"_s};
        QTest::newRow("two items") << onlineOrder(u"1"_s, {}, 0)
                                   << QStringList {QString(), u"Order # C-1"_s, u"40 min(s)"_s, u"2 items"_s};
    }

    void cardTexts()
    {
        QFETCH(QJsonObject, json);
        QFETCH(QStringList, texts);
        report({json});
        OrdersApiScreen *screen = showOrders();
        QTRY_COMPARE(screen->cards().size(), 1);
        const OnlineOrderCard::Texts t = screen->cards().first()->texts();
        // The four texts are compared as one list, so a failure names the position that differs: 0
        // title, 1 code, 2 time, 3 right.
        QCOMPARE((QStringList {t.title, t.code, t.time, t.right}), texts);
        QCOMPARE(screen->titleText(), u"Pending orders"_s);
    }

    // Changes a restaurant setting while a card is on screen: the card's texts must follow it, and
    // the card must also be painted again by itself.
    void cardFollowsTheRestaurantsIntegration()
    {
        report({onlineOrder(u"1"_s, {}, 0)});
        OrdersApiScreen *screen = showOrders();
        QTRY_COMPARE(screen->cards().size(), 1);
        OnlineOrderCard *card = screen->cards().first();
        QCOMPARE(card->texts().right, u"2 items"_s);
        // Lets the paints still due from opening the screen happen first; otherwise they would be
        // counted below as the answer to the change.
        settle();
        PaintCount painted(card);
        // Works on a copy. The provider sees the change only once the row is stored and
        // getRestaurant() has read it back.
        PosRestaurant restaurant = *_f->tree->restaurant().restaurant();
        restaurant.integration = RestaurantIntegration::onlinePaymentWithPOS;
        runTask(DB::insert(u"pos_restaurant"_s, restaurant.toJsonDB()));
        runTask(_f->tree->restaurant().getRestaurant());
        // An order of status 0 now shows that its payment is pending where it showed "40 min(s)"
        // before. texts() alone does not prove a repaint, hence the separate paint count.
        QCOMPARE(card->texts().time, u"Pending payment"_s);
        // What is on screen is drawn again, without waiting for a poll.
        QTRY_VERIFY(painted.count > 0);
    }

    void timeKeepsOneUnitWordAcrossLanguages()
    {
        report({onlineOrder(u"1"_s, {}, 0)});
        OrdersApiScreen *screen = showOrders();
        QTRY_COMPARE(screen->cards().size(), 1);
        useLanguage(u"es"_s);
        // The unit word is added when the text is asked for, so the same loaded order reads "40
        // mins", "40 min" and "40 min(s)" in turn without another poll.
        QCOMPARE(screen->cards().first()->texts().time, u"40 mins"_s);
        useLanguage(u"it"_s);
        QCOMPARE(screen->cards().first()->texts().time, u"40 min"_s);
        useLanguage(u"en"_s);
        QCOMPARE(screen->cards().first()->texts().time, u"40 min(s)"_s);
        // The stored text is only the number and a space. Were the unit kept here, a change of
        // language would leave the old word on the card.
        QCOMPARE(polls().apiOrders().first().timeText, u"40 "_s);
    }

    void emptyListSaysSoOnEitherTab()
    {
        report({});
        OrdersApiScreen *screen = showOrders();
        QTRY_VERIFY(screen->isEmptyShown());
        // The tables are built from the same empty list, so the notice has to hold after the
        // switch too, once the load has ended.
        screen->tabPress(ApiTabs::tables);
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(screen->isEmptyShown());
    }

    void pollErrorOffersLoginOrRetry_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("buttons");
        // After a 401 only a new login can help, so neither a retry nor going offline is offered.
        QTest::newRow("401") << 401 << QStringList {u"Login"_s};
        // Listed in sorted order to match the sorted buttons in the test: capitals sort before
        // small letters, so "retry" comes last and is the one pressed.
        QTest::newRow("500") << 500 << QStringList {u"Continue offline"_s, u"retry"_s};
    }

    void pollErrorOffersLoginOrRetry()
    {
        QFETCH(int, status);
        QFETCH(QStringList, buttons);
        // The screen opens on a good answer first. The fault is set afterwards so that it meets
        // the poll made by hand below and not the first load.
        showOrders();
        fault(u"/api/list-orders"_s, standin::Fault::answer(status, "no").once());
        runTask(polls().loadOrdersApi(true));
        QTRY_VERIFY(MessageDialogProbe::isShown());
        QStringList shown = MessageDialogProbe::buttons();
        shown.sort();
        QCOMPARE(shown, buttons);
        // Counted with the dialog already open, so the failed poll is included and only a later
        // request can raise the number.
        const qsizetype before = received(u"/api/list-orders"_s).size();
        QVERIFY(MessageDialogProbe::press(buttons.last()));
        if (status == 401)
            QTRY_VERIFY(_pushed.contains(routes::login));
        else
            QTRY_VERIFY(received(u"/api/list-orders"_s).size() > before);
    }

    void returningFromTheDetailPollsAgain()
    {
        report({onlineOrder(u"1"_s, {}, 0)});
        OrdersApiScreen *screen = showOrders();
        QTRY_COMPARE(screen->cards().size(), 1);
        screen->cards().first()->click();
        QCOMPARE(_pushed, (QStringList {routes::tablesApi, u"1|"_s}));
        const qsizetype before = received(u"/api/list-orders"_s).size();
        _nav->get()->pop();
        QTRY_VERIFY(received(u"/api/list-orders"_s).size() > before);
    }

    void queueTabHeldComesBackToOrders()
    {
        // The queue tab belongs to another screen. Left over from there, it must not stay selected
        // here, where there is no list to show for it.
        polls().setApiTab(ApiTabs::queue);
        OrdersApiScreen *screen = showOrders();
        QTRY_COMPARE(polls().apiTab(), ApiTabs::orders);
        QCOMPARE(screen->titleText(), u"Pending orders"_s);
    }

    // ---- app bar and drawer

    void barTabsAndWaitList_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("waitList");
        // The two rows sit on either side of the limit: from 700 pixels on the tabs are written
        // out and the wait list has its button, while at 699 the tabs turn into pictures and that
        // button is hidden.
        QTest::newRow("700 is wide") << 700 << true;
        QTest::newRow("699 is narrow") << 699 << false;
    }

    void barTabsAndWaitList()
    {
        QFETCH(int, width);
        QFETCH(bool, waitList);
        OrdersApiScreen *screen = showOrders(QSize(width, 800));
        OrderAppBar *bar = screen->appBar();
        QVERIFY(bar->ordersButton()->isActive());
        QCOMPARE(bar->ordersButton()->showsPicture(), !waitList);
        QCOMPARE(bar->queueButton()->isVisible(), waitList);
        if (waitList)
            QCOMPARE(bar->queueButton()->button()->text(), u"Wait list"_s);
        // The tab on show is inert; "Tables" switches in place.
        const qsizetype before = received(u"/api/list-orders"_s).size();
        // The tab must still be "orders" after this tap. The request counter was read before it,
        // and the growth checked further down is expected from the switch to the tables.
        bar->ordersButton()->click();
        QCOMPARE(polls().apiTab(), ApiTabs::orders);
        bar->tablesButton()->click();
        QCOMPARE(polls().apiTab(), ApiTabs::tables);
        QVERIFY(bar->tablesButton()->isActive());
        QTRY_VERIFY(received(u"/api/list-orders"_s).size() > before);
        // Orders and tables share one screen, so changing between them must not open a route.
        QVERIFY(_pushed.isEmpty());
    }

    void waitListTabCountsNewEntriesAndReplacesTheScreen()
    {
        // An entry of status 1 counts as new, which is what puts "1" on the badge.
        QJsonObject entry {{u"id"_s, 5}, {u"status"_s, 1}, {u"name"_s, u"Ane"_s}, {u"guest_count"_s, 2}};
        fault(u"/api/list-orders"_s,
            standin::Fault::jsonAnswer({{u"status"_s, u"ok"_s}, {u"items"_s, QJsonArray()},
                {u"user_queue_items"_s, QJsonArray {entry}}}));
        OrdersApiScreen *screen = showOrders();
        QTRY_COMPARE(polls().newQueueCount(), 1);
        QueueBarButton *queue = screen->appBar()->queueButton();
        QVERIFY(queue->badge()->isVisible());
        QCOMPARE(queue->badge()->text(), u"1"_s);
        // In line with the other tabs; only its badge stands out above.
        OrderAppBar *bar = screen->appBar();
        // Positions mean something only once the bar is laid out, so both buttons have to be
        // visible before they are compared.
        QTRY_VERIFY(queue->button()->isVisible() && bar->ordersButton()->isVisible());
        // The two buttons may have different parents, so their own y() values cannot be compared;
        // both are mapped to the bar first.
        QCOMPARE(queue->button()->mapTo(bar, QPoint()).y(), bar->ordersButton()->mapTo(bar, QPoint()).y());
        QCOMPARE(queue->button()->height(), bar->ordersButton()->height());
        queue->button()->click();
        // The tap does two things: it sets the shared tab, which the bar reads to mark the active
        // button, and it opens the wait list's route.
        QCOMPARE(polls().apiTab(), ApiTabs::queue);
        QCOMPARE(_pushed, QStringList {routes::queueApi});
    }

    void posReadsTpvInSpanishAndSwitchesMode()
    {
        OrdersApiScreen *screen = showOrders();
        useLanguage(u"es"_s);
        QCOMPARE(screen->appBar()->posButton()->text(), u"TPV"_s);
        // The colon belongs to the Spanish text; the English title, "Pending orders", has none.
        QCOMPARE(screen->titleText(), u"Pedidos pendientes:"_s);
        screen->appBar()->posButton()->click();
        QTRY_VERIFY(_pushed.contains(routes::login));
    }

    void drawerClosesThenOpensItsPage_data()
    {
        QTest::addColumn<bool>("menu");
        QTest::newRow("menu") << true;
        QTest::newRow("history") << false;
    }

    void drawerClosesThenOpensItsPage()
    {
        QFETCH(bool, menu);
        OrdersApiScreen *screen = showOrders();
        screen->appBar()->menuButton()->click();
        // of() finds the drawer open over a screen and gives null when there is none, which the
        // end of this test uses to see that it has closed.
        UserDrawer *drawer = UserDrawer::of(screen);
        QVERIFY(drawer);
        QCOMPARE(drawer->restaurantName(), u"Casa Quelby"_s);
        (menu ? drawer->menuEntry() : drawer->historyEntry())->click();
        // The page is expected right after the click, whereas the drawer may take some time to go,
        // so only its closing is waited for.
        QCOMPARE(_pushed, QStringList {menu ? routes::menuApi : routes::historyApi});
        QTRY_VERIFY(!UserDrawer::of(screen));
    }

    void waitListBarOpensTheDrawerAndLeadsBack()
    {
        navigator(QSize(1280, 800));
        auto *screen = new QueueApiScreen(_f->platform.context, *_f->tree);
        _nav->get()->pushPage(screen);
        // The tab is set after the screen is shown, so the bar has to follow the change and not
        // just read the tab when it is built.
        polls().setApiTab(ApiTabs::queue);
        QVERIFY(screen->appBar()->queueButton()->button()->isActive());
        screen->appBar()->menuButton()->click();
        QVERIFY(UserDrawer::of(screen));
        screen->appBar()->tablesButton()->click();
        // The tab is chosen before the orders screen opens, so that screen starts on the tables
        // although the route carries no tab.
        QCOMPARE(polls().apiTab(), ApiTabs::tables);
        QCOMPARE(_pushed, QStringList {routes::ordersApi});
    }

    // ---- history

    void historyHeadsTodayAndTheFirstOlderDay()
    {
        // The today flag comes from the server and is not worked out from `created`: all four
        // orders have the same date here, and two of them still count as today's.
        const auto day = [](const QString &id, bool today) {
            return onlineOrder(id, {}, 3, {{u"today"_s, today}, {u"created"_s, u"2024-05-12 18:40:00"_s}});
        };
        fault(u"/api/list-orders-history"_s,
            standin::Fault::jsonAnswer({{u"status"_s, u"ok"_s},
                {u"items"_s,
                    QJsonArray {
                        day(u"1"_s, true), day(u"2"_s, true), day(u"3"_s, false), day(u"4"_s, false)}}}));
        navigator(QSize(1280, 800));
        auto *screen = new HistoryApiScreen(*_f->tree);
        _nav->get()->pushPage(screen);
        QVERIFY(screen->isLoading());
        QTRY_VERIFY(!screen->isLoading());
        // Orders 1 and 2 share one header, and so do 3 and 4. The header is the date part with its
        // dashes turned into dots, kept in the order it was sent.
        QCOMPARE(screen->headers(), (QStringList {u"Today"_s, u"2024.05.12"_s}));
        QCOMPARE(screen->cards().size(), 4);
        // A card in the history shows the date where a pending order shows the minutes, even under
        // "Today".
        QCOMPARE(screen->cards().first()->texts().time, u"2024.05.12"_s);
        // Coming back from an order asks again.
        screen->cards().at(2)->click();
        QCOMPARE(_pushed, (QStringList {routes::tablesApi, u"3|"_s}));
        const qsizetype before = received(u"/api/list-orders-history"_s).size();
        _nav->get()->pop();
        QTRY_VERIFY(received(u"/api/list-orders-history"_s).size() > before);
    }

    void historyFailureOffersLoginOnly()
    {
        fault(u"/api/list-orders-history"_s, standin::Fault::answer(401, "no"));
        navigator(QSize(1280, 800));
        auto *screen = new HistoryApiScreen(*_f->tree);
        _nav->get()->pushPage(screen);
        QTRY_VERIFY(MessageDialogProbe::isShown());
        QCOMPARE(MessageDialogProbe::buttons(), QStringList {u"Login"_s});
        // The screen stays in its loading state behind the dialog, so it does not look like a
        // history without orders.
        QVERIFY(screen->isLoading());
    }

    // An order of a status code this terminal does not know keeps its card
    // among the pending orders, shown ready to pay (its payment at the
    // right), as any code but 0.
    void anOrderOfAnUnknownStatusKeepsItsCard_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("a later code") << 42;
        QTest::newRow("a negative code") << -1;
    }

    void anOrderOfAnUnknownStatusKeepsItsCard()
    {
        QFETCH(int, status);
        // The unknown code stands between two known ones, so a card that was dropped or moved
        // would show in the count or at index 1.
        report(QJsonArray {
            onlineOrder(u"1"_s, {}, 0), onlineOrder(u"2"_s, {}, status), onlineOrder(u"3"_s, {}, 1)});
        OrdersApiScreen *screen = showOrders();
        QTRY_COMPARE(screen->cards().size(), 3);
        const OnlineOrderCard *card = screen->cards().at(1);
        QCOMPARE(card->order().id, u"2"_s);
        QCOMPARE(card->texts().code, u"Order # C-2"_s);
        QVERIFY(card->texts().rightBold); // the payment, not the item count
        QVERIFY(!screen->cards().at(0)->texts().rightBold);
    }

    // A list answer longer than a screen takes shows its first entries, in
    // the server's order, with a note above that says the list was cut; the
    // history makes cards for what is on screen only, however long it is.
    void longListsShowTheirFirstEntries_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<qsizetype>("bound");
        // The rows are built from the limit itself, so they still test one entry past it when the
        // constant changes.
        const qsizetype orders = OrderApi::kMaxListedOrders;
        QTest::newRow("pending orders one past") << u"pending"_s << orders + 1 << orders;
        QTest::newRow("history one past") << u"history"_s << orders + 1 << orders;
        QTest::newRow("history far past") << u"history"_s << 5 * orders << orders;
        // The menu page makes a row per entry: its cut is read at the
        // endpoint (tst_endpoint_wrappers) and shown by the same note.
    }

    void longListsShowTheirFirstEntries()
    {
        QFETCH(QString, list);
        QFETCH(qsizetype, count);
        QFETCH(qsizetype, bound);
        QJsonArray entries;
        // The ids run from 0 to count - 1, so an id is also a position. Only ids 0 to 2 are
        // today's, which gives the history its two headers.
        for (qsizetype i = 0; i < count; ++i)
            entries.append(onlineOrder(QString::number(i), {}, 1, {{u"today"_s, i < 3}}));
        fault(list == u"pending" ? u"/api/list-orders"_s : u"/api/list-orders-history"_s,
            standin::Fault::jsonAnswer(listAnswer(entries)));
        ListCutNote *note = nullptr;
        // The two screens reach their last entry in different ways. Each branch stores its own way
        // here, and the checks after the branches serve both.
        std::function<QStringList()> shownFirstAndLast;
        if (list == u"pending") {
            OrdersApiScreen *screen = showOrders();
            QTRY_COMPARE(screen->cards().size(), bound);
            note = screen->cutNote();
            shownFirstAndLast = [screen] {
                return QStringList {screen->cards().first()->order().id, screen->cards().last()->order().id};
            };
        } else {
            navigator(QSize(1280, 800));
            auto *screen = new HistoryApiScreen(*_f->tree);
            _nav->get()->pushPage(screen);
            QTRY_VERIFY(!screen->isLoading());
            QCOMPARE(screen->orders().size(), bound);
            // A screenful of cards, the first orders first, under one
            // "Today" header and the first older date.
            QVERIFY(!screen->cards().isEmpty() && screen->cards().size() < 20);
            QCOMPARE(screen->cards().first()->order().id, u"0"_s);
            // The default `created`, "12-05-2024 18:40", gives "12.05.2024": the parts keep the
            // order they were sent in, day first here and year first in the test above.
            QCOMPARE(screen->headers(), (QStringList {u"Today"_s, u"12.05.2024"_s}));
            note = screen->cutNote();
            shownFirstAndLast = [screen, bound] {
                // The first id is read before scrolling, because the cards change with what is on
                // screen and the first order's card may be gone afterwards.
                const QString first = screen->cards().first()->order().id;
                screen->scrollTo(bound - 1);
                return QStringList {first, screen->cards().last()->order().id};
            };
        }
        // The last entry shown is bound - 1 and not count - 1: the tail of the answer is cut, not
        // its head.
        QCOMPARE(shownFirstAndLast(), (QStringList {u"0"_s, QString::number(bound - 1)}));
        QCOMPARE(note->isVisible(), count > bound);
        if (count > bound) {
            QCOMPARE(
                note->text(), u"The list is too long: only its first %1 entries are shown."_s.arg(bound));
            // The note is already on screen when the language changes, so its text has to be made
            // again in place.
            useLanguage(u"es"_s);
            QVERIFY(note->text().startsWith(u"La lista es demasiado larga"_s));
        }
    }

    // An answer that cannot be read, or that holds another restaurant's
    // order, shows nothing of it: the person sees the failure and a retry.
    void historyRefusedAnswerOffersRetry_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        // Only the second order names another restaurant, yet the good first one must not be shown
        // either: the answer is refused as a whole.
        QTest::newRow("another restaurant's order") << QJsonObject {{u"status"_s, u"ok"_s},
            {u"items"_s,
                QJsonArray {onlineOrder(u"1"_s, {}, 3),
                    onlineOrder(u"2"_s, {}, 3, {{u"restaurant_id"_s, u"another-restaurant"_s}})}}};
        QTest::newRow("unreadable") << QJsonObject {{u"status"_s, u"ok"_s}, {u"items"_s, u"none"_s}};
    }

    void historyRefusedAnswerOffersRetry()
    {
        QFETCH(QJsonObject, answer);
        // once() spends the fault on the first load, so the retry gets the server's normal answer
        // and loading can end.
        fault(u"/api/list-orders-history"_s, standin::Fault::jsonAnswer(answer).once());
        navigator(QSize(1280, 800));
        auto *screen = new HistoryApiScreen(*_f->tree);
        _nav->get()->pushPage(screen);
        QTRY_VERIFY(MessageDialogProbe::isShown());
        QVERIFY(MessageDialogProbe::buttons().contains(u"retry"_s));
        QVERIFY(screen->cards().isEmpty());
        const qsizetype before = received(u"/api/list-orders-history"_s).size();
        QVERIFY(MessageDialogProbe::press(u"retry"_s));
        QTRY_VERIFY(received(u"/api/list-orders-history"_s).size() > before);
        QTRY_VERIFY(!screen->isLoading());
    }

    // ---- menu stock

    void stockButtonFollowsTheServersAnswer()
    {
        navigator(QSize(1280, 800));
        auto *screen = new MenuApiScreen(*_f->tree);
        _nav->get()->pushPage(screen);
        const QString steak = u"7e000000-0000-4000-8000-001000000006"_s;
        QTRY_VERIFY(screen->line(steak));
        QVERIFY(qobject_cast<OnlineMenuHeader *>(screen->rows().first()));
        QCOMPARE(screen->line(steak)->button()->text(), u"In stock"_s);
        // A dish with options shows that word in place of a price.
        QCOMPARE(screen->line(u"7e000000-0000-4000-8000-001000000002"_s)->priceText(), u"options"_s);

        // Another answer than "ok" changes nothing.
        fault(u"/api/menu-status"_s, standin::Fault::jsonAnswer({{u"status"_s, u"error"_s}}).once());
        screen->line(steak)->button()->click();
        // The exact count holds because the fixture is new for each test and nothing else here has
        // asked for a stock switch yet.
        QTRY_COMPARE(received(u"/api/menu-status"_s).size(), 1);
        // The button is disabled while its request is under way. Waiting for it to come back makes
        // sure that the refused answer was handled before the text is checked.
        QTRY_VERIFY(screen->line(steak)->button()->isEnabled());
        QCOMPARE(screen->line(steak)->button()->text(), u"In stock"_s);

        // Two quick taps: the second waits for the first's answer.
        screen->line(steak)->button()->click();
        screen->line(steak)->button()->click();
        QTRY_COMPARE(screen->line(steak)->button()->text(), u"Out of stock"_s);
        QCOMPARE(screen->line(steak)->button()->buttonStyle(), BtnStyle::red);
        const auto sent = received(u"/api/menu-status"_s);
        // One request from the refused try and one from the two quick taps; a third would mean
        // that the second tap was sent too, which would switch the dish back.
        QCOMPARE(sent.size(), 2);
        // The request carries the state wanted, not a plain "toggle": disabled is true when the
        // dish is taken out of stock.
        QCOMPARE(bodyOf(sent.last()).value(u"disabled"_s).toBool(), true);
        // Loaded again, the server agrees.
        runTask(screen->loadMenuItems());
        QCOMPARE(screen->line(steak)->button()->text(), u"Out of stock"_s);
    }

    // Whatever the answer to a stock switch holds, the dish's button comes
    // back, the staff see the failure, and the dish shows the server's state:
    // the switch may have happened, or another till may have made one.
    void stockSwitchFailureLeavesTheDishUsable_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("no status") << u"no status"_s;
        QTest::newRow("unreadable JSON") << u"unreadable"_s;
        QTest::newRow("500") << u"500"_s;
        QTest::newRow("time-out") << u"time-out"_s;
    }

    void stockSwitchFailureLeavesTheDishUsable()
    {
        QFETCH(QString, answer);
        // A second of 20 ms: the time-out comes without a real wait.
        Network::setTimeoutSecond(std::chrono::milliseconds(20));
        // The time-out is global, so it is put back on every way out, including the early return
        // of a failed check.
        const auto restore = qScopeGuard([] { Network::setTimeoutSecond(std::chrono::seconds(1)); });
        navigator(QSize(1280, 800));
        auto *screen = new MenuApiScreen(*_f->tree);
        _nav->get()->pushPage(screen);
        const QString steak = u"7e000000-0000-4000-8000-001000000006"_s;
        QTRY_VERIFY(screen->line(steak));
        // The menu was loaded before the change that follows, so the screen goes on saying "In
        // stock" until it loads again.
        QCOMPARE(screen->line(steak)->button()->text(), u"In stock"_s);
        // Meanwhile the dish ran out on the server.
        QCOMPARE(runTask(MenuApi::changeStatus(steak, false)), u"ok"_s);

        // The last branch takes every other value, here only "time-out", so a new data row needs
        // its own branch or it will test the time-out.
        standin::Fault f = answer == u"no status"_s ? standin::Fault::jsonAnswer({{u"result"_s, u"done"_s}})
            : answer == u"unreadable"_s             ? standin::Fault::broken()
            : answer == u"500"_s                    ? standin::Fault::answer(500, "failure")
                                                    : standin::Fault::timeout();
        fault(u"/api/menu-status"_s, f.once());
        // Counted just before the tap: the failed switch must lead to a new load of the menu,
        // since that is how the dish gets the server's state.
        const qsizetype loads = received(u"/api/menu"_s).size();
        screen->line(steak)->button()->click();
        QTRY_VERIFY(MessageDialogProbe::isShown());
        QVERIFY(MessageDialogProbe::buttons().contains(u"retry"_s));
        QTRY_VERIFY(received(u"/api/menu"_s).size() > loads);
        QTRY_COMPARE(screen->line(steak)->button()->text(), u"Out of stock"_s);
        QVERIFY(screen->line(steak)->button()->isEnabled());

        // The dish switches again at the next tap (the fault of a host the
        // till did not reach is taken away).
        Network::setTimeoutSecond(std::chrono::seconds(1));
        // once() used up the fault on the host that answered. Left on the other, it could meet the
        // next switch and fail it.
        _f->hosts->balancer().clearFaults();
        _f->hosts->direct().clearFaults();
        QVERIFY(MessageDialogProbe::press(u"retry"_s));
        // line() may give null while the rows are being replaced by the retry, so it is tested
        // before it is used.
        QTRY_VERIFY(screen->line(steak) && screen->line(steak)->button()->isEnabled());
        // A difference is compared and not a fixed number, because the change made directly
        // through MenuApi and the failed tap have already been recorded.
        const qsizetype switches = received(u"/api/menu-status"_s).size();
        screen->line(steak)->button()->click();
        QTRY_COMPARE(received(u"/api/menu-status"_s).size(), switches + 1);
        // The tap starts from the reloaded state, "Out of stock", so this time it brings the dish
        // back.
        QTRY_COMPARE(screen->line(steak)->button()->text(), u"In stock"_s);
        QVERIFY(screen->line(steak)->button()->isEnabled());
    }

    // A menu answer that cannot be read shows no row of it: the staff see
    // the failure and a retry.
    void menuRefusedAnswerOffersRetry_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::newRow("unreadable") << QJsonObject {{u"status"_s, u"ok"_s}, {u"items"_s, u"none"_s}};
        // An entry with an id but no name makes the whole answer unreadable; it is neither skipped
        // nor shown with an empty name.
        QTest::newRow("an entry without its name")
            << QJsonObject {{u"status"_s, u"ok"_s}, {u"items"_s, QJsonArray {QJsonObject {{u"id"_s, 7}}}}};
    }

    void menuRefusedAnswerOffersRetry()
    {
        QFETCH(QJsonObject, answer);
        fault(u"/api/menu"_s, standin::Fault::jsonAnswer(answer).once());
        navigator(QSize(1280, 800));
        auto *screen = new MenuApiScreen(*_f->tree);
        _nav->get()->pushPage(screen);
        QTRY_VERIFY(MessageDialogProbe::isShown());
        QVERIFY(MessageDialogProbe::buttons().contains(u"retry"_s));
        QVERIFY(screen->rows().isEmpty());
        QVERIFY(MessageDialogProbe::press(u"retry"_s));
        // The fault was for one request, so the retry loads the server's own menu, and this dish
        // is in it.
        QTRY_VERIFY(screen->line(u"7e000000-0000-4000-8000-001000000006"_s));
    }

    void stockOfADishListedTwiceShowsInBothRows()
    {
        const QString steak = u"7e000000-0000-4000-8000-001000000006"_s;
        const QJsonObject dish {{u"id"_s, steak}, {u"name"_s, u"Steak"_s}, {u"price"_s, 20},
            {u"is_category"_s, false}, {u"disabled"_s, false}, {u"with_option"_s, false}};
        // The name serves as the id too, which keeps the two headers distinct.
        const auto category = [](const QString &name) {
            return QJsonObject {{u"id"_s, name}, {u"name"_s, name}, {u"is_category"_s, true}};
        };
        // This answer is served at every load and always says disabled: false. "Out of stock" in
        // the rows can therefore come only from the switch itself, not from loading the menu
        // again.
        fault(u"/api/menu"_s,
            standin::Fault::jsonAnswer({{u"status"_s, u"ok"_s},
                {u"items"_s, QJsonArray {category(u"Mains"_s), dish, category(u"Specials"_s), dish}}}));
        navigator(QSize(1280, 800));
        auto *screen = new MenuApiScreen(*_f->tree);
        _nav->get()->pushPage(screen);
        QTRY_COMPARE(screen->lines(steak).size(), 2);
        // The second row is tapped, so the first has to change without having been touched.
        screen->lines(steak).last()->button()->click();
        QTRY_COMPARE(received(u"/api/menu-status"_s).size(), 1);
        for (MenuLine *row : screen->lines(steak))
            QTRY_COMPARE(row->button()->text(), u"Out of stock"_s);
    }
};

// With Qt Widgets linked, the macro makes a QApplication, which the screens need as widgets, and
// then runs the private slots as tests.
QTEST_MAIN(TestOnlineLists)
#include "tst_online_lists.moc"
