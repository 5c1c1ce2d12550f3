#include "providers/kitchen_provider.h"
#include "providers/start_on.h"

#include "db/db.h"
#include "db/db_records.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "helpers/release_aside.h"
#include "models/helpers/restaurant_rows.h"
#include "models/helpers/uuid_gen.h"
#include "providers/provider_tree.h"
#include "providers/session_provider.h"
#include "services/sound_player.h"
#include "sync/sync_provider.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

const QString kZero = QStringView(kZeroUuid).toString();

qint64 code(OrderItemStatusKitchen s)
{
    return enumCode(s);
}

// A line without a parent of either kind.
bool isTopLevel(const PosOrderItem &line)
{
    return line.itemParentId == 0 && !isUsableUuid(line.localParentId);
}

// "oi.local_parent_id" (or another column) holds no parent.
QString noParent(const QString &column)
{
    return u"(IFNULL("_s + column + u", '') = '' OR "_s + column + u" = '"_s + kZero + u"')"_s;
}

const QString kTopLevelJoin = u" LEFT JOIN pos_order_item oi ON oi.order_id = o.id AND oi.item_parent_id = 0 AND "_s
    + noParent(u"oi.local_parent_id"_s);
// A line's menu entries and the entry's parent are those of the line's
// restaurant: another restaurant on this terminal may use the same ids.
const QString kEntryWithin = restaurant_rows::joinedWithin(u"mi"_s, u"oi.restaurant_id"_s);
const QString kOptionWithin = restaurant_rows::joinedWithin(u"mi2"_s, u"oi.restaurant_id"_s);
const QString kParentWithin = restaurant_rows::joinedWithin(u"pmi"_s, u"oi.restaurant_id"_s);
const QString kStationJoin = u" LEFT JOIN pos_menu mi ON oi.menu_id = mi.id AND "_s + kEntryWithin
    + u" LEFT JOIN pos_menu pmi ON pmi.id = mi.parent_id AND "_s + kParentWithin;

// The lines query's columns: the stored line, its menu entry's parent, and the
// name and price the menu gives it now.
QString linesColumns()
{
    const QString noSub = u"(IFNULL(oi.menu_sub_id, '') = '' OR oi.menu_sub_id = '"_s + kZero + u"')"_s;
    const QString option = u"mi.name IS NOT NULL AND mi2.name IS NOT NULL AND mi2.is_option = 1"_s;
    return u"SELECT oi.*, mi.parent_id AS menu_parent_id, "_s
           u"CASE WHEN "_s
        + option + u" THEN mi.name || '[nbsp]' || mi2.name WHEN mi.name IS NOT NULL AND "_s + noSub
        + u" THEN mi.name ELSE oi.name END AS name, "_s
          u"CASE WHEN mi.is_custom_price = 1 OR mi.is_weight = 1 OR NOT "_s
        + noParent(u"oi.component_id"_s) + u" THEN oi.price WHEN "_s + option
        + u" THEN mi2.price WHEN mi.name IS NOT NULL AND "_s + noSub
        + u" THEN mi.price ELSE oi.price END AS price, "_s
          u"CASE WHEN oi.status_kitchen >= 4 THEN 1 ELSE 0 END AS isDone "_s
          u"FROM pos_order_item oi LEFT JOIN pos_menu mi ON oi.menu_id = mi.id AND "_s
        + kEntryWithin + u" LEFT JOIN pos_menu mi2 ON oi.menu_sub_id = mi2.id AND "_s + kOptionWithin
        + u" LEFT JOIN pos_menu pmi ON pmi.id = mi.parent_id AND "_s + kParentWithin + u' ';
}

const QString kLinesOrder = u" ORDER BY isDone ASC, oi.kitchen_feed ASC, oi.kitchen_start_date ASC"_s;

