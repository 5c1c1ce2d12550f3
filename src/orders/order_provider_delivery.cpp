// Delivery terms of the open order: the zone of an address, the rate for a
// zone and courier, the order type, and the ready, courier and delivered
// steps with the hand-over to an outside delivery service.
#include "db/db.h"
#include "helpers/async.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "models/helpers/restaurant_rows.h"
#include "models/helpers/round_double.h"
#include "network/network.h"
#include "network/order_api.h"
#include "orders/order_provider.h"
#include "stores/like_pattern.h"
#include "sync/sync_provider.h"

#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Each user of this fragment puts its own assignments after the trailing comma, so it can never
// end a SET list. The placeholders are filled by position from DeliveryRateValues::args(), so a
// column added or moved here needs the same change there.
const QString kRateColumns = u"delivery_rate = ?, delivery_price = ?, courier_type = ?, courier_id = ?, "
                             "delivery_base_price = ?, delivery_exclusive_tax = ?, delivery_date = ?, "_s;

// The columns the delivery and pick-up tabs may set by name.
const QStringList kDeliveryDetailColumns {u"courier_id"_s, u"delivery_date"_s};

} // namespace

// Seven values in the order of the kRateColumns placeholders. Callers append this list between
// their own leading and trailing arguments, so its length and order decide which column each later
// value lands in.
QVariantList DeliveryRateValues::args() const
{
    return {deliveryRate, deliveryPrice, enumCode(courierType), courierId, deliveryBasePrice,
        deliveryExclusiveTax, deliveryDate};
}

// Copies the same fields that args() binds, so the open order matches its row after a successful
// write. The update stamp, the sync date and the totals are left to the caller.
void DeliveryRateValues::applyTo(PosOrder &order) const
{
    order.deliveryRate = deliveryRate;
    order.deliveryPrice = deliveryPrice;
    order.courierType = courierType;
    order.courierId = courierId;
    order.deliveryBasePrice = deliveryBasePrice;
    order.deliveryExclusiveTax = deliveryExclusiveTax;
    order.deliveryDate = deliveryDate;
}

// --- shared writes of the order row --------------------------------------------

QCoro::Task<> OrderProvider::writeBatch(OrderBatch batch, QString orderId)
{
    // Takes no lock itself; writeOrderPatch holds _mutex around the call. The order is marked with
    // the sync provider before the first statement runs.
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    auto opening = DB::getDb();
    DbHandle db = co_await std::move(opening);
    // The batch moves into the callback, so it lives as long as the transaction needs it. Its
    // statements share one transaction and take effect together or not at all.
    auto writing = db.transaction([batch = std::move(batch)](DbConnection &c) { batch.run(c); });
    co_await std::move(writing);
}

// Runs the batch and then the in-memory patch under one hold of _mutex, so no other writer using
// that lock comes between them. If the write throws, the patch is skipped and memory stays as it
// was.
QCoro::Task<> OrderProvider::writeOrderPatch(OrderBatch batch, QString orderId, std::function<void()> patch)
{
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    auto writing = writeBatch(std::move(batch), orderId);
    co_await std::move(writing);
    // Another order may have been opened during the wait. The row of the old one is written by
    // then, but the patch must not touch the new one.
    if (_order && _order->id == orderId)
        patch();
}

// Writes one statement under _mutex and returns the update's result. The lock is released on
// return, so callers change the open order in memory afterwards and must first check that it is
// still the same order.
QCoro::Task<int> OrderProvider::writeOrderRow(QString orderId, QString sql, QVariantList args)
{
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    auto writing = DB::rawUpdate(sql, args);
    co_return co_await std::move(writing);
}

// --- rates -------------------------------------------------------------------------

bool OrderProvider::hasFreeDelivery() const
{
    if (!_order)
        return false;
    for (const PosPromotion &promotion : _here.promo) {
        // A promotion counts only when it is both in the loaded list and among the order's own
        // ids. With an empty _here.promo the answer is false whatever the order holds, which is
        // why deliverOrder loads promotions before it prices.
        if (promotion.customerReceive == PromotionCustomerReceive::freeDelivery
            && _order->promoId.contains(promotion.id))
            return true;
    }
    return false;
}

