// The print marks of lines and orders, kept by the print queue around each
// kitchen ticket and receipt. They work on any order by id and skip the edit
// lock; the engine's mutex keeps their swap from undoing a cart write.
#include "db/db.h"
#include "orders/order_provider.h"
#include "orders/order_rows.h"
#include "stores/kitchen_ticket_journal.h"
#include "sync/sync_provider.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Only the container changes: each key keeps its whole list of options, so the itemOptions and
// itemOptionIndex lookups below can run on a ticket's options as well as on the open order's.
OptionMap toOptionMap(const QMap<ItemId, QList<PosOrderItem>> &options)
{
    OptionMap map;
    for (auto it = options.cbegin(); it != options.cend(); ++it)
        map[it.key()] = it.value();
    return map;
}

// Counts line entries, not their quantities, and looks at no options. Order types other than 1 and
// 2 report 0 however many lines are unprinted.
qint64 unprintedLines(const PosOrder &order, const QList<PosOrderItem> &lines)
{
    if (order.orderType != 1 && order.orderType != 2)
        return 0;
    return std::count_if(lines.cbegin(), lines.cend(), [](const PosOrderItem &l) { return !l.printed; });
}

// The line or option line of the open order with this identity.
PosOrderItem *heldLine(QList<PosOrderItem> &lines, OptionMap &options, const QString &item)
{
    // Identities are compared in their text form because the print marks carry them as strings.
    const auto same = [&item](const PosOrderItem &line) { return itemIdToString(line.getItemId()) == item; };
    for (PosOrderItem &line : lines) {
        if (same(line))
            return &line;
    }
    for (auto &[key, list] : options) {
        for (PosOrderItem &option : list) {
            if (same(option))
                return &option;
        }
    }
    // The pointer returned above points into the list passed in, so it holds only until that list
    // is changed. Null means that the line is in neither container.
    return nullptr;
}

} // namespace

// Returns the entries still to be printed, by starting from all of them and striking out the
// printed ones. With lines A and B, where A is marked as printed on printer 2 only, printer 3 gets
// both back, while printer 2, or a call with printer 0, gets B alone.
QCoro::Task<QList<PosOrderItem>> OrderProvider::checkPrinted(
    QString orderId, QList<PosOrderItem> items, qint64 printer)
{
    QList<PosOrderItem> left = items;
    auto reading = DB::query(u"pos_order_item"_s,
        {.where = u"order_id = ? AND printed = 1"_s, .whereArgs = {orderId}, .order = u"rowid"_s});
    const QList<Row> rows = co_await std::move(reading);
    KitchenPrintMarks::OrderMarks marks;
    // Without a printer id the marks stay empty, so the loop below takes each printed row as done
    // whatever printer it came from.
    if (printer > 0) {
        auto marking = KitchenPrintMarks::read(orderId);
        marks = co_await std::move(marking);
    }
    // One entry per printed row: a line given twice loses only its first entry.
    for (const Row &row : rows) {
        const ItemId id = PosOrderItem::fromJsonDB(row).getItemId();
        // Printed here, but on other printers only: this printer's ticket
        // still owes it to its kitchen.
        const auto printers = marks.printers.constFind(itemIdToString(id));
        // A printed row without an entry in the marks passes this test and counts as printed for
        // the asked printer too.
        if (printers != marks.printers.cend() && !printers->contains(printer))
            continue;
        // A printed row whose line is not among the given items finds nothing here and changes
        // nothing.
        const auto found = std::find_if(
            left.cbegin(), left.cend(), [&id](const PosOrderItem &line) { return line.getItemId() == id; });
        if (found != left.cend())
            left.erase(found);
    }
    co_return left;
}

