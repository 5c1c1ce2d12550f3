// The orders synchronisation of SyncProvider: the upload of every record not
// yet sent and the merge of the server's answer.
#include "db/db.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "models/helpers/uuid_gen.h"
#include "network/sync_api.h"
#include "sync/sync_provider.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

const QString kZeroUuidText = QStringLiteral("00000000-0000-0000-0000-000000000000");

// "?, ?, ?" for n values.
QString placeholders(qsizetype n)
{
    QStringList marks;
    marks.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        marks.append(u"?"_s);
    return marks.join(u", "_s);
}

template <class T> QList<T> readRows(const QList<Row> &rows)
{
    QList<T> out;
    out.reserve(rows.size());
    for (const Row &row : rows)
        out.append(T::fromJsonDB(row));
    return out;
}

QCoro::Task<QList<Row>> unsynced(QString table, QString restaurantId, QString extra = {})
{
    auto reading = DB::query(table,
        {.where = u"restaurant_id = ? "_s + extra + u"AND sync_date = 0"_s, .whereArgs = {restaurantId}});
    QList<Row> rows = co_await std::move(reading);
    co_return rows;
}

// The upload's log form: staff rows without their PINs.
QString uploadLog(const SyncOrders &record)
{
    JsonObject json = record.toJson();
    JsonArray users;
    for (const auto &user : json.value(u"users"_s).toArray()) {
        JsonObject u = user.toMap();
        u.remove(u"pin"_s);
        users.append(u);
    }
    json.insert(u"users"_s, users);
    return logJson(json);
}

QString skipLog(const QHash<QString, bool> &marks)
{
    QStringList ids = marks.keys();
    ids.sort();
    return u"{"_s + ids.join(u", "_s) + u"}"_s;
}

bool isBeforePaid(OrderStatus status)
{
    return status == OrderStatus::isNew || status == OrderStatus::processed
        || status == OrderStatus::ready2pay;
}

// Sent shifts and reservations are replaced by the answer's version, except
// where that would lose data: a row that changed locally while the upload was
// in flight keeps its change (the answer's older version is dropped), and a
// sent row the answer does not bring back stays for the next upload.
template <class T> struct SentSettlement
{
    QList<T> settled; // sent rows the answer replaces
    QList<T> incoming; // the answer's rows to write
};

template <class T, class Key>
QCoro::Task<SentSettlement<T>> settleSent(
    QString table, QString restaurantId, QList<T> sent, QList<T> answer, Key key)
{
    SentSettlement<T> out;
    QSet<QString> changed;
    if (!sent.isEmpty()) {
        QHash<QString, Row> current;
        auto reading = unsynced(table, restaurantId);
        for (const Row &row : co_await std::move(reading)) {
            const T record = T::fromJsonDB(row);
            current.insert(key(record), record.toJsonDB());
        }
        for (const T &record : sent) {
            const auto now = current.constFind(key(record));
            if (now != current.constEnd() && *now != record.toJsonDB())
                changed.insert(key(record));
        }
    }
    QSet<QString> answered;
    for (const T &record : answer) {
        answered.insert(key(record));
        if (!changed.contains(key(record)))
            out.incoming.append(record);
    }
    for (const T &record : sent) {
        if (answered.contains(key(record)) && !changed.contains(key(record)))
            out.settled.append(record);
    }
    co_return out;
}

// Deletes the sent rows the answer replaces: by the server's id where they
// have one, else by their local key column.
template <class T, class Keys>
QCoro::Task<> deleteSent(
    QString table, QString restaurantId, QString localColumn, QList<T> settled, Keys keys)
{
    QVariantList ids;
    QVariantList localIds;
    for (const T &record : settled) {
        const auto [id, localId] = keys(record);
        if (id != 0)
            ids.append(id);
        else if (!localId.isEmpty())
            localIds.append(localId);
    }
    const QList<std::pair<QString, QVariantList>> byColumn {{u"id"_s, ids}, {localColumn, localIds}};
    for (const auto &[column, values] : byColumn) {
        if (values.isEmpty())
            continue;
        auto deleting = DB::rawDelete(u"DELETE FROM "_s + table + u" WHERE restaurant_id = ? AND "_s + column
                + u" IN ("_s + placeholders(values.size()) + u")"_s,
            QVariantList {restaurantId} + values);
        co_await std::move(deleting);
    }
}

