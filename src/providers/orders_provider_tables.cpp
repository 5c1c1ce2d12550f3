// Order creation, closing empty bar orders, and the occupied and reserved
// tables of the floor plan.
#include "db/db.h"
#include "helpers/async.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_cash_shift.h"
#include "models/pos_order_item.h"
#include "models/pos_restaurant.h"
#include "providers/orders_provider.h"
#include "sync/sync_provider.h"

#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Year-first and zero-padded, so comparing these strings as text in SQL gives the order in time;
// the bounds in getTablesReserved rely on that.
const QString kDateTime = u"yyyy-MM-dd HH:mm:ss"_s;

// The values for the open-order condition, in the order of its four placeholders: status below
// paid, or status equal to paid with a kitchen status that is neither processed nor removed. Three
// statements below splice this list in, so a change to the condition has to be made in all of them
// and here.
QVariantList openArgs()
{
    return {enumCode(OrderStatus::paid), enumCode(OrderStatus::paid), enumCode(OrderStatusKitchen::processed),
        enumCode(OrderStatusKitchen::removed)};
}

// Placeholders for an IN list: 3 gives "?,?,?". Zero gives an empty text, which is why the callers
// return before using it on an empty list.
QString marks(qsizetype n)
{
    QStringList list;
    for (qsizetype i = 0; i < n; ++i)
        list << u"?"_s;
    return list.join(u","_s);
}

} // namespace

// --- order creation -----------------------------------------------------------------

QCoro::Task<> OrdersProvider::getOrdersSeries()
{
    logd(u"OrdersProvider _getOrdersSeries"_s);
    const QString restaurant = restaurantId();
    // Turns null if the provider is destroyed while the coroutine is suspended, so it has to be
    // tested before any member is touched after a co_await.
    QPointer<OrdersProvider> self(this);
    auto reading
        = DB::query(u"pos_restaurant"_s, {.where = u"id = ?"_s, .whereArgs = {restaurant}, .limit = 1});
    const QList<Row> rows = co_await std::move(reading);
    // The order of the tests matters, since stillFor is itself a member call. Without a row the
    // series stays unset, and the next generateOrderCode reads it again.
    if (!self || !stillFor(restaurant) || rows.isEmpty())
        co_return;
    _here.ordersSeries = PosRestaurant::fromJsonDB(rows.first()).orderSeries;
}

// Draws random codes until one is not yet used by an order of the restaurant. The result is empty
// without a session, without a series, or when the provider goes away during the read.
QCoro::Task<QString> OrdersProvider::generateOrderCode()
{
    if (!_session)
        co_return QString();
    QPointer<OrdersProvider> self(this);
    const QString restaurant = restaurantId();
    // Read once and then kept in _here, so it goes away together with the rest of the restaurant's
    // data.
    if (!_here.ordersSeries) {
        auto reading = getOrdersSeries();
        co_await std::move(reading);
        if (!self)
            co_return QString();
    }
    const QString series = _here.ordersSeries.value_or(QString());
    if (series.isEmpty())
        co_return QString();
    QRandomGenerator random(QRandomGenerator::global()->generate());
    // The loop works on local copies only, so it needs no check of self after its awaits.
    for (;;) {
        // bounded gives 0 to 98999999, so the number lies between 999999 and 99999998. A draw of 0
        // with the series "A" gives "A-999999".
        const QString candidate = series + u'-' + QString::number(random.bounded(99000000) + 999999);
        auto checking = DB::query(u"pos_order"_s,
            {.columns = {u"id"_s}, .where = u"restaurant_id = ? AND code = ?"_s,
                .whereArgs = {restaurant, candidate}, .limit = 1});
        const QList<Row> used = co_await std::move(checking);
        if (used.isEmpty())
            co_return candidate;
    }
}

