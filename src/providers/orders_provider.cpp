/*
 * Keeps the open orders of the signed-in restaurant, with their kitchen alerts and the counters
 * per tab and per order type, as read from the local database. The provider tree hands update()
 * the session, the synchronisation record and the waiter; the setters compare them with what is
 * held and start the loads without waiting. A load notes the restaurant before its first co_await
 * and, once resumed, writes into _here only if the store still exists and the session is still for
 * that restaurant. The list and both counters share the open-order and outside-channel conditions,
 * so a change to one of these conditions reaches all three.
 */
#include "providers/orders_provider.h"
#include "providers/order_list_totals.h"
#include "providers/start_on.h"

#include "db/db.h"
#include "db/db_records.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "helpers/release_aside.h"
#include "models/helpers/restaurant_rows.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_config.h"
#include "models/pos_restaurant.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "sync/sync_provider.h"

#include <QDate>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

const QString kZero = QStringView(kZeroUuid).toString();

qint64 code(OrderStatus s)
{
    return enumCode(s);
}
qint64 code(OrderStatusKitchen s)
{
    return enumCode(s);
}

// The open-order condition: " AND (o.status < ? OR (o.status = ? AND
// o.status_kitchen NOT IN (?, ?)))" with its arguments; `prefix` is the
// table alias with its dot, or empty.
QString openCondition(const QString &prefix, QVariantList &args)
{
    // The comparison relies on the numeric order of the status codes: whatever lies below paid is
    // open whatever the kitchen says, while a paid order stays open until its kitchen status is
    // processed or removed. The four arguments follow the question marks from left to right.
    args << code(OrderStatus::paid) << code(OrderStatus::paid) << code(OrderStatusKitchen::processed)
         << code(OrderStatusKitchen::removed);
    return u" AND ("_s + prefix + u"status < ? OR ("_s + prefix + u"status = ? AND "_s + prefix
        + u"status_kitchen NOT IN (?, ?)))"_s;
}

// Paid orders of outside channels that were delivered are left out of the
// list and the counters.
QString outsideCondition(const QString &prefix, QVariantList &args)
{
    // The three parts are joined by OR, so an order drops out when all of them fail: it has an
    // external system, its status is paid or beyond, and its kitchen status is delivered. A
    // delivered order that is still unpaid therefore stays.
    args << code(OrderStatus::paid) << code(OrderStatusKitchen::delivered);
    return u" AND ("_s + prefix + u"external_system = '' OR "_s + prefix + u"status < ? OR "_s + prefix
        + u"status_kitchen <> ?)"_s;
}

int intOf(const QVariant &v)
{
    // SUM over no rows gives NULL, which has to show as a zero counter.
    return v.isNull() ? 0 : v.toInt();
}

// The list as one job of the worker makes it, ready to swap in.
struct OrdersListRead
{
    QList<PosOrder> orders;
    int previousCount = 0;
    QMap<QString, OrderItemStatusKitchen> alerts;
};

