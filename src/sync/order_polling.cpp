#include "sync/order_polling.h"

#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "models/helpers/model_error.h"
#include "models/pos_enums.h"
#include "network/network.h"
#include "network/network_exception_msg.h"
#include "network/order_api.h"
#include "network/table_api.h"
#include "sync/foreign_records.h"

#include <QHash>
#include <QPointer>

namespace quelby {

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kPickUp = 1;
constexpr qint64 kDelivery = 2;
// The network reports a missing connection with code -1; the older wording
// of the message is accepted as well.
bool isNoInternet(const NetworkException &e)
{
    return e.message == NetworkExceptionMsg::noInternetException.message
        || e.message == u"No internet exception"_s;
}

// An answer that could not be read is a failed poll like any other, so the
// screens show it and the next forced poll recovers.
NetworkException unreadable(const std::exception &e)
{
    return NetworkException(NetworkExceptionMsg::commonError.code, QString::fromUtf8(e.what()),
        NetworkExceptionMsg::commonError.message);
}

// A list holding another restaurant's orders or guests is refused whole, as
// an unreadable one is: its orders would open on this restaurant's screens
// and its guests be seated at this restaurant's tables.
void refuseForeign(const OrderFullList &answer, const QString &restaurantId)
{
    const QString list = foreignRecords(answer, restaurantId);
    if (!list.isEmpty())
        throw ModelError(u"the server's answer holds another restaurant's data in "_s + list);
}

// The status a server code stands for; a code this terminal does not know
// reads as a new order, as the server's order records read it.
OrderStatus statusOfCode(qint64 code)
{
    return OptionalEnumConverter<OrderStatus>::fromJson(code).value_or(OrderStatus::isNew);
}

} // namespace

OrderPolling::Hooks OrderPolling::Hooks::network()
{
    Hooks hooks;
    hooks.checkInternet = [] { return Network::checkInternetConnection(); };
    hooks.listOrders = [](QString restaurantId) { return OrderApi::listOrders(restaurantId); };
    hooks.listOrdersCourier
        = [](QString restaurantId) { return OrderApi::listOrdersCourier(restaurantId, false); };
    hooks.listTables = [](QString restaurantId) { return TableApi::listTables(restaurantId); };
    return hooks;
}

OrderPolling::OrderPolling(
    StoreContext context, Hooks hooks, std::chrono::milliseconds interval, QObject *parent)
    : QObject(parent)
    , _context(std::move(context))
    , _hooks(std::move(hooks))
{
    _ordersTimer.setInterval(interval);
    _courierTimer.setInterval(interval);
    connect(&_ordersTimer, &QTimer::timeout, this,
        [this] { fireAndForget(loadOrdersApi(), u"SyncProvider loadOrdersApi error"_s); });
    connect(&_courierTimer, &QTimer::timeout, this,
        [this] { fireAndForget(loadOrdersCourierApi(), u"SyncProvider loadOrdersCourierApi error"_s); });
}

void OrderPolling::restart(bool restaurantPresent)
{
    const std::optional<PosSession> session = _context.session();
    // Another restaurant's or account's lists are filled at once, even while
    // a poll of the former one is still out (its answer is dropped).
    const bool otherRestaurant = session && keepListsOf(*session);
    const bool courier = session && session->roleId == Role::courier;
    if (restaurantPresent && session && !courier) {
        fireAndForget(loadOrdersApi(otherRestaurant), u"SyncProvider loadOrdersApi error"_s);
        _ordersTimer.start();
    } else {
        _ordersTimer.stop();
    }
    if (restaurantPresent && session && courier) {
        fireAndForget(loadOrdersCourierApi(otherRestaurant), u"SyncProvider loadOrdersCourierApi error"_s);
        _courierTimer.start();
    } else {
        _courierTimer.stop();
    }
}

void OrderPolling::stop()
{
    _ordersTimer.stop();
    _courierTimer.stop();
}

void OrderPolling::setListsForTest(const QList<UsersQueue> &queue, const QList<OrderOut> &courierOrders)
{
    if (const std::optional<PosSession> session = _context.session())
        _listsOwner = listsKey(*session);
    _usersQueue = queue;
    _courierOrders = courierOrders;
    _apiLoading = false;
    emit changed();
}

void OrderPolling::setApiOrdersForTest(const QList<Order> &orders)
{
    if (const std::optional<PosSession> session = _context.session())
        _listsOwner = listsKey(*session);
    _apiOrders = orders;
    _apiLoading = false;
    emit changed();
}

