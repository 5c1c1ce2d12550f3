// Ending an order without a payment: closing it as paid, closing it as
// removed with a reason, and emptying it.
#include "db/db.h"
#include "helpers/async.h"
#include "helpers/exceptions.h"
#include "models/helpers/restaurant_rows.h"
#include "orders/order_provider.h"
#include "orders/order_rows.h"
#include "sync/sync_provider.h"

#include <QPointer>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// What the engine holds of an order closed without payment follows the row
// just written.
void followClosedWithoutPayment(PosOrder &order, OrderCloseReason reason, const QString &updated)
{
    order.status = OrderStatus::removed;
    order.closeReason = reason;
    order.statusKitchen = OrderStatusKitchen::removed;
    order.updated = updated;
    order.syncDate = 0;
}

} // namespace

QCoro::Task<std::optional<OrderStatus>> OrderProvider::closeOrder(QString orderId)
{
    if (!_session)
        throw std::runtime_error("session_expired");
    if (orderId.isEmpty() && !_order)
        co_return std::nullopt;
    const bool given = !orderId.isEmpty();
    const QString id = given ? orderId : _order->id;
    auto lockCheck = requireUnlocked(orderId);
    co_await std::move(lockCheck);
    if (!_here.integration || !_here.integrationLoaded) {
        auto restaurantRead = getRestaurantIntegration();
        co_await std::move(restaurantRead);
    }
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    const QString updated = now();
    OrderBatch batch;
    batch.execute(
        u"UPDATE pos_order SET status = ?, updated = ?, sync_date = 0, status_kitchen = ? WHERE id = ?"_s,
        {enumCode(OrderStatus::paid), updated, enumCode(OrderStatusKitchen::processed), id});
    auto writing = writeBatch(std::move(batch), id);
    co_await std::move(writing);
    if (_order && _order->id == id) {
        _order->status = OrderStatus::paid;
        _order->statusKitchen = OrderStatusKitchen::processed;
        _order->updated = updated;
        _order->syncDate = 0;
    }
    guard.release();
    if (_order && _order->id == id) {
        notify();
        if (!given)
            renewLock();
    }
    auto marking = SyncProvider::skipOrder(id);
    co_await std::move(marking);
    co_return OrderStatus::paid;
}

// What ending the open order needs first: a session, an order not held by
// another device, and the restaurant's settings. False when no order is open
// (any more).
QCoro::Task<bool> OrderProvider::prepareOpenOrderEnd()
{
    if (!_session)
        throw std::runtime_error("session_expired");
    if (!_order)
        co_return false;
    auto lockCheck = requireUnlocked();
    co_await std::move(lockCheck);
    if (!_order)
        co_return false;
    if (!_here.integrationLoaded) {
        auto restaurantRead = getRestaurantIntegration();
        co_await std::move(restaurantRead);
    }
    if (!_order)
        co_return false;
    co_return true;
}

QCoro::Task<> OrderProvider::refuseEndWithCardMoney()
{
    QSet<QString> pending;
    for (const PosInvoice &invoice : std::as_const(_invoices)) {
        if (isStartedCardAttempt(invoice) || isUnrecordedCharge(invoice))
            pending.insert(invoice.id);
    }
    if (!_order || pending.isEmpty())
        co_return;
    // The terminal is asked first and what it took is recorded as money
    // received; the order is then not ended as if nothing was paid.
    const QString id = _order->id;
    auto resolving = resolveCardAttempts(id);
    co_await std::move(resolving);
    auto recording = recordKeptCharges();
    co_await std::move(recording);
    if (!_order || _order->id != id)
        co_return;
    bool open = false;
    bool taken = false;
    for (const PosInvoice &invoice : std::as_const(_invoices)) {
        if (!pending.contains(invoice.id))
            continue;
        open = open || isStartedCardAttempt(invoice);
        taken = taken || invoice.status == InvoiceStatus::paid;
    }
    if (open)
        throw std::runtime_error("card_attempt_open");
    if (taken)
        throw std::runtime_error("card_charge_taken");
}