// Runs on the worker: the list statement's orders as records, those of a day
// other than `today` marked and counted, and their kitchen alerts.
OrdersListRead readOrdersList(DbConnection &db, const QVariantList &args, const QString &sql,
    const QString &today, double serviceChargePercent)
{
    OrdersListRead list;
    const DbRows listed = DbRows::read(db, args, sql);
    list.orders = recordsOf<PosOrder>(listed);
    // Must follow recordsOf directly, while orders and rows still have the same positions.
    order_list_totals::setTotals(list.orders, listed, serviceChargePercent);
    // Orders of earlier days are marked and counted, against the day the
    // load started on.
    for (PosOrder &order : list.orders) {
        // Takes the text before the first space, so the 10 characters of yyyy-MM-dd when a time
        // follows. A value without a space is compared whole, and an empty one differs from today
        // and is counted too.
        const qsizetype space = order.created.indexOf(u' ');
        order.fromPreviousDay
            = QStringView(order.created).first(space < 0 ? order.created.size() : space) != today;
        if (order.fromPreviousDay)
            ++list.previousCount;
    }
    // The kitchen alerts of the listed orders: a cancelled line outweighs a
    // ready one.
    if (list.orders.isEmpty())
        return list;
    QVariantList alertArgs;
    alertArgs.reserve(list.orders.size() + 2);
    // One question mark per order, joined by commas: three orders give "?,?,?", 5 characters
    // within the 6 reserved. The ids fill these marks, so the two status codes have to be appended
    // after them.
    QString marks;
    marks.reserve(list.orders.size() * 2);
    for (const PosOrder &order : std::as_const(list.orders)) {
        alertArgs << order.id;
        marks += marks.isEmpty() ? u"?"_s : u",?"_s;
    }
    alertArgs << enumCode(OrderItemStatusKitchen::ready) << enumCode(OrderItemStatusKitchen::cancelled);
    // DISTINCT leaves at most two rows per order, one for each status asked for. The ascending
    // order matters because insert() below replaces an earlier entry: with both rows present the
    // higher status code stays, so cancelled outweighs ready as long as its code is the higher
    // one.
    const QList<Row> rows = db.query(u"pos_order_item"_s,
        {.columns = {u"order_id"_s, u"status_kitchen"_s},
            .distinct = true,
            .where = u"order_id IN ("_s + marks + u") AND status_kitchen IN (?, ?)"_s,
            .whereArgs = alertArgs,
            .order = u"status_kitchen ASC"_s});
    for (const Row &row : rows) {
        const qint64 status = row.value(u"status_kitchen"_s).toLongLong();
        list.alerts.insert(row.value(u"order_id"_s).toString(),
            status == enumCode(OrderItemStatusKitchen::cancelled) ? OrderItemStatusKitchen::cancelled
                                                                  : OrderItemStatusKitchen::ready);
    }
    return list;
}

} // namespace

OrdersProvider::OrdersProvider(const Clock &clock, QObject *parent)
    : QObject(parent)
    , _clock(clock)
{ }

OrdersProvider::~OrdersProvider() = default;

// --- wiring ----------------------------------------------------------------------

OrdersProvider &OrdersProvider::addTo(ProviderTree &tree, const Clock &clock)
{
    auto store = std::make_unique<OrdersProvider>(clock);
    // Taken before the move: moving the unique_ptr leaves the object where it is, so the reference
    // stays valid for as long as the tree keeps the store.
    OrdersProvider &added = *store;
    tree.addDependent(std::move(store), [](QObject &provider, const ProviderTree &t) {
        const std::optional<PosSync> &last = t.sync().lastSync();
        // Nothing changes until the engine holds a synchronisation record.
        if (!last)
            return;
        static_cast<OrdersProvider &>(provider).update(SessionProvider::session(), last, t.sync().waiter());
    });
    return added;
}

void OrdersProvider::update(const std::optional<PosSession> &session, const std::optional<PosSync> &sync,
    const std::optional<PosUser> &waiter)
{
    // The order of the setters matters. The session goes first because it may clear _here, the
    // waiter second because the role decides whether lists are loaded at all, and the record last
    // because it starts the loads, which then run with the new session and waiter. At most one of
    // the three branches runs per call.
    if (sync && isChanged(session, sync)) {
        setSession(session);
        setWaiter(waiter);
        setLastSync(sync);
    } else if (isSettingsChanged(sync)) {
        setLastSyncSettings(sync);
    } else if (isWaiterChanged(waiter)) {
        setWaiter(waiter);
    }
}

bool OrdersProvider::isChanged(const std::optional<PosSession> &session, const std::optional<PosSync> &sync) const
{
    if (PosSession::isChanged(_session, session))
        return true;
    // _lastSync holds orders records only, since setLastSync turns others away. The date is thus
    // compared with the previous orders synchronisation, even if a settings one came in between.
    return sync && sync->syncType == PosSync::kOrders && (!_lastSync || _lastSync->syncDate != sync->syncDate);
}

bool OrdersProvider::isSettingsChanged(const std::optional<PosSync> &sync) const
{
    return sync && sync->syncType == PosSync::kSettings
        && (!_lastSyncSettings || _lastSyncSettings->syncDate != sync->syncDate);
}

bool OrdersProvider::isWaiterChanged(const std::optional<PosUser> &waiter) const
{
    return PosUser::isChanged(_waiter, waiter);
}

bool OrdersProvider::worksForKitchen(const std::optional<PosUser> &waiter) const
{
    // The waiter's role outweighs the session's: a waiter with another role on a kitchen session
    // gets the lists loaded, and a kitchen waiter on any other session does not.
    if (waiter)
        return waiter->roleId == Role::kitchen;
    return _session && _session->roleId == Role::kitchen;
}

