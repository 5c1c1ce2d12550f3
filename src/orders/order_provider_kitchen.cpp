// Sending chosen lines of the open order to the kitchen.
#include "helpers/exceptions.h"
#include "orders/order_provider.h"
#include "orders/order_rows.h"
#include "stores/kitchen_ticket_journal.h"
#include "sync/sync_provider.h"

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

bool countsUnprocessed(const PosOrder &order)
{
    return order.orderType == 1 || order.orderType == 2;
}

// The serving a selection gives a line: under its server identity, else
// under its identity; nothing when the line is not chosen.
std::optional<qint64> servingOf(const PosOrderItem &line, const QMap<QString, qint64> &feeds)
{
    auto it = feeds.constFind(itemIdToString(line.getItemId(false)));
    if (it != feeds.constEnd())
        return it.value();
    it = feeds.constFind(itemIdToString(line.getItemId()));
    if (it != feeds.constEnd())
        return it.value();
    return std::nullopt;
}

} // namespace

QCoro::Task<bool> OrderProvider::sendToKitchen(
    QMap<QString, qint64> feeds, bool served, bool duplicateReceipt)
{
    QMap<QString, qint64> cooked;
    QMap<QString, qint64> delivered;
    (served ? delivered : cooked) = std::move(feeds);
    auto sending = dispatchToKitchen(std::move(cooked), std::move(delivered), duplicateReceipt, false);
    const std::optional<QList<PosOrderItem>> sent = co_await std::move(sending);
    co_return sent.has_value();
}

QCoro::Task<std::optional<QList<PosOrderItem>>> OrderProvider::dispatchToKitchen(
    QMap<QString, qint64> feeds, QMap<QString, qint64> served, bool duplicateReceipt, bool sentToPrint)
{
    if (!_session || !_order)
        co_return std::nullopt;
    auto lockCheck = requireUnlocked();
    co_await std::move(lockCheck);
    if (feeds.isEmpty() && served.isEmpty())
        co_return std::nullopt;
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    if (!ownsOpenOrder())
        co_return std::nullopt;

    // A line already in the kitchen is never sent twice; nothing is written.
    for (const PosOrderItem &line : std::as_const(_items)) {
        if ((servingOf(line, feeds) || servingOf(line, served))
            && line.statusKitchen != OrderItemStatusKitchen::none)
            throw HandledException(u"item_not_found"_s);
    }

    QList<PosOrderItem> lines = _items;
    OptionMap optionMap = _options;
    const QString orderId = _order->id;
    const QString time = now();
    const bool counted = countsUnprocessed(*_order);
    qint64 unprocessed = 0;
    QList<ItemId> sentIds;
    OrderBatch batch;

    // A line whose ticket goes to the print queue is marked printed by the
    // queue once the ticket is out: marked now, the queue would find it
    // printed already and drop the ticket.
    const bool markPrinted = !duplicateReceipt && !sentToPrint;
    const QString device = _session->deviceId;
    const auto markLine = [&](PosOrderItem &line, qint64 serving, bool atTable) {
        const OrderItemStatusKitchen status
            = atTable ? OrderItemStatusKitchen::delivered : OrderItemStatusKitchen::isNew;
        if (markPrinted)
            line.printed = true;
        if (sentToPrint)
            line.sentToPrint = true;
        line.statusKitchen = status;
        line.kitchenStartDate = time;
        line.kitchenFeed = serving;
        if (atTable)
            line.kitchenEndDate = time;
        QString sql
            = u"UPDATE pos_order_item SET status_kitchen = ?, kitchen_start_date = ?, kitchen_feed = ?"_s;
        QVariantList args {enumCode(status), time, serving};
        if (atTable) {
            sql += u", kitchen_end_date = ?"_s;
            args.append(time);
        }
        if (markPrinted)
            sql += u", printed = 1"_s;
        if (sentToPrint)
            sql += u", sent_to_print = 1"_s;
        sql += order_rows::keyCondition(line);
        args.append(order_rows::keyValues(line));
        batch.execute(sql, args);
        // Written down with the mark: at its next start this terminal knows
        // which queued lines were its own, and a failed line sent again is
        // no longer shown as failed.
        const KitchenTicketJournal::Statement journal = sentToPrint
            ? KitchenTicketJournal::record(device, orderId, line, KitchenTicketState::queued)
            : KitchenTicketJournal::forget(orderId, line);
        batch.execute(journal.sql, journal.args);
    };

    for (PosOrderItem &line : lines) {
        std::optional<qint64> serving = servingOf(line, feeds);
        const bool atTable = !serving && servingOf(line, served).has_value();
        if (atTable)
            serving = servingOf(line, served);
        if (!serving) {
            if (counted && !line.printed)
                ++unprocessed;
            continue;
        }
        markLine(line, *serving, atTable);
        sentIds.append(line.getItemId());
        // Option lines follow their line, filed under either of its keys.
        const auto markOptions = [&](const ItemId &key) {
            auto it = optionMap.find(key);
            if (it == optionMap.end())
                return;
            for (PosOrderItem &option : it->second)
                markLine(option, *serving, atTable);
        };
        const ItemId id = line.getItemId();
        const ItemId server = line.getItemId(false);
        markOptions(id);
        if (server != id)
            markOptions(server);
    }

    QList<PosOrderItem> sent;
    // A selection that names no line writes nothing, and the order in memory
    // keeps the kitchen status its row keeps.
    if (!batch.isEmpty()) {
        batch.execute(u"UPDATE pos_order SET status_kitchen = ? WHERE id = ?"_s,
            {enumCode(OrderStatusKitchen::processing), orderId});
        auto writing = commit(std::move(batch), orderId);
        co_await std::move(writing);
        if (_order && _order->id == orderId) {
            _items = lines;
            _options = optionMap;
            updateItemMembers();
            _order->statusKitchen = OrderStatusKitchen::processing;
        }
        for (const PosOrderItem &line : std::as_const(lines)) {
            if (sentIds.contains(line.getItemId()))
                sent.append(line);
        }
    }
    if (_order && _order->id == orderId)
        _order->unprocessed = counted ? unprocessed : 0;
    guard.release();

    notify();
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    renewLock();
    co_return sent;
}

} // namespace quelby