// Works out the delivery terms without changing the order. No rate means the order's present
// price, tax and date are kept. The result depends on the order's current courier, so it has to be
// computed before applyTo() overwrites those fields.
DeliveryRateValues OrderProvider::getDeliveryRateParams(const std::optional<PosDeliveryRate> &rate,
    bool checkFree, const std::optional<QString> &newCourierId) const
{
    DeliveryRateValues v;
    if (!_order)
        return v;
    const PosOrder &o = *_order;
    const bool free = checkFree && hasFreeDelivery();
    v.deliveryRate = rate ? rate->name : o.deliveryRate;
    v.deliveryPrice = rate ? (free ? 0 : rate->rate) : o.deliveryPrice;
    // An order already with an external courier stays external even when the new rate names
    // another type. Otherwise the rate decides, and without a rate the type is unchanged.
    v.courierType = (!rate || o.courierType == CourierType::external) ? o.courierType : rate->courierType;
    // A courier passed in wins, even as an empty id. With none passed, the present courier stays
    // only while the type is unchanged: a rate that switches the type leaves the id empty, since
    // that courier belonged to the old type.
    if (newCourierId)
        v.courierId = *newCourierId;
    else
        v.courierId = v.courierType == o.courierType ? o.courierId : QString();
    v.deliveryBasePrice = rate ? (free ? 0 : rate->basePrice) : o.deliveryBasePrice;
    // The tax is taken from v.deliveryPrice, so the price must be set above first. With a new rate
    // that is not free and no sales tax configured, the field keeps the value it was constructed
    // with.
    if (!rate)
        v.deliveryExclusiveTax = o.deliveryExclusiveTax;
    else if (free)
        v.deliveryExclusiveTax = 0;
    else if (_deliveryConfig && _deliveryConfig->taxData
        && _deliveryConfig->taxData->taxType == TaxType::sales)
        v.deliveryExclusiveTax = PosOrderItem::calculateSingleTax(v.deliveryPrice, *_deliveryConfig->taxData);
    // Only a change to something counts: a type becoming none or a courier being cleared does not
    // restart the delivery time.
    const bool courierChanges = (v.courierType != CourierType::none && v.courierType != o.courierType)
        || (!v.courierId.isEmpty() && v.courierId != o.courierId);
    // The promised time restarts from now in local time. With a deliveryTime of 45 and a courier
    // change at 18:30:00 the date becomes 19:15:00 of that day; the same rate without a courier
    // change keeps the old date.
    if (rate && courierChanges)
        v.deliveryDate
            = _clock.now().toLocalTime().addSecs(60 * rate->deliveryTime).toString(u"yyyy-MM-dd HH:mm:ss"_s);
    else
        v.deliveryDate = o.deliveryDate;
    return v;
}

// For a read-only order only the rounded sum of price and tax has to stay equal, not its parts:
// 5.00 plus 0.50 matches 5.50 plus 0. Courier, rate name and date are free to change. An order
// that is not read-only passes with any values.
bool OrderProvider::deliveryKept(const DeliveryRateValues &values) const
{
    return !_readOnly || !_order
        || roundDouble(values.deliveryPrice + values.deliveryExclusiveTax)
        == roundDouble(_order->deliveryPrice + _order->deliveryExclusiveTax);
}

// Has to be called before the row is written, so that the exception leaves both the row and the
// open order untouched. deliverOrder asks deliveryKept() directly, because there a differing
// charge must not stop the courier.
void OrderProvider::requireDeliveryKept(const DeliveryRateValues &values) const
{
    if (!deliveryKept(values))
        throw HandledException(u"order_read_only"_s);
}