void OrderPolling::setCountsForTest(int apiOrders, int newQueue)
{
    _apiOrdersCount = apiOrders;
    _newQueueCount = newQueue;
    emit changed();
}

void OrderPolling::setApiTab(ApiTabs tab)
{
    _apiTab = tab;
    _apiLoading = true;
    _isFirstApiLoad = true;
    _knownOrderIds.clear();
    emit changed();
    fireAndForget(loadOrdersApi(true), u"SyncProvider loadOrdersApi error"_s);
}

bool OrderPolling::usableSession(const std::optional<PosSession> &session) const
{
    return session && !session->isExpired(_context.now(), 0) && !session->restaurantId.isEmpty();
}

void OrderPolling::failedWith(const NetworkException &error, const PosSession &asked)
{
    _lastApiError = error;
    _errorToken = asked.token;
}

bool OrderPolling::blockedFor(const PosSession &session) const
{
    // A failure blocks the timed polls until a forced poll succeeds; a
    // refusal of the session's token only while the session keeps that token
    // (a renewed session, with which the polling restarts, polls again).
    constexpr int kUnauthorized = 401;
    return _lastApiError && (_lastApiError->code != kUnauthorized || _errorToken == session.token);
}

QString OrderPolling::listsKey(const PosSession &session)
{
    return session.restaurantId + u'\n' + session.id;
}

bool OrderPolling::ownerChanged(const PosSession &asked) const
{
    const std::optional<PosSession> now = _context.session();
    return !now || listsKey(*now) != listsKey(asked);
}

bool OrderPolling::keepListsOf(const PosSession &session)
{
    // The lists, the wait list and the table names on show are of one
    // restaurant and one signed-in account (a courier's list is his own); a
    // terminal signed in to another restaurant, or by another account on a
    // shared device, starts them afresh rather than show what the former one
    // was shown until its first poll answers.
    const QString key = listsKey(session);
    if (key == _listsOwner)
        return false;
    _listsOwner = key;
    _lastApiError.reset();
    _errorToken.clear();
    _apiOrders.clear();
    _courierOrders.clear();
    _usersQueue.clear();
    _queueByTable.clear();
    _knownOrderIds.clear();
    _knownQueueIds.clear();
    _apiOrdersLeftOut = 0;
    _courierOrdersLeftOut = 0;
    _queueLeftOut = 0;
    _tablesInfo.reset();
    _isFirstApiLoad = true;
    _apiLoading = true;
    _apiOrdersCount = 0;
    _newQueueCount = 0;
    emit changed();
    return true;
}

bool OrderPolling::sessionReplaced(const PosSession &asked) const
{
    // A terminal starting on its stored session renews the token while the
    // first polls are on their way with the old one, which the server then
    // refuses: that refusal says nothing of the session held now.
    const std::optional<PosSession> now = _context.session();
    return now && now->token != asked.token;
}

void OrderPolling::buildOrders(const OrderFullList &answer, QSet<QString> &ids, bool &foundNew)
{
    QList<Order> built;
    QHash<QString, qsizetype> tableRows; // the first row in `built` naming a table
    for (const OrderOut &out : answer.items) {
        // Every server order has its entry, whatever its status code: one
        // this terminal does not know yet still shows (as ready to pay, like
        // any code but 0), so a live order never vanishes from the list.
        ids.insert(out.id);
        if (!foundNew && !_isFirstApiLoad && !_knownOrderIds.contains(out.id))
            foundNew = true;

        if (_apiTab == ApiTabs::tables && out.orderType != kPickUp && out.orderType != kDelivery) {
            // The table's row is found by its id, not by a walk of the rows
            // built so far: a walk per order grows with the square of the list.
            const auto seen = tableRows.constFind(out.tableId);
            if (seen != tableRows.cend()) {
                Order *same = &built[*seen];
                if (!out.copy)
                    ++same->ordersCount;
                if (out.status < enumCode(same->status))
                    same->status = statusOfCode(out.status);
                continue;
            }
        }

        Order entry;
        if (!out.tableId.isEmpty() && _tablesInfo && _tablesInfo->contains(out.tableId))
            entry.title = _tablesInfo->value(out.tableId).name;
        entry.startTime = out.startTime;
        entry.timeText = QString::number(out.timeAgo) + u" "_s;
        entry.itemsCount = out.itemsCount;
        entry.status = out.status == 0 ? OrderStatus::isNew : OrderStatus::ready2pay;
        entry.paymentMethod = out.paymentMethod == 1 ? PosPaymentMethod::cash : PosPaymentMethod::card;
        entry.ordersCount = 1;
        entry.id = out.id;
        entry.tableId = out.tableId;
        entry.code = out.code;
        entry.orderType = out.orderType;
        entry.orderNumber = out.orderNumber;
        entry.section = 0;
        // Any row names its table, a pick-up's as well: the first one with
        // the id takes the table's later orders.
        if (_apiTab == ApiTabs::tables && !tableRows.contains(out.tableId))
            tableRows.insert(out.tableId, built.size());
        built.append(std::move(entry));
    }
    _apiOrders = std::move(built);
    _apiOrdersLeftOut = answer.itemsLeftOut;
}