// The arguments are taken by value because the coroutine outlives the call's temporaries. All
// reads come before the insert, so a failure on the way leaves no row behind.
QCoro::Task<QString> OrdersProvider::createOrder(qint64 orderType, QString tableId, qint64 numberOfGuests)
{
    if (!_session)
        throw HandledException(u"session_expired"_s);
    const QString restaurant = restaurantId();
    // Fixed before the first wait: a change of waiter during the reads does not change whose order
    // this is.
    const QString userId = _waiter ? _waiter->id : _session->id;
    QPointer<OrdersProvider> self(this);

    // The open shift that started last; with none open, the order gets shift id 0 and an empty
    // shiftLid.
    auto readingShift = DB::query(u"pos_cash_shift"_s,
        {.where = u"restaurant_id = ? AND is_open = 1"_s, .whereArgs = {restaurant},
            .order = u"start_date DESC"_s, .limit = 1});
    const QList<Row> shifts = co_await std::move(readingShift);
    std::optional<PosCashShift> shift;
    if (!shifts.isEmpty())
        shift = PosCashShift::fromJsonDB(shifts.first());

    QString orderCode;
    // With the provider gone the code stays empty, and the check before the insert ends the call.
    if (self) {
        auto coding = generateOrderCode();
        orderCode = co_await std::move(coding);
    }

    // One reading of the clock serves the creation, update and delivery times, so they agree with
    // each other.
    const QDateTime now = _clock.now();
    PosOrder order(newTimeUuid());
    order.restaurantId = restaurant;
    order.orderType = orderType;
    order.tableId = tableId;
    order.userId = userId;
    order.guestCount = numberOfGuests;
    order.clientId = QString();
    order.shiftId = shift ? shift->id : 0;
    order.shiftLid = shift ? shift->lid : QString();
    order.code = orderCode;
    order.created = now.toString(kDateTime);
    order.updated = order.created;
    order.syncDate = 0;

    if (orderType == 2) {
        auto readingConfig = DB::query(u"pos_delivery_config"_s,
            {.where = u"restaurant_id = ?"_s, .whereArgs = {restaurant}, .limit = 1});
        const QList<Row> configs = co_await std::move(readingConfig);
        if (!configs.isEmpty()) {
            const PosDeliveryConfig config = PosDeliveryConfig::fromJsonDB(configs.first());
            if (config.rates && !config.rates->isEmpty()) {
                QList<PosDeliveryRate> rates = *config.rates;
                // The sort is stable, so among equal rates the one listed first in the
                // configuration wins: of 5, 3 and 3 the first 3 is taken.
                std::stable_sort(rates.begin(), rates.end(),
                    [](const PosDeliveryRate &a, const PosDeliveryRate &b) { return a.rate < b.rate; });
                const PosDeliveryRate &cheapest = rates.first();
                order.deliveryRate = cheapest.name;
                order.deliveryPrice = cheapest.rate;
                order.deliveryBasePrice = cheapest.basePrice;
                // Only the sales tax type is added on top here; with another type, or no tax data,
                // the amount is 0.
                order.deliveryExclusiveTax = config.taxData && config.taxData->taxType == TaxType::sales
                    ? PosOrderItem::calculateSingleTax(cheapest.rate, *config.taxData)
                    : 0;
                // deliveryTime counts minutes: 45 becomes 2700 seconds after now.
                order.deliveryDate = now.addSecs(cheapest.deliveryTime * 60).toString(kDateTime);
                order.courierType = cheapest.courierType;
                order.courierDate = QString();
            }
        }
    } else if (orderType == 1) {
        // Pick-up is due 1800 seconds, or 30 minutes, after creation: 12:00:00 gives 12:30:00.
        order.deliveryDate = now.addSecs(1800).toString(kDateTime);
    }

    // A sign-in elsewhere (or a sign-out) while the shift, the code and the
    // delivery terms were read: the order would be the previous restaurant's,
    // opened in the new one's session, and its code may come from the new
    // one's series. Nothing is written yet, so it fails cleanly.
    if (!self || !self->stillFor(restaurant))
        throw HandledException(u"session_expired"_s);
    // From here on only the local order and static calls are used, so the provider may go away
    // without stopping the insert or the marking.
    auto inserting = DB::insert(u"pos_order"_s, order.toJsonDB());
    co_await std::move(inserting);
    auto marking = SyncProvider::skipOrder(order.id);
    co_await std::move(marking);
    co_return order.id;
}

