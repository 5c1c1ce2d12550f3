// The orders synchronisation of SyncProvider: the upload of every record not
// yet sent and the merge of the server's answer.
#include "db/db.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "models/helpers/uuid_gen.h"
#include "network/sync_api.h"
#include "sync/foreign_records.h"
#include "sync/orders_merge.h"
#include "sync/sync_marks.h"
#include "sync/sync_provider.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

const QString kZeroUuidText = QStringLiteral("00000000-0000-0000-0000-000000000000");
// Staff ids looked up by one select.
constexpr qsizetype kStaffLookupChunk = 250;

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

// Reads one kind of the uploaded orders' records (lines, splits) by position:
// each record under its order, and its row as read beside it for the merge.
template <class T>
QCoro::Task<> readChildren(QString sql, QVariantList orderIds, QMap<QString, QList<T>> &records,
    UploadedRows &uploaded, QStringList UploadedRows::*columns,
    QList<QVariantList> UploadedRows::Order::*asRead)
{
    auto reading = DB::rawRows(orderIds, sql);
    const DbRows rows = co_await std::move(reading);
    uploaded.*columns = rows.columns;
    const RowReader<T> reader(rows.columns);
    for (const QVariantList &values : rows.values) {
        T child = reader.read(values);
        (uploaded.orders[child.orderId].*asRead).append(values);
        records[child.orderId].append(std::move(child));
    }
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

// Whether the upload carries orders the server already has: a line or a
// split it numbered.
bool holdsKnownOrders(const SyncOrders &record)
{
    const auto numbered = [](const auto &byOrder) {
        for (const auto &children : byOrder) {
            for (const auto &child : children) {
                if (child.id > 0)
                    return true;
            }
        }
        return false;
    };
    return numbered(record.orderItems) || numbered(record.orderSplits);
}

// The upload's header without any record: the server answers what changed
// since the mark and stores nothing.
SyncOrders headerOf(const SyncOrders &record)
{
    SyncOrders header;
    header.syncDate = record.syncDate;
    header.restaurantId = record.restaurantId;
    header.deviceId = record.deviceId;
    header.userId = record.userId;
    header.version = record.version;
    header.deviceName = record.deviceName;
    return header;
}

} // namespace

namespace {

// A courier's round takes no orders in (its upload and its merge leave them
// out), so its mark is kept under a type of its own: a till signed in later
// on the same terminal must still be sent every order changed since its own
// last round, the courier's hand-overs and deliveries among them.
constexpr qint64 kCourierOrdersMark = 3;

qint64 ordersRunType(bool courier)
{
    return courier ? kCourierOrdersMark : PosSync::kOrders;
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

    if (!_online)
        _catchUpDue = true;
    if (!_online || _syncing || (_firstSync && !first && !forced) || !sessionUsable() || !_lastSync) {
        co_return refuseRun(u"syncOrders"_s, first, forced,
            u", , "_s + (_lastSync ? logJson(_lastSync->toJson()) : u"empty"_s));
    }
    // Marked before any wait, so no other run comes between.
    takeSyncFlag();
    const PosSession session = *_session;
    const quint64 sessionRun = _sessionRun;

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
        if (!self)
            co_return false;
        bool forcedLog = false;
        bool forcedSync = false;
        if (_catchUpDue && holdsKnownOrders(record)) {
            // Back after rounds that did not reach the server: orders it
            // already knows may have been changed by another till meanwhile
            // (an edit lock that ran out). The server keeps only the lines an
            // upload carries, so first its current version comes in (an upload
            // without records), then the orders go up with the lines others
            // added.
            logd(u"SyncProvider syncOrders: catching up before the upload"_s);
            const SyncOrders header = headerOf(record);
            auto asking = SyncApi::syncPosOrders(session.restaurantId, header);
            const SyncOrders current = co_await std::move(asking);
            if (!self || retired(self, "SyncProvider syncOrders"))
                co_return false;
            forcedLog = current.forcedLog;
            forcedSync = current.forcedSync;
            auto catchingUp = mergeOrders(current, session.restaurantId, session.id, header, session.roleId);
            co_await std::move(catchingUp);
            if (!self)
                co_return false;
            auto rebuilding
                = getDataForOrdersSync(session.deviceId, session.restaurantId, userId, session.roleId);
            record = co_await std::move(rebuilding);
            if (!self)
                co_return false;
        }
        logd(u"SyncProvider localOrders: "_s + uploadLog(record));
        auto uploading = SyncApi::syncPosOrders(session.restaurantId, record);
        SyncOrders answer = co_await std::move(uploading);
        if (!self || retired(self, "SyncProvider syncOrders"))
            co_return false;
        answer.forcedLog = answer.forcedLog || forcedLog;
        answer.forcedSync = answer.forcedSync || forcedSync;
        auto merging = mergeOrders(answer, session.restaurantId, session.id, record, session.roleId);
        co_await std::move(merging);
        if (!self || retired(self, "SyncProvider syncOrders"))
            co_return false;
        _catchUpDue = false;
        releaseSyncFlag();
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
        failed("SyncProvider syncOrders", std::current_exception(), first, sessionRun);
    }
    co_return false;
}