// Upserts an order's lines or splits of the answer by their local id, then
// removes the order's other rows (those matching `keepCondition` stay).
template <class T>
QCoro::Task<> mergeOrderRows(
    QString table, QString restaurantId, QString orderId, QList<T> rows, QString keepCondition)
{
    for (T &row : rows)
        row.restaurantId = restaurantId;
    auto writing = DB::updateList(table, u"local_id"_s, qint64(0), kZeroUuidText, rows);
    const QVariantList ids = co_await std::move(writing);
    auto deleting = DB::rawDelete(u"DELETE FROM "_s + table + u" WHERE order_id = ? AND id NOT IN ("_s
            + placeholders(ids.size()) + u")"_s + keepCondition,
        QVariantList {orderId} + ids);
    co_await std::move(deleting);
}

QString cashShiftKey(const PosCashShift &s)
{
    return s.lid;
}
QString userShiftKey(const PosUserShift &s)
{
    return s.lid;
}
QString reservationKey(const PosReservation &r)
{
    return r.localId.isEmpty() ? u"id:"_s + QString::number(r.id) : r.localId;
}

} // namespace

QCoro::Task<bool> SyncProvider::syncOrders(bool first, bool forced)
{
    QPointer<SyncProvider> self(this);
    auto checking = checkOnline();
    co_await std::move(checking);
    if (!self)
        co_return false;
    notify();

    if (!_online || _syncing || (_firstSync && !first && !forced) || !sessionUsable() || !_lastSync) {
        co_return refuseRun(u"syncOrders"_s, first, forced,
            u", , "_s + (_lastSync ? logJson(_lastSync->toJson()) : u"empty"_s));
    }
    // Marked before any wait, so no other run comes between.
    _syncing = true;
    const PosSession session = *_session;

    try {
        {
            auto locking = mux().lock();
            AsyncMutex::Guard guard = co_await std::move(locking);
            logd(u"SyncProvider syncOrders: skipOrders before clean "_s + skipLog(_skipOrders));
            _skipOrders.clear();
        }
        if (!self)
            co_return false;
        notify();

        const QString userId = _waiter ? _waiter->id : session.id;
        auto building = getDataForOrdersSync(session.deviceId, session.restaurantId, userId, session.roleId);
        SyncOrders record = co_await std::move(building);
        logd(u"SyncProvider localOrders: "_s + uploadLog(record));
        auto uploading = SyncApi::syncPosOrders(session.restaurantId, record);
        SyncOrders answer = co_await std::move(uploading);
        if (!self)
            co_return false;
        auto merging = mergeOrders(answer, session.restaurantId, session.id, record, session.roleId);
        co_await std::move(merging);
        if (!self)
            co_return false;
        _syncing = false;
        if (answer.forcedLog) {
            logd(u"SyncProvider syncOrders forcedLog"_s);
            startDetached(
                [](SyncProvider &p) { return p.uploadLogFile(true); }, u"SyncProvider uploadLogFile"_s);
        }
        if (answer.forcedSync) {
            logd(u"SyncProvider syncOrders forcedSync"_s);
            auto downloading = syncSettings(first, true);
            const bool done = co_await std::move(downloading);
            co_return done;
        }
        _syncError.clear();
        _serverError.clear();
        notify();
        co_return true;
    } catch (...) {
        if (!self)
            throw;
        failed("SyncProvider syncOrders", std::current_exception(), first);
    }
    co_return false;
}