// One poll of each kind at a time: a tick landing while one runs does
// nothing, and a forced poll (a new tab, a retry) waits for the running one and
// then runs, so its answer is never an older tab's. The run lock is shared
// with the running poll, which may outlive the poller.
QCoro::Task<> OrderPolling::oneAtATime(
    std::shared_ptr<AsyncMutex> run, bool force, QCoro::Task<> (OrderPolling::*poll)(bool))
{
    if (run->isLocked() && !force)
        co_return;
    QPointer<OrderPolling> self(this);
    auto locking = run->lock();
    const AsyncMutex::Guard guard = co_await std::move(locking);
    if (!self)
        co_return;
    auto polling = (this->*poll)(force);
    co_await std::move(polling);
}

QCoro::Task<> OrderPolling::loadOrdersApi(bool force)
{
    return oneAtATime(_ordersRun, force, &OrderPolling::pollOrdersApi);
}

QCoro::Task<> OrderPolling::loadOrdersCourierApi(bool force)
{
    return oneAtATime(_courierRun, force, &OrderPolling::pollOrdersCourierApi);
}

QCoro::Task<> OrderPolling::pollOrdersApi(bool force)
{
    // The engine may go while a poll waits for the server: the poll then
    // touches nothing of it.
    QPointer<OrderPolling> self(this);
    if (!_hooks.hasRestaurant()) {
        QCoro::Task<bool> checking = _hooks.checkInternet();
        const bool online = co_await checking;
        if (!self)
            co_return;
        _hooks.setOnline(online);
    }
    const std::optional<PosSession> session = _context.session();
    if (!_hooks.isOnline() || !usableSession(session) || (blockedFor(*session) && !force)) {
        _apiLoading = false;
        co_return;
    }

    logd(u"SyncProvider loadOrdersApi"_s);
    emit apiError(std::nullopt);
    _lastApiError.reset();
    const quint64 pollNumber = ++_ordersPollsStarted;

    bool foundNew = false;
    bool renewed = false;
    try {
        QCoro::Task<OrderFullList> listing = _hooks.listOrders(session->restaurantId);
        const OrderFullList answer = co_await listing;
        if (!self || ownerChanged(*session))
            co_return;
        refuseForeign(answer, session->restaurantId);
        keepListsOf(*session);
        if (!_tablesInfo) {
            QCoro::Task<QMap<QString, TableInfo>> tables = loadTablesApi();
            co_await tables;
            if (!self || ownerChanged(*session))
                co_return;
        }

        QSet<QString> orderIds;
        buildOrders(answer, orderIds, foundNew);

        QSet<qint64> queueIds;
        _usersQueue.clear();
        _queueByTable.clear();
        int newEntries = 0;
        for (const UsersQueue &entry : answer.userQueueItems.value_or(QList<UsersQueue> {})) {
            queueIds.insert(entry.id);
            if (!foundNew && !_isFirstApiLoad && !_knownQueueIds.contains(entry.id))
                foundNew = true;
            if (entry.status == UsersQueueStatus::invitation && !entry.tableId.isEmpty())
                _queueByTable.insert(entry.tableId, entry);
            _usersQueue.append(entry);
            if (entry.status == UsersQueueStatus::isNew)
                ++newEntries;
        }
        _queueLeftOut = answer.queueLeftOut;

        _knownQueueIds = queueIds;
        _apiLoading = false;
        _knownOrderIds = orderIds;
        _isFirstApiLoad = false;
        _ordersPollAnswered = qMax(_ordersPollAnswered, pollNumber);
        emit changed();
        if (_apiOrdersCount != _apiOrders.size()) {
            _apiOrdersCount = int(_apiOrders.size());
            emit changed();
        }
        if (_newQueueCount != newEntries) {
            _newQueueCount = newEntries;
            emit changed();
        }
    } catch (const NetworkException &e) {
        if (!self)
            co_return;
        if (isNoInternet(e)) {
            _hooks.setOnline(false);
            co_return;
        }
        // The failure of a poll for the restaurant left says nothing of the
        // one signed in now: it neither shows as its error nor holds back
        // its polls.
        if (ownerChanged(*session))
            co_return;
        renewed = sessionReplaced(*session);
        if (!renewed) {
            failedWith(e, *session);
            emit apiError(e);
            co_return;
        }
    } catch (const ModelError &e) {
        if (!self || ownerChanged(*session))
            co_return;
        loge(u"SyncProvider loadOrdersApi error"_s, e);
        failedWith(unreadable(e), *session);
        _apiLoading = false;
        emit apiError(_lastApiError);
        co_return;
    }

    if (renewed) {
        logd(u"SyncProvider loadOrdersApi: the session was renewed meanwhile, polling again"_s);
        QCoro::Task<> again = pollOrdersApi(force);
        co_await again;
        co_return;
    }
    if (foundNew && _hooks.playAlert) {
        QCoro::Task<> playing = _hooks.playAlert();
        co_await playing;
    }
}

