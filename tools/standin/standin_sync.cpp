/*
 * Holds the lists of each restaurant in memory as JSON records, every one with the stamp of the
 * call that last wrote it. An upload draws one stamp, merges its records under their keys and then
 * collects what is newer than the terminal's mark, so its own records normally come back too, with
 * the ids they were given. The public methods take the one mutex and the private helpers rely on
 * it being held; it is not recursive, so a helper must not call a public method.
 */
#include "standin_sync.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby::standin {

namespace {

// The key each list is upserted by.
QString keyColumn(const QString &list)
{
    // These columns have to agree with the keys standin_upload_check.cpp demands: a record without
    // the column named here is left out by store().
    static const QHash<QString, QString> keys {{u"orders"_s, u"id"_s}, {u"order_items"_s, u"local_id"_s},
        {u"order_splits"_s, u"local_id"_s}, {u"invoices"_s, u"id"_s}, {u"cash_shifts"_s, u"lid"_s},
        {u"user_shifts"_s, u"lid"_s}, {u"transactions"_s, u"local_id"_s}, {u"reservations"_s, u"local_id"_s},
        {u"clients"_s, u"id"_s}, {u"client_address"_s, u"sync_id"_s}, {u"users"_s, u"id"_s},
        {u"notifications"_s, u"id"_s}};
    return keys.value(list);
}

// Lists whose records get a numeric server id when they come without one.
bool numbered(const QString &list)
{
    return list == u"order_items" || list == u"order_splits" || list == u"cash_shifts"
        || list == u"user_shifts" || list == u"reservations" || list == u"client_address";
}

// Lists whose records the server knows by the id it gave them: the terminal
// gives every waiter shift it gets back a new local id ("lid"), so an upload
// that closes a shift carries the server's id and a local id the server has
// never seen. A record without a server id yet is known by its local id
// until it is numbered.
bool keyedByServerId(const QString &list)
{
    return list == u"user_shifts";
}

// Brings a key to one text form, so the number 42 and the string "42" address the same record.
// Null, a boolean or a missing value gives an empty text, which the store methods take as no key.
QString keyText(const QJsonValue &value)
{
    if (value.isDouble())
        return QString::number(value.toInteger());
    return value.toString();
}

const QStringList &plainLists()
{
    static const QStringList lists {u"orders"_s, u"invoices"_s, u"cash_shifts"_s, u"user_shifts"_s,
        u"transactions"_s, u"reservations"_s, u"clients"_s, u"client_address"_s, u"users"_s,
        u"notifications"_s};
    return lists;
}

} // namespace

// Goes at least one past the last stamp, so stamps keep growing when two calls share a millisecond
// or the clock is set back: at 5000 the first call gets 5000 and the second 5001. With equal
// stamps, a terminal whose mark came from the first would miss the records of the second, as
// changed() wants a stamp strictly above the mark.
qint64 StandinSync::nextStamp()
{
    _lastStamp = std::max(_lastStamp + 1, QDateTime::currentMSecsSinceEpoch());
    return _lastStamp;
}

// The shared and the per-restaurant counters are separate and the switch moves neither, so it
// belongs before the first upload: after five shared ids, a restaurant's own sequence would begin
// at 1.
void StandinSync::setIdsPerRestaurant(bool perRestaurant)
{
    std::lock_guard lock(_mutex);
    _idsPerRestaurant = perRestaurant;
}

qint64 StandinSync::nextId(Restaurant &r, const QString &list)
{
    // The subscript creates a missing counter as 0 before the increment, so ids begin at 1 and 0
    // stays free to mean none.
    return ++(_idsPerRestaurant ? r.lastIds : _lastIds)[list];
}

void StandinSync::store(Restaurant &r, const QString &list, QJsonObject record, qint64 stamp)
{
    if (keyedByServerId(list)) {
        storeByServerId(r, list, std::move(record), stamp);
        return;
    }
    const QString key = keyText(record.value(keyColumn(list)));
    if (key.isEmpty())
        return;
    auto &stored = r.lists[list];
    const auto known = stored.constFind(key);
    // A record sent again without its id keeps the one it was given: a line that got 7 stays 7 on
    // the second upload. This has to happen before the insert below, which replaces the old record
    // whole.
    if (numbered(list) && record.value(u"id"_s).toInteger() == 0) {
        const qint64 id = known != stored.constEnd() ? known->json.value(u"id"_s).toInteger() : 0;
        record.insert(u"id"_s, id > 0 ? id : nextId(r, list));
    }
    stored.insert(key, Stored {record, stamp});
}

