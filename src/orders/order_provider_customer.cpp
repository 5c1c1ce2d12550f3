// The open order's customer: binding and unbinding, the customer's discount on
// every line, and saving the customer and addresses with the order.
#include "db/db.h"
#include "helpers/exceptions.h"
#include "models/helpers/restaurant_rows.h"
#include "models/helpers/uuid_gen.h"
#include "orders/order_provider.h"
#include "orders/order_rows.h"
#include "sync/sync_provider.h"

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

const QString kBindSql
    = u"UPDATE pos_order SET client_id = ?, client_address_id = ?, client_address_sid = ?, "
      "delivery_rate = ?, delivery_price = ?, courier_type = ?, courier_id = ?, "
      "delivery_base_price = ?, delivery_exclusive_tax = ?, delivery_date = ?, updated = ?, "
      "sync_date = 0 WHERE id = ?"_s;

const QString kAddressSql
    = u"UPDATE pos_order SET client_address_id = ?, client_address_sid = ?, "
      "delivery_rate = ?, delivery_price = ?, courier_type = ?, courier_id = ?, "
      "delivery_base_price = ?, delivery_exclusive_tax = ?, delivery_date = ?, updated = ?, "
      "sync_date = 0 WHERE id = ?"_s;

// An edited address over its stored row, which keeps its server id. With
// the address as the form opened it, only the columns the staff changed are
// written (and the mark for upload): another till's change of the others,
// merged meanwhile, stays.
void updateAddress(OrderBatch &batch, const PosClientAddress &address, const QString &restaurantId,
    const std::optional<PosClientAddress> &opened = std::nullopt)
{
    const Row row = address.toJsonDB(true);
    const Row before = opened ? opened->toJsonDB(true) : Row();
    QStringList sets;
    QVariantList args;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        if (opened && it.key() != u"sync_date"_s && before.value(it.key()) == it.value())
            continue;
        // The names come from the record's own field table.
        sets.append(it.key() + u" = ?"_s);
        args.append(it.value());
    }
    // Nothing changed: the stored row, another till's changes in it, is
    // neither written nor sent again.
    if (opened && sets.size() == 1)
        return;
    args.append(restaurant_rows::keyArgs(itemIdToVariant(address.rowId()), restaurantId));
    batch.execute(u"UPDATE pos_client_address SET "_s + sets.join(u", "_s)
            + restaurant_rows::whereKey(address.rowIdColumn()),
        args);
}

// The customer's row: a new customer whole; a stored one keeps the bonus
// balance, personal discount and card number that the database holds at the
// moment of writing, since the caller's copy of them may have been read
// before a payment or a merge changed them. With the customer as the form
// opened it, the update writes only the fields the staff changed (and the
// mark for upload): a phone or e-mail another till stored meanwhile stays.
void storeClient(OrderBatch &batch, const PosClient &client, const std::optional<PosClient> &opened)
{
    static const QStringList kept {u"bonus"_s, u"bonus_account"_s, u"number"_s};
    const Row row = client.toJsonDB();
    const Row before = opened ? opened->toJsonDB() : Row();
    const auto unchanged = [&](const QString &key, const QVariant &value) {
        return opened && key != u"sync_date"_s && before.value(key) == value;
    };
    QStringList columns;
    QStringList marks;
    QStringList sets;
    QVariantList values;
    QVariantList setArgs;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        // The names come from the record's own field table.
        columns.append(it.key());
        marks.append(u"?"_s);
        values.append(it.value());
        if (it.key() != u"id"_s && !kept.contains(it.key()) && !unchanged(it.key(), it.value())) {
            sets.append(it.key() + u" = ?"_s);
            setArgs.append(it.value());
        }
    }
    batch.execute(u"INSERT OR IGNORE INTO pos_client ("_s + columns.join(u", "_s) + u") VALUES ("_s
            + marks.join(u", "_s) + u')',
        values);
    setArgs.append(client.id);
    batch.execute(u"UPDATE pos_client SET "_s + sets.join(u", "_s) + restaurant_rows::whereKey(u"id"_s),
        restaurant_rows::bind(setArgs, client.restaurantId));
}

bool isNewAddress(const PosClientAddress &address)
{
    return address.id < 1 && address.syncId.isEmpty();
}

} // namespace