QCoro::Task<> OrdersProvider::closeEmptyBarOrders(QStringList tableIds)
{
    if (!_session)
        throw HandledException(u"session_expired"_s);
    if (tableIds.isEmpty())
        co_return;
    QPointer<OrdersProvider> self(this);
    // The order follows the placeholders of the select: restaurant, the four open-order values,
    // then the table ids.
    QVariantList args {restaurantId()};
    args += openArgs();
    for (const QString &id : std::as_const(tableIds))
        args << id;
    // The left join gives an order without lines a single row whose oi.id is null. An order with
    // three lines gives three rows with an id, and the IS NULL test drops them all.
    const QString sql = u"SELECT o.id FROM pos_order o LEFT JOIN pos_order_item oi ON oi.order_id = o.id "_s
                        u"WHERE o.restaurant_id = ? AND oi.id IS NULL AND (o.status < ?"_s
                        u" OR (o.status = ? AND o.status_kitchen NOT IN (?, ?))"_s
                        u") AND o.table_id IN ("_s
        + marks(tableIds.size()) + u") ORDER BY o.created ASC"_s;
    auto reading = DB::rawQuery(args, sql);
    const QList<Row> rows = co_await std::move(reading);
    if (rows.isEmpty())
        co_return;
    QStringList ids;
    for (const Row &row : rows)
        ids << row.value(u"id"_s).toString();
    // The four SET values come first, then the order ids, then the open-order values, as in the
    // update's text.
    QVariantList updateArgs {enumCode(OrderStatus::removed), enumCode(OrderCloseReason::shiftClosed), now(),
        enumCode(OrderStatusKitchen::removed)};
    for (const QString &id : std::as_const(ids))
        updateArgs << id;
    updateArgs += openArgs();
    // The write asks again whether each order is still open and empty: a
    // line that a merge or the order screen added since the read keeps its
    // order.
    const QString update = u"UPDATE pos_order SET status = ?, close_reason = ?, updated = ?, sync_date = 0"_s
                           u", status_kitchen = ?"_s
                           u" WHERE id IN ("_s
        + marks(ids.size())
        + u") AND (status < ? OR (status = ? AND status_kitchen NOT IN (?, ?)))"_s
          u" AND NOT EXISTS (SELECT 1 FROM pos_order_item oi WHERE oi.order_id = pos_order.id)"_s;
    auto opening = DB::getDb();
    DbHandle db = co_await std::move(opening);
    auto writing = db.transaction([update, updateArgs](DbConnection &c) { c.rawUpdate(update, updateArgs); });
    co_await std::move(writing);
    auto marking = SyncProvider::skipOrder(QString(), ids);
    co_await std::move(marking);
    // Tested only here, because the write and the marking use no member and finish even if the
    // provider is gone.
    if (self)
        refresh(true);
}

// --- occupied and reserved tables --------------------------------------------------

const QMap<QString, PosOrder> &OrdersProvider::occupied()
{
    if (_here.occupied.isEmpty()) {
        // The placeholder goes in before the load starts, so further calls find the map filled and
        // do not start a second load.
        _here.occupied.insert(kEmpty, PosOrder(kEmpty));
        startGetTablesOccupied();
    }
    return _here.occupied;
}

const QMap<QString, PosReservation> &OrdersProvider::reserved()
{
    if (_here.reserved.isEmpty()) {
        _here.reserved.insert(kEmpty, PosReservation());
        startGetTablesReserved();
    }
    return _here.reserved;
}

void OrdersProvider::setReservation(const std::optional<PosReservation> &reservation)
{
    // Stored before the load starts, because getTablesReserved builds its conditions from it.
    _here.reservation = reservation;
    startGetTablesReserved();
}

QCoro::Task<> OrdersProvider::getTablesOccupied()
{
    logd(u"OrdersProvider getTablesOccupied"_s);
    if (!_session)
        co_return;
    QPointer<OrdersProvider> self(this);
    const QString restaurant = restaurantId();
    // The settings are read before the first table load. That wait can span a sign-in elsewhere,
    // hence the check after it.
    if (!_here.settingsEverRead) {
        auto settings = getRestaurantIntegration();
        co_await std::move(settings);
        if (!self || !stillFor(restaurant))
            co_return;
    }
    // 2 and 1 are delivery and pick-up; every other order type counts as dine-in, as in
    // createOrder.
    QVariantList args {restaurant, qint64(2), qint64(1)};
    args += openArgs();
    auto opening = DB::getDb();
    const DbHandle db = co_await std::move(opening);
    // One entry per open dine-in order, made on the worker: the floor plan
    // receives the map ready, however many orders are open.
    auto reading = db.run([args](DbConnection &c) {
        const QList<Row> rows = c.query(u"pos_order"_s,
            {.columns = {u"table_id"_s, u"id"_s, u"created"_s},
                .distinct = true,
                .where = u"restaurant_id = ? AND table_id <> '' AND order_type <> ? AND order_type <> ? "_s
                         u"AND (status < ? OR (status = ? AND status_kitchen NOT IN (?, ?)))"_s,
                .whereArgs = args});
        // Keyed by table, so a later row for the same table replaces the earlier one. The orders
        // carry only id, table and creation time.
        QMap<QString, PosOrder> occupied;
        for (const Row &row : rows) {
            PosOrder order(row.value(u"id"_s).toString());
            order.tableId = row.value(u"table_id"_s).toString();
            order.created = row.value(u"created"_s).toString();
            occupied.insert(order.tableId, order);
        }
        // Without the placeholder an empty result would make occupied() start a new load on each
        // call.
        if (occupied.isEmpty())
            occupied.insert(kEmpty, PosOrder(kEmpty));
        return occupied;
    });
    QMap<QString, PosOrder> occupied = co_await std::move(reading);
    if (!self || !stillFor(restaurant))
        co_return;
    _here.occupied = std::move(occupied);
    notify();
}

