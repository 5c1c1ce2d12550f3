/*
 * Answers the restaurant calls from memory: the constructor loads the fixtures into one Restaurant
 * per id, and the calls read or change those. A call mostly reads its request fields first, so
 * that a malformed request throws before anything changes, then takes _mutex and resolves the
 * restaurant through access(), which also checks the caller. The shared helpers do not lock and
 * rely on their caller holding the mutex. Orders come from two places, the server's own in
 * Restaurant::orders and the uploaded ones in _sync; changes to the content or status of the first
 * kind go to the terminals through publish().
 */
#include "standin_restaurants.h"

#include "standin_json.h"
#include "standin_server.h"
#include "standin_upload_check.h"

#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quelby::standin {

namespace {

// Stands for "no parent", both in the line keys built by lineKey() and in the menu entries tested
// by isCategory().
const QString kZeroId = u"00000000-0000-0000-0000-000000000000"_s;

// Order statuses and kitchen statuses by their codes.
enum OrderStatusCode : int { isNew = 0, processed = 1, ready2pay = 2, paid = 3, removed = 4, canceled = 8 };
// The two kitchen states a courier may set. Code 4 also decides whether listOrdersCourier() puts
// an order in the history or in the current list.
enum KitchenCode : int { kitchenDelivery = 3, kitchenDelivered = 4 };
// Wait-list statuses by their codes.
enum QueueCode : int {
    queueNew = 1,
    queueNotified = 2,
    queueCancelledByWaiter = 4,
    queueInvited = 5,
    queueSeated = 6
};

// Paid, removed and cancelled orders are closed. A header without a status reads as 0 and
// therefore counts as new and open.
bool isOpen(const QJsonObject &header)
{
    const int status = header.value(u"status"_s).toInt();
    return status == isNew || status == processed || status == ready2pay;
}

// Cancelled and seated entries are closed and cannot move again. Unlike an order, an entry without
// a status reads as 0, which is none of these codes, so it counts as closed.
bool isQueueActive(const QJsonObject &entry)
{
    const int status = entry.value(u"status"_s).toInt();
    return status == queueNew || status == queueNotified || status == queueInvited;
}

QString nowMs()
{
    return QString::number(QDateTime::currentMSecsSinceEpoch());
}

QJsonObject ok()
{
    return QJsonObject {{u"status"_s, u"ok"_s}};
}

// Called without arguments it says that nothing was merged. The merge fields are present either
// way, so a client can read them without testing for them.
QJsonObject updateAnswer(
    const QString &mergeId = {}, const QString &mergeCode = {}, const QJsonArray &mergeList = {})
{
    return QJsonObject {{u"status"_s, u"ok"_s}, {u"mergeID"_s, mergeId}, {u"merge_code"_s, mergeCode},
        {u"merge_list"_s, mergeList}, {u"errors"_s, QJsonArray()}};
}

// The synchronisation keys a line by a UUID; the server's own lines get a
// stable one from their order and line ids (none for line 0, no parent).
QString lineKey(const QString &orderId, qint64 lineId)
{
    if (lineId <= 0)
        return kZeroId;
    return QUuid::createUuidV5(QUuid::fromString(orderId), QString::number(lineId))
        .toString(QUuid::WithoutBraces);
}

// A key the source lacks stays absent in the result instead of turning up as null.
QJsonObject copied(const QJsonObject &from, const QStringList &keys)
{
    QJsonObject out;
    for (const QString &key : keys) {
        if (from.contains(key))
            out.insert(key, from.value(key));
    }
    return out;
}

// An entry without a parent is a category. A missing parent_id reads as an empty text and so gives
// the same result as the zero id.
bool isCategory(const QJsonObject &menuEntry)
{
    const QString parent = menuEntry.value(u"parent_id"_s).toString();
    return parent.isEmpty() || parent == kZeroId;
}

} // namespace

StandinRestaurants::StandinRestaurants()
{
    // One `now` serves all fixtures, so ages given in minutes keep their distances to each other
    // whatever time the loading takes.
    const QDateTime now = QDateTime::currentDateTime();
    const QJsonObject settings = StandinServer::fixture(u"settings.json"_s).value(u"settings"_s).toObject();
    const QJsonObject online = StandinServer::fixture(u"online_orders.json"_s);
    const QJsonObject orders = online.value(u"orders"_s).toObject();
    const QJsonObject waitLists = online.value(u"wait_list"_s).toObject();
    const QJsonObject zones = StandinServer::fixture(u"delivery_zones.json"_s).value(u"zones"_s).toObject();

    const QJsonArray records
        = StandinServer::fixture(u"restaurants.json"_s).value(u"restaurants"_s).toArray();
    for (const QJsonValue &value : records) {
        Restaurant r;
        r.record = value.toObject();
        const QString id = r.record.value(u"id"_s).toString();
        r.settings = settings.value(id).toObject();
        r.zones = zones.value(id).toArray();

        for (const QJsonValue &o : orders.value(id).toArray()) {
            const QJsonObject source = o.toObject();
            ServerOrder order;
            order.header = source.value(u"item"_s).toObject();
            // take() reads the age and removes it from the header, so it does not show up in later
            // answers. An age of 15 puts the creation 900 seconds before now.
            order.created = now.addSecs(-60 * order.header.take(u"minutes_ago"_s).toInteger());
            order.updated = order.created;
            order.paid = source.value(u"paid"_s).toDouble();
            order.lines = source.value(u"items"_s).toArray();
            order.client = source.value(u"client"_s);
            order.clientAddress = source.value(u"client_address"_s);
            if (source.contains(u"external"_s)) {
                const QJsonObject external = source.value(u"external"_s).toObject();
                OutsideChannel channel;
                channel.extDelivery = external.value(u"ext_delivery"_s).toBool();
                channel.orderPaid = external.value(u"order_paid"_s).toBool();
                // The offers depend on the order type, so this runs once the header is filled. It
                // fills the local channel, which is copied into the order afterwards.
                offerActions(channel, order);
                order.channel = channel;
            }
            r.orders.append(order);
        }

        const QJsonObject waiting = waitLists.value(id).toObject();
        r.avgWaiting = waiting.value(u"avg_waiting"_s).toInteger();
        for (const QJsonValue &e : waiting.value(u"entries"_s).toArray()) {
            QJsonObject entry = e.toObject();
            const QDateTime start = now.addSecs(-60 * entry.take(u"minutes_ago"_s).toInteger());
            entry.insert(u"start_date"_s, rowTime(start));
            // The expected seating is the arrival plus the average wait: an entry from 10 minutes
            // ago with an average of 25 is due 15 minutes from now.
            entry.insert(u"waiting_date"_s, rowTime(start.addSecs(60 * r.avgWaiting)));
            // Keeps the next id above the ids of all fixture entries, across restaurants, so that
            // queueAdd() cannot hand out a used one. Entries 3 and 7 leave it at 8 or higher.
            _nextQueueId = std::max(_nextQueueId, entry.value(u"id"_s).toInteger() + 1);
            r.waitList.append(entry);
        }
        // Records the sequence of the fixture, which listRestaurants() follows in its answer.
        _order.append(id);
        _restaurants.insert(id, r);
    }
    _regimes = StandinServer::fixture(u"fiscal_regimes.json"_s).value(u"regimes"_s).toArray();
}

// ---- access

StandinRestaurants::Restaurant &StandinRestaurants::access(const Account &caller, const QString &restaurantId)
{
    // An unknown restaurant answers 404 and a known one that is not the caller's 403, in that
    // order. The returned reference points into _restaurants, so it may be used only while _mutex
    // is held.
    const auto it = _restaurants.find(restaurantId);
    if (it == _restaurants.end())
        throw Refusal::detail(404, u"restaurant not found"_s);
    if (!caller.restaurantIds.contains(restaurantId))
        throw Refusal::detail(403, u"forbidden"_s);
    return *it;
}

const StandinRestaurants::Restaurant &StandinRestaurants::access(
    const Account &caller, const QString &restaurantId) const
{
    // Shares the checks of the other overload. That one changes nothing, and its result is handed
    // on as const, so the cast does not let a const call alter a restaurant.
    return const_cast<StandinRestaurants *>(this)->access(caller, restaurantId);
}

// Looks among the server's own orders only; uploaded ones are found by findSynced(). The reference
// becomes invalid when an order is appended to or erased from the list, which is why mergeInto()
// looks its order up a second time.
StandinRestaurants::ServerOrder &StandinRestaurants::findOrder(Restaurant &restaurant, const QString &orderId)
{
    for (ServerOrder &order : restaurant.orders) {
        if (order.header.value(u"id"_s).toString() == orderId)
            return order;
    }
    throw Refusal::detail(404, u"order not found"_s);
}