// Returns the address with its zone filled in when one is found, and otherwise as it came.
// Failures are logged and not passed on, so a caller recognises a failed lookup only by a zone
// that is still empty.
QCoro::Task<PosClientAddress> OrderProvider::getDeliveryZone(PosClientAddress address, bool save)
{
    if (!_session)
        co_return address;
    // Copied before the first wait, because the session may end or change during it, and the
    // street query and the save below both need the restaurant the lookup began with.
    const QString restaurantId = _session->restaurantId;
    try {
        auto probing = Network::checkInternetConnection();
        const bool online = co_await std::move(probing);
        if (online) {
            CheckDeliveryRequest request;
            request.restaurantId = restaurantId;
            request.address = address.addressStringReverse();
            auto asking = OrderApi::getDeliveryZone(request);
            const CheckDeliveryResponse answer = co_await std::move(asking);
            // Any other status leaves the zone alone. The street table is not tried then either,
            // as it serves only the offline case.
            if (answer.status == u"ok")
                address.deliveryRate = answer.zoneName;
            logd(u"OrderProvider _getDeliveryZone: server answer "_s + answer.status);
        } else if (!address.address1.isEmpty()) {
            // Offline the street alone, before the house number, names the area.
            const QString street = address.address1.section(u',', 0, 0).trimmed();
            // An address such as ", 12" has nothing before the comma, so no query is made for it,
            // while "Long Lane, 12" searches for "Long Lane".
            if (!street.isEmpty()) {
                // Any case of any script: the database's own UPPER
                // changes only a to z.
                auto reading = DB::query(u"pos_delivery_street_area"_s,
                    {.where = u"restaurant_id = ? AND ("_s + likeCondition(u"street"_s) + u" OR "_s
                            + likeCondition(u"unicode_upper(street)"_s) + u")"_s,
                        .whereArgs = {restaurantId, likeLiteral(street), likeLiteral(searchUpper(street))},
                        .limit = 1});
                const QList<Row> rows = co_await std::move(reading);
                if (!rows.isEmpty())
                    address.deliveryRate = rows.first().value(u"area_name"_s).toString();
                logd(u"OrderProvider _getDeliveryZone: street table rows "_s + QString::number(rows.size()));
            }
        }
        // The zone is already set on the returned copy, so if this update throws, the caller still
        // gets the zone although the row lacks it.
        if (!address.deliveryRate.isEmpty() && save) {
            auto writing = DB::rawUpdate(u"UPDATE pos_client_address SET delivery_rate = ?, sync_date = 0"_s
                    + restaurant_rows::whereKey(address.rowIdColumn()),
                QVariantList {address.deliveryRate}
                    + restaurant_rows::keyArgs(itemIdToVariant(address.rowId()), restaurantId));
            co_await std::move(writing);
        }
    } catch (const std::exception &e) {
        loge(u"OrderProvider _getDeliveryZone"_s, e);
    }
    co_return address;
}

// An empty result means there is no new rate to apply: no address or order, an external order
// whose courier type is not external, the zone the order already has, or no delivery
// configuration.
QCoro::Task<std::optional<PosDeliveryRate>> OrderProvider::getNewDeliveryRate(
    std::optional<PosClientAddress> address)
{
    if (!address || !_order || (_isExternal && _order->courierType != CourierType::external)
        || _order->deliveryRate == address->deliveryRate)
        co_return std::nullopt;
    auto loading = getDeliveryConfig();
    co_await std::move(loading);
    if (!_deliveryConfig)
        co_return std::nullopt;
    co_return _deliveryConfig->getRate(address->deliveryRate, CourierType::none);
}

// Finds the rate for the order's present zone and the courier's type. An empty result tells the
// callers to keep the current charge: the order is paid or external, this courier already has it,
// or no configuration could be loaded.
QCoro::Task<std::optional<PosDeliveryRate>> OrderProvider::getNewDeliveryRateByCourier(PosUser user)
{
    if (!_order || _order->status == OrderStatus::paid || _isExternal || _order->courierId == user.id)
        co_return std::nullopt;
    auto loading = getDeliveryConfig();
    co_await std::move(loading);
    // The order is tested again because it may have been closed while the configuration loaded.
    if (!_deliveryConfig || !_order)
        co_return std::nullopt;
    co_return _deliveryConfig->getRate(_order->deliveryRate, user.courierType);
}

QCoro::Task<std::optional<PosClientAddress>> OrderProvider::firstAddressOf(QString clientId)
{
    // Addresses with a known zone sort first, so a client with one empty and one filled zone gets
    // the filled one, even if its id is higher. Within each group sync_id and then id make the
    // choice repeatable.
    auto reading = DB::query(u"pos_client_address"_s,
        restaurant_rows::scoped(DbQuery {.where = u"client_id = ?"_s,
                                    .whereArgs = {clientId},
                                    .order = u"CASE WHEN delivery_rate = '' THEN 1 ELSE 0 END, sync_id, id"_s,
                                    .limit = 1},
            _session ? _session->restaurantId : QString()));
    const QList<Row> rows = co_await std::move(reading);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return PosClientAddress::fromJsonDB(rows.first());
}

// --- delivery details and order type ------------------------------------------------