QString OrdersProvider::restaurantId() const
{
    return _session ? _session->restaurantId : QString();
}

bool OrdersProvider::stillFor(const QString &restaurant) const
{
    // Asked after a co_await, when the session may have changed. It compares the restaurant alone,
    // so a load survives a change of user within the same restaurant, while a sign-out or another
    // restaurant makes it drop its result.
    return _session && _session->restaurantId == restaurant;
}

QString OrdersProvider::now() const
{
    return _clock.now().toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

void OrdersProvider::notify()
{
    emit changed();
}

// --- setters ---------------------------------------------------------------------

void OrdersProvider::setSession(const std::optional<PosSession> &session)
{
    if (!PosSession::isChanged(_session, session))
        return;
    logd(u"OrdersProvider set session"_s);
    // Has to be read before _session is replaced, as restaurantId() looks at the current session.
    const QString before = restaurantId();
    _session = session;
    const QString after = restaurantId();
    // A different user of the same restaurant keeps the lists and filters. The empty check also
    // clears the state when neither the old nor the new session names a restaurant. The delivery
    // settings go with _here, hence the fresh read below, which returns at once without a session.
    if (before != after || after.isEmpty()) {
        // Nothing of the previous restaurant stays listed, filtered, alerted
        // or in placing: its orders and their kitchen alerts, its order
        // series, its tab and order type (this one may not offer them), the
        // reservation being seated (it would be seated at this one's tables).
        _here = {};
        notify();
        startOn(this, [](OrdersProvider &s) { return s.getDeliveryConfig(); }, u"OrdersProvider getDeliveryConfig"_s);
    }
}

void OrdersProvider::setWaiter(const std::optional<PosUser> &waiter)
{
    if (!PosUser::isChanged(_waiter, waiter))
        return;
    logd(u"OrdersProvider set waiter"_s);
    _waiter = waiter;
    // Tested after the new waiter is stored, so the new role decides. The counters are not
    // restarted, as they do not depend on the waiter.
    if (!worksForKitchen(_waiter))
        startGetOrders();
}

void OrdersProvider::setLastSync(const std::optional<PosSync> &sync)
{
    if (!sync || sync->syncType != PosSync::kOrders || (_lastSync && _lastSync->syncDate == sync->syncDate))
        return;
    logd(u"OrdersProvider set lastSync: "_s + logJson(sync->toJson()));
    // Stored before the kitchen check, so that a kitchen user's store also remembers the record
    // and isChanged does not report the same synchronisation again at the next update.
    _lastSync = sync;
    if (worksForKitchen(_waiter))
        return;
    startGetOrders();
    startGetOrdersCounts();
    startGetOrdersCountsByType();
    startGetTablesOccupied();
    startGetTablesReserved();
}

void OrdersProvider::setLastSyncSettings(const std::optional<PosSync> &sync)
{
    if (!sync || sync->syncType != PosSync::kSettings
        || (_lastSyncSettings && _lastSyncSettings->syncDate == sync->syncDate))
        return;
    logd(u"OrdersProvider set _lastSyncSettings: "_s + logJson(sync->toJson()));
    _lastSyncSettings = sync;
    // An empty integration is the sign for getOrders and both counters to run
    // getRestaurantIntegration first, so this reset makes the next load read the payment warnings
    // and the round-up setting again as well.
    _here.integration.reset();
    // A settings download may have changed the restaurant's order series.
    _here.ordersSeries.reset();
    startOn(this, [](OrdersProvider &s) { return s.getDeliveryConfig(); }, u"OrdersProvider getDeliveryConfig"_s);
}

void OrdersProvider::setTab(OrdersTab tab)
{
    // The counters are left alone: they cover all tabs in one read and ignore the chosen tab and
    // order type.
    _here.tab = tab;
    startGetOrders();
}

void OrdersProvider::setType(qint64 type)
{
    // A negative type means no filter; ordersStatement adds the type condition from 0 upwards.
    _here.type = type;
    startGetOrders();
}

void OrdersProvider::setTypeId(qint64 typeId)
{
    _here.typeId = typeId;
}

// --- lazy getters ------------------------------------------------------------------

const QMap<OrdersTab, int> &OrdersProvider::counts()
{
    // The zeros go in before the load starts, so the map is no longer empty and further calls
    // during the load do not start another. Without a session the load does nothing and the zeros
    // stay until a change of restaurant empties the map.
    if (_here.counts.isEmpty()) {
        for (OrdersTab t : {OrdersTab::all, OrdersTab::isNew, OrdersTab::ready, OrdersTab::enRoute,
                 OrdersTab::delivered, OrdersTab::external})
            _here.counts.insert(t, 0);
        startGetOrdersCounts();
    }
    return _here.counts;
}

const QMap<qint64, int> &OrdersProvider::countsType()
{
    if (_here.countsType.isEmpty()) {
        // The key -1 holds the sum over all order types. As in counts(), this entry also keeps a
        // second call from starting a second load.
        _here.countsType.insert(-1, 0);
        startGetOrdersCountsByType();
    }
    return _here.countsType;
}

// --- starting loads without waiting ------------------------------------------------

void OrdersProvider::startGetOrders(bool reset)
{
    startOn(this, [reset](OrdersProvider &s) { return s.getOrders(reset); }, u"OrdersProvider getOrders"_s);
}

void OrdersProvider::startGetOrdersCounts()
{
    startOn(this, [](OrdersProvider &s) { return s.getOrdersCounts(); }, u"OrdersProvider getOrdersCounts"_s);
}

void OrdersProvider::startGetOrdersCountsByType()
{
    startOn(this, [](OrdersProvider &s) { return s.getOrdersCountsByType(); },
        u"OrdersProvider getOrdersCountsByType"_s);
}

void OrdersProvider::startGetTablesOccupied()
{
    startOn(this, [](OrdersProvider &s) { return s.getTablesOccupied(); },
        u"OrdersProvider getTablesOccupied"_s);
}

void OrdersProvider::startGetTablesReserved()
{
    startOn(this, [](OrdersProvider &s) { return s.getTablesReserved(); },
        u"OrdersProvider getTablesReserved"_s);
}

void OrdersProvider::refresh(bool reset)
{
    // The flag concerns the list alone: with it the shown orders are cleared before the read,
    // without it they stay until the new ones are swapped in. Reserved tables are not part of a
    // refresh.
    startGetOrders(reset);
    startGetOrdersCounts();
    startGetOrdersCountsByType();
    startGetTablesOccupied();
}

// --- restaurant settings -------------------------------------------------------------

QCoro::Task<> OrdersProvider::getRestaurantIntegration()
{
    logd(u"OrdersProvider _getRestaurantIntegration"_s);
    // Kept in a local because the session may change during the two reads; both queries and the
    // check after them must speak of the same restaurant. Nothing is written until both have
    // returned, and no signal is sent, since the calling loads notify after their own read.
    const QString restaurant = restaurantId();
    QPointer<OrdersProvider> self(this);
    auto readingRestaurant
        = DB::query(u"pos_restaurant"_s, {.where = u"id = ?"_s, .whereArgs = {restaurant}, .limit = 1});
    const QList<Row> restaurants = co_await std::move(readingRestaurant);
    auto readingConfig
        = DB::query(u"pos_config"_s, {.where = u"restaurant_id = ?"_s, .whereArgs = {restaurant}, .limit = 1});
    const QList<Row> configs = co_await std::move(readingConfig);
    if (!self || !stillFor(restaurant))
        co_return;
    _here.settingsEverRead = true;
    if (restaurants.isEmpty()) {
        _here.integration.reset();
        _here.multicomponentRoundUp = false;
    } else {
        const PosRestaurant row = PosRestaurant::fromJsonDB(restaurants.first());
        _here.integration = row.integration;
        _here.multicomponentRoundUp = row.multicomponentRoundUp;
    }
    // Comes from the config row, independently of the restaurant row above; without a config row
    // the warnings are off.
    _here.paymentWarnings = !configs.isEmpty() && PosConfig::fromJsonDB(configs.first()).paymentWarnings;
    logd(u"_integration: "_s
        + (_here.integration ? QString::number(enumCode(*_here.integration)) : u"null"_s));
}

QCoro::Task<> OrdersProvider::getDeliveryConfig()
{
    logd(u"OrdersProvider getDeliveryConfig"_s);
    if (!_session)
        co_return;
    const QString restaurant = restaurantId();
    QPointer<OrdersProvider> self(this);
    auto reading = DB::query(
        u"pos_delivery_config"_s, {.where = u"restaurant_id = ?"_s, .whereArgs = {restaurant}, .limit = 1});
    const QList<Row> rows = co_await std::move(reading);
    if (!self || !stillFor(restaurant))
        co_return;
    // A restaurant without a row ends up with no config, which tabCondition and getOrdersCounts
    // treat as having neither a ready nor a delivered stage.
    if (rows.isEmpty())
        _here.deliveryConfig.reset();
    else
        _here.deliveryConfig = PosDeliveryConfig::fromJsonDB(rows.first());
    notify();
}

// --- the list ----------------------------------------------------------------------------

QString OrdersProvider::tabCondition(
    OrdersTab tab, const std::optional<PosDeliveryConfig> &config, QVariantList &args)
{
    // A stage that is switched off is folded into a neighbour: ready orders then stay under the
    // new tab, and delivered ones are listed with those en route. getOrdersCounts builds its sums
    // by the same rules, so a change here has to be made there too.
    const bool ready = config && config->statusReady;
    const bool delivered = config && config->statusDelivered;
    switch (tab) {
    case OrdersTab::all:
        return {};
    case OrdersTab::isNew: {
        QString sql = u" AND (o.status_kitchen <> ?)"_s;
        args << code(OrderStatusKitchen::delivery);
        if (ready) {
            sql += u" AND (o.status_kitchen <> ?)"_s;
            args << code(OrderStatusKitchen::ready);
        }
        if (delivered) {
            sql += u" AND (o.status_kitchen <> ?)"_s;
            args << code(OrderStatusKitchen::delivered);
        }
        return sql;
    }
    case OrdersTab::ready:
        args << code(OrderStatusKitchen::ready);
        return u" AND (o.status_kitchen = ?)"_s;
    case OrdersTab::enRoute:
        if (delivered) {
            args << code(OrderStatusKitchen::delivery);
            return u" AND (o.status_kitchen = ?)"_s;
        }
        args << code(OrderStatusKitchen::delivery) << code(OrderStatusKitchen::delivered);
        return u" AND (o.status_kitchen = ? OR o.status_kitchen = ?)"_s;
    case OrdersTab::delivered:
        args << code(OrderStatusKitchen::delivered);
        return u" AND (o.status_kitchen = ?)"_s;
    case OrdersTab::external:
        return u" AND (o.external_system <> '')"_s;
    }
    return {};
}

// The dishes column packs the top-level lines into one text: Soup without a component and Tea with
// component 7 give "Soup[oid][oi]Tea[oid]7". The menu's current name is preferred, and the name
// stored on the line is used when the join finds no menu row.
QString OrdersProvider::ordersStatement(QVariantList &args) const
{
    // Every value travels as a bound argument; the computed columns come
    // first in the text, so their arguments do too.
    // A line counts at its stored price, as the open order counts it: its
    // discount and taxes were made from that price, not from today's menu.
    // The total itself is made from these sums by the order's own routine.
    QString sql = u"SELECT o.*, "_s + order_list_totals::sumsColumns()
        + u"(SELECT group_concat(COALESCE(mi.name, oi.name) || '[oid]' || COALESCE(oi.component_id, ''), "_s
          u"'[oi]') FROM pos_order_item oi LEFT JOIN pos_menu mi ON oi.menu_id = mi.id AND "_s
        + restaurant_rows::joinedWithin(u"mi"_s, u"o.restaurant_id"_s)
        + u" WHERE oi.order_id = o.id AND oi.item_parent_id = 0 "_s
          u"AND (oi.local_parent_id = '' OR oi.local_parent_id = ? OR oi.local_parent_id IS NULL)) "_s
          u"AS dishes, "_s
          u"(CASE WHEN o.order_type IN (1, 2) OR ? = 1 THEN "_s
          u"(SELECT COUNT(*) FROM pos_order_item oi WHERE oi.order_id = o.id AND oi.printed = 0) "_s
          u"ELSE 0 END) AS unprocessed, "_s
          u"COALESCE((SELECT c.first_name FROM pos_client c WHERE c.id = o.client_id AND "_s
        + restaurant_rows::joinedWithin(u"c"_s, u"o.restaurant_id"_s)
        + u"), '') AS clientName, "_s
          u"(SELECT COUNT(*) FROM pos_invoice inv WHERE inv.order_id = o.id) AS invoices "_s
          u"FROM pos_order o WHERE o.restaurant_id = ?"_s;
    // These three fill the marks in text order: the parent id inside dishes, the flag inside
    // unprocessed, the restaurant in WHERE. With the flag at 1 unprinted lines are counted for any
    // order type, otherwise for types 1 and 2: an order of type 3 with two unprinted lines gives 2
    // or 0. The pieces below append text and arguments together, so their calls must keep the
    // order of the text.
    args << kZero << qint64(_here.paymentWarnings ? 1 : 0) << restaurantId();
    sql += openCondition(u"o."_s, args);
    sql += tabCondition(_here.tab, _here.deliveryConfig, args);
    if (_here.type >= 0) {
        sql += u" AND o.order_type = ?"_s;
        args << _here.type;
    }
    sql += outsideCondition(u"o."_s, args);
    sql += u" ORDER BY o.created ASC"_s;
    return sql;
}

QCoro::Task<> OrdersProvider::getOrders(bool reset)
{
    logd(u"OrdersProvider getOrders: "_s + (_session ? logJson(_session->toJson()) : u"null"_s));
    if (!_session)
        co_return;
    QPointer<OrdersProvider> self(this);
    const QString restaurant = restaurantId();
    // A reset empties the list and notifies at once, so screens can show the loading state instead
    // of the old orders.
    if (reset) {
        _loading = true;
        _here.orders.clear();
        _here.previousCount = 0;
        notify();
    }
    // The settings have to be in place before the statement is built, because ordersStatement
    // binds the payment warnings flag.
    if (!_here.integration) {
        auto settings = getRestaurantIntegration();
        co_await std::move(settings);
        if (!self || !stillFor(restaurant))
            co_return;
    }
    QVariantList args;
    const QString sql = ordersStatement(args);
    const QString today = _clock.now().date().toString(u"yyyy-MM-dd"_s);
    auto opening = DB::getDb();
    const DbHandle db = co_await std::move(opening);
    // The list grows with the restaurant: its records, their marks and the
    // kitchen alerts are made on the worker, so this thread only swaps them in.
    const double serviceChargePercent = RestaurantProvider::serviceCharge();
    // The job captures copies and does not touch the store, which may change or be destroyed while
    // the worker reads. For the same reason the service charge and today's date are fetched
    // beforehand on this thread.
    auto reading = db.run([args, sql, today, serviceChargePercent](DbConnection &c) {
        return readOrdersList(c, args, sql, today, serviceChargePercent);
    });
    OrdersListRead list = co_await std::move(reading);
    if (!self || !stillFor(restaurant))
        co_return;
    // The list replaced, unless a screen still shows it, is freed on a pool
    // thread rather than in this turn.
    releaseAside(std::exchange(_here.orders, std::move(list.orders)));
    // Set in the same turn as the orders and before notify(), so that listeners see a list, a
    // count and alerts that belong together.
    _here.previousCount = list.previousCount;
    _here.alerts = std::move(list.alerts);
    _loading = false;
    notify();
}

// --- counters ------------------------------------------------------------------------

QCoro::Task<> OrdersProvider::getOrdersCounts()
{
    logd(u"OrdersProvider getOrdersCounts"_s);
    if (!_session)
        co_return;
    QPointer<OrdersProvider> self(this);
    const QString restaurant = restaurantId();
    if (!_here.integration) {
        auto settings = getRestaurantIntegration();
        co_await std::move(settings);
        if (!self || !stillFor(restaurant))
            co_return;
    }
    // Read once for the whole statement, so that the sums agree with each other on which stages
    // exist.
    const bool ready = _here.deliveryConfig && _here.deliveryConfig->statusReady;
    const bool delivered = _here.deliveryConfig && _here.deliveryConfig->statusDelivered;
    QVariantList args;
    // All tabs are counted in one pass, one SUM(CASE) each. The sums stand before WHERE, so their
    // arguments come first: 7 with both stages on (3 for new, 1 each for ready, en route,
    // delivered and external), 4 with both off. The restaurant and the shared conditions follow.
    QStringList sums;
    {
        QString cond = u"(status_kitchen <> ?)"_s;
        args << code(OrderStatusKitchen::delivery);
        if (ready) {
            cond += u" AND (status_kitchen <> ?)"_s;
            args << code(OrderStatusKitchen::ready);
        }
        if (delivered) {
            cond += u" AND (status_kitchen <> ?)"_s;
            args << code(OrderStatusKitchen::delivered);
        }
        sums << u" SUM(CASE WHEN "_s + cond + u" THEN 1 ELSE 0 END) AS cnt_new"_s;
    }
    if (ready) {
        sums << u" SUM(CASE WHEN (status_kitchen = ?) THEN 1 ELSE 0 END) AS cnt_ready"_s;
        args << code(OrderStatusKitchen::ready);
    }
    {
        QString cond = u"(status_kitchen = ?)"_s;
        args << code(OrderStatusKitchen::delivery);
        if (!delivered) {
            cond += u" OR (status_kitchen = ?)"_s;
            args << code(OrderStatusKitchen::delivered);
        }
        sums << u" SUM(CASE WHEN "_s + cond + u" THEN 1 ELSE 0 END) AS cnt_enRoute"_s;
    }
    if (delivered) {
        sums << u" SUM(CASE WHEN (status_kitchen = ?) THEN 1 ELSE 0 END) AS cnt_delivered"_s;
        args << code(OrderStatusKitchen::delivered);
    }
    // Narrower than the external tab's list, which does not look at the status: an outside order
    // counts here while its status is still new.
    sums << u" SUM(CASE WHEN (status = ? AND external_system <> '') THEN 1 ELSE 0 END) AS cnt_external"_s;
    args << code(OrderStatus::isNew);
    QString sql = u"SELECT SUM(1) AS cnt_all, "_s + sums.join(u" ,"_s)
        + u" FROM pos_order  WHERE restaurant_id = ?"_s;
    args << restaurant;
    sql += openCondition({}, args);
    sql += outsideCondition({}, args);
    auto reading = DB::rawQuery(args, sql);
    const QList<Row> rows = co_await std::move(reading);
    if (!self || !stillFor(restaurant))
        co_return;
    const Row row = rows.isEmpty() ? Row() : rows.first();
    QMap<OrdersTab, int> counts;
    // cnt_ready and cnt_delivered are not selected when their stage is off; those tabs then show
    // 0. All six keys are filled, so counts() finds a map that is not empty and does not start the
    // load again.
    counts.insert(OrdersTab::all, intOf(row.value(u"cnt_all"_s)));
    counts.insert(OrdersTab::isNew, intOf(row.value(u"cnt_new"_s)));
    counts.insert(OrdersTab::ready, intOf(row.value(u"cnt_ready"_s)));
    counts.insert(OrdersTab::enRoute, intOf(row.value(u"cnt_enRoute"_s)));
    counts.insert(OrdersTab::delivered, intOf(row.value(u"cnt_delivered"_s)));
    counts.insert(OrdersTab::external, intOf(row.value(u"cnt_external"_s)));
    _here.counts = std::move(counts);
    notify();
}

QCoro::Task<> OrdersProvider::getOrdersCountsByType()
{
    if (!_session)
        co_return;
    QPointer<OrdersProvider> self(this);
    const QString restaurant = restaurantId();
    if (!_here.integration) {
        auto settings = getRestaurantIntegration();
        co_await std::move(settings);
        if (!self || !stillFor(restaurant))
            co_return;
    }
    QVariantList args {restaurant};
    QString sql = u"SELECT order_type, COUNT(id) AS cnt FROM pos_order WHERE restaurant_id = ?"_s;
    sql += openCondition({}, args);
    sql += outsideCondition({}, args);
    sql += u" GROUP BY order_type"_s;
    auto reading = DB::rawQuery(args, sql);
    const QList<Row> rows = co_await std::move(reading);
    if (!self || !stillFor(restaurant))
        co_return;
    QMap<qint64, int> counts;
    int sum = 0;
    // Three orders of type 1 and two of type 3 give 1: 3, 3: 2 and, after the loop, -1: 5. A type
    // without open orders gets no entry.
    for (const Row &row : std::as_const(rows)) {
        const int n = intOf(row.value(u"cnt"_s));
        counts.insert(row.value(u"order_type"_s).toLongLong(), n);
        sum += n;
    }
    // Inserted even when no row came back, which keeps the map from being empty; otherwise
    // countsType() would start a new load at every call.
    counts.insert(-1, sum);
    _here.countsType = std::move(counts);
    notify();
}

} // namespace quelby