StandinRestaurants::ServerOrder *StandinRestaurants::findOrder(
    const Account &caller, const QString &orderId, Restaurant **owner)
{
    // The request names no restaurant here, so the search covers the caller's restaurants and
    // skips ids without a record. When nothing is found, the result is null and `owner` stays as
    // it was.
    for (const QString &id : caller.restaurantIds) {
        const auto it = _restaurants.find(id);
        if (it == _restaurants.end())
            continue;
        for (ServerOrder &order : it->orders) {
            if (order.header.value(u"id"_s).toString() == orderId) {
                if (owner)
                    *owner = &*it;
                return &order;
            }
        }
    }
    return nullptr;
}

StandinRestaurants::ServerOrder StandinRestaurants::syncedOrder(
    const QString &restaurantId, const QJsonObject &header) const
{
    // Rebuilds an uploaded order in the shape of a server order, so that headerOut() and
    // totalsOut() serve both kinds. The result is a copy: a change to it does not reach the stored
    // records.
    const QString orderId = header.value(u"id"_s).toString();
    const auto ofOrder
        = [&orderId](const QJsonObject &record) { return record.value(u"order_id"_s).toString() == orderId; };
    const auto time = [&header](const QString &key) {
        return QDateTime::fromString(header.value(key).toString(), u"yyyy-MM-dd HH:mm:ss"_s);
    };
    ServerOrder order;
    order.header = header;
    order.created = time(u"created"_s);
    // A missing or unreadable update time falls back to the creation time, which headerOut() then
    // shows as not updated.
    order.updated = time(u"updated"_s).isValid() ? time(u"updated"_s) : order.created;
    order.courierDate = time(u"courier_date"_s);
    // In the order the terminal added them: the server numbers lines as
    // they arrive.
    QList<QJsonObject> lines = _sync.records(restaurantId, u"order_items"_s, ofOrder);
    std::sort(lines.begin(), lines.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"id"_s).toInteger() < b.value(u"id"_s).toInteger();
    });
    for (const QJsonObject &line : std::as_const(lines))
        order.lines.append(line);
    // The paid amount is the sum of the paid invoices. With one of 20.00 at status 1 and one of
    // 15.00 at another status the order has 20.00 paid.
    for (const QJsonObject &invoice : _sync.records(restaurantId, u"invoices"_s, ofOrder)) {
        constexpr int kInvoicePaid = 1;
        if (invoice.value(u"status"_s).toInt() == kInvoicePaid)
            order.paid += invoice.value(u"amount"_s).toDouble();
    }
    // An empty key is not looked up. No key and no record both give a JSON null, so an order
    // without a client carries null instead of an undefined value.
    const auto stored = [this, &restaurantId](const QString &list, const QString &key) -> QJsonValue {
        const std::optional<QJsonObject> found
            = key.isEmpty() ? std::nullopt : _sync.record(restaurantId, list, key);
        return found ? QJsonValue(*found) : QJsonValue();
    };
    order.client = stored(u"clients"_s, header.value(u"client_id"_s).toString());
    order.clientAddress = stored(u"client_address"_s, header.value(u"client_address_sid"_s).toString());
    return order;
}

std::optional<StandinRestaurants::SyncedOrder> StandinRestaurants::findSynced(
    const Account &caller, const QString &orderId) const
{
    // The restaurant's id is returned with the order, because the caller needs that restaurant's
    // record to work out the totals. Ids without a loaded restaurant are skipped, so the returned
    // id can be looked up in _restaurants without a further test.
    for (const QString &id : caller.restaurantIds) {
        if (!_restaurants.contains(id))
            continue;
        const std::optional<QJsonObject> header = _sync.record(id, u"orders"_s, orderId);
        // An order gathered into another (or removed) is gone for the server.
        if (header && header->value(u"status"_s).toInt() != removed)
            return SyncedOrder {id, syncedOrder(id, *header)};
    }
    return std::nullopt;
}

QJsonObject StandinRestaurants::restaurant(const Account &caller, const QString &restaurantId) const
{
    std::lock_guard lock(_mutex);
    // Returned by value, so the record can be used after the lock is released.
    return access(caller, restaurantId).record;
}

// ---- restaurants and settings

QJsonObject StandinRestaurants::listRestaurants(const Account &caller) const
{
    std::lock_guard lock(_mutex);
    QJsonArray items;
    // Restaurants the caller may not see are left out instead of refused, so a caller without any
    // gets an empty list.
    for (const QString &id : _order) {
        if (caller.restaurantIds.contains(id))
            items.append(_restaurants.value(id).record);
    }
    return QJsonObject {{u"status"_s, u"ok"_s}, {u"items"_s, items}};
}

QJsonObject StandinRestaurants::settings(const Account &caller, const QString &restaurantId) const
{
    std::lock_guard lock(_mutex);
    const Restaurant &r = access(caller, restaurantId);
    // The record holds the switch as a number while this call and updateSettings() exchange it as
    // a boolean. Only 1 reads as true.
    const QJsonObject item {{u"id"_s, restaurantId},
        {u"enable_card_payment"_s, r.record.value(u"enable_card_payment"_s).toInt() == 1}};
    return QJsonObject {{u"status"_s, u"ok"_s}, {u"item"_s, item}};
}

QJsonObject StandinRestaurants::updateSettings(const Account &caller, const QJsonObject &request)
{
    const QString id = body::text(request, u"id"_s);
    const bool cardPayment = body::flag(request, u"enable_card_payment"_s);
    std::lock_guard lock(_mutex);
    Restaurant &r = access(caller, id);
    r.record.insert(u"enable_card_payment"_s, cardPayment ? 1 : 0);
    return ok();
}

// ---- synchronisation

QJsonObject StandinRestaurants::settingsDownload(
    const Account &caller, const QString &restaurantId, const QString &deviceId, bool reset) const
{
    // A device id of blanks counts as missing. This comes before the restaurant check, so it is
    // the refusal a caller gets when both are wrong.
    if (deviceId.trimmed().isEmpty())
        throw Refusal::detail(400, u"device id missing"_s);
    std::lock_guard lock(_mutex);
    const Restaurant &r = access(caller, restaurantId);
    // Works on a copy of the stored settings, so the keys added below do not stay in them.
    QJsonObject answer = r.settings;
    answer.insert(u"status"_s, u"ok"_s);
    answer.insert(u"sync_date"_s, nowMs());
    const QString series = r.record.value(u"order_series"_s).toString();
    answer.insert(u"order_series"_s, series);
    // A terminal new to the restaurant numbers its invoices on from the
    // last one any terminal of it issued, as the server counts them.
    QJsonObject record = r.record;
    // Takes the higher of the last uploaded number and the one in the settings: 41 and 38 give 41.
    // The copied record below keeps its own number if that is higher still, so a record at 45
    // stays at 45 while the top-level value is 41.
    const qint64 issued = std::max(
        _sync.lastInvoiceNumber(restaurantId, series), answer.value(u"invoice_number"_s).toInteger());
    answer.insert(u"invoice_number"_s, issued);
    record.insert(u"invoice_number"_s, std::max(issued, record.value(u"invoice_number"_s).toInteger()));
    answer.insert(u"restaurant"_s, record);
    // Comes after access(), so a refused download is not noted.
    _sync.noteSettingsDownload({restaurantId, deviceId, reset});
    return answer;
}

QJsonObject StandinRestaurants::ordersUpload(
    const Account &caller, const QString &restaurantId, const QJsonObject &request) const
{
    checkOrdersUpload(request);
    std::lock_guard lock(_mutex);
    const Restaurant &r = access(caller, restaurantId);
    // The body may leave out restaurant_id, and then the one from the path counts. One that
    // differs is refused, because the upload below is stored under the path's restaurant.
    const QString bodyRestaurant = body::optionalText(request, u"restaurant_id"_s).value_or(restaurantId);
    if (bodyRestaurant != restaurantId)
        throw Refusal::detail(400, u"restaurant_id does not match the path"_s);
    // Without a numeric delay in the settings' pos_config the upload is given 100.
    const QJsonValue delay
        = r.settings.value(u"pos_config"_s).toObject().value(u"printer_disconnect_delay"_s);
    return _sync.upload(restaurantId, request, delay.isDouble() ? delay.toInteger() : 100);
}