// Files the record under its server id, so a shift sent back with a new local id replaces the
// stored one: id 7 with "a", then id 7 with "b", is one entry that now holds "b".
void StandinSync::storeByServerId(Restaurant &r, const QString &list, QJsonObject record, qint64 stamp)
{
    auto &stored = r.lists[list];
    qint64 id = record.value(u"id"_s).toInteger();
    if (id <= 0) {
        const QString local = keyText(record.value(keyColumn(list)));
        if (local.isEmpty())
            return;
        // Sent again before its answer arrived: the number it got then.
        for (const Stored &s : std::as_const(stored)) {
            if (keyText(s.json.value(keyColumn(list))) == local) {
                id = s.json.value(u"id"_s).toInteger();
                break;
            }
        }
        if (id <= 0)
            id = nextId(r, list);
        record.insert(u"id"_s, id);
    }
    stored.insert(QString::number(id), Stored {record, stamp});
}

qint64 StandinSync::lastInvoiceNumber(const QString &restaurantId, const QString &series) const
{
    std::lock_guard lock(_mutex);
    const auto r = _restaurants.constFind(restaurantId);
    if (r == _restaurants.constEnd() || series.isEmpty())
        return 0;
    const QString prefix = series + u'-';
    qint64 last = 0;
    for (const Stored &s : r->lists.value(u"orders"_s)) {
        const QString number = s.json.value(u"invoice_number"_s).toString();
        if (!number.startsWith(prefix))
            continue;
        bool ok = false;
        // The rest must be a whole decimal number: "D-00000042" gives 42, while "D-42b" clears ok
        // and is passed over.
        const qint64 n = QStringView(number).mid(prefix.size()).toLongLong(&ok);
        if (ok)
            last = std::max(last, n);
    }
    return last;
}

// Stamps are above zero, so a mark of 0 selects the entire list. The result runs from the oldest
// stamp to the newest; records of one upload share a stamp, and their order among themselves is
// not fixed.
QJsonArray StandinSync::changed(const Restaurant &r, const QString &list, qint64 mark) const
{
    QList<Stored> found;
    for (const Stored &s : r.lists.value(list))
        if (s.stamp > mark)
            found.append(s);
    std::sort(found.begin(), found.end(), [](const Stored &a, const Stored &b) { return a.stamp < b.stamp; });
    QJsonArray out;
    for (const Stored &s : found)
        out.append(s.json);
    return out;
}

// An order in `request` replaces its lines and splits as a set, so the caller must pass all of
// them: with "order_items" left out, the stored lines of that order are erased.
void StandinSync::storeRecords(Restaurant &r, const QJsonObject &request, qint64 stamp)
{
    for (const QString &list : plainLists()) {
        for (const QJsonValue &value : request.value(list).toArray()) {
            QJsonObject record = value.toObject();
            // Invoices alone keep their nested items. Inserting an undefined value removes the
            // key, so an invoice sent without items gains no empty field.
            record.remove(u"invoice_items"_s);
            if (list == u"invoices")
                record.insert(u"invoice_items"_s, value.toObject().value(u"invoice_items"_s));
            store(r, list, record, stamp);
        }
    }
    // An uploaded order carries all of its lines and splits: the ones it no
    // longer carries were removed on the terminal and go here too.
    QSet<QString> uploadedOrders;
    for (const QJsonValue &order : request.value(u"orders"_s).toArray())
        uploadedOrders.insert(order.toObject().value(u"id"_s).toString());
    for (const QString &list : {u"order_items"_s, u"order_splits"_s}) {
        const QJsonObject byOrder = request.value(list).toObject();
        // Gathered over all order groups before anything is erased, so a line moved from order A
        // to order B counts as carried and store() can still find its id.
        QSet<QString> carried;
        for (auto it = byOrder.begin(); it != byOrder.end(); ++it)
            for (const QJsonValue &value : it.value().toArray())
                carried.insert(keyText(value.toObject().value(keyColumn(list))));
        auto &stored = r.lists[list];
        for (auto it = stored.begin(); it != stored.end();) {
            const bool dropped = uploadedOrders.contains(it->json.value(u"order_id"_s).toString())
                && !carried.contains(it.key());
            it = dropped ? stored.erase(it) : std::next(it);
        }
        for (auto it = byOrder.begin(); it != byOrder.end(); ++it) {
            for (const QJsonValue &value : it.value().toArray()) {
                QJsonObject record = value.toObject();
                record.insert(u"order_id"_s, it.key());
                store(r, list, record, stamp);
            }
        }
    }
}

