// The print marks of lines and orders, kept by the print queue around each
// kitchen ticket and receipt. They work on any order by id and skip the edit
// lock; the engine's mutex keeps their swap from undoing a cart write.
#include "db/db.h"
#include "orders/order_provider.h"
#include "sync/sync_provider.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

OptionMap toOptionMap(const QMap<ItemId, QList<PosOrderItem>> &options)
{
    OptionMap map;
    for (auto it = options.cbegin(); it != options.cend(); ++it)
        map[it.key()] = it.value();
    return map;
}

qint64 unprintedLines(const PosOrder &order, const QList<PosOrderItem> &lines)
{
    if (order.orderType != 1 && order.orderType != 2)
        return 0;
    return std::count_if(lines.cbegin(), lines.cend(), [](const PosOrderItem &l) { return !l.printed; });
}

} // namespace

QCoro::Task<QList<PosOrderItem>> OrderProvider::checkPrinted(QString orderId, QList<PosOrderItem> items)
{
    QList<PosOrderItem> left = items;
    auto reading = DB::query(u"pos_order_item"_s,
        {.where = u"order_id = ? AND printed = 1"_s, .whereArgs = {orderId}, .order = u"rowid"_s});
    const QList<Row> rows = co_await std::move(reading);
    // One entry per printed row: a line given twice loses only its first entry.
    for (const Row &row : rows) {
        const ItemId id = PosOrderItem::fromJsonDB(row).getItemId();
        const auto found = std::find_if(
            left.cbegin(), left.cend(), [&id](const PosOrderItem &line) { return line.getItemId() == id; });
        if (found != left.cend())
            left.erase(found);
    }
    co_return left;
}

QCoro::Task<> OrderProvider::writeLineMarks(QString orderId, QList<PosOrderItem> items,
    QMap<ItemId, QList<PosOrderItem>> options, QString set, QVariantList setArgs,
    std::function<void(PosOrderItem &)> mark)
{
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    const bool open = _order && _order->id == orderId;
    QList<PosOrderItem> lines = open ? _items : items;
    OptionMap optionMap = open ? _options : toOptionMap(options);
    const OptionMap given = toOptionMap(options);
    OrderBatch batch;
    const auto addStatement = [&](const PosOrderItem &target) {
        QVariantList args = setArgs;
        args.append(itemIdToVariant(target.getItemId()));
        batch.execute(
            u"UPDATE pos_order_item SET "_s + set + u" WHERE "_s + target.getItemIdName() + u" = ?"_s, args);
    };

    for (qsizetype g = 0; g < items.size(); ++g) {
        const PosOrderItem &line = items.at(g);
        PosOrderItem *target = nullptr;
        if (open) {
            const ItemId id = line.getItemId();
            for (PosOrderItem &candidate : lines) {
                if (candidate.getItemId() == id) {
                    target = &candidate;
                    break;
                }
            }
            if (!target)
                continue;
        } else {
            target = &lines[g];
        }
        mark(*target);
        addStatement(*target);
        for (const PosOrderItem &option : itemOptions(line, given)) {
            const auto [key, index] = itemOptionIndex(*target, option.menuId, optionMap);
            if (index < 0)
                continue;
            PosOrderItem &held = optionMap[key][index];
            mark(held);
            addStatement(held);
        }
    }

    if (!batch.isEmpty()) {
        auto writing = commit(std::move(batch), orderId);
        co_await std::move(writing);
    }
    if (_order && _order->id == orderId) {
        if (open) {
            _items = lines;
            _options = optionMap;
            updateItemMembers();
        }
        _order->unprocessed = unprintedLines(*_order, _items);
        guard.release();
        notify();
    } else {
        guard.release();
    }
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
}

QCoro::Task<> OrderProvider::printed(
    QString orderId, QList<PosOrderItem> items, QMap<ItemId, QList<PosOrderItem>> options)
{
    auto writing = writeLineMarks(std::move(orderId), std::move(items), std::move(options),
        u"printed = 1, sent_to_print = 0"_s, {}, [](PosOrderItem &line) {
            line.printed = true;
            line.sentToPrint = false;
        });
    co_await std::move(writing);
}

QCoro::Task<> OrderProvider::sentToPrint(
    QString orderId, QList<PosOrderItem> items, QMap<ItemId, QList<PosOrderItem>> options, bool value)
{
    auto writing = writeLineMarks(std::move(orderId), std::move(items), std::move(options),
        u"sent_to_print = ?"_s, {value ? 1 : 0}, [value](PosOrderItem &line) { line.sentToPrint = value; });
    co_await std::move(writing);
}

QCoro::Task<> OrderProvider::orderPrinted(QString orderId)
{
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    const QString time = now();
    // Only the first print is recorded, in the database and in memory alike.
    auto writing = DB::rawUpdate(
        u"UPDATE pos_order SET printed = ?, updated = ?, sync_date = 0 WHERE id = ? AND printed = ''"_s,
        {time, time, orderId});
    const int changed = co_await std::move(writing);
    if (_order && _order->id == orderId) {
        if (changed > 0) {
            _order->updated = time;
            _order->syncDate = 0;
        }
        if (_order->printed.isEmpty())
            _order->printed = time;
        notify();
    }
    auto markingAfter = SyncProvider::skipOrder(orderId);
    co_await std::move(markingAfter);
}

} // namespace quelby