QJsonObject StandinRestaurants::lock(
    const Account &caller, const QString &restaurantId, const QJsonObject &request) const
{
    // Claims, renews, gives up or queries the edit lock of an order. A claim on an order held by
    // another device is not refused, it just has no effect: the answer lists the locks in force
    // afterwards, and the caller sees from the device id under its order whether it got the lock.
    QJsonObject held;
    for (const QString &key : {u"device_id"_s, u"user_id"_s, u"order_id"_s, u"event"_s})
        held.insert(key, body::text(request, key));
    const QString event = held.value(u"event"_s).toString();
    if (!QStringList {u""_s, u"open"_s, u"edit"_s, u"close"_s}.contains(event))
        throw Refusal::detail(400, u"unknown lock event"_s);
    std::lock_guard lock(_mutex);
    const Restaurant &r = access(caller, restaurantId);
    const qint64 minutes = r.record.value(u"wait_lock_time"_s).toInteger();
    const QDateTime now = lockNow();
    // Each order's lock until it expires; expired ones are forgotten.
    auto &locks = _locks[restaurantId];
    // Runs before the order's holder is looked at, so an expired lock of another device does not
    // block a claim. erase() returns the next position; stepping on from the erased one would be
    // invalid.
    for (auto it = locks.begin(); it != locks.end();) {
        if (QDateTime::fromString(it->value(u"time"_s).toString(), Qt::ISODateWithMs) <= now)
            it = locks.erase(it);
        else
            ++it;
    }
    const QString orderId = held.value(u"order_id"_s).toString();
    const auto current = locks.constFind(orderId);
    // Only the device is compared. Another user on the same device therefore renews or takes over
    // the lock under their own user id.
    const bool heldByOther = current != locks.constEnd()
        && current->value(u"device_id"_s).toString() != held.value(u"device_id"_s).toString();
    // The empty event is a plain query: it tells who holds the order and
    // neither claims nor renews a lock. Only "open" and "edit" claim one.
    if (!heldByOther && !event.isEmpty()) {
        // A restaurant without a positive wait_lock_time keeps no locks: "open" and "edit" then
        // clear the entry just as "close" does.
        if (event == u"close" || minutes <= 0) {
            locks.remove(orderId);
        } else {
            // The expiry is stored as UTC text in the format the sweep above and editLock() parse.
            // With 5 minutes, a claim at 12:00:00 ends at 12:05:00, and at exactly that moment it
            // already counts as expired. Each further claim by the holder starts the time anew.
            held.insert(u"time"_s, now.addSecs(60 * minutes).toString(Qt::ISODateWithMs));
            locks.insert(orderId, held);
        }
    }
    QJsonObject items;
    for (auto it = locks.constBegin(); it != locks.constEnd(); ++it)
        items.insert(it.key(), it.value());
    return QJsonObject {{u"status"_s, u"ok"_s}, {u"items"_s, items}};
}

QDateTime StandinRestaurants::lockNow() const
{
    // The offset lets a test reach the end of a lock without waiting. It is loaded atomically,
    // because moveLockClock() changes it without taking _mutex. Claims and expiry checks must use
    // this clock and not the real one, or a moved clock would have no effect on them.
    return QDateTime::currentDateTimeUtc().addSecs(_lockClockAheadSecs.load());
}

void StandinRestaurants::moveLockClock(qint64 secs)
{
    // Moves add up: two calls with 60 put the clock 120 seconds ahead.
    _lockClockAheadSecs += secs;
}

std::optional<QJsonObject> StandinRestaurants::editLock(
    const QString &restaurantId, const QString &orderId) const
{
    std::lock_guard lock(_mutex);
    const auto locks = _locks.constFind(restaurantId);
    if (locks == _locks.constEnd())
        return std::nullopt;
    const auto found = locks->constFind(orderId);
    // An expired lock is reported as none but stays stored; lock() is what removes it at its next
    // call for the restaurant.
    if (found == locks->constEnd()
        || QDateTime::fromString(found->value(u"time"_s).toString(), Qt::ISODateWithMs) <= lockNow())
        return std::nullopt;
    return *found;
}

QJsonObject StandinRestaurants::acceptLog(const Account &caller, const QString &restaurantId,
    const QString &deviceId, const QString &fileName, const QByteArray &content) const
{
    if (deviceId.trimmed().isEmpty())
        throw Refusal::detail(400, u"device id missing"_s);
    // The file is judged by its name and by the two bytes a gzip stream starts with. It is not
    // unpacked here, so a damaged archive still passes.
    if (!fileName.endsWith(u".gz"_s) || !content.startsWith("\x1f\x8b"))
        throw Refusal::detail(400, u"the form field \"file\" must hold a gzip file"_s);
    std::lock_guard lock(_mutex);
    // Called for its checks alone; a log for a foreign or unknown restaurant throws here and is
    // not kept.
    access(caller, restaurantId);
    _sync.keepLog({restaurantId, deviceId, fileName, content});
    return ok();
}

// ---- menu and tables

QJsonObject StandinRestaurants::menu(const Account &caller, const QJsonObject &request) const
{
    const QString id = body::text(request, u"restaurant_id"_s);
    std::lock_guard lock(_mutex);
    const Restaurant &r = access(caller, id);
    QJsonArray items;
    for (const QJsonValue &value : r.settings.value(u"menu"_s).toArray()) {
        const QJsonObject entry = value.toObject();
        // Options are left out of the list. Entries that can take options stay and are marked by
        // with_option.
        if (entry.value(u"is_option"_s).toInt() == 1)
            continue;
        // Picks the fields of the answer by hand, so other keys of a stored entry do not get out.
        // The numeric switches become booleans, with only 1 as true.
        items.append(QJsonObject {{u"id"_s, entry.value(u"id"_s)}, {u"name"_s, entry.value(u"name"_s)},
            {u"price"_s, entry.value(u"price"_s)}, {u"plu"_s, entry.value(u"plu"_s)},
            {u"is_category"_s, isCategory(entry)}, {u"disabled"_s, entry.value(u"disabled"_s).toInt() == 1},
            {u"with_option"_s, entry.value(u"with_option"_s).toInt() == 1}});
    }
    return QJsonObject {{u"status"_s, u"ok"_s}, {u"items"_s, items}};
}

QJsonObject StandinRestaurants::menuStatus(const Account &caller, const QJsonObject &request)
{
    const QString menuId = body::text(request, u"menu_id"_s);
    const bool disabled = body::flag(request, u"disabled"_s);
    std::lock_guard lock(_mutex);
    // The request names no restaurant, so the caller's are searched in turn and the first menu
    // holding the id is changed. The same id in a later restaurant stays as it is.
    for (const QString &id : caller.restaurantIds) {
        const auto r = _restaurants.find(id);
        if (r == _restaurants.end())
            continue;
        // The JSON containers are values: the entry is a copy from the array and the array a copy
        // from the settings. Both have to be written back, or the change would be lost.
        QJsonArray menu = r->settings.value(u"menu"_s).toArray();
        for (qsizetype i = 0; i < menu.size(); ++i) {
            QJsonObject entry = menu.at(i).toObject();
            if (entry.value(u"id"_s).toString() != menuId)
                continue;
            entry.insert(u"disabled"_s, disabled ? 1 : 0);
            menu.replace(i, entry);
            r->settings.insert(u"menu"_s, menu);
            return ok();
        }
    }
    throw Refusal::detail(404, u"menu item not found"_s);
}

QJsonObject StandinRestaurants::tables(const Account &caller, const QJsonObject &request) const
{
    const QString id = body::text(request, u"restaurant_id"_s);
    std::lock_guard lock(_mutex);
    const Restaurant &r = access(caller, id);
    // Collected first so that each table finds its area's name by a lookup. A table whose area is
    // not in the settings gets an empty name.
    QHash<QString, QString> areaNames;
    for (const QJsonValue &area : r.settings.value(u"areas"_s).toArray())
        areaNames.insert(area[u"id"_s].toString(), area[u"name"_s].toString());
    QJsonArray items;
    for (const QJsonValue &value : r.settings.value(u"tables"_s).toArray()) {
        const QJsonObject table = value.toObject();
        const QString areaId = table.value(u"area_id"_s).toString();
        items.append(QJsonObject {{u"id"_s, table.value(u"id"_s)}, {u"name"_s, table.value(u"name"_s)},
            {u"area_id"_s, areaId}, {u"area"_s, areaNames.value(areaId)}});
    }
    return QJsonObject {{u"status"_s, u"ok"_s}, {u"items"_s, items}};
}

// ---- wait list

QJsonObject StandinRestaurants::queueEntry(const Restaurant &restaurant, qint64 id)
{
    // Returns a copy. A change to it takes effect only through storeEntry().
    for (const QJsonValue &entry : restaurant.waitList) {
        if (entry[u"id"_s].toInteger() == id)
            return entry.toObject();
    }
    throw Refusal::detail(404, u"wait-list entry not found"_s);
}