QCoro::Task<> OrdersProvider::getTablesReserved()
{
    logd(u"OrdersProvider getTablesReserved"_s);
    if (!_session)
        co_return;
    QPointer<OrdersProvider> self(this);
    const QString restaurant = restaurantId();
    const QDateTime now = _clock.now();
    QString where = u"restaurant_id = ? AND is_deleted = 0 AND status IN (?, ?, ?) AND table_id <> ''"_s;
    QVariantList args {restaurant, enumCode(ReservationStatus::isNew), enumCode(ReservationStatus::success),
        enumCode(ReservationStatus::arrived)};
    if (!_here.reservation) {
        where += u" AND end_date >= ? AND event_date <= ?"_s;
        // Without a reservation being placed, the window runs from now to the end of today. At
        // 18:00 one from 17:00 to 19:00 counts, one that ended at 17:30 does not, nor does one for
        // tomorrow.
        args << now.toString(kDateTime) << now.date().toString(u"yyyy-MM-dd"_s) + u" 23:59:59"_s;
    } else {
        // Every reservation that shares a moment with the one being placed,
        // its ends included: it starts no later than the placed one ends and
        // ends no earlier than it starts. So one that starts or ends inside
        // the placed time counts, one that covers it whole too, and so does
        // one that ends just as the placed one starts (or starts as it ends).
        where += u" AND event_date <= ? AND end_date >= ?"_s;
        // The end goes first, to match event_date <= ?. For a placed time of 18:00 to 20:00, one
        // starting at 20:00:00 counts and one starting at 20:00:01 does not.
        args << _here.reservation->endDate << _here.reservation->eventDate;
        // A reservation past the draft state may already be among the rows, and would otherwise
        // show its own tables as taken.
        if (_here.reservation->status != ReservationStatus::draft) {
            if (_here.reservation->groupId.isEmpty()) {
                if (_here.reservation->id < 1) {
                    where += u" AND COALESCE(local_id, '') <> ?"_s;
                    // With an id below 1 the local id identifies it. COALESCE keeps rows whose
                    // local_id is null, as comparing null with <> would drop them.
                    args << _here.reservation->localId;
                } else {
                    where += u" AND id <> ?"_s;
                    args << _here.reservation->id;
                }
            } else {
                where += u" AND COALESCE(group_id, '') <> ?"_s;
                // The whole group is left out, so its other reservations do not block it either.
                args << _here.reservation->groupId;
            }
        }
    }
    // Latest first, so that the earliest is inserted last and wins for its table: with 21:00 and
    // 19:00 on one table, the map keeps 19:00.
    auto reading = DB::query(
        u"pos_reservation"_s, {.where = where, .whereArgs = args, .order = u"event_date DESC"_s});
    const QList<Row> rows = co_await std::move(reading);
    if (!self || !stillFor(restaurant))
        co_return;
    QMap<QString, PosReservation> reserved;
    // Always present, even beside real entries, so reserved() does not take a loaded map for an
    // unloaded one.
    reserved.insert(kEmpty, PosReservation());
    const QDate today = _clock.now().date();
    for (const Row &row : rows) {
        PosReservation r = PosReservation::fromJsonDB(row, today);
        reserved.insert(r.tableId, r);
    }
    _here.reserved = std::move(reserved);
    notify();
}

} // namespace quelby