QCoro::Task<bool> OrderProvider::saveOrderDeliveryDetails(
    QString column, QString value, std::optional<qint64> minutes)
{
    if (!_order)
        co_return false;
    // The column name goes into the statement: only the two known ones pass.
    if (!kDeliveryDetailColumns.contains(column)) {
        logd(u"OrderProvider saveOrderDeliveryDetails: refused column "_s + column.left(40));
        co_return false;
    }
    auto lockCheck = requireUnlocked();
    co_await std::move(lockCheck);
    if (!_order)
        co_return false;
    // Taken after the lock check, so it names the order that is open now. The write and the later
    // comparison both use this copy, whatever is opened in the meantime.
    const QString orderId = _order->id;
    std::optional<QString> date;
    // The minutes matter only when a courier is set: 30 minutes at 12:10:00 store 12:40:00. For
    // delivery_date the value itself is the date and the minutes are ignored.
    if (column == u"courier_id" && minutes)
        date = _clock.now().toLocalTime().addSecs(60 * *minutes).toString(u"yyyy-MM-dd HH:mm:ss"_s);
    const QString updated = now();
    // Statement and arguments grow side by side, because binding goes by position. With a courier
    // and minutes the order is value, date, update stamp, id; without minutes the date drops out
    // of both.
    QString sql = u"UPDATE pos_order SET "_s + column + u" = ?, "_s;
    QVariantList args {value};
    if (date) {
        sql += u"delivery_date = ?, "_s;
        args.append(*date);
    }
    sql += u"updated = ?, sync_date = 0 WHERE id = ?"_s;
    args.append({updated, orderId});
    auto writing = writeOrderRow(orderId, sql, args);
    co_await std::move(writing);
    if (_order && _order->id == orderId) {
        if (column == u"courier_id") {
            _order->courierId = value;
            if (date)
                _order->deliveryDate = *date;
        } else {
            _order->deliveryDate = value;
        }
        _order->updated = updated;
        _order->syncDate = 0;
    }
    notify();
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    renewLock();
    co_return true;
}

QCoro::Task<bool> OrderProvider::saveOrderCourier(PosUser user)
{
    if (!_order || _order->status == OrderStatus::paid)
        co_return false;
    auto lockCheck = requireUnlocked();
    co_await std::move(lockCheck);
    if (!_order)
        co_return false;
    const QString orderId = _order->id;
    auto choosing = getNewDeliveryRateByCourier(user);
    const std::optional<PosDeliveryRate> rate = co_await std::move(choosing);
    // The rate was chosen for the order open before the wait. If another one is open now, its
    // terms would be computed from the wrong order, so nothing is written.
    if (!_order || _order->id != orderId)
        co_return false;
    // Computed once, then used for both the row and memory. A second call after applyTo() would
    // see the new courier as already set and give a different delivery date.
    const DeliveryRateValues values = getDeliveryRateParams(rate, true, user.id);
    requireDeliveryKept(values);
    const QString updated = now();
    QVariantList args = values.args();
    args.append({updated, orderId});
    auto writing = writeOrderRow(orderId,
        u"UPDATE pos_order SET "_s + kRateColumns + u"updated = ?, sync_date = 0 WHERE id = ?"_s, args);
    co_await std::move(writing);
    if (_order && _order->id == orderId) {
        values.applyTo(*_order);
        // Without a rate the price and tax are the order's own values again, so the totals cannot
        // have moved.
        if (rate)
            refreshTotals();
        _order->updated = updated;
        _order->syncDate = 0;
    }
    notify();
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    renewLock();
    co_return true;
}