// The lines statement for these orders, under the condition on lines (with
// its arguments) the store's station and mode give.
QString linesStatementOf(const QStringList &orderIds, const QString &condition,
    const QVariantList &conditionArgs, QVariantList &args)
{
    QString marks;
    marks.reserve(orderIds.size() * 2);
    args.reserve(args.size() + orderIds.size() + conditionArgs.size());
    for (const QString &id : orderIds) {
        marks += marks.isEmpty() ? u"?"_s : u",?"_s;
        args << id;
    }
    args += conditionArgs;
    return linesColumns() + u"WHERE oi.order_id IN ("_s + marks + u") AND "_s + condition + kLinesOrder;
}

QMap<qint64, int> countsOf(const QList<Row> &rows, const QString &key)
{
    QMap<qint64, int> counts;
    int sum = 0;
    for (const Row &row : rows) {
        const int n = row.value(u"cnt"_s).toInt();
        counts.insert(row.value(key).toLongLong(), n);
        sum += n;
    }
    counts.insert(KitchenProvider::kAll, sum);
    return counts;
}

} // namespace

// The maps one pass over loaded lines builds.
struct KitchenProvider::Grouping
{
    QHash<QString, Servings> items;
    QHash<QString, QList<qint64>> feeds;
    QMap<ItemId, Lines> options;
    QHash<QString, Lines> components;

    void add(PosOrderItem &&line, const QString &group, bool board)
    {
        if (!isTopLevel(line)) {
            options[line.getItemParentId()].append(std::move(line));
            return;
        }
        const qint64 serving = board ? 0 : line.kitchenFeed;
        if (serving >= 1 && !feeds[group].contains(serving))
            feeds[group].append(serving);
        if (!line.isMulti()) {
            items[group][serving].append(std::move(line));
            return;
        }
        // Only the first line of a multi-component product is listed; the
        // others are reached through its members.
        Lines &members = components[line.componentId];
        if (members.isEmpty())
            items[group][serving].append(line);
        else
            line.isFragment = true;
        members.append(std::move(line));
    }
};

// One load's lists as one job of the worker makes them, ready to swap in.
struct KitchenProvider::OrdersRead
{
    QList<PosOrder> orders;
    QHash<QString, PosOrder> ordersById;
    Grouping grouping;
};

// Runs on the worker: the orders statement's orders as records (by id on the
// status board, which lists one column per kitchen status instead), then
// their lines, grouped.
KitchenProvider::OrdersRead KitchenProvider::readOrders(DbConnection &db, const QVariantList &args,
    const QString &sql, const QString &linesCondition, const QVariantList &linesArgs, bool board)
{
    OrdersRead read;
    QList<PosOrder> orders = recordsOf<PosOrder>(DbRows::read(db, args, sql));
    if (orders.isEmpty())
        return read;
    QStringList ids;
    ids.reserve(orders.size());
    for (PosOrder &order : orders) {
        ids << order.id;
        if (board)
            read.ordersById.insert(order.id, std::move(order));
    }
    if (board) {
        for (OrderItemStatusKitchen s : {OrderItemStatusKitchen::isNew, OrderItemStatusKitchen::processing,
                 OrderItemStatusKitchen::ready, OrderItemStatusKitchen::delivered})
            read.orders.append(PosOrder(QString::number(code(s))));
    } else {
        read.orders = std::move(orders);
    }
    QVariantList lineArgs;
    const QString linesSql = linesStatementOf(ids, linesCondition, linesArgs, lineArgs);
    QList<PosOrderItem> lines = recordsOf<PosOrderItem>(DbRows::read(db, lineArgs, linesSql));
    for (PosOrderItem &line : lines) {
        const QString group = board ? line.getItemStatusKitchenGroup() : line.orderId;
        read.grouping.add(std::move(line), group, board);
    }
    return read;
}

KitchenProvider::KitchenProvider(const Clock &clock, SoundPlayer *sound, QObject *parent)
    : QObject(parent)
    , _clock(clock)
    , _sound(sound)
{
    logd(u"KitchenProvider init"_s);
}

KitchenProvider::~KitchenProvider() = default;

// --- wiring ----------------------------------------------------------------------