QCoro::Task<bool> OrderProvider::customerChecks(bool needSession, QString orderId)
{
    if (!_order) {
        if (!orderId.isEmpty())
            throw std::runtime_error("order_invalid");
        co_return false;
    }
    // What the staff typed belongs to the order they typed it on: the lock
    // check can wait seconds on the server, and another order opened
    // meanwhile must not take it.
    if (orderId.isEmpty())
        orderId = _order->id;
    if (_order->id != orderId)
        throw std::runtime_error("order_invalid");
    if (needSession && !_session)
        throw std::runtime_error("session_expired");
    auto lockCheck = requireUnlocked();
    co_await std::move(lockCheck);
    if (!_order || _order->id != orderId)
        throw std::runtime_error("order_invalid");
    auto configLoad = getDeliveryConfig();
    co_await std::move(configLoad);
    // The waits above may outlast the session (a sign-out or a switch to
    // another restaurant meanwhile).
    if (needSession && _order && !ownsOpenOrder())
        throw std::runtime_error("session_expired");
    if (!_order || _order->id != orderId)
        throw std::runtime_error("order_invalid");
    co_return true;
}

QCoro::Task<> OrderProvider::updateDiscount()
{
    auto lockCheck = requireUnlocked();
    co_await std::move(lockCheck);
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    if (!_order)
        co_return;
    const QString orderId = _order->id;
    QList<PosOrderItem> working = _items;
    OptionMap workingOptions = _options;
    OrderBatch batch;
    const auto rewrite = [&](PosOrderItem &line) {
        // A paid line's money is fixed by its invoice.
        if (line.status == OrderItemStatus::paid)
            return;
        line.calculateDiscount(_discountPercent);
        line.calculateTax();
        batch.execute(u"UPDATE pos_order_item SET discount = ?, inclusive_tax = ?, exclusive_tax = ?"_s
                + order_rows::keyCondition(line),
            QVariantList {line.discount, line.inclusiveTax, line.exclusiveTax} + order_rows::keyValues(line));
    };
    for (PosOrderItem &line : working) {
        // The extras of a paid line were paid with it, whatever their own
        // status says.
        if (line.status == OrderItemStatus::paid)
            continue;
        rewrite(line);
        QList<ItemId> keys {line.getItemId()};
        if (line.getItemId(false) != line.getItemId())
            keys.append(line.getItemId(false));
        for (const ItemId &key : std::as_const(keys)) {
            auto it = workingOptions.find(key);
            if (it == workingOptions.end())
                continue;
            for (PosOrderItem &option : it->second)
                rewrite(option);
        }
    }
    if (!batch.isEmpty()) {
        const QString updated = now();
        batch.execute(u"UPDATE pos_order SET updated = ?, sync_date = 0 WHERE id = ?"_s, {updated, orderId});
        auto writing = writeBatch(std::move(batch), orderId);
        co_await std::move(writing);
        if (_order && _order->id == orderId) {
            _order->updated = updated;
            _order->syncDate = 0;
        }
    }
    if (_order && _order->id == orderId) {
        _items = std::move(working);
        updateItemMembers();
        _options = std::move(workingOptions);
        refreshTotals();
    }
    guard.release();
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
}

QCoro::Task<> OrderProvider::bindingTail(QString orderId, bool force)
{
    auto clientLoad = getClient(force);
    co_await std::move(clientLoad);
    auto addressesLoad = getAddresses();
    co_await std::move(addressesLoad);
    auto discounting = updateDiscount();
    co_await std::move(discounting);
    refreshTotals();
    auto promoCheck = checkPromo();
    co_await std::move(promoCheck);
    auto appliedPromoCheck = checkAppliedPromo();
    co_await std::move(appliedPromoCheck);
    notify();
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    renewLock();
}