QCoro::Task<std::optional<OrderStatus>> OrderProvider::closeOrderWithoutPayment(OrderCloseReason reason)
{
    auto preparing = prepareOpenOrderEnd();
    if (!co_await std::move(preparing))
        co_return std::nullopt;
    const QString id = _order->id;
    auto checking = refuseEndWithCardMoney();
    co_await std::move(checking);
    if (!_order || _order->id != id)
        co_return std::nullopt;
    const QString updated = now();
    QString sql
        = u"UPDATE pos_order SET status = ?, close_reason = ?, updated = ?, sync_date = 0, status_kitchen = ? WHERE id = ?"_s;
    QVariantList args {
        enumCode(OrderStatus::removed), enumCode(reason), updated, enumCode(OrderStatusKitchen::removed), id};
    // Goods written off were not sold: an order that took money (a part
    // payment or a bill, perhaps from another till after the write-off was
    // asked for) is never written off. Judged on the rows in the same
    // statement, so a payment merged meanwhile counts.
    const bool waste = reason == OrderCloseReason::waste;
    if (waste) {
        sql += u" AND NOT EXISTS (SELECT 1 FROM pos_order_item WHERE order_id = ? AND status = ?)"
               u" AND NOT EXISTS (SELECT 1 FROM pos_invoice WHERE order_id = ? AND status = ?)"_s;
        args << id << enumCode(OrderItemStatus::paid) << id << enumCode(InvoiceStatus::paid);
    }
    auto writing = writeOrderRow(id, sql, args);
    const int written = co_await std::move(writing);
    if (waste && written == 0) {
        auto reading = DB::rawQuery({id, enumCode(OrderItemStatus::paid), id, enumCode(InvoiceStatus::paid)},
            u"SELECT (SELECT COUNT(*) FROM pos_order_item WHERE order_id = ? AND status = ?) AS paid_lines, "
            u"(SELECT COUNT(*) FROM pos_invoice WHERE order_id = ? AND status = ?) AS paid_invoices"_s);
        const QList<Row> paid = co_await std::move(reading);
        const auto count = [&paid](const QString &key) {
            return paid.isEmpty() ? 0 : paid.first().value(key).toLongLong();
        };
        if (count(u"paid_lines"_s) > 0)
            throw HandledException(u"item_paid"_s);
        throw HandledException(count(u"paid_invoices"_s) > 0 ? u"order_paid"_s : u"order_invalid"_s);
    }
    if (!_order || _order->id != id)
        co_return OrderStatus::removed;
    followClosedWithoutPayment(*_order, reason, updated);
    notify();
    auto marking = SyncProvider::skipOrder(id);
    co_await std::move(marking);
    co_return _order ? _order->status : OrderStatus::removed;
}

QCoro::Task<std::optional<OrderStatus>> OrderProvider::closeStoredOrderWithoutPayment(
    QString restaurantId, QString orderId, OrderCloseReason reason)
{
    if (!_session || restaurantId != _session->restaurantId)
        throw std::runtime_error("session_expired");
    if (_order && _order->id == orderId) {
        auto closing = closeOrderWithoutPayment(reason);
        const std::optional<OrderStatus> closed = co_await std::move(closing);
        if (closed)
            fireAndForget(clearOrderLock(), u"OrderProvider clearOrderLock"_s);
        co_return closed;
    }
    QPointer<OrderProvider> self(this);
    // Another holder's lock refuses as it does for the open order; the open
    // order's own lock state is not touched by asking.
    auto asking = storedOrderLock(orderId);
    const std::optional<OrderLock> lock = co_await std::move(asking);
    if (!self || !_session || _session->restaurantId != restaurantId)
        throw std::runtime_error("session_expired");
    if (lock && !isOwnLock(*lock))
        throw std::runtime_error("order_locked");
    // A card payment the terminal has not ended, or money it took that no
    // payment recorded yet, keeps the order from closing as unpaid.
    auto resolving = resolveCardAttempts(orderId);
    co_await std::move(resolving);
    if (!self)
        throw std::runtime_error("session_expired");
    auto reading = DB::query(u"pos_invoice"_s,
        restaurant_rows::scoped(DbQuery {.where = u"order_id = ? AND payment_method = ? AND sync_date = 1"_s,
                                    .whereArgs = {orderId, enumCode(PosPaymentMethod::card)}},
            restaurantId));
    const QList<Row> cards = co_await std::move(reading);
    for (const Row &row : cards) {
        if (isStartedCardAttempt(PosInvoice::fromJsonDB(row)))
            throw std::runtime_error("card_attempt_open");
    }
    for (const Row &row : cards) {
        if (isUnrecordedCharge(PosInvoice::fromJsonDB(row)))
            throw std::runtime_error("card_charge_taken");
    }
    if (!self)
        throw std::runtime_error("session_expired");
    const QString updated = now();
    QVariantList args {
        enumCode(OrderStatus::removed), enumCode(reason), updated, enumCode(OrderStatusKitchen::removed)};
    args += restaurant_rows::keyArgs(orderId, restaurantId);
    args << enumCode(OrderStatus::removed) << enumCode(OrderStatus::canceled);
    auto writing = writeOrderRow(orderId,
        u"UPDATE pos_order SET status = ?, close_reason = ?, updated = ?, sync_date = 0, status_kitchen = ?"_s
            + restaurant_rows::whereKey(u"id"_s) + u" AND status NOT IN (?, ?)"_s,
        args);
    const int changed = co_await std::move(writing);
    if (changed == 0)
        co_return std::nullopt;
    // Opened here meanwhile: what the engine holds follows the row.
    if (self && _order && _order->id == orderId) {
        followClosedWithoutPayment(*_order, reason, updated);
        notify();
    }
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    if (self && lock)
        fireAndForget(giveBackStoredLock(orderId), u"OrderProvider giveBackStoredLock"_s);
    co_return OrderStatus::removed;
}