// Returns the result of the row update, or 0 when the order is not the open one, before or after
// the waits. Type 2 looks for a delivery rate, type 1 gets a pick-up time, and any other type
// resets the delivery terms.
QCoro::Task<int> OrderProvider::updateOrderType(QString orderId, qint64 orderType)
{
    if (!_order || _order->id != orderId)
        co_return 0;
    auto lockCheck = requireUnlocked(orderId);
    co_await std::move(lockCheck);
    if (!_order || _order->id != orderId)
        co_return 0;

    std::optional<PosClientAddress> address;
    // Stays at its default values for any type but 2, apart from the date set for type 1. Written
    // out below, these defaults replace the rate, price and courier of an earlier delivery.
    DeliveryRateValues values;
    std::optional<QString> pickupDate;
    if (orderType == 2) {
        auto configLoad = getDeliveryConfig();
        co_await std::move(configLoad);
        std::optional<PosDeliveryRate> rate;
        if (!_order->clientId.isEmpty()) {
            auto reading = firstAddressOf(_order->clientId);
            address = co_await std::move(reading);
            // The stored address has no zone yet, so it is looked up now; getNewDeliveryRate needs
            // one to find a matching rate.
            if (address && address->deliveryRate.isEmpty()) {
                auto looking = getDeliveryZone(*address);
                address = co_await std::move(looking);
            }
            auto choosing = getNewDeliveryRate(address);
            rate = co_await std::move(choosing);
        }
        // With no rate from the address, the cheapest configured one is taken. The strict
        // comparison keeps the first of equals: rates of 4, 3 and 3 give the second entry. With no
        // rates configured the order's own terms carry over.
        if (!rate && _deliveryConfig && _deliveryConfig->rates) {
            for (const PosDeliveryRate &r : *_deliveryConfig->rates) {
                if (!rate || r.rate < rate->rate)
                    rate = r;
            }
        }
        if (!_order || _order->id != orderId)
            co_return 0;
        values = getDeliveryRateParams(rate);
    } else if (orderType == 1) {
        // Pick-up is expected in 1800 seconds, half an hour: a switch at 18:00:00 stores 18:30:00.
        pickupDate = _clock.now().toLocalTime().addSecs(1800).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        values.deliveryDate = *pickupDate;
    }
    // Checked for each type, not just type 2, because leaving delivery replaces the charge as
    // well.
    requireDeliveryKept(values);
    const bool away = orderType == 1 || orderType == 2;
    // Three values come first, then the seven rate values, then the update stamp and the id:
    // twelve in all, matching the placeholders below. The table_id part uses a literal and adds
    // none.
    QVariantList args {orderType, address ? address->id : 0, address ? address->syncId : QString()};
    // A table order keeps no delivery date, in its row as in memory.
    args.append(values.args());
    const QString updated = now();
    args.append({updated, orderId});
    QString sql = u"UPDATE pos_order SET order_type = ?, client_address_id = ?, client_address_sid = ?, "_s
        + kRateColumns;
    if (away)
        sql += u"table_id = '', "_s;
    sql += u"updated = ?, sync_date = 0 WHERE id = ?"_s;
    auto writing = writeOrderRow(orderId, sql, args);
    const int changed = co_await std::move(writing);
    if (_order && _order->id == orderId) {
        PosOrder &o = *_order;
        o.orderType = orderType;
        o.clientAddressId = address ? address->id : 0;
        o.clientAddressSid = address ? address->syncId : QString();
        values.applyTo(o);
        if (away)
            o.tableId.clear();
        o.updated = updated;
        o.syncDate = 0;
    }
    // The promotion checks run once the open order carries its new type and terms, and the totals
    // are refreshed after them so that they are counted from the checked order.
    auto promoCheck = checkPromo();
    co_await std::move(promoCheck);
    auto appliedPromoCheck = checkAppliedPromo();
    co_await std::move(appliedPromoCheck);
    refreshTotals();
    auto similarLoad = getSimilar();
    co_await std::move(similarLoad);
    auto addressesLoad = getAddresses();
    co_await std::move(addressesLoad);
    notify();
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    renewLock();
    co_return changed;
}

// --- ready, courier hand-over and delivery ------------------------------------------

QCoro::Task<std::optional<OrderStatusKitchen>> OrderProvider::readyOrder(QString orderId)
{
    // An empty id stands for the open order, here and in deliveredOrder.
    return kitchenStep(std::move(orderId), OrderStatusKitchen::ready);
}

QCoro::Task<std::optional<OrderStatusKitchen>> OrderProvider::deliveredOrder(QString orderId)
{
    return kitchenStep(std::move(orderId), OrderStatusKitchen::delivered);
}