QCoro::Task<SyncOrders> SyncProvider::getDataForOrdersSync(
    QString deviceId, QString restaurantId, QString userId, Role role)
{
    SyncOrders record;
    auto readingMark = DB::query(u"pos_sync"_s,
        {.where = u"restaurant_id = ? AND sync_type = ?"_s,
            .whereArgs = {restaurantId, ordersRunType(role == Role::courier)},
            .order = sync_marks::latestFirst(),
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

    // The orders, lines and splits by position: most of an upload is lines,
    // and no row of them needs a map. The rows as read go along with the
    // records for the merge.
    auto readingOrders
        = DB::rawRows({restaurantId}, u"SELECT * FROM pos_order WHERE restaurant_id = ? AND sync_date = 0"_s);
    const DbRows orderRows = co_await std::move(readingOrders);
    if (orderRows.size() > 0) {
        auto uploaded = std::make_shared<UploadedRows>();
        uploaded->orderColumns = orderRows.columns;
        const RowReader<PosOrder> readOrder(orderRows.columns);
        record.orders.reserve(orderRows.size());
        QVariantList ids;
        for (const QVariantList &values : orderRows.values) {
            record.orders.append(readOrder.read(values));
            ids.append(record.orders.last().id);
            uploaded->orders[record.orders.last().id].row = values;
        }
        auto readingItems = readChildren(u"SELECT * FROM pos_order_item WHERE order_id IN ("_s
                + placeholders(ids.size()) + u") ORDER BY created ASC, grouping ASC, id ASC, local_id ASC"_s,
            ids, record.orderItems, *uploaded, &UploadedRows::lineColumns, &UploadedRows::Order::lines);
        co_await std::move(readingItems);
        auto readingSplits = readChildren(u"SELECT * FROM pos_order_split WHERE order_id IN ("_s
                + placeholders(ids.size()) + u") AND (is_deleted = 0 OR id > 0)"_s,
            ids, record.orderSplits, *uploaded, &UploadedRows::splitColumns, &UploadedRows::Order::splits);
        co_await std::move(readingSplits);
        record.uploaded.rows = std::move(uploaded);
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
    bool ok = false;
    const qint64 d = answer.syncDate.value_or(QString()).toLongLong(&ok);
    if (!ok)
        throw std::runtime_error("the answer's sync_date is not a number");
    // Staff rows naming other restaurants are this restaurant's business
    // only when this till sent them, or when the staff member is stored here
    // as one of this restaurant's (and has moved): those are stored as any
    // other; the rest are left out of the answer.
    QSet<QString> staffOfHere;
    for (const PosUser &user : sent.users)
        staffOfHere.insert(user.id);
    QVariantList movedIds;
    for (const PosUser &user : answer.users) {
        if (!staffOfHere.contains(user.id) && !user.restaurantIds.isEmpty()
            && !user.restaurantIds.contains(restaurantId))
            movedIds.append(user.id);
    }
    for (qsizetype start = 0; start < movedIds.size(); start += kStaffLookupChunk) {
        const QVariantList ids = movedIds.mid(start, kStaffLookupChunk);
        auto reading = DB::query(
            u"pos_user"_s, {.where = u"id IN ("_s + placeholders(ids.size()) + u")"_s, .whereArgs = ids});
        for (const PosUser &stored : readRows<PosUser>(co_await std::move(reading))) {
            if (stored.restaurantIds.contains(restaurantId))
                staffOfHere.insert(stored.id);
        }
    }
    // Nothing is stored yet: the next round asks again from the same mark.
    if (!movedIds.isEmpty() && !self)
        co_return;
    if (const qsizetype leftOut = leaveOutOthersStaff(answer, restaurantId, staffOfHere); leftOut > 0) {
        logi(u"SyncProvider mergeOrders: "_s + QString::number(leftOut)
            + u" staff rows of other restaurants left out"_s);
    }
    // Before anything is stored or marked sent.
    refuseForeignRecords(foreignRecords(answer, restaurantId, staffOfHere));

    // Everything the merge needs of the engine is taken now, before any wait:
    // the engine may be gone when the merge resumes.
    const PosConfigUpdate posConfigUpdate = _posConfigUpdate;
    const BeforeMerge beforeMerge = _beforeMerge;
    OrdersMerge::Input input;
    input.restaurantId = restaurantId;
    input.syncDate = d;
    input.courier = role == Role::courier;
    input.now = _clock.now();
    input.stepHook = _mergeStepHook;
    const bool empty = answer.cashShifts.isEmpty() && answer.orders.isEmpty() && answer.orderItems.isEmpty()
        && answer.clients.isEmpty() && answer.clientAddress.isEmpty() && answer.invoices.isEmpty()
        && answer.users.isEmpty() && answer.userShifts.isEmpty() && answer.reservations.isEmpty()
        && answer.notifications.isEmpty();
    const qint64 runType = ordersRunType(input.courier);
    if (empty && _lastSync && _lastSync->syncType == runType && _lastSync->userId == userId && _lastSync->id)
        input.reuse = *_lastSync;
    input.fresh.syncType = runType;
    input.fresh.restaurantId = restaurantId;
    input.fresh.userId = userId;
    input.fresh.syncDate = d;
    const qint64 printerDelay = answer.printerDisconnectDelay;
    input.answer = std::move(answer);
    input.sent = std::move(sent);

    if (beforeMerge) {
        auto hook = beforeMerge();
        co_await std::move(hook);
    }
    if (!input.courier) {
        // The orders being edited keep their local state; marks added from
        // here on count at the next synchronisation.
        auto locking = mux().lock();
        AsyncMutex::Guard guard = co_await std::move(locking);
        for (auto it = _skipOrders.constBegin(); it != _skipOrders.constEnd(); ++it)
            input.skipOrders.insert(it.key());
        logd(u"SyncProvider mergeOrders: skipOrders "_s + skipLog(_skipOrders));
    }

    // One transaction: every decision against the rows as they are now, the
    // writes and the record of the run, or nothing at all.
    auto opening = DB::getDb();
    const DbHandle handle = co_await std::move(opening);
    // A gone engine still commits its merge as a whole; a retired one does
    // not, as the database it asked of may have been made anew since.
    if (retired(self, "SyncProvider mergeOrders"))
        co_return;
    auto merging = handle.transaction(
        [input = std::move(input)](DbConnection &db) { return OrdersMerge::run(db, input); });
    const OrdersMerge::Result merged = co_await std::move(merging);
    if (!merged.keptOrders.isEmpty() || merged.keptRows > 0)
        logd(u"SyncProvider mergeOrders: kept local changes of orders "_s + merged.keptOrders.join(u", "_s)
            + u" and "_s + QString::number(merged.keptRows) + u" other rows"_s);
    if (merged.linkedCardAttempts > 0) {
        logi(u"SyncProvider mergeOrders: "_s + QString::number(merged.linkedCardAttempts)
            + u" card payments with a lost answer joined with the server's invoice"_s);
    }
    if (merged.keptSettled > 0) {
        logi(u"SyncProvider mergeOrders: "_s + QString::number(merged.keptSettled)
            + u" orders kept paid or closed against a row from a terminal that had not seen it, sent again"_s);
    }
    if (merged.joinedSplits > 0)
        logi(u"SyncProvider mergeOrders: "_s + QString::number(merged.joinedSplits)
            + u" bill splits of other tills joined orders kept here"_s);
    if (merged.joinedLines > 0)
        logi(u"SyncProvider mergeOrders: "_s + QString::number(merged.joinedLines)
            + u" lines of other tills joined orders kept here"_s);
    if (!merged.twoTillLines.isEmpty()) {
        QStringList named;
        for (const OrdersMerge::TwoTillLine &line : merged.twoTillLines)
            named.append(line.orderId + u'/' + line.lineId);
        logi(u"SyncProvider mergeOrders: lines changed on this and another till, both kept: "_s
            + named.join(u", "_s));
    }
    if (!self)
        co_return;
    // Told only while the restaurant is still signed in; another's staff
    // get them from the stored notices when it signs in again.
    if (!merged.twoTillLines.isEmpty() && _session && _session->restaurantId == restaurantId) {
        for (const OrdersMerge::TwoTillLine &line : merged.twoTillLines) {
            if (!_twoTillLines.contains(line))
                _twoTillLines.append(line);
        }
        notify();
    }

    bool recountDue = merged.recountDue;
    if (_waiter) {
        for (const PosUser &user : merged.usersWritten) {
            if (user.id == _waiter->id) {
                _waiter = user;
                recountDue = true;
            }
        }
    }
    for (const PosNotification &n : merged.notificationsAdded)
        _notes->addNotification(n);
    if (role != Role::courier && merged.reservationsTouched)
        emit reservationsUpdated(d);
    if (merged.shiftsTouched)
        emit shiftUpdated(d);
    if (merged.newRecord) {
        _lastSync = merged.record;
    } else if (_lastSync && _lastSync->id == merged.record.id) {
        _lastSync->syncDate = d;
    }

    // The printer disconnect delay is a setting, not a record of the run: it
    // follows the committed merge.
    if (posConfigUpdate && !retired(self, "SyncProvider mergeOrders")) {
        auto configuring = posConfigUpdate(restaurantId, printerDelay);
        co_await std::move(configuring);
    }
    if (!self || !merged.newRecord)
        co_return;
    notify();
    if (recountDue)
        _notes->startRecount();
}

} // namespace quelby