QJsonObject StandinRestaurants::queueAdd(const Account &caller, const QJsonObject &request)
{
    const QString id = body::text(request, u"restaurant_id"_s);
    const qint64 guests = body::integer(request, u"guest_count"_s);
    const QString name = body::text(request, u"name"_s).trimmed();
    // The name was trimmed above, so one made of blanks is refused like an empty one.
    if (guests <= 0 || name.isEmpty())
        throw Refusal::detail(400, u"a wait-list entry needs a name and at least one guest"_s);
    std::lock_guard lock(_mutex);
    Restaurant &r = access(caller, id);
    const QDateTime now = QDateTime::currentDateTime();
    QJsonObject entry;
    // Ids are shared by all restaurants and taken here at once. If an optional field below is
    // refused, the entry is not added and its number is simply left out.
    entry.insert(u"id"_s, _nextQueueId++);
    entry.insert(u"session_id"_s, QString());
    entry.insert(u"restaurant_id"_s, id);
    entry.insert(u"guest_count"_s, guests);
    entry.insert(u"name"_s, name);
    for (const QString &key : {u"phone"_s, u"email"_s, u"comment"_s})
        entry.insert(key, body::optionalText(request, key).value_or(QString()));
    entry.insert(u"start_date"_s, rowTime(now));
    entry.insert(u"invitation_date"_s, QString());
    // The expected time uses the restaurant's average wait, whatever the number of entries already
    // waiting: at 19:00 with an average of 20 minutes it is 19:20.
    entry.insert(u"waiting_date"_s, rowTime(now.addSecs(60 * r.avgWaiting)));
    entry.insert(u"avg_waiting"_s, r.avgWaiting);
    entry.insert(u"table_id"_s, QString());
    const QString userId = body::optionalText(request, u"user_id"_s).value_or(QString());
    // Without a user in the request the entry belongs to the caller.
    entry.insert(u"user_id"_s, userId.isEmpty() ? caller.id : userId);
    entry.insert(u"waiter_message"_s, QString());
    entry.insert(u"pre_status"_s, 0);
    entry.insert(u"status"_s, queueNew);
    r.waitList.append(entry);
    return ok();
}

namespace {

// Moves an active entry to `status`; a closed entry cannot move.
void moveEntry(QJsonObject &entry, int status)
{
    // Throws before the entry changes. As the callers store the entry only after this returns, a
    // refused move leaves the list untouched.
    if (!isQueueActive(entry))
        throw Refusal::detail(400, u"the wait-list entry is closed"_s);
    // The old status must be saved before it is overwritten. Seating an entry that was notified
    // leaves pre_status 2 and status 6.
    entry.insert(u"pre_status"_s, entry.value(u"status"_s));
    entry.insert(u"status"_s, status);
}

// Replaces the entry with the same id and does nothing when there is none. The callers took their
// entry from this list under the same lock, so for them it is there.
void storeEntry(QJsonArray &list, const QJsonObject &entry)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i)[u"id"_s].toInteger() == entry.value(u"id"_s).toInteger()) {
            list.replace(i, entry);
            return;
        }
    }
}

} // namespace

QJsonObject StandinRestaurants::queueSeat(const Account &caller, const QJsonObject &request)
{
    const QString id = body::text(request, u"restaurant_id"_s);
    const qint64 entryId = body::integer(request, u"user_queue_id"_s);
    std::lock_guard lock(_mutex);
    Restaurant &r = access(caller, id);
    // The three steps of a queue change: copy the entry, move the copy, store it back. They must
    // stay under one lock, or a change made in between would be overwritten by the older copy.
    QJsonObject entry = queueEntry(r, entryId);
    moveEntry(entry, queueSeated);
    storeEntry(r.waitList, entry);
    return ok();
}

QJsonObject StandinRestaurants::queueInvite(const Account &caller, const QJsonObject &request)
{
    const QString id = body::text(request, u"restaurant_id"_s);
    const qint64 entryId = body::integer(request, u"user_queue_id"_s);
    const QString tableId = body::text(request, u"table_id"_s);
    std::lock_guard lock(_mutex);
    Restaurant &r = access(caller, id);
    const QJsonArray tables = r.settings.value(u"tables"_s).toArray();
    // Checked before the entry is touched, so an unknown table leaves the guest's place as it was.
    // Whether the table is free plays no part.
    if (std::none_of(tables.begin(), tables.end(),
            [&tableId](const QJsonValue &t) { return t[u"id"_s].toString() == tableId; }))
        throw Refusal::detail(404, u"table not found"_s);
    QJsonObject entry = queueEntry(r, entryId);
    // An invited entry is still active, so it can be invited again to another table; pre_status is
    // then 5 as well.
    moveEntry(entry, queueInvited);
    entry.insert(u"table_id"_s, tableId);
    entry.insert(u"invitation_date"_s, rowTime(QDateTime::currentDateTime()));
    storeEntry(r.waitList, entry);
    return ok();
}

QJsonObject StandinRestaurants::queueCancel(const Account &caller, const QJsonObject &request)
{
    const QString id = body::text(request, u"restaurant_id"_s);
    const qint64 entryId = body::integer(request, u"user_queue_id"_s);
    // The key is required, but its text may be empty.
    const QString message = body::text(request, u"message"_s);
    std::lock_guard lock(_mutex);
    Restaurant &r = access(caller, id);
    QJsonObject entry = queueEntry(r, entryId);
    moveEntry(entry, queueCancelledByWaiter);
    entry.insert(u"waiter_message"_s, message);
    storeEntry(r.waitList, entry);
    return ok();
}

// ---- server orders

QJsonObject StandinRestaurants::headerOut(const Restaurant &restaurant, const ServerOrder &order) const
{
    // Starts from the stored header and replaces or adds what depends on the clock, the lines and
    // the totals. Nothing is written back, so the ages and sums are fresh in each answer.
    const QDateTime now = QDateTime::currentDateTime();
    QJsonObject out = order.header;
    qint64 items = 0;
    // Lines with a parent belong to another line and are not counted by themselves: two pizzas
    // with two portions of a topping below them count as 2 items.
    for (const QJsonValue &line : order.lines) {
        if (line[u"item_parent_id"_s].toInteger() <= 0)
            items += line[u"quantity"_s].toInteger();
    }
    const QJsonObject totals = totalsOut(restaurant, order);
    out.insert(u"created"_s, dayFirstTime(order.created));
    // An order unchanged since its creation shows an empty update time.
    out.insert(u"updated"_s, order.updated == order.created ? QString() : dayFirstTime(order.updated));
    out.insert(u"items_count"_s, items);
    // Whole minutes, rounded down: 150 seconds give 2.
    out.insert(u"time_ago"_s, order.created.secsTo(now) / 60);
    out.insert(u"start_time"_s, order.created.toString(u"HH:mm"_s));
    out.insert(u"today"_s, order.created.date() == now.date());
    out.insert(u"paid"_s, totals.value(u"paid"_s));
    out.insert(u"due"_s, totals.value(u"due"_s));
    // The planned delivery time and the delivery address, as the courier's
    // list shows them.
    const QDateTime delivery
        = QDateTime::fromString(order.header.value(u"delivery_date"_s).toString(), u"yyyy-MM-dd HH:mm:ss"_s);
    // Replaces the stored row form with the day-first form. A missing or unreadable date gives an
    // empty text.
    out.insert(u"delivery_date"_s, delivery.isValid() ? dayFirstTime(delivery) : QString());
    out.insert(u"courier_date"_s, order.courierDate.isValid() ? dayFirstTime(order.courierDate) : QString());
    // Without an address object the header's own fields stay. With one, the parts are spread over
    // the header, and a part the address lacks still gets its key there.
    if (order.clientAddress.isObject()) {
        const QJsonObject address = order.clientAddress.toObject();
        for (const QString &key : {u"address1"_s, u"address2"_s, u"zip"_s, u"city"_s, u"country"_s, u"state"_s,
                 u"latitude"_s, u"longitude"_s})
            out.insert(key, address.value(key));
        // Stored under a key of its own, since "comment" in the header is the order's comment.
        out.insert(u"address_comment"_s, address.value(u"comment"_s));
    }
    return out;
}

QJsonObject StandinRestaurants::totalsOut(const Restaurant &restaurant, const ServerOrder &order) const
{
    // Lines with a parent add to the money but not to the item count, the same rule headerOut()
    // uses for its count.
    double sub = 0;
    double inclusiveTax = 0;
    qint64 items = 0;
    for (const QJsonValue &line : order.lines) {
        const double amount = line[u"price"_s].toDouble() * double(line[u"quantity"_s].toInteger());
        const double vat = line[u"vat"_s].toDouble();
        sub += amount;
        // The prices include the tax, so the tax is a share of the gross amount: 11.00 at 10
        // percent holds 11 * 10 / 110 = 1.00. The sum is rounded once at the end, so the rounding
        // of single lines does not add up.
        inclusiveTax += amount * vat / (100.0 + vat);
        if (line[u"item_parent_id"_s].toInteger() <= 0)
            items += line[u"quantity"_s].toInteger();
    }
    sub = cents(sub);
    const double servicePercent = restaurant.record.value(u"service_charge"_s).toDouble();
    // The service charge is taken on the lines alone, before delivery. With lines of 50.00, 10
    // percent and a delivery price of 2.50, the service is 5.00 and the total 57.50.
    const double service = cents(sub * servicePercent / 100.0);
    const double delivery = order.header.value(u"delivery_price"_s).toDouble();
    const double total = cents(sub + service + delivery);
    const double paidNow = cents(order.paid);
    // With 57.50 in total and 20.00 paid, 37.50 is due. An overpaid order has 0 due, not a
    // negative amount.
    return QJsonObject {{u"restaurant_id"_s, order.header.value(u"restaurant_id"_s)},
        {u"order_id"_s, order.header.value(u"id"_s)}, {u"total"_s, total}, {u"sub"_s, sub},
        {u"items"_s, items}, {u"combos"_s, 0}, {u"paid"_s, paidNow}, {u"paid_bonus"_s, 0},
        {u"delivery_rate"_s, delivery}, {u"due"_s, std::max(0.0, cents(total - paidNow))},
        {u"discounts_percent"_s, 0}, {u"discounts"_s, 0}, {u"other_charges"_s, 0},
        {u"service_charges_percent"_s, servicePercent}, {u"service_charges"_s, service},
        {u"inclusive_tax"_s, cents(inclusiveTax)}, {u"exclusive_tax"_s, 0}, {u"tax_data"_s, QJsonArray()},
        {u"tips"_s, 0}};
}

