#pragma once

#include "helpers/async_mutex.h"
#include "helpers/exceptions.h"
#include "models/api/order.h"
#include "models/api/order_full_list.h"
#include "models/api/order_out.h"
#include "models/api/table_info.h"
#include "models/api/users_queue.h"
#include "models/api_tabs.h"
#include "stores/store_context.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quelby {

// The server's live orders watched directly: for every role but couriers the
// restaurant's open orders and wait list (the online waiter lists and the
// main bar's badges), for couriers their assigned orders. Each runs on its
// own periodic timer while a restaurant is held; the screens poll with
// `force` after their own actions and on retry.
class OrderPolling : public QObject
{
    Q_OBJECT

public:
    // What the owner shares with the polls, and the server side; tests
    // replace any of it.
    struct Hooks
    {
        std::function<bool()> hasRestaurant;
        std::function<bool()> isOnline;
        std::function<void(bool)> setOnline; // stores the value and notifies
        std::function<QCoro::Task<bool>()> checkInternet;
        // Plays "alert.wav" once; completes when playback has started.
        std::function<QCoro::Task<>()> playAlert;
        std::function<QCoro::Task<OrderFullList>(QString restaurantId)> listOrders;
        std::function<QCoro::Task<OrderFullList>(QString restaurantId)> listOrdersCourier;
        std::function<QCoro::Task<QList<TableInfo>>(QString restaurantId)> listTables;
        // The network's calls for the three lists and the internet check;
        // the other members stay to be set by the owner.
        static Hooks network();
    };

    OrderPolling(StoreContext context, Hooks hooks,
        std::chrono::milliseconds interval = std::chrono::seconds(15), QObject *parent = nullptr);

    // The restaurant setter's part: with a restaurant and a session, polls at
    // once and (re)starts the timer of the session's role; otherwise stops
    // both timers.
    void restart(bool restaurantPresent);
    void stop();

    QCoro::Task<> loadOrdersApi(bool force = false);
    QCoro::Task<> loadOrdersCourierApi(bool force = false);
    QCoro::Task<QMap<QString, TableInfo>> loadTablesApi();

    // Puts the lists in the state a poll would leave, without the server, and
    // notifies (tests and the picture gallery).
    void setListsForTest(const QList<UsersQueue> &queue, const QList<OrderOut> &courierOrders);
    // The same for the online orders list of the tab on show.
    void setApiOrdersForTest(const QList<Order> &orders);
    // The counts the bars show, as a poll would leave them, and notifies.
    void setCountsForTest(int apiOrders, int newQueue);

    // Which polls of the open orders and wait list have started, and
    // whether one started after `mark` has answered: what a screen reads
    // again after its own post must come from a poll sent after it.
    quint64 ordersPollMark() const { return _ordersPollsStarted; }
    bool ordersAnsweredAfter(quint64 mark) const { return _ordersPollAnswered > mark; }

    ApiTabs apiTab() const { return _apiTab; }
    void setApiTab(ApiTabs tab);

    const QList<Order> &apiOrders() const { return _apiOrders; }
    const QList<OrderOut> &courierOrders() const { return _courierOrders; }
    const QList<UsersQueue> &usersQueue() const { return _usersQueue; }
    const QMap<QString, UsersQueue> &queueByTable() const { return _queueByTable; }
    const std::optional<QMap<QString, TableInfo>> &tablesInfo() const { return _tablesInfo; }
    // How many server orders (or guests) the last answer held past the
    // first ones taken; the screens say the list was cut when not 0.
    qsizetype apiOrdersLeftOut() const { return _apiOrdersLeftOut; }
    qsizetype courierOrdersLeftOut() const { return _courierOrdersLeftOut; }
    qsizetype queueLeftOut() const { return _queueLeftOut; }
    bool isFirstApiLoad() const { return _isFirstApiLoad; }
    bool apiLoading() const { return _apiLoading; }
    int apiOrdersCount() const { return _apiOrdersCount; }
    int newQueueCount() const { return _newQueueCount; }
    const std::optional<NetworkException> &lastApiError() const { return _lastApiError; }
    bool ordersTimerActive() const { return _ordersTimer.isActive(); }
    bool courierTimerActive() const { return _courierTimer.isActive(); }

signals:
    // The polls' state changed (the owner's "notify listeners").
    void changed();
    // A poll started (none) or failed (the failure).
    void apiError(std::optional<quelby::NetworkException> error);

private:
    bool usableSession(const std::optional<PosSession> &session) const;
    // The session held now has another token than the one a poll was sent
    // with: the poll's failure belongs to a session that is gone.
    bool sessionReplaced(const PosSession &asked) const;
    // Whose lists they are: the session's restaurant and signed-in account.
    static QString listsKey(const PosSession &session);
    // The session held now belongs to another restaurant or account than the
    // one a poll was asked for: its answer is someone else's.
    bool ownerChanged(const PosSession &asked) const;
    // Empties the lists and the tables, and forgets the last failure, when
    // they belong to another restaurant or account than `session`'s; true then.
    bool keepListsOf(const PosSession &session);
    // Keeps a poll's failure with the token it was asked under.
    void failedWith(const NetworkException &error, const PosSession &asked);
    // A failure under this session's token blocks its timed polls.
    bool blockedFor(const PosSession &session) const;
    QCoro::Task<> oneAtATime(
        std::shared_ptr<AsyncMutex> run, bool force, QCoro::Task<> (OrderPolling::*poll)(bool));
    QCoro::Task<> pollOrdersApi(bool force);
    QCoro::Task<> pollOrdersCourierApi(bool force);
    void buildOrders(const OrderFullList &answer, QSet<QString> &ids, bool &foundNew);

    StoreContext _context;
    Hooks _hooks;
    QTimer _ordersTimer;
    QTimer _courierTimer;
    ApiTabs _apiTab = ApiTabs::orders;
    QList<Order> _apiOrders;
    QList<OrderOut> _courierOrders;
    QList<UsersQueue> _usersQueue;
    // Looked up once per listed order or guest: sets, so that a poll grows
    // with its list, not with its square.
    QSet<qint64> _knownQueueIds;
    QSet<QString> _knownOrderIds;
    // Entries the last answers held past what is taken (see OrderApi).
    qsizetype _apiOrdersLeftOut = 0;
    qsizetype _courierOrdersLeftOut = 0;
    qsizetype _queueLeftOut = 0;
    bool _isFirstApiLoad = true;
    quint64 _ordersPollsStarted = 0;
    quint64 _ordersPollAnswered = 0;
    std::shared_ptr<AsyncMutex> _ordersRun = std::make_shared<AsyncMutex>();
    std::shared_ptr<AsyncMutex> _courierRun = std::make_shared<AsyncMutex>();
    bool _apiLoading = true;
    int _apiOrdersCount = 0;
    int _newQueueCount = 0;
    QMap<QString, UsersQueue> _queueByTable;
    std::optional<QMap<QString, TableInfo>> _tablesInfo;
    QString _listsOwner; // listsKey() of the session the lists and tables are of
    std::optional<NetworkException> _lastApiError;
    QString _errorToken; // the token of the session `_lastApiError` came under
};

} // namespace quelby