// Stores and answers under one lock, so the answer shows the state as of the stamp it carries.
// That stamp is the terminal's next mark: after 5000 here, a record stored at 5001 comes with the
// next answer.
QJsonObject StandinSync::upload(const QString &restaurantId, const QJsonObject &request, qint64 printerDelay)
{
    std::lock_guard lock(_mutex);
    Restaurant &r = _restaurants[restaurantId];
    const QJsonValue markValue = request.value(u"sync_date"_s);
    const qint64 mark = markValue.isString() ? markValue.toString().toLongLong() : 0;
    const qint64 stamp = nextStamp();
    storeRecords(r, request, stamp);

    QJsonObject answer {{u"status"_s, u"ok"_s}, {u"sync_date"_s, QString::number(stamp)},
        {u"restaurant_id"_s, restaurantId}, {u"forced_sync"_s, r.forcedSync}, {u"forced_log"_s, r.forcedLog},
        {u"printer_disconnect_delay"_s, printerDelay}};
    // The flags are already copied into the answer, so each request reaches one upload and the
    // following ones read false until it is made again.
    r.forcedSync = false;
    r.forcedLog = false;
    for (const QString &list : plainLists())
        answer.insert(list, changed(r, list, mark));

    // Every line and split of each order in the answer, grouped by order:
    // one pass over each list, and the groups go in in key order, which is
    // the order the object keeps them in (so each one is appended).
    QSet<QString> answered;
    for (const QJsonValue &order : answer.value(u"orders"_s).toArray())
        answered.insert(order.toObject().value(u"id"_s).toString());
    // Lines are picked by their order, not by their own stamp: a changed order goes out with its
    // complete set, and a removed line shows by its absence, since erasing leaves no trace in the
    // list. An order without lines gets no entry.
    const auto grouped = [&r, &answered](const QString &list) {
        QHash<QString, QJsonArray> byOrder;
        for (const Stored &s : r.lists.value(list)) {
            const QString orderId = s.json.value(u"order_id"_s).toString();
            if (answered.contains(orderId))
                byOrder[orderId].append(s.json);
        }
        QStringList orderIds = byOrder.keys();
        std::sort(orderIds.begin(), orderIds.end());
        QJsonObject out;
        for (const QString &orderId : std::as_const(orderIds))
            out.insert(orderId, byOrder.value(orderId));
        return out;
    };
    const QJsonObject items = grouped(u"order_items"_s);
    const QJsonObject splits = grouped(u"order_splits"_s);
    answer.insert(u"order_items"_s, items);
    answer.insert(u"order_splits"_s, splits);
    return answer;
}

void StandinSync::publish(const QString &restaurantId, const QJsonObject &records)
{
    std::lock_guard lock(_mutex);
    storeRecords(_restaurants[restaurantId], records, nextStamp());
}

void StandinSync::requestForcedSync(const QString &restaurantId)
{
    std::lock_guard lock(_mutex);
    _restaurants[restaurantId].forcedSync = true;
}

void StandinSync::requestForcedLog(const QString &restaurantId)
{
    std::lock_guard lock(_mutex);
    _restaurants[restaurantId].forcedLog = true;
}

void StandinSync::keepLog(UploadedLog log)
{
    std::lock_guard lock(_mutex);
    _logs.append(std::move(log));
}

QList<StandinSync::UploadedLog> StandinSync::logs() const
{
    std::lock_guard lock(_mutex);
    return _logs;
}

void StandinSync::noteSettingsDownload(SettingsDownload download)
{
    std::lock_guard lock(_mutex);
    _downloads.append(std::move(download));
}

QList<StandinSync::SettingsDownload> StandinSync::settingsDownloads() const
{
    std::lock_guard lock(_mutex);
    return _downloads;
}

std::optional<QJsonObject> StandinSync::record(
    const QString &restaurantId, const QString &list, const QString &key) const
{
    std::lock_guard lock(_mutex);
    const auto r = _restaurants.constFind(restaurantId);
    if (r == _restaurants.constEnd())
        return std::nullopt;
    const auto stored = r->lists.value(list);
    const auto it = stored.constFind(key);
    if (it != stored.constEnd())
        return it->json;
    // A list known by the server's id is also searched by the local key.
    if (keyedByServerId(list)) {
        for (const Stored &s : stored) {
            if (keyText(s.json.value(keyColumn(list))) == key)
                return s.json;
        }
    }
    return std::nullopt;
}

// `wanted` runs with the mutex held, so it must not call back into this object.
QList<QJsonObject> StandinSync::records(const QString &restaurantId, const QString &list,
    const std::function<bool(const QJsonObject &)> &wanted) const
{
    std::lock_guard lock(_mutex);
    const auto r = _restaurants.constFind(restaurantId);
    if (r == _restaurants.constEnd())
        return {};
    QList<QJsonObject> found;
    for (const Stored &s : r->lists.value(list))
        if (wanted(s.json))
            found.append(s.json);
    return found;
}

// Merges `fields` into the record and keeps its other fields, unlike store(). The entry stays
// under its old map key, so `fields` should leave the key column alone. Waiter shifts are found
// here by server id, not by local id.
bool StandinSync::amend(
    const QString &restaurantId, const QString &list, const QString &key, const QJsonObject &fields)
{
    std::lock_guard lock(_mutex);
    const auto r = _restaurants.find(restaurantId);
    if (r == _restaurants.end())
        return false;
    auto &stored = r->lists[list];
    const auto it = stored.find(key);
    if (it == stored.end())
        return false;
    for (auto field = fields.begin(); field != fields.end(); ++field)
        it->json.insert(field.key(), field.value());
    it->stamp = nextStamp();
    return true;
}

} // namespace quelby::standin