// The shared path of printed, sentToPrint and ticketFailed. The SQL in set and the mark callback
// must describe the same change, since one goes to the rows and the other to the lines in memory.
// The journal callback adds its statements to the same batch, so they are committed together with
// the line update.
QCoro::Task<> OrderProvider::writeLineMarks(QString orderId, QList<PosOrderItem> items,
    QMap<ItemId, QList<PosOrderItem>> options, QString set, QVariantList setArgs,
    std::function<void(PosOrderItem &)> mark, std::function<void(OrderBatch &, const PosOrderItem &)> journal)
{
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    const bool open = _order && _order->id == orderId;
    // All changes are made on these copies. The members are replaced only after the commit has
    // been awaited, so nobody reads half-marked lines in between.
    QList<PosOrderItem> lines = open ? _items : items;
    OptionMap optionMap = open ? _options : toOptionMap(options);
    // Keeps the options as the ticket had them. For an open order optionMap holds the cart's
    // options, which may have changed since the ticket was made.
    const OptionMap given = toOptionMap(options);
    OrderBatch batch;
    const auto addStatement = [&](const PosOrderItem &target) {
        // A print task's copy of a line may not carry its restaurant: the
        // session's, whose order is being printed.
        PosOrderItem scoped = target;
        if (scoped.restaurantId.isEmpty() && _session)
            scoped.restaurantId = _session->restaurantId;
        // The order matters: the placeholders of set come before those of the key condition in the
        // statement, so the key values go last.
        QVariantList args = setArgs;
        args.append(order_rows::keyValues(scoped));
        batch.execute(u"UPDATE pos_order_item SET "_s + set + order_rows::keyCondition(scoped), args);
        if (journal)
            journal(batch, target);
    };

    // Walked by index because, for an order that is not open, lines is a plain copy of items and
    // the same position names the same line.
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
            // The line is no longer in the cart under this identity, so neither it nor its options
            // are marked in this loop.
            if (!target)
                continue;
        } else {
            target = &lines[g];
        }
        // Marked before the statement is added, so the journal callback sees the line with its new
        // flags.
        mark(*target);
        addStatement(*target);
        for (const PosOrderItem &option : itemOptions(line, given)) {
            // The option is looked up on the line as it is held now. A negative index means that
            // the line no longer has it, and there is nothing to mark.
            const auto [key, index] = itemOptionIndex(*target, option.menuId, optionMap);
            if (index < 0)
                continue;
            PosOrderItem &held = optionMap[key][index];
            mark(held);
            addStatement(held);
        }
    }

    // A line of the ticket split while the ticket waited (a promotion
    // binding part of its units): its marks reach every part, options
    // included, however many times it was cut.
    QStringList ticketLines;
    for (const PosOrderItem &line : items) {
        ticketLines.append(itemIdToString(line.getItemId()));
        for (const PosOrderItem &option : itemOptions(line, given))
            ticketLines.append(itemIdToString(option.getItemId()));
    }
    // Read while the batch is still uncommitted, so the result does not reflect the statements
    // gathered above.
    auto reading = KitchenPrintMarks::read(orderId);
    const KitchenPrintMarks::OrderMarks marks = co_await std::move(reading);
    for (const KitchenPrintMarks::Part &part : marks.partsOf(ticketLines)) {
        // No lines of this order are loaded to search, so the part is rebuilt from what the marks
        // stored about it.
        if (!open) {
            PosOrderItem stored = part.line();
            mark(stored);
            addStatement(stored);
            continue;
        }
        if (PosOrderItem *held = heldLine(lines, optionMap, part.item)) {
            mark(*held);
            addStatement(*held);
        }
    }

    if (!batch.isEmpty()) {
        auto writing = commit(std::move(batch), orderId);
        co_await std::move(writing);
    }
    // Asked again because the order may have been switched during the awaits. If it was open at
    // the start and is gone now, the copies are dropped. If it was opened meanwhile, lines is only
    // the ticket's copy and must not replace the cart, so just the count of unprinted lines is
    // renewed.
    if (_order && _order->id == orderId) {
        if (open) {
            _items = lines;
            _options = optionMap;
            updateItemMembers();
        }
        _order->unprocessed = unprintedLines(*_order, _items);
        // Released before notify, so that listeners run without the mutex held.
        guard.release();
        notify();
    } else {
        guard.release();
    }
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
}

QCoro::Task<> OrderProvider::printed(
    QString orderId, QList<PosOrderItem> items, QMap<ItemId, QList<PosOrderItem>> options, qint64 printer)
{
    // Copied first because orderId is moved from in the same argument list that builds the journal
    // callback, and C++ does not fix the order in which arguments are evaluated.
    const QString order = orderId;
    auto writing = writeLineMarks(
        std::move(orderId), std::move(items), std::move(options), u"printed = 1, sent_to_print = 0"_s, {},
        [](PosOrderItem &line) {
            line.printed = true;
            line.sentToPrint = false;
        },
        [order, printer](OrderBatch &batch, const PosOrderItem &line) {
            // Printer ids start above zero. Without one, the queued entry is still forgotten but
            // no mark is tied to a printer.
            if (printer > 0) {
                const KitchenTicketJournal::Statement done
                    = KitchenPrintMarks::ticketPrinted(order, line, printer);
                batch.execute(done.sql, done.args);
            }
            const KitchenTicketJournal::Statement forget = KitchenTicketJournal::forgetQueued(order, line);
            batch.execute(forget.sql, forget.args);
            if (printer > 0) {
                const KitchenTicketJournal::Statement noted
                    = KitchenPrintMarks::printedOn(order, line, printer);
                batch.execute(noted.sql, noted.args);
            }
        });
    co_await std::move(writing);
}

