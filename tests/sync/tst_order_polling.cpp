// Online and courier order polling: which role polls, the merge of the
// server's answer into the online lists, the alert, and failures.
#include "helpers/async.h"
#include "models/helpers/model_error.h"
#include "network/order_api.h"
#include "standin_hosts.h"
#include "store_fixture.h"
#include "sync/order_polling.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

const QString kCasa = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
const QString kTableT1 = u"7a000000-0000-4000-8000-001000000001"_s;

// Status 0 is a new order and type 2 a delivery. The fixed time, item count, payment method and
// code are the values entriesTakeTheServerValues() looks for in the shown entries.
OrderOut serverOrder(
    const QString &id, const QString &table, qint64 status = 0, qint64 type = 0, bool copy = false)
{
    OrderOut o;
    o.id = id;
    o.tableId = table;
    o.status = status;
    o.orderType = type;
    o.copy = copy;
    o.timeAgo = 7;
    o.itemsCount = 3;
    o.paymentMethod = 1;
    o.code = u"C-"_s + id;
    return o;
}

// An empty table means a guest who has not been given one; such an entry is left out of the wait
// list by table.
UsersQueue queueEntry(qint64 id, UsersQueueStatus status, const QString &table = {})
{
    UsersQueue q;
    q.id = id;
    q.status = status;
    q.tableId = table;
    return q;
}

// The server and the owner's shared state as the tests play them.
struct FakeSide
{
    bool restaurant = true;
    // Written by the poller through setOnline and read back through isOnline, so a poll that finds
    // no internet makes the next one skip.
    bool online = true;
    int alerts = 0;
    // Counted on entry, before any failure is thrown, so refused and unreadable calls count too. A
    // call that the poller skipped does not.
    int orderCalls = 0;
    int courierCalls = 0;
    int tableCalls = 0;
    OrderFullList answer;
    // Thrown by every list call until a test resets it. It goes before unreadable when both are
    // set.
    std::optional<NetworkException> failure;
    bool unreadable = false;

    // The hooks hold a pointer to this object, so it has to stay at its address for as long as a
    // poller uses them. init() keeps to this by assigning a new value in place.
    OrderPolling::Hooks hooks()
    {
        OrderPolling::Hooks h;
        h.hasRestaurant = [this] { return restaurant; };
        h.isOnline = [this] { return online; };
        h.setOnline = [this](bool value) { online = value; };
        h.checkInternet = []() -> QCoro::Task<bool> { co_return true; };
        h.playAlert = [this]() -> QCoro::Task<> {
            ++alerts;
            co_return;
        };
        // The restaurant id is taken by value because a coroutine keeps its own copy of such a
        // parameter; a reference could dangle once the caller has gone on.
        h.listOrders = [this](QString) -> QCoro::Task<OrderFullList> {
            ++orderCalls;
            if (failure)
                throw *failure;
            if (unreadable)
                throw ModelError(u"items: expected an array"_s);
            OrderFullList copy = answer; // co_return of a member would move from it
            co_return copy;
        };
        // Gives the same answers and failures as listOrders but has its own counter, which is how
        // the tests tell which of the two lists was asked for.
        h.listOrdersCourier = [this](QString) -> QCoro::Task<OrderFullList> {
            ++courierCalls;
            if (failure)
                throw *failure;
            if (unreadable)
                throw ModelError(u"items: expected an array"_s);
            OrderFullList copy = answer; // co_return of a member would move from it
            co_return copy;
        };
        // Knows the table t1 only. An order on any other table therefore gets an empty title.
        h.listTables = [this](QString) -> QCoro::Task<QList<TableInfo>> {
            ++tableCalls;
            TableInfo t;
            t.id = u"t1"_s;
            t.name = u"Terrace 1"_s;
            co_return QList<TableInfo> {t};
        };
        return h;
    }
};

// Holds a server answer back until the test lets it through.
class Gate : public QObject
{
    Q_OBJECT
signals:
    // One emission releases the calls waiting at that moment. A call that starts waiting later
    // needs another one.
    void opened();
};

// An answer that arrives once the gate opens; it keeps nothing of the
// poller, which may be gone by then.
QCoro::Task<OrderFullList> answerAfter(Gate *gate, int *answered)
{
    // Waits for the next emission; one sent before this point is not remembered.
    co_await qCoro(gate, &Gate::opened);
    ++*answered;
    co_return OrderFullList {};
}

} // namespace

// Holds the played server, the session and one poller for each test. Most tests use make() and
// poll(); those that need an answer held back, or one that depends on the session, change the
// hooks and build the poller themselves.
class TestOrderPolling : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> fx;
    FakeSide side;
    // Declared last and so destroyed first, as its hooks point into side and its context comes
    // from fx.
    std::unique_ptr<OrderPolling> polling;

    // Starts over with a new poller, whose lists, error and first-load state are empty, while the
    // counters in side go on. The hour between ticks keeps the timer out of the tests, so a call
    // is counted only for a poll the test caused.
    void make(Role role, std::chrono::milliseconds interval = std::chrono::hours(1))
    {
        fx->session->roleId = role;
        polling = std::make_unique<OrderPolling>(fx->context(), side.hooks(), interval);
    }
    // Without force this is the poll a timer tick makes, which a remembered error holds back. A
    // forced one goes out in spite of it.
    void poll(bool force = false) { runTask(polling->loadOrdersApi(force)); }
    // The network's calls, online with a restaurant held.
    static OrderPolling::Hooks networkHooks()
    {
        // Keeps the real network calls and replaces only the state around them. As setOnline does
        // nothing, a failed call cannot take this poller offline.
        OrderPolling::Hooks hooks = OrderPolling::Hooks::network();
        hooks.hasRestaurant = [] { return true; };
        hooks.isOnline = [] { return true; };
        hooks.setOnline = [](bool) {};
        return hooks;
    }
    // Polls the stand-in `hosts` with `hooks`, signed in to Casa.
    void pollStandin(StandinHosts &hosts, OrderPolling::Hooks hooks)
    {
        // The session is complete before the poller is built, so its first poll asks as the
        // signed-in user for the restaurant that the hosts know.
        hosts.signIn();
        fx->session->restaurantId = kCasa;
        polling = std::make_unique<OrderPolling>(fx->context(), std::move(hooks), std::chrono::hours(1));
    }
    // The ids of the orders the role's list shows.
    QStringList shownOrders(Role role) const
    {
        // The courier's orders and the online orders are separate lists of different types; their
        // ids, in shown order, are what the tests can compare for both roles.
        QStringList ids;
        if (role == Role::courier) {
            for (const OrderOut &o : polling->courierOrders())
                ids << o.id;
        } else {
            for (const Order &o : polling->apiOrders())
                ids << o.id;
        }
        return ids;
    }