QJsonObject StandinRestaurants::orderList(const Restaurant &restaurant,
    const QList<const ServerOrder *> &orders, bool withLines, bool withWaitList) const
{
    // The three lists have different shapes: headers in the order given, totals keyed by order id,
    // and the lines of all orders in one flat array. The order pointers must stay valid
    // throughout, so callers keep the mutex and leave the lists behind them alone.
    QJsonArray items;
    QJsonArray lines;
    QJsonObject totals;
    for (const ServerOrder *order : orders) {
        items.append(headerOut(restaurant, *order));
        totals.insert(order->header.value(u"id"_s).toString(), totalsOut(restaurant, *order));
        if (withLines) {
            for (const QJsonValue &line : order->lines)
                lines.append(line);
        }
    }
    QJsonObject out {{u"status"_s, u"ok"_s}, {u"items"_s, items}, {u"totals"_s, totals}};
    if (withLines)
        out.insert(u"sub_items"_s, lines);
    if (withWaitList) {
        QJsonArray waiting;
        for (const QJsonValue &entry : restaurant.waitList) {
            // Closed entries stay in the stored list but are not shown here.
            if (isQueueActive(entry.toObject()))
                waiting.append(entry);
        }
        out.insert(u"user_queue_items"_s, waiting);
    }
    return out;
}

QJsonObject StandinRestaurants::listOrders(const Account &caller, const QJsonObject &request) const
{
    const QString id = body::text(request, u"restaurant_id"_s);
    const std::optional<QString> tableId = body::optionalText(request, u"table_id"_s);
    const bool withItems = body::optionalFlag(request, u"with_items"_s).value_or(false);
    std::lock_guard lock(_mutex);
    const Restaurant &r = access(caller, id);
    // Covers the server's own open orders; uploaded ones do not appear in this list.
    QList<const ServerOrder *> found;
    for (const ServerOrder &order : r.orders) {
        if (!isOpen(order.header))
            continue;
        if (tableId && order.header.value(u"table_id"_s).toString() != *tableId)
            continue;
        found.append(&order);
    }
    // The wait list belongs to the whole restaurant, so it is added only when no single table was
    // asked for.
    return orderList(r, found, withItems, !tableId);
}

QJsonObject StandinRestaurants::listOrdersCourier(const Account &caller, const QJsonObject &request) const
{
    constexpr int kCourierRole = 4;
    constexpr int kDeliveryType = 2;
    const QString id = body::text(request, u"restaurant_id"_s);
    const bool history = body::optionalFlag(request, u"history"_s).value_or(false);
    std::lock_guard lock(_mutex);
    const Restaurant &r = access(caller, id);
    // A courier sees the orders handed to them: a live order names them as
    // its user, an uploaded one as its courier.
    const auto listed = [&](const QJsonObject &h, const QString &courierKey) {
        if (h.value(u"order_type"_s).toInt() != kDeliveryType)
            return false;
        // The restriction holds for the courier role alone; callers with other roles see the
        // deliveries of all couriers.
        if (caller.roleId == kCourierRole && h.value(courierKey).toString() != caller.id)
            return false;
        const int status = h.value(u"status"_s).toInt();
        if (status == removed || status == canceled)
            return false;
        const bool delivered = h.value(u"status_kitchen"_s).toInt() == kitchenDelivered;
        // One comparison serves both lists: with history set only delivered orders pass, and
        // without it only the others.
        return delivered == history;
    };
    QList<const ServerOrder *> found;
    QSet<QString> live;
    for (const ServerOrder &order : r.orders) {
        // Noted before the filter. An uploaded record with the id of a live order is thus skipped
        // even when the live one is not listed, so the server's own order decides and none appears
        // twice.
        live.insert(order.header.value(u"id"_s).toString());
        if (listed(order.header, u"user_id"_s))
            found.append(&order);
    }
    QList<ServerOrder> uploaded;
    for (const QJsonObject &header : _sync.records(id, u"orders"_s, [&](const QJsonObject &h) {
             return !live.contains(h.value(u"id"_s).toString()) && listed(h, u"courier_id"_s);
         }))
        uploaded.append(syncedOrder(id, header));
    // Oldest first. The sort comes before the pointers are taken below, since sorting and
    // appending both move the elements; `uploaded` must then stay alive until orderList() has
    // returned.
    std::sort(uploaded.begin(), uploaded.end(),
        [](const ServerOrder &a, const ServerOrder &b) { return a.created < b.created; });
    for (const ServerOrder &order : std::as_const(uploaded))
        found.append(&order);
    return orderList(r, found, true, false);
}

QJsonObject StandinRestaurants::listOrdersHistory(const Account &caller, const QJsonObject &request) const
{
    const QString id = body::text(request, u"restaurant_id"_s);
    std::lock_guard lock(_mutex);
    const Restaurant &r = access(caller, id);
    QJsonArray items;
    for (const ServerOrder &order : r.orders) {
        // The history is what is no longer open: paid, removed and cancelled orders. It carries
        // headers only, without lines or a table of totals.
        if (!isOpen(order.header))
            items.append(headerOut(r, order));
    }
    return QJsonObject {{u"status"_s, u"ok"_s}, {u"items"_s, items}};
}

QJsonObject StandinRestaurants::order(const Account &caller, const QString &orderId) const
{
    std::lock_guard lock(_mutex);
    Restaurant *owner = nullptr;
    const ServerOrder *order = const_cast<StandinRestaurants *>(this)->findOrder(caller, orderId, &owner);
    // The server's own order goes first; the uploaded records are searched only when there is
    // none.
    const std::optional<SyncedOrder> synced = order ? std::nullopt : findSynced(caller, orderId);
    if (synced) {
        // findSynced() returns only ids present in _restaurants, so this find() succeeds. The
        // order pointer leads into `synced`, which has to live until the answer is built.
        owner = const_cast<Restaurant *>(&_restaurants.find(synced->restaurantId).value());
        order = &synced->order;
    }
    if (!order)
        throw Refusal::detail(404, u"order not found"_s);
    // An order built without a client or address holds an undefined value, which is written as
    // null so that the keys are there in each answer.
    return QJsonObject {{u"item"_s, headerOut(*owner, *order)}, {u"items"_s, order->lines},
        {u"client"_s, order->client.isUndefined() ? QJsonValue() : order->client},
        {u"client_address"_s, order->clientAddress.isUndefined() ? QJsonValue() : order->clientAddress},
        {u"totals"_s, totalsOut(*owner, *order)}};
}

void StandinRestaurants::applyQuantities(ServerOrder &order, const QJsonObject &data)
{
    // Checked as a whole first, so that a refused change changes nothing.
    QHash<qint64, qint64> quantities;
    for (auto it = data.begin(); it != data.end(); ++it) {
        bool numeric = false;
        const qint64 lineId = it.key().toLongLong(&numeric);
        // The default of -1 makes a value that is not a number fail the range check as well. 0 is
        // allowed and means that the line goes.
        const double quantity = it.value().toDouble(-1);
        if (!numeric || !it.value().isDouble() || quantity < 0 || quantity != std::floor(quantity))
            throw Refusal::detail(400, u"\"data\" maps line ids to quantities"_s);
        const bool known = std::any_of(order.lines.begin(), order.lines.end(),
            [lineId](const QJsonValue &line) { return line[u"id"_s].toInteger() == lineId; });
        if (!known)
            throw Refusal::detail(400, u"line %1 is not in the order"_s.arg(lineId));
        quantities.insert(lineId, static_cast<qint64>(quantity));
    }
    QSet<qint64> dropped;
    for (auto it = quantities.cbegin(); it != quantities.cend(); ++it) {
        if (it.value() == 0)
            dropped.insert(it.key());
    }
    QJsonArray lines;
    for (const QJsonValue &value : order.lines) {
        QJsonObject line = value.toObject();
        const qint64 lineId = line.value(u"id"_s).toInteger();
        if (dropped.contains(lineId) || dropped.contains(line.value(u"item_parent_id"_s).toInteger()))
            continue;
        if (quantities.contains(lineId))
            line.insert(u"quantity"_s, quantities.value(lineId));
        lines.append(line);
    }
    order.lines = lines;
    // Empty data leaves the update time alone, so a call that changes no quantity does not make
    // the order look edited.
    if (!quantities.isEmpty())
        order.updated = QDateTime::currentDateTime();
}

