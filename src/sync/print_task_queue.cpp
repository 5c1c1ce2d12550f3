#include "sync/print_task_queue.h"

#include "db/db.h"
#include "db/db_connection.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "models/helpers/print_task.h"
#include "models/helpers/print_task_online.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "network/network.h"
#include "network/order_api.h"
#include "stores/kitchen_ticket_journal.h"

#include <QPointer>

#include <stdexcept>

namespace quelby {

using namespace Qt::StringLiterals;

namespace {

// The order a task is about: a local order's id, a server order's id, or
// empty for a report or a drawer opening without one.
QString orderIdOf(const PrintTaskBase &task)
{
    if (const auto *local = dynamic_cast<const PrintTask *>(&task))
        return local->orderId;
    if (const auto *online = dynamic_cast<const PrintTaskOnline *>(&task))
        return online->orderId;
    return {};
}

} // namespace

PrintTaskQueue::Backend PrintTaskQueue::Backend::network()
{
    return Backend {
        .checkOnline = [] { return Network::checkInternetConnection(); },
        .getOrderTbai
        = [](QString restaurantId,
              OrderTbaiRequest request) { return OrderApi::getOrderTbai(restaurantId, request); },
        .getOrder = [](QString orderId) { return OrderApi::getOrder(orderId); },
    };
}

PrintTaskQueue::PrintTaskQueue(
    StoreContext context, std::chrono::milliseconds interval, Backend backend, QObject *parent)
    : QObject(parent)
    , _context(std::move(context))
    , _backend(std::move(backend))
{
    _timer.setInterval(interval);
    connect(&_timer, &QTimer::timeout, this,
        [this] { fireAndForget(printOrders(), u"PrintTaskQueue printOrders error"_s); });
    // A new queue holds no ticket yet: any line still waiting for one lost it
    // when the queue before this one went (the program ended or was killed).
    // Before the database is opened there is nothing to look at.
    if (!DB::documentsPath().isEmpty() && !DB::openFailed()) {
        fireAndForget(
            [](QPointer<PrintTaskQueue> self, QString now) -> QCoro::Task<> {
                auto releasing = releaseLostTickets(now);
                const QList<LostTicket> released = co_await std::move(releasing);
                // The job is issued here, ahead of any later kitchen mark, but
                // it can end before the constructor returns; the news goes out
                // from the event loop, once anyone can be listening, and stays
                // for a listener that comes later.
                if (self) {
                    QMetaObject::invokeMethod(
                        self,
                        [self, released] {
                            if (!self)
                                return;
                            self->_lostTickets = released;
                            emit self->lostTicketsReleased(released);
                        },
                        Qt::QueuedConnection);
                }
            }(this, _context.nowText()),
            u"PrintTaskQueue releaseLostTickets error"_s);
    }
}

QCoro::Task<QList<LostTicket>> PrintTaskQueue::releaseLostTickets(QString now)
{
    // Only the lines this terminal queued itself, as its own journal (never
    // synchronised) records them: another terminal's line carries the same
    // mark through the synchronisation while that terminal prints it, and is
    // left alone. A line still marked sent to print and not printed lost its
    // ticket with the queue before this one; whether the printer took it
    // before the program ended cannot be known, so it counts as perhaps
    // printed. Still new, it becomes unsent again (the kitchen form offers
    // it, marked); taken up by the kitchen, it keeps its status and only
    // loses the mark. Its order goes to the server again with the change.
    auto releasing = storeTransaction([now](DbConnection &db) {
        QList<LostTicket> released;
        const qint64 isNew = enumCode(OrderItemStatusKitchen::isNew);
        const qint64 none = enumCode(OrderItemStatusKitchen::none);
        for (const KitchenTicketLine &line : KitchenTicketJournal::read(db)) {
            const QString where = u" WHERE order_id = ? AND "_s + line.column + u" = ?"_s;
            const QVariantList args {line.orderId,
                line.column == u"id"_s ? QVariant(line.item.toLongLong()) : QVariant(line.item)};
            // Each printer's ticket of the line: one still queued was lost
            // with the queue, also when another printer printed the line
            // already (the kill came between the two tickets).
            const QMap<qint64, KitchenTicketState> tickets = KitchenPrintMarks::tickets(db, line);
            QList<qint64> lostOn;
            bool troubled = false;
            for (auto it = tickets.cbegin(); it != tickets.cend(); ++it) {
                if (it.value() == KitchenTicketState::queued)
                    lostOn.append(it.key());
                else
                    troubled = true;
            }
            if (line.state != KitchenTicketState::queued && lostOn.isEmpty()) {
                // A failed or uncertain line stays marked while the kitchen
                // form can still offer it: not printed, or printed by
                // another printer than the one whose ticket failed.
                const QList<Row> open = db.rawQuery(args + QVariantList {none},
                    u"SELECT 1 FROM pos_order_item"_s + where + u" AND status_kitchen = ?"_s
                        + (troubled ? QString() : u" AND IFNULL(printed, 0) = 0"_s) + u" LIMIT 1"_s);
                if (open.isEmpty())
                    KitchenTicketJournal::forget(db, line);
                continue;
            }
            const int lost = db.rawUpdate(
                u"UPDATE pos_order_item SET sent_to_print = 0, "
                "kitchen_start_date = CASE WHEN status_kitchen = ? THEN '' "
                "ELSE kitchen_start_date END, "
                "kitchen_feed = CASE WHEN status_kitchen = ? THEN 0 ELSE kitchen_feed END, "
                "status_kitchen = CASE WHEN status_kitchen = ? THEN ? ELSE status_kitchen END"_s
                    + where
                    + (lostOn.isEmpty() ? u" AND sent_to_print = 1 AND IFNULL(printed, 0) = 0"_s : QString()),
                QVariantList {isNew, isNew, isNew, none} + args);
            if (lost == 0) {
                KitchenTicketJournal::forget(db, line);
                continue;
            }
            KitchenTicketJournal::setState(db, line, KitchenTicketState::uncertain);
            for (const qint64 printer : std::as_const(lostOn))
                KitchenPrintMarks::setTicketState(db, line, printer, KitchenTicketState::uncertain);
            const auto known = std::find_if(released.begin(), released.end(),
                [&line](const LostTicket &ticket) { return ticket.orderId == line.orderId; });
            if (known != released.end()) {
                known->lines += lost;
                continue;
            }
            db.rawUpdate(
                u"UPDATE pos_order SET updated = ?, sync_date = 0 WHERE id = ?"_s, {now, line.orderId});
            const QList<Row> order
                = db.rawQuery({line.orderId}, u"SELECT code, table_id FROM pos_order WHERE id = ?"_s);
            released.append({.orderId = line.orderId,
                .code = order.isEmpty() ? QString() : order.first().value(u"code"_s).toString(),
                .tableId = order.isEmpty() ? QString() : order.first().value(u"table_id"_s).toString(),
                .lines = lost});
        }
        KitchenPrintMarks::pruneTickets(db);
        KitchenPrintMarks::prune(db);
        return released;
    });
    const QList<LostTicket> released = co_await std::move(releasing);
    int lines = 0;
    for (const LostTicket &ticket : released)
        lines += ticket.lines;
    if (lines > 0) {
        logi(u"PrintTaskQueue released lines whose kitchen ticket was lost: "_s + QString::number(lines)
            + u" of "_s + QString::number(released.size()) + u" orders"_s);
    }
    co_return released;
}

void PrintTaskQueue::addOrderToPrint(PrintTaskPtr task)
{
    if (!task || _stopped)
        return;
    recordTicket(*task);
    _queue.append(task);
    fireAndForget(printOrders(), u"PrintTaskQueue printOrders error"_s);
    if (!_timer.isActive())
        _timer.start();

    // Only a local-kind task (not a report, not an online kitchen ticket) can
    // wait for an identifier; its fetch starts now and runs beside the passes.
    const auto *local = dynamic_cast<const PrintTask *>(task.get());
    if (local == nullptr || !local->needTbaiRequest())
        return;
    if (local->isOnline) {
        fireAndForget(
            getOrderTbaiOnline(local->id, local->orderId), u"SyncProvider getOrderTbaiOnline error"_s);
    } else {
        auto fetch = [](QPointer<PrintTaskQueue> self, QString taskId, QString orderId,
                         std::optional<FiscalData> fiscal) -> QCoro::Task<> {
            if (!self)
                co_return;
            QCoro::Task<std::optional<OrderTbaiResponse>> asking
                = self->getOrderTbai(std::move(taskId), std::move(orderId), std::move(fiscal));
            co_await asking;
        };
        fireAndForget(
            fetch(this, local->id, local->orderId, local->fiscalData), u"SyncProvider getOrderTbai error"_s);
    }
}

QCoro::Task<> PrintTaskQueue::printOrders()
{
    if (_queue.isEmpty()) {
        _timer.stop();
        co_return;
    }
    if (_isPrinting)
        co_return;

    PrintTaskPtr head = _queue.first();
    if (!head->needTbaiRequest()) {
        handOut(head);
        co_return;
    }

    if (!head->isOnline) {
        // The identifier may have reached the stored order by another road
        // (a request that did not match this task, a synchronisation).
        QCoro::Task<QList<Row>> reading = DB::query(u"pos_order"_s,
            {.where = u"id = ? AND tbai_id <> ''"_s, .whereArgs = {orderIdOf(*head)}, .limit = 1});
        QPointer<PrintTaskQueue> self(this);
        const QList<Row> rows = co_await reading;
        // The queue may have moved (or gone) while the read ran: work on it as
        // it stands.
        if (!self || _queue.isEmpty() || _isPrinting)
            co_return;
        head = _queue.first();
        if (!rows.isEmpty() && orderIdOf(*head) == rows.first().value(u"id"_s).toString()) {
            head->setOrder(PosOrder::fromJsonDB(rows.first()));
            handOut(head);
            co_return;
        }
        if (!head->needTbaiRequest()) {
            handOut(head);
            co_return;
        }
    }

    if (head->attempts <= kMaxHeldPasses && head->error.isEmpty()) {
        ++head->attempts;
        for (const PrintTaskPtr &task : std::as_const(_queue)) {
            if (task->taskType == PrintTaskType::kitchen || !task->enableTbai) {
                handOut(task);
                break;
            }
        }
        co_return;
    }
    if (head->error.isEmpty())
        head->error = kNoTbai;
    handOut(head);
}

void PrintTaskQueue::recordTicket(const PrintTaskBase &task)
{
    const auto *kitchen = dynamic_cast<const PrintTask *>(&task);
    if (kitchen == nullptr || kitchen->taskType != PrintTaskType::kitchen || kitchen->isOnline
        || kitchen->isAll || kitchen->printerNum < 1 || kitchen->items.isEmpty()
        || DB::documentsPath().isEmpty() || DB::openFailed())
        return;
    QList<PosOrderItem> lines;
    for (const PosOrderItem &line : kitchen->items) {
        lines.append(line);
        QList<ItemId> keys {line.getItemId()};
        if (line.getItemId(false) != keys.first())
            keys.append(line.getItemId(false));
        for (const ItemId &key : std::as_const(keys))
            lines.append(kitchen->options.value(key));
    }
    // Issued before the ticket can print: the database runs its jobs in
    // order, so this is written before any mark a ticket of the queue makes.
    fireAndForget(
        [](QString orderId, QList<PosOrderItem> lines, qint64 printer) -> QCoro::Task<> {
            auto writing = storeTransaction([orderId, lines, printer](DbConnection &db) {
                KitchenPrintMarks::recordTicket(db, orderId, lines, printer);
                return true;
            });
            co_await std::move(writing);
        }(kitchen->orderId, std::move(lines), kitchen->printerNum),
        u"PrintTaskQueue recordTicket error"_s);
}

void PrintTaskQueue::printDone(const PrintTaskBase &task)
{
    const QString id = task.id;
    _queue.removeIf([&id](const PrintTaskPtr &queued) { return queued->id == id; });
    _isPrinting = false;
}

void PrintTaskQueue::handOut(const PrintTaskPtr &task)
{
    _isPrinting = true;
    emit printTask(task);
}

void PrintTaskQueue::clear()
{
    _queue.clear();
}

void PrintTaskQueue::stop()
{
    _stopped = true;
    _timer.stop();
}

PrintTaskPtr PrintTaskQueue::matchingTask(const QString &taskId, const QString &orderId) const
{
    for (const PrintTaskPtr &task : _queue) {
        if (!taskId.isEmpty() && task->id == taskId)
            return task;
        if (task->taskType == PrintTaskType::receipt && orderIdOf(*task) == orderId)
            return task;
    }
    return nullptr;
}

PrintTaskPtr PrintTaskQueue::taskById(const QString &taskId) const
{
    for (const PrintTaskPtr &task : _queue) {
        if (task->id == taskId)
            return task;
    }
    return nullptr;
}

bool PrintTaskQueue::canAskServer(const std::optional<PosSession> &session) const
{
    return session && !session->isExpired(_context.now(), 0) && !session->restaurantId.isEmpty();
}

QCoro::Task<OrderTbaiResponse> PrintTaskQueue::requestTbai(
    QString restaurantId, QString orderId, std::optional<FiscalData> fiscalData, bool extended)
{
    QPointer<PrintTaskQueue> self(this);
    QCoro::Task<QList<Row>> reading
        = DB::query(u"pos_order_item"_s, {.where = u"order_id = ?"_s, .whereArgs = {orderId}});
    const QList<Row> rows = co_await reading;
    if (!self)
        throw std::runtime_error("the print queue has gone");

    OrderTbaiRequest request;
    request.orderId = orderId;
    for (const Row &row : rows)
        request.orderItems.append(PosOrderItem::fromJsonDB(row));
    request.extendedTba = fiscalData.has_value();
    request.fiscalData = std::move(fiscalData);
    logd(u"SyncProvider getOrderTbai request: "_s + logJson(request.toJson()));

    // Taken now: the identifier is stored even when the queue goes while the
    // server answers, since the server has issued it for this order.
    const QString now = _context.nowText();
    QCoro::Task<OrderTbaiResponse> sending = _backend.getOrderTbai(restaurantId, request);
    OrderTbaiResponse answer = co_await sending;

    logd(u"SyncProvider getOrderTbai response: "_s + logJson(answer.toJson()));

    if (answer.tbaiId.isEmpty()) {
        if (extended)
            throw std::runtime_error("failed");
        co_return answer;
    }
    QString sql = u"UPDATE pos_order SET tbai_id = ?, tbai_qr_url = ?"_s;
    if (extended)
        sql += u", extended_tba = 1"_s;
    sql += u", updated = ?, sync_date = 0 WHERE id = ?"_s;
    if (!extended)
        sql += u" AND tbai_id = ''"_s;
    QCoro::Task<int> writing = DB::rawUpdate(sql, {answer.tbaiId, answer.tbaiQrUrl, now, orderId});
    co_await writing;
    co_return answer;
}

QCoro::Task<std::optional<OrderTbaiResponse>> PrintTaskQueue::getOrderTbai(
    QString taskId, QString orderId, std::optional<FiscalData> fiscalData, bool extended)
{
    QPointer<PrintTaskQueue> self(this);
    QCoro::Task<bool> checking = _backend.checkOnline();
    const bool online = co_await checking;
    if (!self)
        co_return std::nullopt;
    emit onlineChecked(online);

    const std::optional<PosSession> session = _context.session();
    if (!online || !canAskServer(session)) {
        if (PrintTaskPtr task = matchingTask(taskId, orderId))
            task->error = kNoTbai;
        if (extended)
            throw std::runtime_error("failed");
        co_return std::nullopt;
    }

    try {
        QCoro::Task<OrderTbaiResponse> asking
            = requestTbai(session->restaurantId, orderId, std::move(fiscalData), extended);
        OrderTbaiResponse answer = co_await asking;
        if (!self || answer.tbaiId.isEmpty())
            co_return std::nullopt;
        if (PrintTaskPtr task = matchingTask(taskId, orderId))
            task->setTbai(answer.tbaiId, answer.tbaiQrUrl);
        co_return std::optional<OrderTbaiResponse>(std::move(answer));
    } catch (const std::exception &e) {
        loge(u"SyncProvider getOrderTbai error"_s, e);
        if (!self)
            co_return std::nullopt;
        if (PrintTaskPtr task = matchingTask(taskId, orderId))
            task->error = kNoTbai;
        if (extended)
            throw;
    }
    co_return std::nullopt;
}

QCoro::Task<> PrintTaskQueue::getOrderTbaiOnline(QString taskId, QString orderId)
{
    QPointer<PrintTaskQueue> self(this);
    QCoro::Task<bool> checking = _backend.checkOnline();
    const bool online = co_await checking;
    if (!self)
        co_return;
    emit onlineChecked(online);

    const std::optional<PosSession> session = _context.session();
    if (!online || !canAskServer(session)) {
        if (PrintTaskPtr task = taskById(taskId))
            task->error = kNoTbai;
        co_return;
    }
    try {
        QCoro::Task<OrderFull> fetching = _backend.getOrder(orderId);
        const OrderFull order = co_await fetching;
        if (!self)
            co_return;
        // Another restaurant's order counts as no answer: its ticket must
        // not go on this restaurant's receipt.
        OrderApi::refuseForeign(order, session->restaurantId);
        logd(u"SyncProvider getOrderTbaiOnline response: "_s + logJson(order.toJson()));
        if (!order.item.tbaiId.isEmpty()) {
            if (PrintTaskPtr task = taskById(taskId))
                task->setOrder(order.item.getPosOrder());
        }
    } catch (const std::exception &e) {
        loge(u"SyncProvider getOrderTbaiOnline error"_s, e);
        if (!self)
            co_return;
        if (PrintTaskPtr task = taskById(taskId))
            task->error = kNoTbai;
    }
}

} // namespace quelby