// Sets the kitchen status of an order that need not be open. The row is written in either case,
// while memory, listeners and the lock are touched only when it is the open order. Throws without
// a session and returns nothing when there is neither an id nor an open order.
QCoro::Task<std::optional<OrderStatusKitchen>> OrderProvider::kitchenStep(
    QString orderId, OrderStatusKitchen step)
{
    if (!_session)
        throw std::runtime_error("session_expired");
    if (orderId.isEmpty() && !_order)
        co_return std::nullopt;
    const bool given = !orderId.isEmpty();
    // Fixed before the first wait, so that an order opened meanwhile cannot become the target.
    const QString id = given ? orderId : _order->id;
    auto lockCheck = requireUnlocked(orderId);
    co_await std::move(lockCheck);
    // Delivered replaces the expected delivery time with the moment itself.
    const bool delivered = step == OrderStatusKitchen::delivered;
    const QString updated = now();
    QVariantList args {enumCode(step)};
    // The same moment is bound twice for a delivered order, as delivery_date and as updated. For
    // ready the arguments are just step, stamp and id.
    if (delivered)
        args.append(updated);
    args.append({updated, id});
    auto writing = writeOrderRow(id,
        u"UPDATE pos_order SET status_kitchen = ?, "_s + (delivered ? u"delivery_date = ?, "_s : QString())
            + u"updated = ?, sync_date = 0 WHERE id = ?"_s,
        args);
    co_await std::move(writing);
    if (_order && _order->id == id) {
        _order->statusKitchen = step;
        if (delivered)
            _order->deliveryDate = updated;
        _order->updated = updated;
        _order->syncDate = 0;
        notify();
        // Only a call without an id renews the lock; a call naming the order does not, even if
        // that order is the open one.
        if (!given)
            renewLock();
    }
    auto marking = SyncProvider::skipOrder(id);
    co_await std::move(marking);
    co_return step;
}

// Gives the order to a courier: it opens the order if needed, chooses the rate for that courier,
// then writes status, terms and courier time in one statement. The open order has to be in place
// before the rate is chosen, because both rate methods read it.
QCoro::Task<std::optional<OrderStatusKitchen>> OrderProvider::deliverOrder(PosUser courier, QString orderId)
{
    if (!_session)
        throw std::runtime_error("session_expired");
    if (orderId.isEmpty() && !_order)
        co_return std::nullopt;
    const bool given = !orderId.isEmpty();
    auto lockCheck = requireUnlocked(orderId);
    co_await std::move(lockCheck);
    if (given && (!_order || _order->id != orderId)) {
        // The order list hands over an order that is not open: it becomes
        // the engine's open order, whatever its status.
        auto loading = getOrder(orderId, _here.integration);
        co_await std::move(loading);
        if (!_session)
            throw std::runtime_error("session_expired");
        auto reading = DB::query(u"pos_order"_s,
            {.where = u"restaurant_id = ? AND id = ?"_s, .whereArgs = {_session->restaurantId, orderId}});
        const QList<Row> rows = co_await std::move(reading);
        _orderId = orderId;
        // No such row in this restaurant leaves no order open, and the check before the write then
        // returns without a result.
        if (rows.isEmpty()) {
            _order.reset();
        } else {
            _order = PosOrder::fromJsonDB(rows.first());
            // Must be set before the rate is chosen: getNewDeliveryRateByCourier gives no rate for
            // an external order, and a flag left from the previous order would decide wrongly.
            _isExternal = !_order->externalSystem.isEmpty() || _order->courierType == CourierType::external;
            if (_here.promo.isEmpty()) {
                auto promoLoad = getPromo(false);
                co_await std::move(promoLoad);
            }
            // The row carries no counts of its own: they come from the lines
            // that were loaded with it.
            refreshTotals();
        }
    }
    const QString id = given ? orderId : (_order ? _order->id : QString());
    if (id.isEmpty())
        co_return std::nullopt;
    auto choosing = getNewDeliveryRateByCourier(courier);
    std::optional<PosDeliveryRate> rate = co_await std::move(choosing);
    // The waits above may outlast the session (a sign-out or a switch to
    // another restaurant meanwhile); an order this restaurant does not hold,
    // or no longer the open one, is not written with the open order's terms.
    if (!_session)
        throw std::runtime_error("session_expired");
    if (!_order || _order->id != id || !ownsOpenOrder())
        co_return std::nullopt;
    // A split order with a paid bill keeps the delivery charge its bills were
    // paid with: the courier still takes it (nothing here the courier could
    // act on), at the rate it was charged.
    if (rate && !deliveryKept(getDeliveryRateParams(rate, true, courier.id)))
        rate.reset();
    const DeliveryRateValues values = getDeliveryRateParams(rate, true, courier.id);
    const QString updated = now();
    QVariantList args {enumCode(OrderStatusKitchen::delivery)};
    args.append(values.args());
    // The stamp is bound twice, first as courier_date and then as updated.
    args.append({updated, updated, id});
    auto writing = writeOrderRow(id,
        u"UPDATE pos_order SET status_kitchen = ?, "_s + kRateColumns
            + u"courier_date = ?, updated = ?, sync_date = 0 WHERE id = ?"_s,
        args);
    co_await std::move(writing);
    if (_order && _order->id == id) {
        _order->statusKitchen = OrderStatusKitchen::delivery;
        _order->courierDate = updated;
        _order->updated = updated;
        _order->syncDate = 0;
        // The written values themselves: computed again here, after the
        // courier is set, they would keep the expected time the row lost.
        values.applyTo(*_order);
        if (rate)
            refreshTotals();
        notify();
        if (!given)
            renewLock();
    }
    auto marking = SyncProvider::skipOrder(id);
    co_await std::move(marking);
    co_return OrderStatusKitchen::delivery;
}