QJsonObject StandinRestaurants::orderUpdate(const Account &caller, const QJsonObject &request)
{
    const QString id = body::text(request, u"restaurant_id"_s);
    const QString orderId = body::text(request, u"order_id"_s);
    const QJsonObject data = body::object(request, u"data"_s);
    std::lock_guard lock(_mutex);
    Restaurant &r = access(caller, id);
    // An empty order id means the whole table, and table_id becomes required. All open orders of
    // the table are published then, including those whose lines did not change.
    if (orderId.isEmpty()) {
        const QString tableId = body::text(request, u"table_id"_s);
        applyTableQuantities(r, tableId, data);
        publish(id, tableOrders(r, tableId));
        return ok();
    }
    ServerOrder &order = findOrder(r, orderId);
    // A closed order keeps its lines: the refusal comes before applyQuantities() runs.
    if (!isOpen(order.header))
        throw Refusal::detail(400, u"the order is closed"_s);
    applyQuantities(order, data);
    publish(id, order);
    return ok();
}

QList<StandinRestaurants::ServerOrder *> StandinRestaurants::tableOrders(
    Restaurant &restaurant, const QString &tableId)
{
    // Orders without a table would all match an empty table id and pass for one table; the first
    // test keeps them out, so an empty id ends in the 404. The pointers lead into
    // restaurant.orders and hold until an order is added or erased.
    QList<ServerOrder *> found;
    for (ServerOrder &order : restaurant.orders) {
        if (!tableId.isEmpty() && isOpen(order.header)
            && order.header.value(u"table_id"_s).toString() == tableId)
            found.append(&order);
    }
    if (found.isEmpty())
        throw Refusal::detail(404, u"the table has no open orders"_s);
    return found;
}

void StandinRestaurants::applyTableQuantities(
    Restaurant &restaurant, const QString &tableId, const QJsonObject &data)
{
    // A table's quantities: each line id goes to the order that holds it.
    const QList<ServerOrder *> orders = tableOrders(restaurant, tableId);
    QList<QJsonObject> parts(orders.size());
    for (auto it = data.begin(); it != data.end(); ++it) {
        const qint64 lineId = it.key().toLongLong();
        qsizetype owner = -1;
        for (qsizetype i = 0; i < orders.size() && owner < 0; ++i) {
            for (const QJsonValue &line : orders.at(i)->lines) {
                if (line[u"id"_s].toInteger() == lineId) {
                    owner = i;
                    break;
                }
            }
        }
        // All line ids are assigned before any order is changed, so a line that is not on the
        // table is refused with the orders still untouched.
        if (owner < 0)
            throw Refusal::detail(400, u"line %1 is not on the table"_s.arg(it.key()));
        parts[owner].insert(it.key(), it.value());
    }
    for (qsizetype i = 0; i < orders.size(); ++i)
        applyQuantities(*orders.at(i), parts.at(i));
}

QJsonObject StandinRestaurants::orderUpdateStatus(const Account &caller, const QJsonObject &request)
{
    const QString id = body::text(request, u"restaurant_id"_s);
    const QString orderId = body::text(request, u"order_id"_s);
    const QJsonObject data = body::object(request, u"data"_s);
    const qint64 status = body::integer(request, u"status"_s);
    // An order cannot be set back to new here, nor cancelled; cancelling happens through
    // externalAction().
    if (status != processed && status != ready2pay && status != paid && status != removed)
        throw Refusal::detail(400, u"unknown order status"_s);
    std::lock_guard lock(_mutex);
    Restaurant &r = access(caller, id);
    if (orderId.isEmpty()) {
        // A whole table: every open order takes the status, and a
        // confirmation gathers them into the first.
        const QString tableId = body::text(request, u"table_id"_s);
        applyTableQuantities(r, tableId, data);
        // Fetched before the status changes. Paid or removed orders are no longer open, so a later
        // tableOrders() would not find them; the pointers serve for publishing instead.
        const QList<ServerOrder *> orders = tableOrders(r, tableId);
        for (ServerOrder *each : orders) {
            each->header.insert(u"status"_s, status);
            each->updated = QDateTime::currentDateTime();
        }
        // Copied as a text, because mergeInto() erases orders and would make a pointer or
        // reference into the list invalid.
        const QString first = orders.first()->header.value(u"id"_s).toString();
        // Only a confirmation of two or more orders merges. Otherwise each order is published by
        // itself and the answer names no merge.
        if (status != processed || orders.size() < 2) {
            publish(id, orders);
            return updateAnswer();
        }
        return mergeInto(r, first);
    }
    ServerOrder &order = findOrder(r, orderId);
    // The check precedes both the quantities and the status, so a paid or removed order cannot be
    // reopened by a later confirmation.
    if (!isOpen(order.header))
        throw Refusal::detail(400, u"the order is closed"_s);
    applyQuantities(order, data);
    order.header.insert(u"status"_s, status);
    order.updated = QDateTime::currentDateTime();
    if (status != processed) {
        publish(id, order);
        return updateAnswer();
    }
    // The quantities and the status are in place by now, so the order that mergeInto() publishes
    // already carries them.
    return mergeInto(r, orderId);
}

QJsonObject StandinRestaurants::mergeInto(Restaurant &r, const QString &orderId)
{
    ServerOrder &order = findOrder(r, orderId);
    // Confirming gathers the table's other new or confirmed orders into this one.
    const QString restaurantId = order.header.value(u"restaurant_id"_s).toString();
    const QString tableId = order.header.value(u"table_id"_s).toString();
    // Orders without a table have nothing to gather; comparing empty table ids would throw
    // unrelated orders together.
    if (tableId.isEmpty()) {
        publish(restaurantId, order);
        return updateAnswer();
    }
    QJsonArray merged;
    // The lines are collected in a copy and not in `order`, whose reference may no longer hold
    // once an element has been erased.
    QJsonArray lines = order.lines;
    for (auto it = r.orders.begin(); it != r.orders.end();) {
        const QJsonObject &h = it->header;
        const int otherStatus = h.value(u"status"_s).toInt();
        // The order itself, other tables and orders past confirmation are skipped. An order that
        // is ready to pay therefore stays separate on the same table.
        if (h.value(u"id"_s).toString() == orderId || h.value(u"table_id"_s).toString() != tableId
            || (otherStatus != isNew && otherStatus != processed)) {
            ++it;
            continue;
        }
        merged.append(h.value(u"id"_s));
        for (const QJsonValue &value : it->lines) {
            QJsonObject line = value.toObject();
            // The line now belongs to the kept order, so its order_id has to follow.
            line.insert(u"order_id"_s, orderId);
            lines.append(line);
        }
        // The terminals drop the gathered order: it ends as removed.
        ServerOrder gone = *it;
        // Published with no lines, from a copy, before the original is erased; the lines then
        // reach the terminals under the kept order alone.
        gone.header.insert(u"status"_s, removed);
        gone.lines = {};
        publish(restaurantId, gone);
        it = r.orders.erase(it);
    }
    // The erase may have moved the order; find it again.
    ServerOrder &kept = findOrder(r, orderId);
    if (merged.isEmpty()) {
        publish(restaurantId, kept);
        return updateAnswer();
    }
    kept.lines = lines;
    publish(restaurantId, kept);
    return updateAnswer(orderId, kept.header.value(u"code"_s).toString(), merged);
}

QJsonObject StandinRestaurants::orderUpdateStatusCourier(const Account &caller, const QJsonObject &request)
{
    const QString id = body::text(request, u"restaurant_id"_s);
    const QString orderId = body::text(request, u"order_id"_s);
    const qint64 statusKitchen = body::integer(request, u"status_kitchen"_s);
    if (statusKitchen != kitchenDelivery && statusKitchen != kitchenDelivered)
        throw Refusal::detail(400, u"a courier sets only delivery (3) or delivered (4)"_s);
    std::lock_guard lock(_mutex);
    Restaurant &r = access(caller, id);
    const QDateTime now = QDateTime::currentDateTime();
    const std::optional<QJsonObject> uploaded = _sync.record(id, u"orders"_s, orderId);
    // The uploaded record is changed only when the server holds no live order with this id; a live
    // one takes precedence, as it does in listOrdersCourier().
    if (uploaded && !findOrder(caller, orderId)) {
        if (uploaded->value(u"order_type"_s).toInt() != 2)
            throw Refusal::detail(400, u"not a delivery order"_s);
        QJsonObject fields {{u"status_kitchen"_s, statusKitchen}, {u"updated"_s, rowTime(now)}};
        // The courier's time is set when the delivery starts (3) and left as it is on arrival (4),
        // so it goes on showing the departure.
        if (statusKitchen == kitchenDelivery)
            fields.insert(u"courier_date"_s, rowTime(now));
        _sync.amend(id, u"orders"_s, orderId, fields);
        return updateAnswer();
    }
    ServerOrder &order = findOrder(r, orderId);
    if (order.header.value(u"order_type"_s).toInt() != 2)
        throw Refusal::detail(400, u"not a delivery order"_s);
    // This branch changes the live order and publishes it. The order status stays as it is; only
    // the kitchen status moves.
    order.header.insert(u"status_kitchen"_s, statusKitchen);
    if (statusKitchen == kitchenDelivery)
        order.courierDate = now;
    order.updated = now;
    publish(id, order);
    return updateAnswer();
}