QCoro::Task<> OrderPolling::pollOrdersCourierApi(bool force)
{
    QPointer<OrderPolling> self(this);
    if (!_hooks.isOnline()) {
        QCoro::Task<bool> checking = _hooks.checkInternet();
        const bool online = co_await checking;
        if (!self)
            co_return;
        _hooks.setOnline(online);
    }
    const std::optional<PosSession> session = _context.session();
    if (!usableSession(session) || session->roleId != Role::courier || (blockedFor(*session) && !force)) {
        _apiLoading = false;
        co_return;
    }

    logd(u"SyncProvider loadOrdersCourierApi"_s);
    emit apiError(std::nullopt);
    _lastApiError.reset();
    bool renewed = false;
    try {
        QCoro::Task<OrderFullList> listing = _hooks.listOrdersCourier(session->restaurantId);
        const OrderFullList answer = co_await listing;
        if (!self || ownerChanged(*session))
            co_return;
        refuseForeign(answer, session->restaurantId);
        keepListsOf(*session);
        _courierOrders = answer.items;
        _courierOrdersLeftOut = answer.itemsLeftOut;
        _apiLoading = false;
        emit changed();
    } catch (const NetworkException &e) {
        if (!self)
            co_return;
        if (isNoInternet(e)) {
            _hooks.setOnline(false);
            co_return;
        }
        if (ownerChanged(*session))
            co_return; // as for the online orders above
        renewed = sessionReplaced(*session);
        if (!renewed) {
            failedWith(e, *session);
            _apiLoading = false;
            emit apiError(e);
        }
    } catch (const ModelError &e) {
        if (!self || ownerChanged(*session))
            co_return;
        loge(u"SyncProvider loadOrdersCourierApi error"_s, e);
        failedWith(unreadable(e), *session);
        _apiLoading = false;
        emit apiError(_lastApiError);
    }
    if (renewed) {
        logd(u"SyncProvider loadOrdersCourierApi: the session was renewed meanwhile, polling again"_s);
        QCoro::Task<> again = pollOrdersCourierApi(force);
        co_await again;
    }
}

QCoro::Task<QMap<QString, TableInfo>> OrderPolling::loadTablesApi()
{
    QMap<QString, TableInfo> tables;
    const std::optional<PosSession> session = _context.session();
    if (!usableSession(session))
        co_return tables;
    logd(u"SyncProvider loadTablesApi"_s);
    QPointer<OrderPolling> self(this);
    QCoro::Task<QList<TableInfo>> listing = _hooks.listTables(session->restaurantId);
    const QList<TableInfo> list = co_await listing;
    if (!self)
        co_return tables;
    for (const TableInfo &table : list)
        tables.insert(table.id, table);
    if (ownerChanged(*session))
        co_return tables;
    keepListsOf(*session);
    _tablesInfo = tables;
    co_return tables;
}

} // namespace quelby