QCoro::Task<std::optional<OrderStatus>> OrderProvider::confirmOrder()
{
    auto preparing = prepareOpenOrderEnd();
    if (!co_await std::move(preparing))
        co_return std::nullopt;
    const QString id = _order->id;
    const QString updated = now();
    auto writing
        = writeOrderRow(id, u"UPDATE pos_order SET status = ?, updated = ?, sync_date = 0 WHERE id = ?"_s,
            {enumCode(OrderStatus::processed), updated, id});
    co_await std::move(writing);
    if (!_order || _order->id != id)
        co_return OrderStatus::processed;
    _order->status = OrderStatus::processed;
    _order->updated = updated;
    _order->syncDate = 0;

    QMap<QString, qint64> feeds;
    for (const PosOrderItem &line : std::as_const(_items)) {
        if (order_rows::isTopLevel(line) && line.statusKitchen == OrderItemStatusKitchen::none)
            feeds.insert(itemIdToString(line.getItemId(false)), 1);
    }
    if (!feeds.isEmpty()) {
        auto sending = sendToKitchen(feeds);
        co_await std::move(sending);
    }
    notify();
    auto marking = SyncProvider::skipOrder(id);
    co_await std::move(marking);
    co_return _order ? _order->status : OrderStatus::processed;
}

QCoro::Task<bool> OrderProvider::clearOrder(QString orderId)
{
    auto lockCheck = requireUnlocked(orderId);
    co_await std::move(lockCheck);
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    // What the guests paid stays as they paid it, as for every other change
    // of the lines: lines paid on their own, and every line of a split order
    // once a bill of it is paid. Judged from the rows inside the transaction
    // that deletes, so that an order that is not open here is judged alike
    // and a payment another till's round merged a moment ago counts.
    const QString updated = now();
    {
        auto marking = SyncProvider::skipOrder(orderId);
        co_await std::move(marking);
    }
    auto opening = DB::getDb();
    DbHandle db = co_await std::move(opening);
    auto writing = db.transaction([orderId, updated](DbConnection &c) -> QString {
        const QList<Row> paid = c.rawQuery(
            {orderId, enumCode(OrderItemStatus::paid), orderId, enumCode(InvoiceStatus::paid)},
            u"SELECT (SELECT COUNT(*) FROM pos_order_item WHERE order_id = ? AND status = ?) AS paid_lines, "
            u"(SELECT COUNT(*) FROM pos_invoice i JOIN pos_order o ON o.id = i.order_id WHERE i.order_id = ? "
            u"AND i.status = ? AND i.person > 0 AND o.split_person >= 2) AS paid_bills"_s);
        if (!paid.isEmpty() && paid.first().value(u"paid_bills"_s).toLongLong() > 0)
            return u"order_read_only"_s;
        if (!paid.isEmpty() && paid.first().value(u"paid_lines"_s).toLongLong() > 0)
            return u"item_paid"_s;
        OrderBatch batch;
        batch.execute(u"DELETE FROM pos_order_item WHERE order_id = ?"_s, {orderId});
        batch.execute(u"UPDATE pos_order_split SET is_deleted = 1 WHERE order_id = ?"_s, {orderId});
        batch.execute(
            u"UPDATE pos_order SET promo_id = '', promo_bonus = 0, updated = ?, sync_date = 0 WHERE id = ?"_s,
            {updated, orderId});
        batch.run(c);
        return {};
    });
    const QString refused = co_await std::move(writing);
    if (!refused.isEmpty())
        throw HandledException(refused);
    const bool open = _order && _order->id == orderId;
    if (open) {
        _order->promoId.clear();
        _order->promoBonus = 0;
        _order->updated = updated;
        _order->syncDate = 0;
        _items.clear();
        _members.clear();
        _options.clear();
        _splitRows.clear();
        _parts.clear();
        _unassigned = {};
        _total = _subtotal = _discounts = _discountsPromo = _serviceCharge = _totalDue = _overpaid = 0;
        _taxData.clear();
        _order->unprocessed = 0;
        _groupNum = 0;
        _groups.clear();
    }
    guard.release();
    if (open) {
        fireAndForget(checkPromo(), u"OrderProvider _checkPromo"_s);
        notify();
        renewLock();
    }
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    co_return true;
}

} // namespace quelby