// ---- fiscal, delivery and outside channels

QJsonObject StandinRestaurants::ticketbai(
    const Account &caller, const QString &restaurantId, const QJsonObject &request)
{
    const QString orderId = body::text(request, u"order_id"_s);
    if (!request.value(u"order_items"_s).isArray())
        throw Refusal::detail(400, u"\"order_items\" must be a list"_s);
    const bool extended = body::optionalFlag(request, u"extended_tba"_s).value_or(false);
    if (extended && !request.value(u"fiscal_data"_s).isObject())
        throw Refusal::detail(400, u"an extended invoice needs \"fiscal_data\""_s);
    std::lock_guard lock(_mutex);
    Restaurant &r = access(caller, restaurantId);
    // A restaurant without the registration gets an ordinary answer with status "error" and empty
    // fields, not a thrown refusal.
    if (r.record.value(u"enable_tbai"_s).toInt() != 1) {
        return QJsonObject {{u"status"_s, u"error"_s}, {u"order_id"_s, orderId}, {u"tbai_id"_s, QString()},
            {u"tbai_qr_url"_s, QString()}};
    }
    // One identifier per receipt: a repeated registration gets the first one.
    if (!r.receipts.contains(orderId)) {
        // Without its hyphens the UUID is 32 hexadecimal digits long. The first 13 and the next 3
        // become the last two parts of the identifier below.
        const QString code = newId().remove(u'-').toUpper();
        const QString tbaiId = u"TBAI-%1-%2-%3-%4"_s.arg(r.record.value(u"tax_id"_s).toString(),
            QDate::currentDate().toString(u"ddMMyy"_s), code.left(13), code.mid(13, 3));
        r.receipts.insert(orderId,
            QJsonObject {{u"status"_s, u"ok"_s}, {u"order_id"_s, orderId}, {u"tbai_id"_s, tbaiId},
                {u"tbai_qr_url"_s, u"http://127.0.0.1/tbai/qr?id="_s + tbaiId}});
        // Stamps the identifier on the server's own order, whose next publish() passes it on. An
        // order that is not held here still gets its receipt. A repeated registration skips this
        // block, so extended_tba keeps the value of the first one.
        for (ServerOrder &order : r.orders) {
            if (order.header.value(u"id"_s).toString() == orderId) {
                order.header.insert(u"tbai_id"_s, tbaiId);
                order.header.insert(u"extended_tba"_s, extended);
            }
        }
    }
    return r.receipts.value(orderId);
}

QJsonObject StandinRestaurants::deliveryZone(const Account &caller, const QJsonObject &request) const
{
    const QString id = body::text(request, u"restaurant_id"_s);
    const QString address = body::text(request, u"address"_s);
    std::lock_guard lock(_mutex);
    const Restaurant &r = access(caller, id);
    for (const QJsonValue &value : r.zones) {
        const QJsonObject zone = value.toObject();
        for (const QJsonValue &code : zone.value(u"postcodes"_s).toArray()) {
            // The postcode has to stand as a word of its own: 28001 matches "Calle Mayor 1, 28001
            // Madrid" but not "280015". escape() keeps special characters in a code from acting as
            // a pattern. The first zone with a match wins, so the fixture's order matters where
            // zones share a code.
            const QRegularExpression word(u"\\b"_s + QRegularExpression::escape(code.toString()) + u"\\b"_s);
            if (!word.match(address).hasMatch())
                continue;
            return QJsonObject {{u"status"_s, u"ok"_s}, {u"msg"_s, QString()},
                {u"zone_name"_s, zone.value(u"zone_name"_s)}, {u"zone_id"_s, zone.value(u"zone_id"_s)},
                {u"courier_type"_s, zone.value(u"courier_type"_s)}, {u"price"_s, zone.value(u"price"_s)}};
        }
    }
    // An address outside the zones is a regular answer with status "error" and the same keys as a
    // match.
    return QJsonObject {{u"status"_s, u"error"_s}, {u"msg"_s, u"address_out_of_zone"_s},
        {u"zone_name"_s, QString()}, {u"zone_id"_s, QString()}, {u"courier_type"_s, 0}, {u"price"_s, 0}};
}

QJsonObject StandinRestaurants::externalDelivery(const Account &caller, const QJsonObject &request)
{
    const QString id = body::text(request, u"restaurant_id"_s);
    const QJsonObject order = body::object(request, u"order"_s);
    const QString orderId = body::text(order, u"id"_s);
    std::lock_guard lock(_mutex);
    const Restaurant &r = access(caller, id);
    if (r.record.value(u"enable_external_delivery"_s).toInt() != 1)
        return QJsonObject {{u"status"_s, u"disabled"_s}};
    // Noted for handedOver(). Handing the same order over again adds its id a second time.
    _handedOver.append(orderId);
    return ok();
}

void StandinRestaurants::offerActions(OutsideChannel &channel, const ServerOrder &order)
{
    // Sets the orderType of the offers. The way out of the "ready" stage depends on
    // channel.extDelivery instead.
    const bool delivery = order.header.value(u"order_type"_s).toInt() == 2;
    const QDateTime now = QDateTime::currentDateTime();
    // Each offer gets a new token, so tokens handed out before the list was rebuilt no longer
    // match in externalAction(). A delay of 15 at 18:00 gives the pickup time 18:15, and no delay
    // leaves it empty.
    const auto offer = [&](const QString &type, const QString &text, const QString &color, int delay = 0,
                           const QString &transport = {}) {
        return QJsonObject {{u"token"_s, newId()}, {u"callToAction"_s, text}, {u"color"_s, color},
            {u"actionType"_s, type}, {u"orderType"_s, delivery ? u"DELIVERY"_s : u"PICKUP"_s},
            {u"executionTime"_s, rowTime(now)}, {u"businessCost"_s, 0}, {u"delayMinutes"_s, delay},
            {u"pickupTime"_s, delay > 0 ? now.addSecs(60 * delay).toString(u"HH:mm"_s) : QString()},
            {u"transportType"_s, transport}};
    };
    const QString cancel = u"CANCEL"_s;
    // A stage without a branch below, such as "done" or "cancelled", leaves the list empty, and
    // with no offers the order cannot move any further. Cancelling is offered only while the stage
    // is "new" or "accepted".
    QJsonArray offers;
    if (channel.stage == u"new") {
        offers = {offer(u"ACCEPT"_s, u"Ready in 15 minutes"_s, u"#4CAF50"_s, 15),
            offer(u"ACCEPT"_s, u"Ready in 30 minutes"_s, u"#4CAF50"_s, 30),
            offer(cancel, u"Reject"_s, u"#F44336"_s)};
    } else if (channel.stage == u"accepted") {
        offers = {offer(u"IN_PREPARATION"_s, u"Start preparing"_s, u"#2196F3"_s),
            offer(cancel, u"Cancel"_s, u"#F44336"_s)};
    } else if (channel.stage == u"in_preparation") {
        offers = {offer(u"READY"_s, u"Ready"_s, u"#4CAF50"_s)};
    } else if (channel.stage == u"ready") {
        offers = channel.extDelivery
            ? QJsonArray {offer(u"DELIVERING"_s, u"Out for delivery"_s, u"#2196F3"_s, 0, u"BICYCLE"_s)}
            : QJsonArray {offer(u"FINISH"_s, u"Picked up"_s, u"#4CAF50"_s)};
    } else if (channel.stage == u"delivering") {
        offers = {offer(u"DELIVERED"_s, u"Delivered"_s, u"#4CAF50"_s)};
    }
    channel.offers = offers;
}

QJsonObject StandinRestaurants::channelOut(const OutsideChannel &channel)
{
    // The stage itself is not part of the answer; a client learns it from the actions offered.
    return QJsonObject {{u"ext_delivery"_s, channel.extDelivery}, {u"order_paid"_s, channel.orderPaid},
        {u"actions"_s, channel.offers}};
}

QJsonObject StandinRestaurants::externalActions(
    const Account &caller, const QString &restaurantId, const QString &orderId) const
{
    std::lock_guard lock(_mutex);
    Restaurant &r = const_cast<StandinRestaurants *>(this)->access(caller, restaurantId);
    const ServerOrder &order = const_cast<StandinRestaurants *>(this)->findOrder(r, orderId);
    // An order has a channel only if its fixture had an "external" part. For others this is a 404
    // and not an empty list of actions.
    if (!order.channel)
        throw Refusal::detail(404, u"the order did not come from an outside channel"_s);
    return channelOut(*order.channel);
}