QCoro::Task<SyncOrders> SyncProvider::getDataForOrdersSync(
    QString deviceId, QString restaurantId, QString userId, Role role)
{
    SyncOrders record;
    auto readingMark = DB::query(u"pos_sync"_s,
        {.where = u"restaurant_id = ? AND sync_type = ?"_s,
            .whereArgs = {restaurantId, PosSync::kOrders},
            .order = u"sync_date desc"_s,
            .limit = 1});
    const QList<Row> marks = co_await std::move(readingMark);
    if (!marks.isEmpty())
        record.syncDate = QString::number(PosSync::fromJsonDB(marks.first()).syncDate);

    if (!_packageVersion)
        _packageVersion = QCoreApplication::applicationVersion() + u'+';
    if (_deviceName.isEmpty()) {
        auto naming = getDeviceName();
        co_await std::move(naming);
    }
    record.restaurantId = restaurantId;
    record.deviceId = deviceId;
    record.userId = userId;
    record.version = *_packageVersion;
    record.deviceName = _deviceName;

    auto readingShifts = unsynced(u"pos_user_shift"_s, restaurantId);
    record.userShifts = readRows<PosUserShift>(co_await std::move(readingShifts));
    if (role == Role::courier)
        co_return record;

    auto readingOrders = unsynced(u"pos_order"_s, restaurantId);
    record.orders = readRows<PosOrder>(co_await std::move(readingOrders));
    if (!record.orders.isEmpty()) {
        QVariantList ids;
        for (const PosOrder &order : record.orders)
            ids.append(order.id);
        auto readingItems = DB::query(u"pos_order_item"_s,
            {.where = u"order_id IN ("_s + placeholders(ids.size()) + u")"_s,
                .whereArgs = ids,
                .order = u"created ASC, grouping ASC, id ASC, local_id ASC"_s});
        for (const PosOrderItem &item : readRows<PosOrderItem>(co_await std::move(readingItems)))
            record.orderItems[item.orderId].append(item);
        auto readingSplits = DB::query(u"pos_order_split"_s,
            {.where = u"order_id IN ("_s + placeholders(ids.size()) + u") AND (is_deleted = 0 OR id > 0)"_s,
                .whereArgs = ids});
        for (const PosOrderSplit &split : readRows<PosOrderSplit>(co_await std::move(readingSplits)))
            record.orderSplits[split.orderId].append(split);
    }

    auto readingInvoices = unsynced(u"pos_invoice"_s, restaurantId);
    record.invoices = readRows<PosInvoice>(co_await std::move(readingInvoices));
    if (!record.invoices.isEmpty()) {
        QVariantList ids;
        for (const PosInvoice &invoice : record.invoices)
            ids.append(invoice.id);
        auto readingLines = DB::query(u"pos_invoice_item"_s,
            {.where = u"invoice_id IN ("_s + placeholders(ids.size()) + u")"_s, .whereArgs = ids});
        QHash<QString, QList<PosInvoiceItem>> lines;
        for (const PosInvoiceItem &line : readRows<PosInvoiceItem>(co_await std::move(readingLines)))
            lines[line.invoiceId].append(line);
        for (PosInvoice &invoice : record.invoices)
            invoice.invoiceItems = lines.value(invoice.id);
    }

    auto readingCash = unsynced(u"pos_cash_shift"_s, restaurantId);
    record.cashShifts = readRows<PosCashShift>(co_await std::move(readingCash));
    auto readingClients = unsynced(u"pos_client"_s, restaurantId);
    record.clients = readRows<PosClient>(co_await std::move(readingClients));
    auto readingAddresses = unsynced(u"pos_client_address"_s, restaurantId);
    record.clientAddress = readRows<PosClientAddress>(co_await std::move(readingAddresses));
    auto readingMoves = unsynced(u"pos_finance_transaction"_s, restaurantId);
    record.transactions = readRows<PosFinanceTransaction>(co_await std::move(readingMoves));
    auto readingUsers = DB::query(u"pos_user"_s, {.where = u"sync_date = 0"_s});
    record.users = readRows<PosUser>(co_await std::move(readingUsers));
    auto readingReservations = unsynced(u"pos_reservation"_s, restaurantId, u"AND status > -1 "_s);
    record.reservations = readRows<PosReservation>(co_await std::move(readingReservations));
    co_return record;
}