KitchenProvider &KitchenProvider::addTo(ProviderTree &tree, const Clock &clock, SoundPlayer *sound)
{
    auto store = std::make_unique<KitchenProvider>(clock, sound);
    KitchenProvider &added = *store;
    tree.addDependent(std::move(store), [](QObject &provider, const ProviderTree &t) {
        const std::optional<PosSync> &last = t.sync().lastSync();
        if (!last)
            return;
        static_cast<KitchenProvider &>(provider).update(SessionProvider::session(), last, t.sync().waiter());
    });
    return added;
}

void KitchenProvider::update(const std::optional<PosSession> &session, const std::optional<PosSync> &sync,
    const std::optional<PosUser> &waiter)
{
    _waiter = waiter;
    if (sync && isChanged(session, sync)) {
        setSession(session);
        setLastSync(sync);
    }
}

bool KitchenProvider::isChanged(const std::optional<PosSession> &session, const std::optional<PosSync> &sync) const
{
    if (PosSession::isChanged(_session, session))
        return true;
    return sync && sync->syncType == PosSync::kOrders && (!_lastSync || _lastSync->syncDate != sync->syncDate);
}

void KitchenProvider::setSession(const std::optional<PosSession> &session)
{
    if (!PosSession::isChanged(_session, session))
        return;
    logd(u"KitchenProvider set session"_s);
    const QString before = restaurantId();
    _session = session;
    if (restaurantId() == before)
        return;
    // Another restaurant: the previous one's tickets and counts go, loads
    // still under way for it are dropped, its station (none of this one's)
    // is let go so that the station bar takes this one's first, and the
    // orders waiting now are taken as seen, not announced as new.
    _here = {};
    ++_ordersLoads;
    ++_countsTypeLoads;
    ++_countsStatusLoads;
    ++_checkLoads;
    notify();
}

void KitchenProvider::setLastSync(const std::optional<PosSync> &sync)
{
    if (!sync || sync->syncType != PosSync::kOrders || (_lastSync && _lastSync->syncDate == sync->syncDate))
        return;
    logd(u"KitchenProvider set lastSync: "_s + logJson(sync->toJson()));
    _lastSync = sync;
    if (!worksForKitchen())
        return;
    startGetOrders(true);
    startCountsByType(false);
}

bool KitchenProvider::worksForKitchen() const
{
    if (_waiter)
        return _waiter->roleId == Role::kitchen;
    return _session && _session->roleId == Role::kitchen;
}

QString KitchenProvider::restaurantId() const
{
    return _session ? _session->restaurantId : QString();
}

QList<qint64> KitchenProvider::userStations() const
{
    if (!_waiter || !_session)
        return {};
    return _waiter->getAvailableStations(_session->restaurantId);
}