QCoro::Task<QString> OrderProvider::updateOrderClientId(QString clientId)
{
    auto checking = customerChecks(true);
    if (!co_await std::move(checking))
        co_return QString();
    // The customer's discount would move what the paid bills of a split
    // order were paid for.
    if (_readOnly)
        throw HandledException(u"order_read_only"_s);
    const QString orderId = _order->id;
    // A second "Apply" of the bound customer unbinds it.
    if (clientId == _order->clientId)
        clientId.clear();
    std::optional<PosClientAddress> address;
    std::optional<PosDeliveryRate> rate;
    if (!clientId.isEmpty() && _order->orderType == 2) {
        auto reading = firstAddressOf(clientId);
        address = co_await std::move(reading);
        if (address) {
            if (address->deliveryRate.isEmpty()) {
                auto looking = getDeliveryZone(*address);
                address = co_await std::move(looking);
            }
            auto choosing = getNewDeliveryRate(address);
            rate = co_await std::move(choosing);
        }
    }
    if (!_order || _order->id != orderId)
        co_return QString();
    const DeliveryRateValues values = getDeliveryRateParams(rate);
    const QString updated = now();
    QVariantList args {clientId, address ? address->id : 0, address ? address->syncId : QString()};
    args.append(values.args());
    args.append({updated, orderId});
    auto writing = writeOrderRow(orderId, kBindSql, args);
    co_await std::move(writing);
    if (_order && _order->id == orderId) {
        _order->clientId = clientId;
        _order->clientAddressId = address ? address->id : 0;
        _order->clientAddressSid = address ? address->syncId : QString();
        _order->updated = updated;
        _order->syncDate = 0;
        if (rate) {
            values.applyTo(*_order);
            refreshTotals();
        }
    }
    auto tail = bindingTail(orderId, false);
    co_await std::move(tail);
    co_return clientId;
}

QCoro::Task<QString> OrderProvider::applyClientAddressToOrder(std::optional<PosClientAddress> address)
{
    auto checking = customerChecks(false);
    if (!co_await std::move(checking))
        co_return QString();
    // Another customer's address binds that customer, whose discount would
    // move what the paid bills of a split order were paid for.
    if (_readOnly && address && !address->clientId.isEmpty() && address->clientId != _order->clientId)
        throw HandledException(u"order_read_only"_s);
    const QString orderId = _order->id;
    bool zoneFound = false;
    if (address && address->deliveryRate.isEmpty()) {
        auto looking = getDeliveryZone(*address);
        address = co_await std::move(looking);
        zoneFound = !address->deliveryRate.isEmpty();
    }
    auto choosing = getNewDeliveryRate(address);
    const std::optional<PosDeliveryRate> rate = co_await std::move(choosing);
    if (!_order || _order->id != orderId)
        co_return QString();
    // An address of no customer leaves the bound customer in place.
    const bool ownClient = address && !address->clientId.isEmpty();
    const QString clientId = ownClient ? address->clientId : _order->clientId;
    const bool clientChanged = ownClient && address->clientId != _order->clientId;
    const DeliveryRateValues values = getDeliveryRateParams(rate);
    requireDeliveryKept(values);
    const QString updated = now();
    QVariantList args {clientId, address ? address->id : 0, address ? address->syncId : QString()};
    args.append(values.args());
    args.append({updated, orderId});
    OrderBatch batch;
    batch.execute(kBindSql, args);
    auto writing = writeOrderPatch(std::move(batch), orderId, [&] {
        _order->clientId = clientId;
        _order->clientAddressId = address ? address->id : 0;
        _order->clientAddressSid = address ? address->syncId : QString();
        _order->updated = updated;
        _order->syncDate = 0;
        if (rate) {
            values.applyTo(*_order);
            refreshTotals();
        }
    });
    co_await std::move(writing);
    if (clientChanged) {
        auto tail = bindingTail(orderId, false);
        co_await std::move(tail);
    } else {
        if (zoneFound) {
            auto addressesLoad = getAddresses();
            co_await std::move(addressesLoad);
        }
        notify();
        auto marking = SyncProvider::skipOrder(orderId);
        co_await std::move(marking);
        renewLock();
    }
    co_return address ? address->syncId : QString();
}

QCoro::Task<QString> OrderProvider::addClientAddressAndApplyToOrder(PosClientAddress address, QString orderId)
{
    return storeAddressAndApply(std::move(address), true, std::move(orderId));
}

QCoro::Task<QString> OrderProvider::saveClientAddress(
    PosClientAddress address, QString orderId, std::optional<PosClientAddress> opened)
{
    return storeAddressAndApply(std::move(address), false, std::move(orderId), std::move(opened));
}