// True means the service accepted the order; false means no session, no order, no connection or a
// refusal, with nothing written. A network error is thrown, either at once or, when the request
// may have arrived, after the order has been recorded as external.
QCoro::Task<bool> OrderProvider::sendToExternal(QString orderId)
{
    if (!_session || (orderId.isEmpty() && !_order))
        co_return false;
    const bool given = !orderId.isEmpty();
    const QString id = given ? orderId : _order->id;
    auto lockCheck = requireUnlocked(orderId);
    co_await std::move(lockCheck);
    auto probing = Network::checkInternetConnection();
    const bool online = co_await std::move(probing);
    if (!online || !_session)
        co_return false;
    auto request = std::make_unique<OrderToExternalRequest>();
    request->restaurantId = _session->restaurantId;
    auto filling = request->fillOrderData(id,
        [](const QString &table, const QString &where, const QVariantList &args,
            const QString &order) -> QCoro::Task<QList<Row>> {
            return DB::query(table, {.where = where, .whereArgs = args, .order = order});
        });
    co_await std::move(filling);
    QString status;
    // C++ does not allow co_await inside a catch handler, so the exception is copied here and the
    // database work it calls for happens after the try block.
    std::optional<NetworkException> unconfirmed;
    try {
        auto sending = OrderApi::orderToExternal(*request);
        status = co_await std::move(sending);
    } catch (const NetworkException &e) {
        // The request surely did not arrive, so the error goes straight to the caller and the
        // order keeps its courier.
        if (!e.mayHaveArrived)
            throw;
        unconfirmed = e;
    }
    // Only an accepted hand-over takes the order from this restaurant's
    // couriers. One whose answer is not the server's readable word may have
    // booked the service's courier, and nothing can be asked about it: the
    // order is written down as handed over, so that a second hand-over
    // never books a second courier, and the caller learns that it may have
    // happened.
    if (!unconfirmed && status != u"ok") {
        logd(u"OrderProvider sendToExternal refused: "_s + status.left(64));
        co_return false;
    }
    if (unconfirmed)
        logi(u"OrderProvider sendToExternal: no readable answer, the order is kept as handed over"_s);
    const QString updated = now();
    auto opening = DB::getDb();
    DbHandle db = co_await std::move(opening);
    auto marking = SyncProvider::skipOrder(id);
    co_await std::move(marking);
    // Id and stamp are captured by value, so the callback does not depend on this coroutine's
    // locals. Clearing the courier and setting the type in one statement means no row is external
    // with a local courier still on it.
    auto writing = db.transaction([updated, id](DbConnection &c) {
        c.rawUpdate(
            u"UPDATE pos_order SET courier_id = '', courier_type = ?, updated = ?, sync_date = 0 WHERE id = ?"_s,
            {enumCode(CourierType::external), updated, id});
    });
    co_await std::move(writing);
    if (_order && _order->id == id) {
        _order->courierType = CourierType::external;
        _order->courierId.clear();
        _order->updated = updated;
        _order->syncDate = 0;
        // From here on getNewDeliveryRateByCourier gives no rate for this order, so a later
        // courier choice cannot reprice it.
        _isExternal = true;
        notify();
        if (!given) {
            auto lockRequest = loadOrderLock(true, u"edit"_s);
            co_await std::move(lockRequest);
        }
    }
    auto markingAfter = SyncProvider::skipOrder(id);
    co_await std::move(markingAfter);
    // Thrown last, when row, memory and sync marking are finished. A caller that catches it finds
    // the order already external and must not take the error to mean that nothing was changed.
    if (unconfirmed)
        throw *unconfirmed;
    co_return true;
}

} // namespace quelby