QString KitchenProvider::now() const
{
    return _clock.now().toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

void KitchenProvider::notify()
{
    emit changed();
}

// --- setters and lazy getters ------------------------------------------------------

void KitchenProvider::startGetOrders(bool noCounts)
{
    startOn(this, [noCounts](KitchenProvider &s) { return s.getOrders(std::nullopt, noCounts); },
        u"KitchenProvider getOrders"_s);
}

void KitchenProvider::startCountsByType(bool quiet)
{
    startOn(this, [quiet](KitchenProvider &s) { return s.getOrdersCountsByType(quiet); },
        u"KitchenProvider getOrdersCountsByType"_s);
}

void KitchenProvider::startCountsByStatus(bool quiet)
{
    startOn(this, [quiet](KitchenProvider &s) { return s.getOrdersCountsByStatus(quiet); },
        u"KitchenProvider getOrdersCountsByStatus"_s);
}

void KitchenProvider::setStationId(qint64 stationId)
{
    _here.stationId = stationId;
    startCountsByType(false);
    if (_here.type == kBoard)
        startCountsByStatus(false);
    startGetOrders(true);
}

void KitchenProvider::setType(qint64 type)
{
    _here.type = type;
    if (type == kBoard)
        startCountsByStatus(false);
    startGetOrders(true);
}

const QMap<qint64, int> &KitchenProvider::countsType()
{
    if (_here.countsType.isEmpty()) {
        _here.countsType.insert(kAll, 0);
        startCountsByType(false);
    }
    return _here.countsType;
}

const QMap<qint64, int> &KitchenProvider::countsStatus()
{
    if (_here.countsStatus.isEmpty()) {
        _here.countsStatus.insert(kAll, 0);
        startCountsByStatus(false);
    }
    return _here.countsStatus;
}

// --- SQL pieces -----------------------------------------------------------------------

QString KitchenProvider::openCondition(QVariantList &args) const
{
    args << restaurantId() << enumCode(OrderStatus::paid) << enumCode(OrderStatus::paid)
         << enumCode(OrderStatusKitchen::processed) << enumCode(OrderStatusKitchen::removed);
    return u"o.restaurant_id = ? AND (o.status < ? OR (o.status = ? AND o.status_kitchen NOT IN (?, ?)))"_s;
}

QString KitchenProvider::stationsIn(const QString &column, QVariantList &args) const
{
    const QList<qint64> stations = userStations();
    if (stations.isEmpty())
        return {};
    QStringList marks;
    for (qint64 s : stations) {
        marks << u"?"_s;
        args << s;
    }
    return u" AND "_s + column + u" IN ("_s + marks.join(u","_s) + u")"_s;
}

QString KitchenProvider::lineCondition(QVariantList &args, bool board) const
{
    if (_isHistory) {
        args << code(OrderItemStatusKitchen::delivered);
        return u"oi.status_kitchen >= ?"_s + stationsIn(u"pmi.station_id"_s, args);
    }
    args << _here.stationId << code(OrderItemStatusKitchen::none);
    QString sql = u"pmi.station_id = ? AND oi.status_kitchen > ?"_s;
    if (!board) {
        sql += u" AND oi.status_kitchen < ?"_s;
        args << code(OrderItemStatusKitchen::delivered);
    }
    return sql;
}

QString KitchenProvider::linesCondition(QVariantList &args) const
{
    if (_isHistory)
        return lineCondition(args, false);
    // Every line of the station sent to the kitchen, finished ones included,
    // and every option line of the loaded orders.
    args << _here.stationId << code(OrderItemStatusKitchen::none);
    return u"((pmi.station_id = ? AND oi.status_kitchen > ?) OR oi.item_parent_id > 0 OR NOT "_s
        + noParent(u"oi.local_parent_id"_s) + u')';
}

QString KitchenProvider::ordersStatement(QVariantList &args) const
{
    QString sql = u"SELECT o.*, MIN(oi.kitchen_start_date) AS oldest, "_s
                  u"IFNULL((SELECT c.first_name FROM pos_client c WHERE c.id = o.client_id AND "_s
        + restaurant_rows::joinedWithin(u"c"_s, u"o.restaurant_id"_s)
        + u"), '') AS clientName "_s
          u"FROM pos_order o"_s
        + kTopLevelJoin + kStationJoin + u" WHERE "_s + openCondition(args);
    if (_here.type >= 0) {
        sql += u" AND o.order_type = ?"_s;
        args << _here.type;
    }
    sql += u" AND "_s + lineCondition(args, _here.type == kBoard)
        + u" GROUP BY o.id ORDER BY oldest ASC, o.created ASC"_s;
    return sql;
}

QString KitchenProvider::linesStatement(const QStringList &orderIds, QVariantList &args) const
{
    QVariantList conditionArgs;
    const QString condition = linesCondition(conditionArgs);
    return linesStatementOf(orderIds, condition, conditionArgs, args);
}

// --- loads ------------------------------------------------------------------------------

QCoro::Task<> KitchenProvider::getOrders(std::optional<bool> isHistory, bool noCounts, std::optional<qint64> stationId)
{
    logd(u"KitchenProvider getOrders: "_s + (_session ? logJson(_session->toJson()) : u"empty"_s));
    if (!_session)
        co_return;
    if (isHistory) {
        _isHistory = *isHistory;
        // History has no status board.
        if (_isHistory && _here.type == kBoard) {
            _here.type = kAll;
            _here.typeId = kAll;
        }
    }
    if (stationId)
        _here.stationId = *stationId;
    // The counts notify when they are in: a list shown before them would
    // otherwise show counts of 0 until the next synchronisation.
    if ((stationId || isHistory) && !noCounts) {
        startCountsByType(false);
        if (_here.type == kBoard)
            startCountsByStatus(false);
    }
    QPointer<KitchenProvider> self(this);
    // Loads overlap (a station or type change, a sync round, the screen's
    // own load): only the latest started fills the lists, or an older one
    // finishing in between would mix its orders with the newer one's lines.
    const quint64 load = ++_ordersLoads;
    const bool board = _here.type == kBoard;
    QVariantList args;
    const QString sql = ordersStatement(args);
    QVariantList conditionArgs;
    const QString condition = linesCondition(conditionArgs);
    auto opening = DB::getDb();
    const DbHandle db = co_await std::move(opening);
    if (!self || load != _ordersLoads)
        co_return;
    // A busy kitchen's lists (hundreds of orders, thousands of lines) are
    // read as records and grouped on the worker, so this thread only swaps
    // them in: the screen never sees the orders of this load without their
    // lines.
    auto reading = db.run([args, sql, condition, conditionArgs, board](DbConnection &c) {
        return readOrders(c, args, sql, condition, conditionArgs, board);
    });
    OrdersRead read = co_await std::move(reading);
    if (!self || load != _ordersLoads)
        co_return;
    // The lists replaced, unless the screen still holds them, are freed on a
    // pool thread rather than in this turn.
    releaseAside(std::exchange(_here.orders, std::move(read.orders)),
        std::exchange(_here.ordersById, std::move(read.ordersById)),
        std::exchange(_here.items, std::move(read.grouping.items)),
        std::exchange(_here.feeds, std::move(read.grouping.feeds)),
        std::exchange(_here.options, std::move(read.grouping.options)),
        std::exchange(_here.components, std::move(read.grouping.components)));
    notify();
    fireAndForget(
        [](QPointer<KitchenProvider> store) -> QCoro::Task<> {
            if (!store)
                co_return;
            auto checking = store->checkNew();
            co_await std::move(checking);
        }(this),
        u"KitchenProvider _checkNew"_s);
}

QCoro::Task<> KitchenProvider::getOrdersCountsByType(bool quiet)
{
    if (!_session)
        co_return;
    QVariantList args;
    QString sql = u"SELECT o.order_type, COUNT(o.id) AS cnt FROM pos_order o WHERE "_s + openCondition(args);
    sql += u" AND (SELECT oi.id FROM pos_order_item oi"_s + kStationJoin
        + u" WHERE oi.order_id = o.id AND oi.item_parent_id = 0 AND "_s + noParent(u"oi.local_parent_id"_s)
        + u" AND "_s;
    // The display's condition also on the status board.
    sql += lineCondition(args, false);
    sql += u" LIMIT 1) IS NOT NULL GROUP BY o.order_type"_s;
    QPointer<KitchenProvider> self(this);
    // As with the lists, only the latest started count lands: an answer of
    // the database may resume its caller before an older one's (when it is
    // in by the time it is awaited), and the older one, read for another
    // station, would then stay on the filter's tabs.
    const quint64 load = ++_countsTypeLoads;
    auto reading = DB::rawQuery(args, sql);
    const QList<Row> rows = co_await std::move(reading);
    if (!self || load != _countsTypeLoads)
        co_return;
    _here.countsType = countsOf(rows, u"order_type"_s);
    if (!quiet)
        notify();
}

QCoro::Task<> KitchenProvider::getOrdersCountsByStatus(bool quiet)
{
    if (!_session)
        co_return;
    QVariantList args;
    QString sql
        = u"SELECT CASE WHEN oi.status_kitchen >= 4 THEN 4 ELSE oi.status_kitchen END AS status_group, "_s
          u"COUNT(oi.id) AS cnt FROM pos_order_item oi JOIN pos_order o ON oi.order_id = o.id "_s
          u"JOIN pos_menu mi ON oi.menu_id = mi.id AND "_s
        + kEntryWithin + u" JOIN pos_menu pmi ON pmi.id = mi.parent_id AND "_s + kParentWithin + u" WHERE "_s
        + openCondition(args) + u" AND oi.item_parent_id = 0 AND "_s + noParent(u"oi.local_parent_id"_s)
        + u" AND pmi.station_id = ? AND oi.status_kitchen > ? GROUP BY status_group"_s;
    args << _here.stationId << code(OrderItemStatusKitchen::none);
    QPointer<KitchenProvider> self(this);
    const quint64 load = ++_countsStatusLoads;
    auto reading = DB::rawQuery(args, sql);
    const QList<Row> rows = co_await std::move(reading);
    if (!self || load != _countsStatusLoads)
        co_return;
    _here.countsStatus = countsOf(rows, u"status_group"_s);
    if (!quiet)
        notify();
}

QCoro::Task<> KitchenProvider::checkNew()
{
    if (!_session)
        co_return;
    QVariantList args;
    QString sql = u"SELECT o.id FROM pos_order o"_s + kTopLevelJoin;
    const QList<qint64> stations = userStations();
    if (!stations.isEmpty())
        sql += kStationJoin;
    sql += u" WHERE "_s + openCondition(args) + u" AND oi.status_kitchen > ? AND oi.status_kitchen < ?"_s;
    args << code(OrderItemStatusKitchen::none) << code(OrderItemStatusKitchen::delivered);
    sql += stationsIn(u"pmi.station_id"_s, args) + u" GROUP BY o.id"_s;
    QPointer<KitchenProvider> self(this);
    // Only the latest check records what it saw: one started for the
    // restaurant signed in before would put its orders into this one's
    // record (this one's then never sound, or that one's do), and an older
    // check landing after a newer one would sound an order twice.
    const quint64 check = ++_checkLoads;
    auto reading = DB::rawQuery(args, sql);
    const QList<Row> rows = co_await std::move(reading);
    if (!self || check != _checkLoads)
        co_return;
    QStringList ids;
    for (const Row &row : rows)
        ids << row.value(u"id"_s).toString();
    // The first check only records what is already waiting, so a display
    // started mid-service stays quiet for those orders but sounds for the
    // next one; later, any order not seen at the previous check sounds once.
    bool found = false;
    if (!_here.firstLoad) {
        for (const QString &id : std::as_const(ids)) {
            if (!_here.orderIds.contains(id)) {
                found = true;
                break;
            }
        }
    }
    _here.orderIds = ids;
    _here.firstLoad = false;
    if (found && _sound)
        _sound->play(SoundPlayer::alert());
}

// --- lookups ----------------------------------------------------------------------------

KitchenProvider::Lines KitchenProvider::getItemMembers(const PosOrderItem &line) const
{
    if (line.isMulti()) {
        auto it = _here.components.constFind(line.componentId);
        if (it != _here.components.constEnd())
            return *it;
    }
    return {line};
}

KitchenProvider::Lines KitchenProvider::getItemOptions(const PosOrderItem &line) const
{
    const ItemId key = line.getItemId();
    Lines out = _here.options.value(key);
    if (std::holds_alternative<QString>(key))
        out += _here.options.value(ItemId(line.id));
    return out;
}

KitchenProvider::Lines KitchenProvider::getItemOptionsAll(const PosOrderItem &line) const
{
    if (line.isMulti() && _here.components.contains(line.componentId)) {
        Lines out;
        for (const PosOrderItem &member : _here.components.value(line.componentId))
            out += getItemOptions(member);
        return out;
    }
    return getItemOptions(line);
}

// --- status change --------------------------------------------------------------------

bool KitchenProvider::isAllowed(OrderItemStatusKitchen from, OrderItemStatusKitchen to)
{
    using S = OrderItemStatusKitchen;
    return (from == S::isNew && (to == S::processing || to == S::cancelled))
        || (from == S::processing && to == S::ready) || (from == S::ready && to == S::delivered);
}

QCoro::Task<bool> KitchenProvider::changeStatus(
    PosOrderItem line, OrderItemStatusKitchen status, qint64 orderType, bool statusReady)
{
    if (!_session)
        co_return false;
    QPointer<KitchenProvider> self(this);
    // Within the signed-in restaurant: another's line may carry the same id.
    const QString restaurant = restaurantId();
    QString condition = line.getItemIdName() + u" = ?"_s;
    QVariantList args {itemIdToVariant(line.getItemId())};
    if (line.isMulti()) {
        condition
            += u" OR (component_id = ? AND item_parent_id = 0 AND "_s + noParent(u"local_parent_id"_s) + u')';
        args << line.componentId;
    }
    auto reading = DB::rawQuery(restaurant_rows::bind(args, restaurant),
        u"SELECT * FROM pos_order_item WHERE "_s + restaurant_rows::within(condition));
    const QList<Row> found = co_await std::move(reading);
    if (found.isEmpty())
        co_return false;
    QList<PosOrderItem> rows;
    for (const Row &row : found)
        rows << PosOrderItem::fromJsonDB(row);
    if (!isAllowed(rows.first().statusKitchen, status))
        co_return false;

    const QString time = now();
    const bool final = status == OrderItemStatusKitchen::delivered || status == OrderItemStatusKitchen::cancelled;
    const QString orderId = rows.first().orderId;
    bool done = false;
    if (final) {
        QString count = u"SELECT COUNT(id) AS cnt FROM pos_order_item WHERE order_id = ? AND item_parent_id = 0 AND "_s
            + noParent(u"local_parent_id"_s);
        QVariantList countArgs {orderId};
        for (const PosOrderItem &row : std::as_const(rows)) {
            count += u" AND "_s + row.getItemIdName() + u" <> ?"_s;
            countArgs << itemIdToVariant(row.getItemId());
        }
        count += u" AND status_kitchen <> ?"_s;
        countArgs << code(OrderItemStatusKitchen::delivered);
        auto counting = DB::rawQuery(countArgs, count);
        const QList<Row> counted = co_await std::move(counting);
        done = !counted.isEmpty() && counted.first().value(u"cnt"_s).toLongLong() == 0;
    }

    QList<std::pair<QString, QVariantList>> batch;
    QString set = u"UPDATE pos_order_item SET status_kitchen = ?"_s;
    QVariantList setArgs {code(status)};
    if (final) {
        set += u", kitchen_end_date = ?"_s;
        setArgs << time;
    }
    if (status == OrderItemStatusKitchen::cancelled)
        set += u", printed = 0, sent_to_print = 0"_s;
    for (const PosOrderItem &row : std::as_const(rows)) {
        batch.append({set + restaurant_rows::whereKey(row.getItemIdName()),
            setArgs + restaurant_rows::keyArgs(itemIdToVariant(row.getItemId()), restaurant)});
        // Its options, by the parent's ids, within its order.
        batch.append({set + u" WHERE "_s
                + restaurant_rows::within(
                    u"order_id = ? AND ((item_parent_id <> 0 AND item_parent_id = ?) OR "_s
                    u"(local_parent_id <> '' AND local_parent_id <> '"_s
                    + kZero + u"' AND local_parent_id = ?))"_s),
            setArgs + restaurant_rows::bind({row.orderId, row.id, row.localId}, restaurant)});
    }
    if (done) {
        if ((orderType == 1 || orderType == 2) && statusReady) {
            batch.append({u"UPDATE pos_order SET status_kitchen = ?"_s + restaurant_rows::whereKey(u"id"_s),
                {enumCode(OrderStatusKitchen::ready), orderId, restaurant}});
        } else if (orderType != 2) {
            batch.append({u"UPDATE pos_order SET status_kitchen = ? WHERE "_s
                    + restaurant_rows::within(
                        u"id = ? AND status = ? AND status_kitchen = ? AND external_system = ''"_s),
                restaurant_rows::bind(
                    {enumCode(OrderStatusKitchen::processed), orderId, enumCode(OrderStatus::paid),
                        enumCode(OrderStatusKitchen::processing)},
                    restaurant)});
        }
    }
    batch.append({u"UPDATE pos_order SET updated = ?, sync_date = 0"_s + restaurant_rows::whereKey(u"id"_s),
        {time, orderId, restaurant}});

    // Marked before the write commits: a synchronisation answer that arrives
    // right after, with the old status, must not revert the change.
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    auto opening = DB::getDb();
    const DbHandle db = co_await std::move(opening);
    auto writing = db.transaction([batch](DbConnection &c) {
        for (const auto &[statement, values] : batch)
            c.rawUpdate(statement, values);
    });
    co_await std::move(writing);
    if (!self)
        co_return true;

    if (_here.type == kBoard) {
        startCountsByStatus(false);
        startGetOrders(false);
    } else {
        auto refreshing = updateOrder(orderId);
        co_await std::move(refreshing);
        if (!self)
            co_return true;
    }
    notify();
    co_return true;
}

QCoro::Task<> KitchenProvider::updateOrder(QString orderId)
{
    QPointer<KitchenProvider> self(this);
    // What a load read for one restaurant never lands in another's lists.
    const QString restaurant = restaurantId();
    const auto current = [&] { return self && restaurantId() == restaurant; };
    QVariantList args {orderId};
    QString sql = u"SELECT o.* FROM pos_order o"_s + kTopLevelJoin + kStationJoin + u" WHERE o.id = ? AND "_s
        + openCondition(args);
    if (_here.type >= 0) {
        sql += u" AND o.order_type = ?"_s;
        args << _here.type;
    }
    sql += u" AND "_s + lineCondition(args, _here.type == kBoard)
        + u" GROUP BY o.id ORDER BY o.created ASC"_s;
    auto checking = DB::rawQuery(args, sql);
    const QList<Row> still = co_await std::move(checking);
    if (!current())
        co_return;
    const auto at = std::find_if(_here.orders.cbegin(), _here.orders.cend(),
        [&orderId](const PosOrder &o) { return o.id == orderId; });
    if (still.isEmpty()) {
        if (at != _here.orders.cend())
            _here.orders.removeAt(at - _here.orders.cbegin());
        auto counting = getOrdersCountsByType(false);
        co_await std::move(counting);
        co_return;
    }
    if (at == _here.orders.cend()) {
        auto loading = getOrders();
        co_await std::move(loading);
        co_return;
    }
    QVariantList lineArgs;
    const QString linesSql = linesStatement({orderId}, lineArgs);
    auto reading = DB::rawQuery(lineArgs, linesSql);
    const QList<Row> lines = co_await std::move(reading);
    if (!current())
        co_return;
    Grouping grouping;
    for (const Row &row : lines) {
        PosOrderItem line = PosOrderItem::fromJsonDB(row);
        if (isTopLevel(line)) {
            const ItemId key = line.getItemId();
            _here.options.remove(key);
            if (std::holds_alternative<QString>(key))
                _here.options.remove(ItemId(line.id));
            if (line.isMulti())
                _here.components.remove(line.componentId);
        }
        grouping.add(std::move(line), orderId, false);
    }
    _here.items.insert(orderId, grouping.items.value(orderId));
    for (auto it = grouping.options.cbegin(); it != grouping.options.cend(); ++it)
        _here.options.insert(it.key(), it.value());
    for (auto it = grouping.components.cbegin(); it != grouping.components.cend(); ++it)
        _here.components.insert(it.key(), it.value());
    _here.feeds.insert(orderId, grouping.feeds.value(orderId));
}

} // namespace quelby