// Sets or takes back the waiting flag without touching printed, so a line that was printed before
// stays so while it is queued again.
QCoro::Task<> OrderProvider::sentToPrint(
    QString orderId, QList<PosOrderItem> items, QMap<ItemId, QList<PosOrderItem>> options, bool value)
{
    const QString order = orderId;
    // Taken before the first await and captured by value, so a session that changes during the
    // write does not alter the record. It is empty without a session.
    const QString device = _session ? _session->deviceId : QString();
    auto writing = writeLineMarks(
        std::move(orderId), std::move(items), std::move(options), u"sent_to_print = ?"_s, {value ? 1 : 0},
        [value](PosOrderItem &line) { line.sentToPrint = value; },
        [order, device, value](OrderBatch &batch, const PosOrderItem &line) {
            // Taking the flag back drops the journal entry instead of recording another state.
            const KitchenTicketJournal::Statement journal = value
                ? KitchenTicketJournal::record(device, order, line, KitchenTicketState::queued)
                : KitchenTicketJournal::forget(order, line);
            batch.execute(journal.sql, journal.args);
        });
    co_await std::move(writing);
}

// The printed column is left as it was, so checkPrinted still returns lines that have not been
// printed before.
QCoro::Task<> OrderProvider::ticketFailed(QString orderId, QList<PosOrderItem> items,
    QMap<ItemId, QList<PosOrderItem>> options, bool uncertain, qint64 printer)
{
    const QString order = orderId;
    const QString device = _session ? _session->deviceId : QString();
    const KitchenTicketState state = uncertain ? KitchenTicketState::uncertain : KitchenTicketState::failed;
    // Bound once for each CASE in the statement. An SQL update reads the old row in all its
    // expressions, so changing status_kitchen in the same statement does not upset the other two
    // tests.
    const qint64 isNew = enumCode(OrderItemStatusKitchen::isNew);
    // A line the kitchen has not taken up goes back to unsent, as if the
    // kitchen form had never sent it; one the kitchen is working on keeps
    // its status.
    auto writing = writeLineMarks(
        std::move(orderId), std::move(items), std::move(options),
        u"sent_to_print = 0, "
        "kitchen_start_date = CASE WHEN status_kitchen = ? THEN '' ELSE kitchen_start_date END, "
        "kitchen_feed = CASE WHEN status_kitchen = ? THEN 0 ELSE kitchen_feed END, "
        "status_kitchen = CASE WHEN status_kitchen = ? THEN ? ELSE status_kitchen END"_s,
        {isNew, isNew, isNew, enumCode(OrderItemStatusKitchen::none)},
        [](PosOrderItem &line) {
            line.sentToPrint = false;
            // Here the status is tested once, before it is overwritten, which gives the memory
            // copy the same result as the three CASE expressions.
            if (line.statusKitchen == OrderItemStatusKitchen::isNew) {
                line.statusKitchen = OrderItemStatusKitchen::none;
                line.kitchenStartDate.clear();
                line.kitchenFeed = 0;
            }
        },
        [order, device, state, printer](OrderBatch &batch, const PosOrderItem &line) {
            const KitchenTicketJournal::Statement record
                = KitchenTicketJournal::record(device, order, line, state);
            batch.execute(record.sql, record.args);
            if (printer > 0) {
                const KitchenTicketJournal::Statement ended
                    = KitchenPrintMarks::ticketEnded(order, line, printer, state);
                // The end of this printer's ticket goes into the batch before the statement that
                // works out the worst of the tickets, so that one runs on the new state.
                batch.execute(ended.sql, ended.args);
                const KitchenTicketJournal::Statement worst = KitchenPrintMarks::worstOfTickets(order, line);
                batch.execute(worst.sql, worst.args);
            }
        });
    co_await std::move(writing);
}

// The condition on an empty printed column makes the first print win: printed at 10:00 and again
// at 10:30, the second update changes no row and 10:00 stays.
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
        // No changed row means the stored order was already printed, so its update time and sync
        // date are left alone in memory as well.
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
