// Edits of a single field of an order's row: its table, comment, waiter and
// guest count. They work on any order by id; the open one is patched too.
#include "db/db.h"
#include "orders/order_provider.h"
#include "sync/sync_provider.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quelby {

// Changes one column of an order's row and carries the change over to _order when that order is
// the open one. Each update method first awaits the lock check, then gives writeOrderColumn an
// UPDATE, a value and a patch. The table and waiter edits also pass a condition that must find the
// order in the session's restaurant, and fail otherwise; the comment and guest count edits pass
// none and answer the number of rows written. notify and renewLock come after writeOrderColumn has
// returned, and skipOrder is awaited both before and after the write.
QCoro::Task<int> OrderProvider::writeOrderColumn(QString orderId, QString sql, QVariant value,
    std::function<void(PosOrder &)> patch, QString existsWhere, QVariantList existsArgs)
{
    // The existence check, the write and the patch of the open order are one
    // step under the mutex: a change that holds the mutex next (and may write
    // from the order in memory) sees this edit already in place.
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    if (!existsWhere.isEmpty()) {
        auto checking = requireOrder(existsWhere, existsArgs);
        co_await std::move(checking);
    }
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    const QString updated = now();
    // The arguments are bound by position, so an UPDATE passed in must have its placeholders in
    // this order: the value, the updated time, the order id. The same time goes into _order below,
    // so row and memory agree.
    auto writing = DB::rawUpdate(sql, {value, updated, orderId});
    const int changed = co_await std::move(writing);
    // The order is compared again after the write because another one may have been opened during
    // the waits; the patch then has nothing to apply to.
    if (changed > 0 && _order && _order->id == orderId) {
        patch(*_order);
        _order->updated = updated;
        _order->syncDate = 0;
    }
    co_return changed;
}

bool OrderProvider::isOpen(const QString &orderId) const
{
    return _order && _order->id == orderId;
}

// The check leaves its answer in _locked, which is read straight after the wait; a locked order
// ends the edit by exception before anything is written.
QCoro::Task<> OrderProvider::requireUnlocked(QString orderId)
{
    auto lockCheck = checkIsLocked(orderId);
    co_await std::move(lockCheck);
    if (_locked)
        throw std::runtime_error("order_locked");
}

QCoro::Task<> OrderProvider::requireOrder(QString where, QVariantList args)
{
    auto reading = DB::query(u"pos_order"_s, {.columns = {u"id"_s}, .where = where, .whereArgs = args});
    const QList<Row> rows = co_await std::move(reading);
    if (rows.isEmpty())
        throw std::runtime_error("order_not_found");
}

// orderType is a condition here, not a new value: the UPDATE sets table_id alone, and an order of
// another type, or one whose status has reached paid, ends in order_not_found.
QCoro::Task<QString> OrderProvider::updateOrderTableId(QString orderId, QString tableId, qint64 orderType)
{
    if (!_session)
        throw std::runtime_error("session_expired");
    auto lockCheck = requireUnlocked(orderId);
    co_await std::move(lockCheck);
    // The lock check may wait on the server; a sign-out meanwhile leaves no
    // restaurant to look the order up in.
    if (!_session)
        throw std::runtime_error("session_expired");
    // The patch captures the parameters by reference. They live in this coroutine's frame, which
    // stays in place until the write has been awaited.
    auto writing = writeOrderColumn(orderId,
        u"UPDATE pos_order SET table_id = ?, updated = ?, sync_date = 0 WHERE id = ?"_s, tableId,
        [&](PosOrder &order) {
            order.tableId = tableId;
            order.orderType = orderType;
        },
        u"restaurant_id = ? AND id = ? AND order_type = ? AND status < ?"_s,
        {_session->restaurantId, orderId, orderType, enumCode(OrderStatus::paid)});
    co_await std::move(writing);
    if (isOpen(orderId)) {
        auto loading = getSimilar();
        co_await std::move(loading);
        notify();
        renewLock();
    }
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    co_return orderId;
}

// An unknown id raises no error here: the UPDATE touches no row, 0 is returned, and notify and
// renewLock are skipped.
QCoro::Task<int> OrderProvider::updateOrderComment(QString orderId, QString comment)
{
    auto lockCheck = requireUnlocked(orderId);
    co_await std::move(lockCheck);
    auto writing = writeOrderColumn(orderId,
        u"UPDATE pos_order SET comment = ?, updated = ?, sync_date = 0 WHERE id = ?"_s, comment,
        [&](PosOrder &order) { order.comment = comment; });
    const int changed = co_await std::move(writing);
    if (changed > 0 && isOpen(orderId)) {
        notify();
        renewLock();
    }
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    co_return changed;
}

QCoro::Task<QString> OrderProvider::updateOrderWaiter(QString orderId, QString userId)
{
    if (!_session)
        throw std::runtime_error("session_expired");
    auto lockCheck = requireUnlocked(orderId);
    co_await std::move(lockCheck);
    if (!_session)
        throw std::runtime_error("session_expired");
    auto writing = writeOrderColumn(orderId,
        u"UPDATE pos_order SET user_id = ?, updated = ?, sync_date = 0 WHERE id = ?"_s, userId,
        [&](PosOrder &order) { order.userId = userId; }, u"restaurant_id = ? AND id = ?"_s,
        {_session->restaurantId, orderId});
    co_await std::move(writing);
    if (isOpen(orderId)) {
        notify();
        renewLock();
    }
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    co_return orderId;
}

QCoro::Task<int> OrderProvider::updateOrderGuestCount(QString orderId, qint64 guestCount)
{
    auto lockCheck = requireUnlocked(orderId);
    co_await std::move(lockCheck);
    auto writing = writeOrderColumn(orderId,
        u"UPDATE pos_order SET guest_count = ?, updated = ?, sync_date = 0 WHERE id = ?"_s, guestCount,
        [&](PosOrder &order) { order.guestCount = guestCount; });
    const int changed = co_await std::move(writing);
    if (changed > 0 && isOpen(orderId)) {
        notify();
        renewLock();
    }
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    co_return changed;
}

} // namespace quelby