QJsonObject StandinRestaurants::externalAction(const Account &caller, const QJsonObject &request)
{
    const QString id = body::text(request, u"restaurant_id"_s);
    const QString orderId = body::text(request, u"order_id"_s);
    const QString token = body::text(request, u"token"_s);
    const QString type = body::text(request, u"action_type"_s);
    std::lock_guard lock(_mutex);
    ServerOrder &order = findOrder(access(caller, id), orderId);
    if (!order.channel)
        throw Refusal::detail(404, u"the order did not come from an outside channel"_s);
    OutsideChannel &channel = *order.channel;
    // Token and type must belong to the same offer. This is also what keeps the order of the
    // stages, because only steps from the present stage are on the list.
    const bool offered = std::any_of(channel.offers.begin(), channel.offers.end(), [&](const QJsonValue &o) {
        return o[u"token"_s].toString() == token && o[u"actionType"_s].toString() == type;
    });
    if (!offered)
        throw Refusal::detail(400, u"the action is not offered now"_s);
    static const QHash<QString, QString> next {{u"ACCEPT"_s, u"accepted"_s},
        {u"IN_PREPARATION"_s, u"in_preparation"_s}, {u"READY"_s, u"ready"_s},
        {u"DELIVERING"_s, u"delivering"_s}, {u"DELIVERED"_s, u"done"_s}, {u"FINISH"_s, u"done"_s},
        {u"CANCEL"_s, u"cancelled"_s}};
    // The check above admits only types that offerActions() gives out, and each of them has an
    // entry in the table. A new kind of offer needs one too, or the stage would become empty and
    // end the order.
    channel.stage = next.value(type);
    // Accepting confirms the order and cancelling closes it. The steps in between move only the
    // channel's stage and leave the order status alone.
    if (type == u"ACCEPT")
        order.header.insert(u"status"_s, processed);
    else if (type == u"CANCEL")
        order.header.insert(u"status"_s, canceled);
    order.updated = QDateTime::currentDateTime();
    // Has to follow the change of stage, since the offers are chosen by it. It also replaces the
    // token just used, so repeating the same request is refused.
    offerActions(channel, order);
    publish(id, order);
    return channelOut(channel);
}

QJsonObject StandinRestaurants::fiscalRegimes(const QString &taxId) const
{
    // Twelve characters for a company, thirteen for a person.
    static const QRegularExpression form(u"^[A-ZÑ&]{3,4}[0-9]{6}[A-Z0-9]{3}$"_s);
    // Blanks around the id and lower-case letters are accepted; the pattern below is tested on the
    // cleaned form.
    const QString rfc = taxId.trimmed().toUpper();
    if (!form.match(rfc).hasMatch())
        return QJsonObject {{u"status"_s, u"error"_s}, {u"items"_s, QJsonArray()}};
    // The pattern allows 3 or 4 letters, then 6 digits and 3 more characters, so the length is 12
    // or 13 and this choice covers both. The result is also the key of the flag read from each
    // regime below.
    const QString kind = rfc.size() == 12 ? u"Moral"_s : u"Natural"_s;
    QJsonArray items;
    std::lock_guard lock(_mutex);
    for (const QJsonValue &regime : _regimes) {
        if (regime[kind].toBool())
            items.append(regime);
    }
    return QJsonObject {{u"status"_s, u"ok"_s}, {u"items"_s, items}};
}

// ---- the orders synchronisation of server orders

void StandinRestaurants::publish(const QString &restaurantId, const ServerOrder &order) const
{
    // The server keeps one set of orders: a change made through the online
    // calls reaches the terminals as the synchronisation's order record.
    const QString orderId = order.header.value(u"id"_s).toString();
    // Only these keys of the header reach the terminals. A new header field has to be added here
    // to be passed on.
    QJsonObject record = copied(order.header,
        {u"id"_s, u"table_id"_s, u"user_id"_s, u"code"_s, u"order_type"_s, u"status"_s, u"status_kitchen"_s,
            u"payment_method"_s, u"comment"_s, u"ready_to_pay"_s, u"delivery_rate"_s, u"delivery_price"_s,
            u"order_number"_s, u"courier_type"_s, u"external_system"_s, u"tbai_id"_s, u"tbai_qr_url"_s,
            u"extended_tba"_s});
    record.insert(u"restaurant_id"_s, restaurantId);
    record.insert(u"guest_count"_s, 1);
    record.insert(u"created"_s, rowTime(order.created));
    record.insert(u"updated"_s, rowTime(order.updated));
    record.insert(u"courier_date"_s, order.courierDate.isValid() ? rowTime(order.courierDate) : QString());
    QJsonArray lines;
    for (const QJsonValue &value : order.lines) {
        const QJsonObject line = value.toObject();
        QJsonObject out = copied(line,
            {u"id"_s, u"item_parent_id"_s, u"menu_id"_s, u"name"_s, u"quantity"_s, u"split"_s, u"price"_s,
                u"discount"_s, u"discount_promo"_s, u"component_id"_s});
        out.insert(u"restaurant_id"_s, restaurantId);
        out.insert(u"local_id"_s, lineKey(orderId, line.value(u"id"_s).toInteger()));
        out.insert(u"local_parent_id"_s, lineKey(orderId, line.value(u"item_parent_id"_s).toInteger()));
        out.insert(u"created"_s, rowTime(order.created));
        lines.append(out);
    }
    // The lines are grouped under their order id, while the orders form a plain list.
    _sync.publish(restaurantId,
        QJsonObject {{u"orders"_s, QJsonArray {record}}, {u"order_items"_s, QJsonObject {{orderId, lines}}}});
}

void StandinRestaurants::publish(const QString &restaurantId, const QList<ServerOrder *> &orders) const
{
    for (const ServerOrder *order : orders)
        publish(restaurantId, *order);
}

// ---- for tests

void StandinRestaurants::placeOrder(
    const QString &restaurantId, const QJsonObject &header, const QJsonArray &lines)
{
    std::lock_guard lock(_mutex);
    const auto r = _restaurants.find(restaurantId);
    // An unknown restaurant is ignored without a sign, so a test with a wrong id sees no new
    // order.
    if (r == _restaurants.end())
        return;
    ServerOrder order;
    order.header = header;
    // Overrides whatever the given header says, because mergeInto() and totalsOut() read the
    // restaurant from the header.
    order.header.insert(u"restaurant_id"_s, restaurantId);
    order.created = QDateTime::currentDateTime();
    order.updated = order.created;
    order.lines = lines;
    r->orders.append(order);
    publish(restaurantId, order);
}

QJsonArray StandinRestaurants::waitList(const QString &restaurantId) const
{
    std::lock_guard lock(_mutex);
    // Contains closed entries too, unlike the list in orderList(). An unknown restaurant gives an
    // empty list.
    return _restaurants.value(restaurantId).waitList;
}

std::optional<QJsonObject> StandinRestaurants::orderHeader(const QString &orderId) const
{
    std::lock_guard lock(_mutex);
    // Searches the server's own orders of all restaurants, without a caller to check. Uploaded
    // orders are not found.
    for (const Restaurant &r : _restaurants) {
        for (const ServerOrder &order : r.orders) {
            if (order.header.value(u"id"_s).toString() == orderId)
                return headerOut(r, order);
        }
    }
    return std::nullopt;
}

bool StandinRestaurants::setClientAddress(const QString &orderId, const QJsonObject &address)
{
    std::lock_guard lock(_mutex);
    for (Restaurant &r : _restaurants) {
        for (ServerOrder &order : r.orders) {
            if (order.header.value(u"id"_s).toString() == orderId) {
                // Changes the stored order only and is not published; the address shows up in the
                // next header built from it.
                order.clientAddress = address;
                return true;
            }
        }
    }
    return false;
}

bool StandinRestaurants::setRecordValue(
    const QString &restaurantId, const QString &key, const QJsonValue &value)
{
    std::lock_guard lock(_mutex);
    const auto found = _restaurants.find(restaurantId);
    if (found == _restaurants.end())
        return false;
    // The value goes into the record unchecked, replacing an old one or adding a new key. Calls
    // read the record anew, so switches such as enable_tbai take effect at the next request.
    found->record.insert(key, value);
    return true;
}

bool StandinRestaurants::addStaff(const QString &restaurantId, const QJsonObject &user)
{
    std::lock_guard lock(_mutex);
    const auto found = _restaurants.find(restaurantId);
    if (found == _restaurants.end())
        return false;
    // The list is a copy taken from the settings, so it has to be inserted again after the append.
    // Without a "users" list a new one is started.
    QJsonArray users = found->settings.value(u"users"_s).toArray();
    users.append(user);
    found->settings.insert(u"users"_s, users);
    return true;
}

QStringList StandinRestaurants::handedOver() const
{
    std::lock_guard lock(_mutex);
    return _handedOver;
}

} // namespace quelby::standin