QCoro::Task<> SyncProvider::mergeOrders(
    SyncOrders answer, QString restaurantId, QString userId, SyncOrders sent, Role role)
{
    QPointer<SyncProvider> self(this);
    // Copied now: the engine may be gone by the time the merge reaches it.
    const PosConfigUpdate posConfigUpdate = _posConfigUpdate;
    bool ok = false;
    const qint64 d = answer.syncDate.value_or(QString()).toLongLong(&ok);
    if (!ok)
        throw std::runtime_error("the answer's sync_date is not a number");
    bool recountDue = false;
    // Before the answer's shifts and reservations are filtered.
    const bool answerHasCashShifts = !answer.cashShifts.isEmpty();
    const bool answerHasUserShifts = !answer.userShifts.isEmpty();
    const bool answerHasReservations = !answer.reservations.isEmpty();

    // 1-2: cash shifts
    auto settlingCash
        = settleSent(u"pos_cash_shift"_s, restaurantId, sent.cashShifts, answer.cashShifts, &cashShiftKey);
    SentSettlement<PosCashShift> cash = co_await std::move(settlingCash);
    answer.cashShifts = cash.incoming;
    {
        auto deleting = deleteSent(
            u"pos_cash_shift"_s, restaurantId, u"lid"_s, cash.settled, [](const PosCashShift &c) {
                return std::pair {c.id, c.lid};
            });
        co_await std::move(deleting);
    }
    for (PosCashShift &shift : answer.cashShifts) {
        shift.restaurantId = restaurantId;
        shift.syncDate = d;
    }
    {
        auto writing = DB::updateList(u"pos_cash_shift"_s, u"lid"_s, qint64(0), QString(), answer.cashShifts);
        co_await std::move(writing);
    }

    // 3-4: waiter shifts
    auto settlingShifts
        = settleSent(u"pos_user_shift"_s, restaurantId, sent.userShifts, answer.userShifts, &userShiftKey);
    SentSettlement<PosUserShift> shifts = co_await std::move(settlingShifts);
    answer.userShifts = shifts.incoming;
    if (!shifts.settled.isEmpty()) {
        QVariantList lids;
        for (const PosUserShift &shift : shifts.settled)
            lids.append(shift.lid);
        auto deleting = DB::rawDelete(u"DELETE FROM pos_user_shift WHERE restaurant_id = ? AND lid IN ("_s
                + placeholders(lids.size()) + u")"_s,
            QVariantList {restaurantId} + lids);
        co_await std::move(deleting);
    }
    for (PosUserShift &shift : answer.userShifts) {
        shift.lid = newTimeUuid();
        shift.syncDate = d;
    }
    {
        auto writing = DB::updateList(u"pos_user_shift"_s, u"id"_s, qint64(0), qint64(0), answer.userShifts);
        co_await std::move(writing);
    }

    bool reservationsTouched = false;
    if (role != Role::courier) {
        // 6: the orders being edited keep their local state
        QHash<QString, bool> skip;
        {
            auto locking = mux().lock();
            AsyncMutex::Guard guard = co_await std::move(locking);
            skip = _skipOrders;
        }
        logd(u"SyncProvider mergeOrders: skipOrders "_s + skipLog(skip));

        // 7: orders
        QList<PosOrder> orders;
        for (PosOrder order : answer.orders) {
            if (skip.contains(order.id))
                continue;
            order.syncDate = d;
            order.restaurantId = restaurantId;
            orders.append(order);
        }
        {
            auto writing = DB::updateList(u"pos_order"_s, u"id"_s, QString(), QString(), orders);
            co_await std::move(writing);
        }

        for (const PosOrder &order : orders) {
            // 8: lines
            const auto items = answer.orderItems.constFind(order.id);
            if (items != answer.orderItems.constEnd()) {
                // Lines the server has not seen yet stay while the order is open.
                auto writing = mergeOrderRows(u"pos_order_item"_s, restaurantId, order.id, *items,
                    isBeforePaid(order.status) ? u" AND id <> 0"_s : QString());
                co_await std::move(writing);
            }
            // 9: splits
            const auto splits = answer.orderSplits.constFind(order.id);
            if (splits != answer.orderSplits.constEnd()) {
                auto writing
                    = mergeOrderRows(u"pos_order_split"_s, restaurantId, order.id, *splits, QString());
                co_await std::move(writing);
            } else {
                auto deleting
                    = DB::rawDelete(u"DELETE FROM pos_order_split WHERE order_id = ?"_s, {order.id});
                co_await std::move(deleting);
            }
        }

        // 10: invoices
        QList<PosInvoice> invoices;
        for (PosInvoice invoice : answer.invoices) {
            if (skip.contains(invoice.orderId))
                continue;
            invoice.syncDate = d;
            invoice.restaurantId = restaurantId;
            invoices.append(invoice);
        }
        {
            auto writing = DB::insertList(u"pos_invoice"_s, invoices);
            co_await std::move(writing);
        }
        for (const PosInvoice &invoice : invoices) {
            if (invoice.invoiceItems.isEmpty())
                continue;
            auto replacing = DB::replaceList(invoice.invoiceItems, invoice.id);
            co_await std::move(replacing);
        }

        // 11-12: customers and their addresses
        for (PosClient &client : answer.clients)
            client.syncDate = d;
        {
            auto writing = DB::insertList(u"pos_client"_s, answer.clients);
            co_await std::move(writing);
        }
        for (PosClientAddress &address : answer.clientAddress) {
            address.restaurantId = restaurantId;
            address.syncDate = d;
        }
        {
            auto writing = DB::updateList(
                u"pos_client_address"_s, u"sync_id"_s, qint64(0), QString(), answer.clientAddress);
            co_await std::move(writing);
        }

        // 13: staff and the PINs of their stored sessions
        if (!answer.users.isEmpty()) {
            QList<PosUserPin> pins;
            for (PosUser &user : answer.users) {
                user.syncDate = d;
                PosUserPin pin;
                pin.id = user.id;
                pin.pin = user.pin;
                pins.append(pin);
            }
            auto writing = DB::updateList(u"pos_user"_s, u"id"_s, QString(), QString(), answer.users);
            co_await std::move(writing);
            auto pinning = updateSessions(pins);
            co_await std::move(pinning);
            if (self && self->_waiter) {
                for (const PosUser &user : answer.users) {
                    if (user.id == self->_waiter->id) {
                        self->_waiter = user;
                        recountDue = true;
                    }
                }
            }
        }

        // 14: cash movements
        if (!sent.transactions.isEmpty()) {
            QVariantList lids;
            for (const PosFinanceTransaction &move : sent.transactions)
                lids.append(move.localId);
            auto stamping
                = DB::rawUpdate(u"UPDATE pos_finance_transaction SET sync_date = ? WHERE restaurant_id = ? "
                                u"AND local_id IN ("_s
                        + placeholders(lids.size()) + u")"_s,
                    QVariantList {d, restaurantId} + lids);
            co_await std::move(stamping);
        }

        // 15: reservations
        reservationsTouched = !sent.reservations.isEmpty() || answerHasReservations;
        auto settlingReservations = settleSent(
            u"pos_reservation"_s, restaurantId, sent.reservations, answer.reservations, &reservationKey);
        SentSettlement<PosReservation> reservations = co_await std::move(settlingReservations);
        answer.reservations = reservations.incoming;
        {
            auto deleting = deleteSent(u"pos_reservation"_s, restaurantId, u"local_id"_s,
                reservations.settled, [](const PosReservation &r) {
                    return std::pair {r.id, r.localId};
                });
            co_await std::move(deleting);
        }
        const QDateTime now = _clock.now();
        for (PosReservation &reservation : answer.reservations) {
            reservation.endDate = reservation.endDateFor(now);
            reservation.syncDate = d;
        }
        {
            auto writing
                = DB::updateList(u"pos_reservation"_s, u"id"_s, qint64(0), qint64(0), answer.reservations);
            co_await std::move(writing);
        }

        // 16: notifications
        if (!answer.notifications.isEmpty()) {
            QVariantList deleted;
            QList<PosNotification> kept;
            for (const PosNotification &n : answer.notifications) {
                if (n.isDeleted)
                    deleted.append(n.id);
                else
                    kept.append(n);
            }
            if (!deleted.isEmpty()) {
                auto deleting = DB::rawDelete(
                    u"DELETE FROM pos_notification WHERE id IN ("_s + placeholders(deleted.size()) + u")"_s,
                    deleted);
                co_await std::move(deleting);
                auto deletingRead
                    = DB::rawDelete(u"DELETE FROM pos_notification_read WHERE notification_id IN ("_s
                            + placeholders(deleted.size()) + u")"_s,
                        deleted);
                co_await std::move(deletingRead);
            }
            if (!kept.isEmpty()) {
                auto writing = DB::updateList(u"pos_notification"_s, u"id"_s, qint64(0), qint64(0), kept);
                co_await std::move(writing);
                if (self) {
                    for (const PosNotification &n : kept)
                        self->_notes->addNotification(n);
                }
            }
            recountDue = true;
        }
    }
    if (!self)
        co_return;

    // 17-18: the streams
    if (role != Role::courier && reservationsTouched)
        emit reservationsUpdated(d);
    if (answerHasCashShifts || !sent.cashShifts.isEmpty() || answerHasUserShifts)
        emit shiftUpdated(d);

    // 19: notifications of closed cash shifts
    for (const PosCashShift &shift : answer.cashShifts) {
        if (shift.isOpen)
            continue;
        auto deleting
            = DB::rawDelete(u"DELETE FROM pos_notification WHERE restaurant_id = ? AND event_date <= ?"_s,
                {restaurantId, shift.endDate});
        co_await std::move(deleting);
        recountDue = true;
    }

    // 20: the printer disconnect delay
    if (posConfigUpdate) {
        auto configuring = posConfigUpdate(restaurantId, answer.printerDisconnectDelay);
        co_await std::move(configuring);
    }
    if (!self)
        co_return;

    // 21: the record of the run
    const bool empty = !answerHasCashShifts && answer.orders.isEmpty() && answer.orderItems.isEmpty()
        && answer.clients.isEmpty() && answer.clientAddress.isEmpty() && answer.invoices.isEmpty()
        && answer.users.isEmpty() && !answerHasUserShifts && !answerHasReservations
        && answer.notifications.isEmpty();
    if (empty && _lastSync && _lastSync->syncType == PosSync::kOrders && _lastSync->userId == userId) {
        _lastSync->syncDate = d;
        auto saving = saveSync(*_lastSync);
        co_await std::move(saving);
        co_return;
    }
    PosSync record;
    record.syncType = PosSync::kOrders;
    record.restaurantId = restaurantId;
    record.userId = userId;
    record.syncDate = d;
    auto saving = saveSync(record);
    record.id = co_await std::move(saving);
    if (!self)
        co_return;
    _lastSync = record;
    notify();
    if (recountDue)
        _notes->startRecount();
}

} // namespace quelby