QCoro::Task<QString> OrderProvider::storeAddressAndApply(
    PosClientAddress address, bool fresh, QString orderId, std::optional<PosClientAddress> opened)
{
    if (orderId.isEmpty() && _order)
        orderId = _order->id;
    auto checking = customerChecks(true, orderId);
    if (!co_await std::move(checking))
        co_return QString();
    address.restaurantId = _session->restaurantId;
    if (opened)
        opened->restaurantId = address.restaurantId;
    if (fresh) {
        address.syncId = newTimeUuid();
        address.created = now();
    } else {
        address.syncDate = 0;
    }
    if (address.deliveryRate.isEmpty()) {
        auto looking = getDeliveryZone(address, false);
        address = co_await std::move(looking);
    }
    auto choosing = getNewDeliveryRate(address);
    const std::optional<PosDeliveryRate> rate = co_await std::move(choosing);
    if (!_order || _order->id != orderId)
        throw std::runtime_error("order_invalid");
    const DeliveryRateValues values = getDeliveryRateParams(rate);
    requireDeliveryKept(values);
    const QString updated = now();
    OrderBatch batch;
    if (fresh)
        batch.insert(u"pos_client_address"_s, address.toJsonDB());
    else
        updateAddress(batch, address, address.restaurantId, opened);
    QVariantList args {address.id, address.syncId};
    args.append(values.args());
    args.append({updated, orderId});
    batch.execute(kAddressSql, args);
    auto writing = writeOrderPatch(std::move(batch), orderId, [&] {
        _order->clientAddressId = address.id;
        _order->clientAddressSid = address.syncId;
        _order->updated = updated;
        _order->syncDate = 0;
        if (rate) {
            values.applyTo(*_order);
            refreshTotals();
        }
    });
    co_await std::move(writing);
    auto addressesLoad = getAddresses();
    co_await std::move(addressesLoad);
    notify();
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    renewLock();
    co_return address.syncId;
}