private slots:
    void init()
    {
        fx = std::make_unique<StoreFixture>();
        // An hour ahead of the fixture's clock, in Unix seconds, so the session is still valid
        // during the test whatever the real time is.
        fx->session->expires = fx->clock.now().toSecsSinceEpoch() + 3600;
        // Clears the counters and answers of the previous test; the test object is shared by all
        // of them.
        side = {};
        make(Role::waiter);
    }
    void cleanup()
    {
        // The poller goes before the fixture, whose session and clock it works with.
        polling.reset();
        fx.reset();
    }

    void roleChoosesThePoll_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<bool>("restaurant");
        QTest::addColumn<bool>("ordersTimer");
        QTest::addColumn<bool>("courierTimer");
        QTest::newRow("waiter") << Role::waiter << true << true << false;
        QTest::newRow("manager") << Role::manager << true << true << false;
        QTest::newRow("courier") << Role::courier << true << false << true;
        // Without a restaurant not even the role that polls starts a timer.
        QTest::newRow("no restaurant") << Role::waiter << false << false << false;
    }
    void roleChoosesThePoll()
    {
        QFETCH(Role, role);
        QFETCH(bool, restaurant);
        QFETCH(bool, ordersTimer);
        QFETCH(bool, courierTimer);
        make(role);
        polling->restart(restaurant);
        QCOMPARE(polling->ordersTimerActive(), ordersTimer);
        QCOMPARE(polling->courierTimerActive(), courierTimer);
        // restart() also polls at once. With an hour between ticks the one call can only be that
        // first poll, and it comes from the event loop's side, hence the waiting.
        QTRY_COMPARE(side.orderCalls, ordersTimer ? 1 : 0);
        QTRY_COMPARE(side.courierCalls, courierTimer ? 1 : 0);

        // Passing false is enough to stop either timer, whichever was running.
        polling->restart(false);
        QVERIFY(!polling->ordersTimerActive());
        QVERIFY(!polling->courierTimerActive());
    }

    void timerKeepsPolling()
    {
        make(Role::waiter, std::chrono::milliseconds(10));
        polling->restart(true);
        // The first call is from restart(), so the others must come from the 10 ms timer.
        QTRY_VERIFY(side.orderCalls >= 3);
        polling->stop();
        QVERIFY(!polling->ordersTimerActive());
    }

    void courierNeverPollsOnlineOrders()
    {
        make(Role::courier);
        side.answer.items = {serverOrder(u"a"_s, {}), serverOrder(u"b"_s, {})};
        // Called directly, the online poll goes out for a courier too. It is restart() that
        // chooses by role.
        poll(true);
        QCOMPARE(side.orderCalls, 1); // the online poll itself is role-blind
        runTask(polling->loadOrdersCourierApi());
        QCOMPARE(polling->courierOrders().size(), 2);
        QVERIFY(!polling->apiLoading());

        // A new poller on the same side, so courierCalls still stands at 1 from above.
        make(Role::waiter);
        // The courier poll does check the role: for a waiter even a forced one asks nothing and
        // leaves the list empty.
        runTask(polling->loadOrdersCourierApi(true));
        QCOMPARE(side.courierCalls, 1);
        QVERIFY(polling->courierOrders().isEmpty());
        QVERIFY(!polling->apiLoading());
        QCOMPARE(side.alerts, 0);
    }

    void firstPollIsSilentThenOneAlert()
    {
        side.answer.items = {serverOrder(u"a"_s, u"t1"_s)};
        // To a poller that has shown nothing every order is new, so sounding here would ring at
        // each start.
        poll();
        QCOMPARE(side.alerts, 0);
        QVERIFY(!polling->isFirstApiLoad());
        QVERIFY(!polling->apiLoading());

        side.answer.items << serverOrder(u"b"_s, u"t2"_s) << serverOrder(u"c"_s, u"t3"_s);
        // Two orders and a guest are new in the same answer and still make a single sound.
        side.answer.userQueueItems = QList<UsersQueue> {queueEntry(5, UsersQueueStatus::isNew)};
        poll();
        QCOMPARE(side.alerts, 1);
        QCOMPARE(polling->apiOrdersCount(), 3);
        QCOMPARE(polling->newQueueCount(), 1);

        poll();
        QCOMPARE(side.alerts, 1); // nothing new

        polling->setApiTab(ApiTabs::tables); // a tab change starts silent again
        side.answer.items << serverOrder(u"d"_s, u"t4"_s);
        // No poll is started here by the test: the tab change resets the flag and starts one of
        // its own, which clears it again.
        QTRY_VERIFY(!polling->isFirstApiLoad());
        QCOMPARE(side.alerts, 1);
    }

    void entriesTakeTheServerValues()
    {
        // The two orders differ in each mapped value: status 0 against 2, payment method 1 against
        // 2, and a table in the server's list against one outside it.
        side.answer.items = {serverOrder(u"a"_s, u"t1"_s, 0), serverOrder(u"b"_s, u"t9"_s, 2)};
        side.answer.items[1].paymentMethod = 2;
        poll();
        QCOMPARE(side.tableCalls, 1);
        const QList<Order> &orders = polling->apiOrders();
        QCOMPARE(orders.size(), 2);
        QCOMPARE(orders.at(0).title, u"Terrace 1"_s);
        // The text is the server's 7 followed by a space.
        QCOMPARE(orders.at(0).timeText, u"7 "_s);
        QCOMPARE(orders.at(0).itemsCount, 3);
        // Status 0 becomes isNew and 2 ready2pay; payment method 1 becomes cash and 2 card.
        QCOMPARE(orders.at(0).status, OrderStatus::isNew);
        QCOMPARE(orders.at(0).paymentMethod, PosPaymentMethod::cash);
        QCOMPARE(orders.at(0).code, u"C-a"_s);
        QCOMPARE(orders.at(1).title, QString()); // table unknown to the server's list
        QCOMPARE(orders.at(1).status, OrderStatus::ready2pay);
        QCOMPARE(orders.at(1).paymentMethod, PosPaymentMethod::card);

        poll();
        QCOMPARE(side.tableCalls, 1); // tables are loaded once
    }

    void tablesTabJoinsATablesOrders()
    {
        polling->setApiTab(ApiTabs::tables);
        // On t1, a opens the entry, the copy b and the order c join it, and d stays apart because
        // of type 2. The count is a and c, so 2, and c's status 0 makes the entry new. With e on
        // t2 that gives three entries.
        side.answer.items = {serverOrder(u"a"_s, u"t1"_s, 2), serverOrder(u"b"_s, u"t1"_s, 1, 0, true),
            serverOrder(u"c"_s, u"t1"_s, 0), serverOrder(u"d"_s, u"t1"_s, 0, 2),
            serverOrder(u"e"_s, u"t2"_s, 2)};
        poll(true);
        const QList<Order> &orders = polling->apiOrders();
        QCOMPARE(orders.size(), 3);
        QCOMPARE(orders.at(0).id, u"a"_s);
        QCOMPARE(orders.at(0).ordersCount, 2); // the copy does not count
        QCOMPARE(orders.at(0).status, OrderStatus::isNew); // the lowest status wins
        QCOMPARE(orders.at(1).id, u"d"_s); // delivery keeps its own entry
        QCOMPARE(orders.at(2).id, u"e"_s);
        QCOMPARE(polling->apiOrdersCount(), 3);

        // The joined status is worked out afresh from each answer: without c the lowest of 2 and 1
        // is 1, processed, and the former isNew does not linger.
        side.answer.items = {serverOrder(u"a"_s, u"t1"_s, 2), serverOrder(u"b"_s, u"t1"_s, 1)};
        poll();
        QCOMPARE(polling->apiOrders().first().status, OrderStatus::processed);
    }

    // An order of a status the terminal does not know stays listed, on
    // either tab, with no poll error: an entry of its own shows it ready to
    // pay (as any code but 0), and joined to a table's entry it reads as a
    // new order, the lowest status.
    void anOrderOfAnUnknownStatusStaysListed_data()
    {
        // The three lists run in parallel: entry i shows the order shown[i], with statuses[i] and
        // counts[i] orders joined in it.
        QTest::addColumn<bool>("tablesTab");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QList<int>>("counts");
        // Codes -1 and 99, of b and d, are the unknown ones. Unjoined, both read ready2pay.
        QTest::newRow("orders tab") << false << QStringList {u"a"_s, u"b"_s, u"c"_s, u"d"_s}
                                    << QStringList {u"ready2pay"_s, u"ready2pay"_s, u"isNew"_s,
                                           u"ready2pay"_s}
                                    << QList<int> {1, 1, 1, 1};
        // Here b joins a's entry and d joins c's. Joining an unknown code counts as the lowest
        // status, so a's entry drops from ready2pay to isNew.
        QTest::newRow("tables tab, joined to a table's order")
            << true << QStringList {u"a"_s, u"c"_s} << QStringList {u"isNew"_s, u"isNew"_s}
            << QList<int> {2, 2};
        // Then the known code decides: 2 is no lower than ready to pay, 0 is.
        QTest::newRow("tables tab, first of its table")
            << true << QStringList {u"b"_s, u"d"_s} << QStringList {u"ready2pay"_s, u"isNew"_s}
            << QList<int> {2, 2};
    }

    void anOrderOfAnUnknownStatusStaysListed()
    {
        QFETCH(bool, tablesTab);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, statuses);
        QFETCH(QList<int>, counts);
        if (tablesTab)
            polling->setApiTab(ApiTabs::tables);
        // Each table has one order of a known status and one of an unknown: a (2) and b (-1) on
        // t1, c (0) and d (99) on t2.
        side.answer.items = {serverOrder(u"a"_s, u"t1"_s, 2), serverOrder(u"b"_s, u"t1"_s, -1),
            serverOrder(u"c"_s, u"t2"_s, 0), serverOrder(u"d"_s, u"t2"_s, 99)};
        // Swaps the two orders within each table, giving b, a, d, c. The new list is built in full
        // before it is assigned, so it may read from the old one.
        if (shown.first() == u"b") // the unknown codes come first on their tables
            side.answer.items = {side.answer.items.at(1), side.answer.items.at(0), side.answer.items.at(3),
                side.answer.items.at(2)};
        poll(true);
        QVERIFY(!polling->lastApiError());
        QStringList ids;
        QStringList shownStatuses;
        QList<int> shownCounts;
        for (const Order &order : polling->apiOrders()) {
            ids.append(order.id);
            // Keeps what follows the first dot of the enum's text, so a failing comparison prints
            // a status by its name.
            shownStatuses.append(enumText(order.status).section(u'.', 1));
            shownCounts.append(int(order.ordersCount));
        }
        QCOMPARE(ids, shown);
        QCOMPARE(shownStatuses, statuses);
        QCOMPARE(shownCounts, counts);
        // Counts entries, not orders: the four orders make 4 on the orders tab but 2 on the tables
        // tab.
        QCOMPARE(polling->apiOrdersCount(), int(shown.size()));
    }

    void waitListByTable()
    {
        // Covers the cases apart: two invitations to one table, one without a table, and two new
        // guests, one of them with a table.
        side.answer.userQueueItems = QList<UsersQueue> {queueEntry(1, UsersQueueStatus::invitation, u"t1"_s),
            queueEntry(2, UsersQueueStatus::invitation, u"t1"_s), queueEntry(3, UsersQueueStatus::invitation),
            queueEntry(4, UsersQueueStatus::isNew), queueEntry(5, UsersQueueStatus::isNew, u"t2"_s)};
        poll();
        QCOMPARE(polling->usersQueue().size(), 5);
        QCOMPARE(polling->queueByTable().size(), 1);
        // Both 1 and 2 are invited to t1, and the later entry takes the place of the earlier.
        // Guest 3 has no table and 5 is not invited, so t1 is the only key.
        QCOMPARE(polling->queueByTable().value(u"t1"_s).id, 2);
        // Guests 4 and 5: a new guest counts with or without a table.
        QCOMPARE(polling->newQueueCount(), 2);
    }

    void failureBlocksTimerPollsUntilForced()
    {
        QList<std::optional<NetworkException>> published;
        // Bound to the present poller. A test that builds another with make() would have to
        // connect again.
        connect(polling.get(), &OrderPolling::apiError, this,
            [&published](const std::optional<NetworkException> &e) { published << e; });
        side.answer.items = {serverOrder(u"a"_s, {})};
        poll();
        side.failure = NetworkException(500, u"boom"_s, u"server_error"_s);
        poll();
        QCOMPARE(published.size(), 3); // each poll clears first
        QVERIFY(!published.at(0));
        QVERIFY(!published.at(1));
        // The message is the exception's third argument, the key, and not the wording in the
        // second.
        QVERIFY(published.at(2) && published.at(2)->message == u"server_error"_s);
        QVERIFY(polling->lastApiError());
        QCOMPARE(polling->apiOrders().size(), 1); // the list keeps its content

        // The server is well again, so the poll below can only be held back by the remembered
        // error.
        side.failure.reset();
        poll();
        QCOMPARE(side.orderCalls, 2); // the timer's poll does nothing
        // A forced poll is the way out: it goes to the server in spite of the error and clears it
        // on success.
        poll(true);
        QCOMPARE(side.orderCalls, 3);
        QVERIFY(!polling->lastApiError());
        QVERIFY(!published.last());
    }

    // The start screen renews a stored session's token while the first polls
    // are on their way with the old one: the server's refusal of that token
    // must not stop the timer's polls once the session holds a new one.
    void refusedTokenHoldsBackOnlyWhileKept_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("renewed");
        QTest::addColumn<bool>("polledAgain");
        QTest::newRow("renewed after a refusal") << Role::waiter << 401 << true << true;
        QTest::newRow("courier, renewed after a refusal") << Role::courier << 401 << true << true;
        // The same refused token would only be refused again, so timed polls stay held back.
        QTest::newRow("refused token kept") << Role::waiter << 401 << false << false;
        // A new token lifts a 401 only. After a 500 it says nothing about whether the server has
        // recovered.
        QTest::newRow("other failure, renewed") << Role::waiter << 500 << true << false;
    }
    void refusedTokenHoldsBackOnlyWhileKept()
    {
        QFETCH(Role, role);
        QFETCH(int, code);
        QFETCH(bool, renewed);
        QFETCH(bool, polledAgain);
        make(role);
        const bool courier = role == Role::courier;
        const auto timerPoll
            = [&] { runTask(courier ? polling->loadOrdersCourierApi() : polling->loadOrdersApi()); };
        const auto calls = [&] { return courier ? side.courierCalls : side.orderCalls; };
        side.failure = NetworkException(code, u"refused"_s, u"unauthorized"_s);
        timerPoll();
        QVERIFY(polling->lastApiError());
        // From here the server would answer well, so the call count shows only whether the poller
        // asked.
        side.failure.reset();
        side.answer.items = {serverOrder(u"a"_s, {}, 0, 2)};
        // Changed in the session alone, without a restart: the next timed poll has to notice the
        // new token by itself.
        if (renewed)
            fx->session->token = u"renewed"_s;
        timerPoll();
        // The first poll is one call; the second adds another only where the block was lifted.
        QCOMPARE(calls(), polledAgain ? 2 : 1);
        QCOMPARE(!polling->lastApiError(), polledAgain);
        QCOMPARE(
            (courier ? polling->courierOrders().size() : polling->apiOrders().size()), polledAgain ? 1 : 0);
    }

    // A terminal starting on its stored session renews the token while its
    // first poll is out with the old one, which the server then refuses.
    // The refusal blocks nothing: when the session was renewed before it
    // came, the poll asks again at once; when after, the polling's restart
    // with the renewed session polls.
    void refusalOfARenewedTokenIsNoPollError_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<bool>("renewedFirst");
        for (const Role role : {Role::waiter, Role::courier}) {
            const char *name = role == Role::courier ? "courier orders" : "online orders";
            QTest::addRow("%s, renewed while out", name) << role << true;
            QTest::addRow("%s, renewed after the refusal", name) << role << false;
        }
    }
    void refusalOfARenewedTokenIsNoPollError()
    {
        QFETCH(Role, role);
        QFETCH(bool, renewedFirst);
        fx->session->token = u"old"_s;
        int asked = 0;
        OrderPolling::Hooks hooks = side.hooks();
        // Judges a call by the token the session holds when it arrives. In the renewedFirst case
        // the token changes between the asking and the refusal, as if it had been renewed while
        // the call was out.
        const auto list = [this, &asked, renewedFirst](QString) -> QCoro::Task<OrderFullList> {
            ++asked;
            if (fx->session->token == u"old"_s) {
                if (renewedFirst)
                    fx->session->token = u"renewed"_s;
                throw NetworkException(401, u"unauthorized"_s, u"unauthorized"_s);
            }
            OrderFullList answer;
            answer.items = {serverOrder(u"a"_s, {}, 0, 2)};
            co_return answer;
        };
        // One function serves both lists, since the role decides which of them the poller asks
        // for.
        hooks.listOrders = list;
        hooks.listOrdersCourier = list;
        fx->session->roleId = role;
        polling = std::make_unique<OrderPolling>(fx->context(), hooks, std::chrono::hours(1));
        const auto timedPoll = [&] {
            runTask(role == Role::courier ? polling->loadOrdersCourierApi() : polling->loadOrdersApi());
        };
        // With renewedFirst this one poll asks twice: the refused call and, with the new token in
        // place, the repeat. Otherwise it asks once and keeps the error.
        timedPoll();
        if (!renewedFirst) {
            QCOMPARE(asked, 1);
            timedPoll(); // the same session stays blocked
            QCOMPARE(asked, 1);
            fx->session->token = u"renewed"_s;
            timedPoll(); // as the restart with the renewed session polls
        }
        // Both ways end at two calls, one refused and one answered.
        QCOMPARE(asked, 2);
        QVERIFY(!polling->lastApiError());
        QCOMPARE(role == Role::courier ? polling->courierOrders().size() : polling->apiOrders().size(), 1);
    }

    void noInternetOnlyGoesOffline_data()
    {
        QTest::addColumn<QString>("message");
        // Two forms of the same message have to be recognised, the key and the plain wording.
        QTest::newRow("network's key") << u"no_internet_exception"_s;
        QTest::newRow("plain wording") << u"No internet exception"_s;
    }
    void noInternetOnlyGoesOffline()
    {
        QFETCH(QString, message);
        QSignalSpy errors(polling.get(), &OrderPolling::apiError);
        side.failure = NetworkException(-1, {}, message);
        poll();
        // Being offline is recorded as a state and not as an error, so no error remains that would
        // need a forced poll to clear.
        QVERIFY(!side.online);
        QVERIFY(!polling->lastApiError());
        QCOMPARE(errors.size(), 1); // only the start's clearing
        // Force overrides a remembered error but not being offline.
        poll(true);
        QCOMPARE(side.orderCalls, 1); // offline: skipped
        QVERIFY(!polling->apiLoading());
    }

    void unreadableAnswerIsAPollError()
    {
        QList<std::optional<NetworkException>> published;
        connect(polling.get(), &OrderPolling::apiError, this,
            [&published](const std::optional<NetworkException> &e) { published << e; });
        // The answer arrives but cannot be read, which throws a ModelError instead of a
        // NetworkException. The poller has to turn it into an error of the kind it publishes, with
        // the key common_error.
        side.unreadable = true;
        poll();
        QVERIFY(!polling->apiLoading());
        QVERIFY(polling->lastApiError());
        QVERIFY(published.last());
        QCOMPARE(published.last()->message, u"common_error"_s);

        side.unreadable = false;
        side.answer.items = {serverOrder(u"a"_s, {})};
        // Forced, because the error just recorded holds back the timed polls.
        poll(true);
        QVERIFY(!polling->lastApiError());
        QCOMPARE(polling->apiOrders().size(), 1);

        // Replaces the poller that published is connected to, so from here only its lastApiError()
        // tells of the failure.
        make(Role::courier);
        side.unreadable = true;
        runTask(polling->loadOrdersCourierApi(true));
        QVERIFY(polling->lastApiError());
        QVERIFY(!polling->apiLoading());
    }

    void pollsTheServer_data()
    {
        QTest::addColumn<std::optional<standin::Fault>>("fault");
        QTest::newRow("good answer") << std::optional<standin::Fault> {};
        QTest::newRow("server error") << std::optional(standin::Fault::answer(500, "oops"));
        QTest::newRow("broken json") << std::optional(standin::Fault::broken());
        QTest::newRow("wrong shape") << std::optional(
            standin::Fault::jsonAnswer(QJsonObject {{u"items"_s, u"x"_s}}));
    }
    void pollsTheServer()
    {
        QFETCH(std::optional<standin::Fault>, fault);
        StandinHosts hosts;
        pollStandin(hosts, networkHooks());
        // Applies to one request only, so the forced poll further down meets a working server
        // without the fault being removed.
        if (fault)
            hosts.balancer().setFault(u"/api/list-orders"_s, fault->once());

        poll();
        if (fault) {
            QVERIFY(polling->lastApiError());
            // This poller has shown nothing before, so a failed first poll leaves the list empty.
            QVERIFY(polling->apiOrders().isEmpty());
        }
        poll(true); // a forced poll recovers
        QVERIFY(!polling->lastApiError());
        QCOMPARE(polling->apiOrders().size(), 5);
        QCOMPARE(polling->apiOrders().first().tableId, kTableT1);
        QCOMPARE(polling->apiOrders().first().title, u"T1"_s);
        QCOMPARE(polling->usersQueue().size(), 2);
        QVERIFY(!polling->apiLoading());
    }

    // A list past what the screens take shows its first entries, in the
    // server's order, and counts the rest for the screens' note; a new order
    // among them still sounds once.
    void aLongListShowsItsFirstEntries_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<qsizetype>("count");
        // The bounds come from the code under test, so the rows stay at, just past and far past
        // them if they change.
        const qsizetype orders = OrderApi::kMaxListedOrders;
        const qsizetype guests = OrderApi::kMaxQueueEntries;
        QTest::newRow("orders at the bound") << u"items"_s << orders;
        QTest::newRow("orders one past") << u"items"_s << orders + 1;
        QTest::newRow("orders far past") << u"items"_s << 3 * orders;
        QTest::newRow("guests at the bound") << u"user_queue_items"_s << guests;
        QTest::newRow("guests one past") << u"user_queue_items"_s << guests + 1;
    }
    void aLongListShowsItsFirstEntries()
    {
        QFETCH(QString, key);
        QFETCH(qsizetype, count);
        const bool orders = key == u"items";
        const qsizetype bound = orders ? OrderApi::kMaxListedOrders : OrderApi::kMaxQueueEntries;
        // Builds count entries starting at the given index. Orders are named o-0, o-1 and so on,
        // while guest ids are numbers starting one higher, so the entry at index 0 is guest 1.
        const auto answer = [&](qsizetype first) {
            QJsonArray entries;
            for (qsizetype i = first; i < first + count; ++i)
                entries.append(orders ? QJsonObject {{u"id"_s, u"o-%1"_s.arg(i)}, {u"status"_s, 1}}
                                      : QJsonObject {{u"id"_s, i + 1}, {u"status"_s, 1}});
            return QJsonObject {{u"status"_s, u"ok"_s}, {key, entries}};
        };
        StandinHosts hosts;
        OrderPolling::Hooks hooks = networkHooks();
        int alerts = 0;
        // Counts the sounds here, as the network's hooks do not go through side.
        hooks.playAlert = [&alerts]() -> QCoro::Task<> {
            ++alerts;
            co_return;
        };
        pollStandin(hosts, hooks);
        hosts.balancer().setFault(u"/api/list-orders"_s, standin::Fault::jsonAnswer(answer(0)));

        poll();
        QVERIFY(!polling->lastApiError());
        const qsizetype shown = orders ? polling->apiOrders().size() : polling->usersQueue().size();
        // Three times the bound, for example, shows the first third and reports twice the bound as
        // left out; at the bound itself nothing is left out.
        QCOMPARE(shown, qMin(count, bound));
        QCOMPARE(orders ? polling->apiOrdersLeftOut() : polling->queueLeftOut(),
            qMax<qsizetype>(0, count - bound));
        // The list that was not sent must not pick up the other one's remainder.
        QCOMPARE(orders ? polling->queueLeftOut() : polling->apiOrdersLeftOut(), 0);
        if (orders) {
            QCOMPARE(polling->apiOrders().first().id, u"o-0"_s);
            // The last one shown is at index shown - 1, which proves that the front of the list
            // was kept in the server's order.
            QCOMPARE(polling->apiOrders().last().id, u"o-%1"_s.arg(shown - 1));
            QCOMPARE(polling->apiOrdersCount(), int(shown));
        } else {
            // Guest ids start at 1, so the last id shown equals the number shown.
            QCOMPARE(polling->usersQueue().last().id, shown);
            QCOMPARE(polling->newQueueCount(), int(shown));
        }

        // The next answer starts one entry later: one new entry is taken.
        hosts.balancer().setFault(u"/api/list-orders"_s, standin::Fault::jsonAnswer(answer(1)));
        poll();
        // The first poll is silent. In the second the shown part moves on by one: with a bound of
        // n it held 0 to n - 1 and now holds 1 to n, so just one entry is new and sounds once.
        QCOMPARE(alerts, 1);
    }

    void skippedWithoutUsableSession()
    {
        // Tried without a restaurant and then without a session at all; a forced poll is skipped
        // in both cases and must not leave the loading state on.
        fx->session->restaurantId.clear();
        poll(true);
        fx->session.reset();
        poll(true);
        QCOMPARE(side.orderCalls, 0);
        QVERIFY(!polling->apiLoading());
    }

    void answerAfterThePollerWentTouchesNothing_data()
    {
        QTest::addColumn<Role>("role");
        QTest::newRow("online orders") << Role::waiter;
        QTest::newRow("courier orders") << Role::courier;
    }
    void answerAfterThePollerWentTouchesNothing()
    {
        QFETCH(Role, role);
        Gate gate;
        int answered = 0;
        OrderPolling::Hooks hooks = side.hooks();
        // A plain lambda that hands over to a free coroutine. A coroutine lambda would reach its
        // captures through the lambda itself, which is gone once the poller holding the hooks is
        // destroyed; answerAfter() has its own copies of the pointers.
        hooks.listOrders = [&gate, &answered](QString) { return answerAfter(&gate, &answered); };
        hooks.listOrdersCourier = [&gate, &answered](QString) { return answerAfter(&gate, &answered); };
        fx->session->roleId = role;
        fx->session->restaurantId = kCasa;
        polling = std::make_unique<OrderPolling>(fx->context(), hooks, std::chrono::hours(1));
        // Started without waiting for the end, because the answer is held at the gate that this
        // test opens later.
        if (role == Role::courier)
            fireAndForget(polling->loadOrdersCourierApi(true), u"test courier poll"_s);
        else
            fireAndForget(polling->loadOrdersApi(true), u"test poll"_s);
        // Destroyed while its poll is still waiting for the answer.
        polling.reset();
        emit gate.opened();
        // Shows that the answer did come in after the poller was gone, so the test has really been
        // through that case.
        QTRY_COMPARE(answered, 1);
    }

    // Signed in to another restaurant while a poll was out: its answer is
    // the former restaurant's and is not shown; neither are the former lists.
    void anotherRestaurantsAnswerIsDropped_data()
    {
        QTest::addColumn<Role>("role");
        QTest::newRow("online orders") << Role::waiter;
        QTest::newRow("courier orders") << Role::courier;
    }
    void anotherRestaurantsAnswerIsDropped()
    {
        QFETCH(Role, role);
        Gate gate;
        QStringList asked;
        OrderPolling::Hooks hooks = side.hooks();
        // Notes whom each call was for and names the order after it. The id is the coroutine's own
        // copy, so an answer for A stays A's even if the session has changed by the time the gate
        // opens.
        const auto held = [&gate, &asked](QString restaurantId) -> QCoro::Task<OrderFullList> {
            asked << restaurantId;
            co_await qCoro(&gate, &Gate::opened);
            OrderFullList answer;
            answer.items = {serverOrder(restaurantId + u"-order"_s, u"t1"_s)};
            answer.userQueueItems = QList<UsersQueue> {queueEntry(1, UsersQueueStatus::isNew)};
            co_return answer;
        };
        hooks.listOrders = held;
        hooks.listOrdersCourier = held;
        fx->session->roleId = role;
        fx->session->restaurantId = u"A"_s;
        polling = std::make_unique<OrderPolling>(fx->context(), hooks, std::chrono::hours(1));
        const auto start = [&] {
            fireAndForget(
                role == Role::courier ? polling->loadOrdersCourierApi(true) : polling->loadOrdersApi(true),
                u"test poll"_s);
        };
        const auto shown = [&] { return shownOrders(role); };
        start();
        QTRY_COMPARE(asked.size(), 1);
        emit gate.opened();
        // A's order has to be on show first, so that its removal after the change can be seen.
        QTRY_COMPARE(shown(), QStringList {u"A-order"_s});

        start();
        // The second call for A must be out before the session changes, or there would be no late
        // answer to drop.
        QTRY_COMPARE(asked.size(), 2);
        fx->session->restaurantId = u"B"_s;
        fx->session->token = u"b-token"_s;
        polling->restart(true);
        // restart() empties the lists at once and does not wait for the new restaurant's answer.
        QVERIFY(shown().isEmpty());
        QVERIFY(polling->usersQueue().isEmpty());
        QVERIFY(polling->apiLoading());
        emit gate.opened(); // A's answer
        // The poll for B starts only when A's has ended, and it needs a gate opening of its own.
        QTRY_COMPARE(asked.size(), 3); // B's poll waits behind it
        QVERIFY(shown().isEmpty());
        emit gate.opened();
        QTRY_COMPARE(shown(), QStringList {u"B-order"_s});
        // Two calls for A and one for B: the dropped answer costs no extra poll.
        QCOMPARE(asked, (QStringList {u"A"_s, u"A"_s, u"B"_s}));
    }

    // A poll of restaurant A that fails after the till signed in to B: the
    // failure is not B's, so B shows no error and its timed polls go on.
    void aFailureOfTheRestaurantLeftIsNotTheNewOnes_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<bool>("unreadable"); // else the server answers 500
        QTest::newRow("online orders, unreadable") << Role::waiter << true;
        QTest::newRow("online orders, server error") << Role::waiter << false;
        QTest::newRow("courier orders, unreadable") << Role::courier << true;
        QTest::newRow("courier orders, server error") << Role::courier << false;
    }
    void aFailureOfTheRestaurantLeftIsNotTheNewOnes()
    {
        QFETCH(Role, role);
        QFETCH(bool, unreadable);
        Gate gate;
        QStringList asked;
        OrderPolling::Hooks hooks = side.hooks();
        // Only A's call waits and then fails, in the way the row asks for. B is answered at once
        // with an empty list.
        const auto held = [&gate, &asked, unreadable](QString restaurantId) -> QCoro::Task<OrderFullList> {
            asked << restaurantId;
            if (restaurantId == u"A")
                co_await qCoro(&gate, &Gate::opened);
            if (restaurantId == u"A" && unreadable)
                throw ModelError(u"items: expected an array"_s);
            if (restaurantId == u"A")
                throw NetworkException(500, u"down"_s, u"common_error"_s);
            co_return OrderFullList {};
        };
        hooks.listOrders = held;
        hooks.listOrdersCourier = held;
        fx->session->roleId = role;
        fx->session->restaurantId = u"A"_s;
        polling = std::make_unique<OrderPolling>(fx->context(), hooks, std::chrono::hours(1));
        QList<std::optional<NetworkException>> published;
        // Connected before the first poll, so an error shown even for a moment is recorded.
        connect(polling.get(), &OrderPolling::apiError, this,
            [&published](const std::optional<NetworkException> &e) { published << e; });
        fireAndForget(
            role == Role::courier ? polling->loadOrdersCourierApi(true) : polling->loadOrdersApi(true),
            u"test poll"_s);
        // Makes sure that A's call is out before the session moves to B.
        QTRY_COMPARE(asked.size(), 1);
        // The same user's session for B keeps its token.
        fx->session->restaurantId = u"B"_s;
        polling->restart(true);
        emit gate.opened();
        QTRY_COMPARE(asked, (QStringList {u"A"_s, u"B"_s}));
        QTRY_VERIFY(!polling->apiLoading());
        QVERIFY(!polling->lastApiError());
        // Checks each published value and not just the last, since A's failure must not appear
        // even briefly. What is published here are clearings.
        for (const std::optional<NetworkException> &error : std::as_const(published))
            QVERIFY(!error);
        // A timed poll of B goes out.
        runTask(role == Role::courier ? polling->loadOrdersCourierApi(false) : polling->loadOrdersApi(false));
        // One call for A, B's poll from the restart and the timed one. An error kept from A would
        // have stopped the last.
        QCOMPARE(asked.size(), 3);
    }

    // A shared device where courier Y signs in after courier X (or a waiter
    // account after another): Y's first poll fails, and Y is shown neither
    // X's orders, their addresses and amounts, nor X's wait list; an answer
    // for X that arrives after Y signed in is dropped too.
    void whatOneAccountWasShownIsNotTheNexts_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<bool>("lateAnswer"); // else Y's own first poll fails
        QTest::newRow("courier, first poll fails") << Role::courier << false;
        QTest::newRow("courier, X's answer arrives late") << Role::courier << true;
        // An account change has to empty the online list as well, wait list included.
        QTest::newRow("online orders, first poll fails") << Role::waiter << false;
    }
    void whatOneAccountWasShownIsNotTheNexts()
    {
        QFETCH(Role, role);
        QFETCH(bool, lateAnswer);
        Gate gate;
        QStringList askedBy;
        bool holdX = false;
        OrderPolling::Hooks hooks = side.hooks();
        // The account is read when the call is made and kept across the wait, so X's held call
        // still returns X's order after Y has signed in.
        const auto answer = [this, &gate, &askedBy, &holdX](QString) -> QCoro::Task<OrderFullList> {
            const QString account = fx->session->id;
            askedBy << account;
            // Off during X's first poll, which answers at once and fills the list.
            if (account == u"courier-x" && holdX)
                co_await qCoro(&gate, &Gate::opened);
            if (account == u"courier-y")
                throw NetworkException(500, u"down"_s, u"common_error"_s);
            OrderFullList list;
            list.items = {serverOrder(u"x-order"_s, u"t1"_s)};
            list.userQueueItems = QList<UsersQueue> {queueEntry(1, UsersQueueStatus::isNew)};
            co_return list;
        };
        hooks.listOrders = answer;
        hooks.listOrdersCourier = answer;
        fx->session->roleId = role;
        fx->session->restaurantId = u"A"_s;
        fx->session->id = u"courier-x"_s;
        fx->session->token = u"x-token"_s;
        polling = std::make_unique<OrderPolling>(fx->context(), hooks, std::chrono::hours(1));
        // Hides the fixture's poll() and only creates the task, so the test can either run it to
        // its end or leave it waiting.
        const auto poll = [&] {
            return role == Role::courier ? polling->loadOrdersCourierApi(true) : polling->loadOrdersApi(true);
        };
        runTask(poll());
        QCOMPARE(shownOrders(role), QStringList {u"x-order"_s});

        if (lateAnswer) {
            holdX = true;
            fireAndForget(poll(), u"test poll"_s);
            // X's second call has to be held before Y signs in for its answer to be late.
            QTRY_COMPARE(askedBy.size(), 2);
        }
        // Y signs in on the same device, to the same restaurant.
        fx->session->id = u"courier-y"_s;
        fx->session->token = u"y-token"_s;
        // The restaurant stays the same, so the change of account alone has to clear what is
        // shown.
        polling->restart(true);
        QVERIFY(shownOrders(role).isEmpty());
        if (lateAnswer)
            emit gate.opened();
        QTRY_VERIFY(askedBy.contains(u"courier-y"_s));
        QTRY_VERIFY(polling->lastApiError());
        // A failed poll otherwise keeps the list's content. That must not bring back X's orders,
        // which were dropped at the sign-in.
        QVERIFY(shownOrders(role).isEmpty());
        QVERIFY(polling->usersQueue().isEmpty());
    }

    // A list holding one record of another restaurant is refused whole: the
    // lists keep what they showed and the poll reports an error.
    void anotherRestaurantsRecordIsRefused_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<bool>("guest");
        QTest::newRow("online order") << Role::waiter << false;
        QTest::newRow("wait-list guest") << Role::waiter << true;
        QTest::newRow("courier order") << Role::courier << false;
    }
    void anotherRestaurantsRecordIsRefused()
    {
        QFETCH(Role, role);
        QFETCH(bool, guest);
        make(role);
        fx->session->restaurantId = u"A"_s;
        const auto pollNow = [&] {
            runTask(
                role == Role::courier ? polling->loadOrdersCourierApi(true) : polling->loadOrdersApi(true));
        };
        // Orders and guests in one list, so a single comparison covers all that a refused answer
        // could have changed.
        const auto shown = [&] {
            QStringList ids = shownOrders(role);
            for (const UsersQueue &q : polling->usersQueue())
                ids << QString::number(q.id);
            return ids;
        };
        // Records naming this restaurant, or none, are taken.
        OrderOut own = serverOrder(u"a"_s, u"t1"_s);
        // Order a names the session's restaurant and b names none. Both are taken, so only a
        // record that names another one is refused.
        own.restaurantId = u"A"_s;
        side.answer.items = {own, serverOrder(u"b"_s, u"t2"_s)};
        UsersQueue ownGuest = queueEntry(7, UsersQueueStatus::isNew);
        ownGuest.restaurantId = u"A"_s;
        side.answer.userQueueItems = QList<UsersQueue> {ownGuest};
        pollNow();
        QVERIFY(!polling->lastApiError());
        // Taken after a good poll, as the refusal below is measured against what was on show.
        const QStringList before = shown();
        QVERIFY(before.contains(u"a"_s));

        QList<std::optional<NetworkException>> published;
        // Connected after the good poll, so published holds only what the refused one sends.
        connect(polling.get(), &OrderPolling::apiError, this,
            [&published](const std::optional<NetworkException> &e) { published << e; });
        if (guest) {
            UsersQueue foreign = queueEntry(8, UsersQueueStatus::isNew);
            foreign.restaurantId = u"B"_s;
            // The foreign record comes last, behind good ones. Taking entries one by one before
            // checking them all would already have changed the lists.
            side.answer.userQueueItems->append(foreign);
        } else {
            OrderOut foreign = serverOrder(u"x"_s, u"t1"_s);
            foreign.restaurantId = u"B"_s;
            side.answer.items.append(foreign);
        }
        pollNow();
        QVERIFY(polling->lastApiError());
        QVERIFY(!published.isEmpty() && published.last());
        // The own records that came with the foreign one are not applied either.
        QCOMPARE(shown(), before);
        QVERIFY(!polling->apiLoading());
    }

    void tableNamesAreTheRestaurants()
    {
        OrderPolling::Hooks hooks = side.hooks();
        // Both restaurants have a table t1, and only the name tells whose list is in use.
        hooks.listTables = [](QString restaurantId) -> QCoro::Task<QList<TableInfo>> {
            TableInfo t;
            t.id = u"t1"_s;
            t.name = restaurantId + u" terrace"_s;
            co_return QList<TableInfo> {t};
        };
        fx->session->restaurantId = u"A"_s;
        polling = std::make_unique<OrderPolling>(fx->context(), hooks, std::chrono::hours(1));
        side.answer.items = {serverOrder(u"a"_s, u"t1"_s)};
        poll(true);
        QCOMPARE(polling->apiOrders().first().title, u"A terrace"_s);
        fx->session->restaurantId = u"B"_s;
        // Table names are loaded once and kept. Without dropping them on a change of restaurant,
        // the order on t1 would still be titled A terrace.
        polling->restart(true);
        poll(true);
        QCOMPARE(polling->apiOrders().first().title, u"B terrace"_s);
        // The table map that the poller hands out has to change along with the titles.
        QCOMPARE(polling->tablesInfo()->value(u"t1"_s).name, u"B terrace"_s);
    }

    // A tick landing while a poll waits for the server starts no second
    // one; a forced poll (a new tab) runs once the running one has ended.
    void onePollAtATime_data()
    {
        QTest::addColumn<Role>("role");
        QTest::newRow("online orders") << Role::waiter;
        QTest::newRow("courier orders") << Role::courier;
    }
    void onePollAtATime()
    {
        QFETCH(Role, role);
        Gate gate;
        int asked = 0;
        int answered = 0;
        OrderPolling::Hooks hooks = side.hooks();
        // Counts a call when it is made, while answered goes up only once the gate has let it
        // through; the difference is the polls still out.
        const auto held = [&gate, &asked, &answered](QString) {
            ++asked;
            return answerAfter(&gate, &answered);
        };
        hooks.listOrders = held;
        hooks.listOrdersCourier = held;
        fx->session->roleId = role;
        fx->session->restaurantId = kCasa;
        polling = std::make_unique<OrderPolling>(fx->context(), hooks, std::chrono::hours(1));
        const auto start = [&](bool force) {
            fireAndForget(
                role == Role::courier ? polling->loadOrdersCourierApi(force) : polling->loadOrdersApi(force),
                u"test poll"_s);
        };
        start(false);
        QTRY_COMPARE(asked, 1);
        // The tick is dropped for good, while the forced poll after it waits its turn. This is why
        // the total becomes 2 and not 3.
        start(false);
        start(true);
        QCOMPARE(asked, 1);
        emit gate.opened();
        QTRY_COMPARE(asked, 2); // the forced one, after the first
        emit gate.opened();
        QTRY_COMPARE(answered, 2);
        // A plain tick goes out again, so neither the waiting poll nor the dropped one has left
        // the poller blocked.
        start(false); // free again
        QTRY_COMPARE(asked, 3);
        emit gate.opened();
        // Waits for the last answer because the coroutine holds pointers to gate and answered,
        // which end with this method.
        QTRY_COMPARE(answered, 3);
    }
};

// Needs no GUI, but timers, held answers and the QTRY checks depend on the event loop of the
// QCoreApplication it creates.
QTEST_GUILESS_MAIN(TestOrderPolling)
#include "tst_order_polling.moc"