QCoro::Task<QString> OrderProvider::addClientAndApplyToOrder(
    PosClient client, QList<PosClientAddress> addresses, std::optional<ClientOpened> opened, QString orderId)
{
    if (orderId.isEmpty() && _order)
        orderId = _order->id;
    auto checking = customerChecks(true, orderId);
    if (!co_await std::move(checking))
        co_return QString();
    // Binding the customer anew sets the lines' discounts again: not on a
    // split order whose paid bills were paid for them.
    if (_readOnly)
        throw HandledException(u"order_read_only"_s);
    const bool delivery = _order->orderType == 2;
    client.restaurantId = _session->restaurantId;
    if (client.dob.isEmpty())
        client.dob = PosClient::kNoDob;
    client.syncDate = 0;
    // The form's copy as opened, in the form the row is written: only a
    // real change of a field differs from it.
    std::optional<PosClient> openedClient;
    if (opened && opened->client.id == client.id) {
        openedClient = opened->client;
        openedClient->restaurantId = client.restaurantId;
        if (openedClient->dob.isEmpty())
            openedClient->dob = PosClient::kNoDob;
        openedClient->syncDate = 0;
    }
    // The stored addresses this form held when it opened; any other stored
    // address of the customer was added elsewhere meanwhile and is kept.
    const auto openedAddress = [&](const PosClientAddress &a) -> std::optional<PosClientAddress> {
        if (!openedClient)
            return std::nullopt;
        for (const PosClientAddress &o : std::as_const(opened->addresses)) {
            if (!isNewAddress(o) && o.isSame(a.id, a.syncId))
                return o;
        }
        return std::nullopt;
    };

    auto reading = DB::query(u"pos_client_address"_s,
        restaurant_rows::scoped(
            DbQuery {.where = u"client_id = ?"_s,
                .whereArgs = {client.id},
                .order = u"CASE WHEN delivery_rate = '' THEN 1 ELSE 0 END, sync_id, id"_s},
            client.restaurantId));
    const QList<Row> storedRows = co_await std::move(reading);
    QList<PosClientAddress> stored;
    for (const Row &row : storedRows)
        stored.append(PosClientAddress::fromJsonDB(row));

    QList<PosClientAddress> given;
    for (const PosClientAddress &a : std::as_const(addresses)) {
        if (!a.address1.isEmpty())
            given.append(a);
    }
    if (!_order || _order->id != orderId)
        throw std::runtime_error("order_invalid");

    std::optional<PosClientAddress> chosen;
    if (delivery && _order->clientId == client.id
        && (_order->clientAddressId != 0 || !_order->clientAddressSid.isEmpty())) {
        for (const PosClientAddress &s : std::as_const(stored)) {
            if (s.isSame(_order->clientAddressId, _order->clientAddressSid)) {
                chosen = s;
                break;
            }
        }
        if (chosen) {
            // An address the form did not hold is not removed by it either.
            const bool kept = std::any_of(given.cbegin(), given.cend(), [&](const PosClientAddress &g) {
                return g.isSame(chosen->id, chosen->syncId);
            }) || (openedClient && !openedAddress(*chosen));
            if (!kept)
                chosen.reset();
        }
    }
    if (openedClient) {
        // Only what the form held can be removed by it.
        stored.erase(std::remove_if(stored.begin(), stored.end(),
                         [&](const PosClientAddress &s) { return !openedAddress(s); }),
            stored.end());
    }

    std::optional<PosDeliveryRate> rate;
    QList<bool> isNew;
    for (qsizetype i = 0; i < given.size(); ++i) {
        PosClientAddress &a = given[i];
        a.syncDate = 0;
        if (a.clientId.isEmpty())
            a.clientId = client.id;
        const bool fresh = isNewAddress(a);
        isNew.append(fresh);
        if (fresh) {
            a.restaurantId = client.restaurantId;
            a.created = now();
            // Named now, so that the order can refer to it by this id.
            a.syncId = newTimeUuid();
        } else {
            for (qsizetype s = 0; s < stored.size(); ++s) {
                if (stored.at(s).isSame(a.id, a.syncId)) {
                    a.id = stored.at(s).id;
                    a.syncId = stored.at(s).syncId;
                    stored.removeAt(s);
                    break;
                }
            }
        }
        const bool pick = (!chosen && i == 0) || (chosen && !fresh && a.isSame(chosen->id, chosen->syncId));
        if (delivery && pick) {
            if (a.deliveryRate.isEmpty()) {
                auto looking = getDeliveryZone(a, false);
                a = co_await std::move(looking);
            }
            auto choosing = getNewDeliveryRate(a);
            rate = co_await std::move(choosing);
            chosen = a;
        }
    }
    if (!_order || _order->id != orderId)
        throw std::runtime_error("order_invalid");

    const DeliveryRateValues values = getDeliveryRateParams(rate);
    const QString updated = now();
    OrderBatch batch;
    storeClient(batch, client, openedClient);
    for (const PosClientAddress &s : std::as_const(stored)) {
        batch.execute(u"DELETE FROM pos_client_address WHERE "_s
                + restaurant_rows::within(u"client_id = ? AND "_s + s.rowIdColumn() + u" = ?"_s),
            restaurant_rows::bind({client.id, itemIdToVariant(s.rowId())}, client.restaurantId));
    }
    for (qsizetype i = 0; i < given.size(); ++i) {
        if (isNew.at(i))
            batch.insert(u"pos_client_address"_s, given.at(i).toJsonDB());
        else
            updateAddress(batch, given.at(i), client.restaurantId, openedAddress(given.at(i)));
    }
    const bool withAddress = delivery && chosen;
    QVariantList args {client.id, withAddress ? chosen->id : 0, withAddress ? chosen->syncId : QString()};
    args.append(values.args());
    args.append({updated, orderId});
    batch.execute(kBindSql, args);
    auto writing = writeOrderPatch(std::move(batch), orderId, [&] {
        _order->clientId = client.id;
        _order->clientAddressId = withAddress ? chosen->id : 0;
        _order->clientAddressSid = withAddress ? chosen->syncId : QString();
        _order->updated = updated;
        _order->syncDate = 0;
        if (rate) {
            values.applyTo(*_order);
            refreshTotals();
        }
    });
    co_await std::move(writing);
    auto tail = bindingTail(orderId, true);
    co_await std::move(tail);
    co_return client.id;
}

} // namespace quelby
