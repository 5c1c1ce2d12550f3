// Which promotions apply to the open order now, keeping the applied ones
// valid, and the one way every promotion write is stored.
#include "orders/order_provider_promo.h"

#include "db/db.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "promotions/promo_stat_memo.h"
#include "sync/sync_provider.h"

using namespace Qt::StringLiterals;

namespace quelby {

using namespace promotions;
using namespace promo_rows;

namespace {

// A promotion without a participants value matches nobody here and so is not offered, whereas
// recheckPromo lets an applied one without it stay.
bool participantsMatch(const PosPromotion &p, const PosOrder &order, const std::optional<PosClient> &client)
{
    if (!p.participants)
        return false;
    switch (*p.participants) {
    case PromotionParticipants::allVisitors:
        return true;
    case PromotionParticipants::onlyNotRegisteredVisitors:
        return order.clientId.isEmpty();
    case PromotionParticipants::onlyRegisteredCustomers:
        return !order.clientId.isEmpty();
    case PromotionParticipants::separateCustomerGroups:
        // Needs the client itself, not just the client id on the order: until it is loaded, no
        // group matches.
        return client && client->restaurantClientGroupId == p.participantsGroup;
    }
    return false;
}

// Units bound to this promotion through the promoId of their line. Fragments are left out of the
// sum.
qint64 carriedUnits(const QList<PosOrderItem> &lines, qint64 promoId)
{
    qint64 units = 0;
    for (const PosOrderItem &line : lines) {
        if (line.promoId == promoId && !line.isFragment)
            units += line.quantity;
    }
    return units;
}

// The units of the reward products a statistic counts.
qint64 rewardUnitsIn(const PosPromotion &p, const PromoStats &stats)
{
    qint64 units = 0;
    for (const PosPromotionOption &option : p.promotionOptions) {
        // A variant, when the option names one, is counted instead of its parent product. An
        // option without a statistic adds nothing.
        const PromotionCatStat *stat
            = statOf(stats, option.menuSubId.isEmpty() ? option.menuId : option.menuSubId);
        units += stat ? stat->qty : 0;
    }
    return units;
}

} // namespace

// --- loading -----------------------------------------------------------------------

const QList<PosPromotion> &OrderProvider::promo()
{
    // Starts the load on first use and returns the still empty list; getPromo notifies when it is
    // filled. The state test keeps a restaurant without promotions from being read again on each
    // call. Without a session the state stays none, so a later call tries again.
    if (_here.promo.isEmpty() && _here.promoState == PropertyState::none)
        fireAndForget(getPromo(), u"OrderProvider getPromo"_s);
    return _here.promo;
}

QCoro::Task<> OrderProvider::getPromo(bool check)
{
    logd(u"OrderProvider getPromo"_s);
    if (!_session)
        co_return;
    _here.promoState = PropertyState::loading;
    // Kept to compare with the session after the read, which may have moved to another restaurant
    // by then.
    const QString restaurant = _session->restaurantId;
    auto reading = DB::query(u"pos_promotion"_s,
        {.where = u"restaurant_id = ?"_s, .whereArgs = {restaurant}, .order = u"promotion_start_date ASC"_s});
    const QList<Row> rows = co_await std::move(reading);
    // Read for a restaurant the session has left: the load started for the
    // new one brings its own.
    if (!_session || _session->restaurantId != restaurant)
        co_return;
    QList<PosPromotion> promo;
    for (const Row &row : rows)
        promo.append(PosPromotion::fromJsonDB(row));
    _here.promo = promo;
    _here.promoState = PropertyState::done;
    // Runs on the list just stored, and is awaited so that the notification below comes after the
    // promotions have been judged.
    if (check) {
        auto promoCheck = checkPromo();
        co_await std::move(promoCheck);
    }
    notify();
}

// The pointer goes into the loaded list, which getPromo replaces as a whole. Look it up again
// after each await instead of keeping it. Null means the id is not loaded.
PosPromotion *OrderProvider::loadedPromo(qint64 id)
{
    for (PosPromotion &promotion : _here.promo) {
        if (promotion.id == id)
            return &promotion;
    }
    return nullptr;
}

// --- evaluation --------------------------------------------------------------------

OrderProvider::PromoContext OrderProvider::promoContext() const
{
    // Two counts of the same lines and one local time, taken together so that promotions judged
    // with one context are measured against the same moment.
    return {_promoStats.of(_items), _promoStats.of(_items, true), _clock.now().toLocalTime()};
}

// The result says whether the promotion could be judged, not whether it may be used: false means
// no open order, and the verdict is in the three flags. The first failing test ends the
// evaluation, so an early return leaves rewardQty, qtyToGive and fitCount at their earlier values.
bool OrderProvider::evaluatePromo(PosPromotion &p, const PromoContext &context) const
{
    if (!_order)
        return false;
    const PosOrder &order = *_order;
    p.unavailable = false;
    p.outsideHours = false;
    p.notApplicable = false;
    const bool freeDelivery = isKind(p, PromotionCustomerReceive::freeDelivery);
    const bool buyX = isKind(p, PromotionCustomerReceive::buyXGetYFree);
    const bool rewards = isKind(p, PromotionCustomerReceive::rewardsForSpecificProducts);

    if (_isExternal && order.courierType != CourierType::external) {
        p.unavailable = true;
        return true;
    }
    // With neither flag set the order type does not matter. An order of type 1 with only
    // conditionDelivery set makes the promotion unavailable.
    if (p.conditionTakeOut || p.conditionDelivery) {
        const bool fits
            = (order.orderType == 1 && p.conditionTakeOut) || (order.orderType == 2 && p.conditionDelivery);
        if (!fits) {
            p.unavailable = true;
            return true;
        }
    }
    if (!_here.promoTimes.isDateAllowed(p, context.now)) {
        p.unavailable = true;
        return true;
    }
    if (!_here.promoTimes.isWithinHours(p, context.now)) {
        p.outsideHours = true;
        return true;
    }
    if (!participantsMatch(p, order, _client)) {
        p.notApplicable = true;
        return true;
    }
    const QList<qint64> &applied = order.promoId;
    if (freeDelivery) {
        const bool excluded = std::any_of(p.excludeForPromo.cbegin(), p.excludeForPromo.cend(),
            [&](qint64 id) { return applied.contains(id); });
        if (excluded || applied.contains(p.id)) {
            p.notApplicable = true;
            return true;
        }
    }
    // Filled only when exactly one promotion is applied; with two or more, the exception to the
    // one-promotion rule cannot hold.
    const PosPromotion *single = applied.size() == 1 ? findPromo(applied.first()) : nullptr;
    // An empty condition list has to stop here: the loop below would leave all at true, and a
    // promotion joined by and_ would hold for any cart.
    if (p.conditions.isEmpty() || (rewards && p.promotionOptions.isEmpty())) {
        p.unavailable = true;
        return true;
    }

    const qint64 extra = dealUnits(p);
    qint64 fit = 0;
    bool all = true;
    bool any = false;
    for (const PosPromotionCondition &condition : std::as_const(p.conditions)) {
        // Whether a condition holds is judged on the free count, while the number of deals below
        // comes from the full count. Units already given are taken off afterwards.
        const bool holds = conditionHolds(p, condition, statOf(context.free, condition.menuId), extra);
        all = all && holds;
        any = any || holds;
        if (!holds)
            continue;
        if (condition.type == 0) {
            const PromotionCatStat *full = statOf(context.full, condition.menuId);
            // Whole deals only: 7 units with howMuch 2 and one extra unit make 7 / 3 = 2.
            fit = combineFit(p, fit, (full ? full->qty : 0) / (condition.howMuch + extra));
        } else {
            fit = buyX ? fit + 1 : 1;
        }
    }
    if (rewards) {
        p.rewardQty = rewardUnitsIn(p, context.free);
        // What the fits earn less what lines already carry: 2 products for each of 3 fits with 4
        // carried leaves 2. It turns negative when lines carry more than is earned.
        p.qtyToGive = p.numberOfProducts * fit - carriedUnits(_items, p.id);
    } else if (buyX) {
        p.rewardQty = p.numberOfProducts * fit;
        qint64 given = 0;
        for (const PosOrderItem &line : _items) {
            if (line.isFragment)
                continue;
            if (line.promoId == p.id || (line.promoId >= 1 && linksTo(line, line.promoId)))
                given += line.quantity;
        }
        p.qtyToGive = p.rewardQty - given;
    }

    // Any condition type other than and_ is satisfied by a single condition that holds.
    const bool holds = p.conditionType == PromotionConditionType::and_ ? all : any;
    if (!holds || (rewards && p.addCashBack && p.rewardQty < 1) || (buyX && p.rewardQty < 1)) {
        p.notApplicable = true;
        return true;
    }
    // Stored before the test for applied promotions, so one that is already on the order still
    // gets its current number of deals.
    p.fitCount = fit;
    if (applied.contains(p.id)) {
        p.notApplicable = true;
        return true;
    }
    // One exception to the one-promotion rule: a free delivery that names
    // this promotion as one it may go with.
    const bool admitted = single && isKind(*single, PromotionCustomerReceive::freeDelivery) && !freeDelivery
        && single->excludeForPromo.contains(p.id);
    // Exclusion works in both directions: this promotion may demand to be alone, or a loaded one
    // already applied may. If neither is onePerOrder, they may stand together.
    if (!applied.isEmpty() && !admitted) {
        const bool exclusive = p.onePerOrder
            || std::any_of(_here.promo.cbegin(), _here.promo.cend(),
                [&](const PosPromotion &o) { return o.onePerOrder && applied.contains(o.id); });
        if (exclusive)
            p.notApplicable = true;
    }
    return true;
}

// Judges one promotion on fresh counts and leaves the flags on the loaded entry. False covers an
// unknown id and a missing order as well as a failed test.
bool OrderProvider::evaluateLoadedPromo(qint64 id)
{
    PosPromotion *live = loadedPromo(id);
    if (!live || !_order)
        return false;
    const PromoContext context = promoContext();
    if (!evaluatePromo(*live, context))
        return false;
    return !live->unavailable && !live->outsideHours && !live->notApplicable;
}

QCoro::Task<> OrderProvider::checkPromo()
{
    if (!_order || _order->splitPerson > 1 || _order->status == OrderStatus::paid)
        co_return;
    if (_here.promo.isEmpty()) {
        // Nothing to judge: the lines need no count.
        notify();
        co_return;
    }
    PromoContext context = promoContext();
    // The list may be replaced by a reload meanwhile: the walk keeps the
    // list it started with and writes the fields of the loaded promotions.
    const QList<PosPromotion> walked = _here.promo;
    for (const PosPromotion &each : walked) {
        // Looked up anew in each round because applying the previous promotion was awaited. One
        // that a reload has dropped is skipped.
        PosPromotion *live = loadedPromo(each.id);
        if (!live)
            continue;
        if (!evaluatePromo(*live, context))
            co_return;
        const bool usable = !live->unavailable && !live->outsideHours && !live->notApplicable;
        const bool rewards = isKind(*live, PromotionCustomerReceive::rewardsForSpecificProducts);
        // A reward promotion is applied by itself only if the cart holds a free reward product and
        // there are still units to give.
        if (!live->automaticallyApply || !usable
            || (rewards && (live->rewardQty <= 0 || live->qtyToGive <= 0)))
            continue;
        auto applying = applyPromocode(*live);
        co_await std::move(applying);
        if (!_order)
            co_return;
        // Applying may have bound units, which the next promotion must not count as free again.
        // The full count and the time stay those of the start of the walk.
        context.free = _promoStats.of(_items);
    }
    notify();
}

// --- keeping applied promotions valid ------------------------------------------------

int OrderProvider::recheckPromo(PosPromotion &p, qint64 &units) const
{
    // checkAppliedPromo compares the result with the plain numbers 1 and 2, so the order of these
    // names must not change.
    enum { keep, remove, refit };
    // Of the three flags only this one removes an applied promotion. notApplicable cannot serve,
    // since evaluatePromo sets it for a promotion just because it is applied, and one whose hours
    // have ended stays on the order.
    if (p.unavailable)
        return remove;
    const bool matching = !p.participants || *p.participants == PromotionParticipants::allVisitors
        || participantsMatch(p, *_order, _client);
    if (!matching)
        return remove;
    const PromoStats &full = _promoStats.of(_items, true);
    const PromoStats &freeUnpaid = _promoStats.of(_items, false, true);
    const bool buyX = isKind(p, PromotionCustomerReceive::buyXGetYFree);
    const qint64 extra = dealUnits(p);
    bool all = true;
    bool any = false;
    bool needsRefit = false;
    for (PosPromotionCondition &c : p.conditions) {
        const PromotionCatStat *stat = statOf(full, c.menuId);
        const bool holds = conditionHolds(p, c, stat, extra);
        // Counted from zero because the field lives on the loaded promotion between calls. It is
        // filled even if the condition fails, so that units left bound to it are noticed below.
        c.qtyApplied = 0;
        for (const PosOrderItem &line : _items) {
            if (line.promoId == p.id && !line.isFragment && matchesKey(line, c.menuId, full))
                c.qtyApplied += line.quantity;
        }
        if (holds && c.type == 0) {
            // With 7 units, howMuch 2 and one extra unit, n is 2. A buy-x promotion giving 1
            // product then fits 2 units, another kind fits 4. With 1 unit applied, 1 or 3 remain
            // to apply.
            const qint64 n = stat->qty / (c.howMuch + extra);
            c.qtyFits = n * (buyX ? p.numberOfProducts : c.howMuch);
            c.qtyToApply = c.qtyFits - c.qtyApplied;
        } else if (holds) {
            const PromotionCatStat *freeStat = statOf(freeUnpaid, c.menuId);
            if (buyX) {
                const double amount = c.howMuch < 1 ? c.byHowMuch : 0;
                // Cut down to whole deals in the next step: 7 free fits with 3 products to a deal
                // leave 6 to apply.
                const qint64 free = freeStat ? freeStat->getFit(c.howMuch, amount) : 0;
                // No deal size, no deal: nothing may be bound.
                c.qtyToApply = p.numberOfProducts > 0 ? free / p.numberOfProducts * p.numberOfProducts : 0;
                c.qtyFits = stat->getFit(c.howMuch, amount);
            } else {
                c.qtyToApply = freeStat ? freeStat->qty : 0;
                c.qtyFits = stat->qty;
            }
        }
        // A refit is due when a failed condition still has bound units, when more can be bound, or
        // when more are bound than fit. The last two ask for holds because qtyToApply and qtyFits
        // are not renewed for a failed condition.
        needsRefit = needsRefit || (!holds && c.qtyApplied > 0) || (holds && c.qtyToApply > 0)
            || (holds && c.qtyFits < c.qtyApplied);
        all = all && holds;
        any = any || holds;
    }
    if (!(p.conditionType == PromotionConditionType::and_ ? all : any))
        return remove;
    if (isKind(p, PromotionCustomerReceive::rewardsForSpecificProducts)) {
        if (rewardUnitsIn(p, full) == 0)
            return remove;
        const qint64 e = rewardUnitsIn(p, freeUnpaid);
        // Earned less carried: 2 products for each of 2 fits with 1 carried gives 3, and with 2
        // free reward units only 2 are bound. A result of -1 asks for one unit back. If units are
        // owed but none is free, the promotion is kept unchanged.
        const qint64 d = p.numberOfProducts * conditionsFit(p, full) - carriedUnits(_items, p.id);
        units = d > 0 && e > 0 ? std::min(e, d) : d;
        return (d > 0 && e > 0) || d < 0 ? refit : keep;
    }
    units = 0;
    return needsRefit && !isKind(p, PromotionCustomerReceive::freeDelivery) ? refit : keep;
}

QCoro::Task<> OrderProvider::checkAppliedPromo()
{
    if (!_order || _order->promoId.isEmpty() || _order->status == OrderStatus::paid || _readOnly)
        co_return;
    auto lockCheck = checkIsLocked();
    co_await std::move(lockCheck);
    // The lock check was awaited, so the order may have been closed since the first test.
    if (_locked || !_order)
        co_return;
    // Ids are gathered first because the loop below awaits, and a reload could replace the list
    // under it. Applied promotions that are not loaded are left alone.
    QList<qint64> ids;
    for (const PosPromotion &p : std::as_const(_here.promo)) {
        if (_order->promoId.contains(p.id))
            ids.append(p.id);
    }
    for (qint64 id : std::as_const(ids)) {
        // Each promotion is judged and changed under the mutex, on the lines
        // as they are then, so that changes queued meanwhile are seen.
        auto locking = _mutex.lock();
        AsyncMutex::Guard guard = co_await std::move(locking);
        PosPromotion *live = loadedPromo(id);
        // Waiting for the mutex may have outlived the order, the list or the promotion itself.
        // Leaving the round here also frees the mutex through the guard.
        if (!_order || !live || !_order->promoId.contains(id))
            continue;
        // For an order split between persons the flags are not renewed, so recheckPromo works with
        // those of the last evaluation.
        if (_order->splitPerson <= 1)
            evaluatePromo(*live, promoContext());
        qint64 units = 0;
        const int decision = recheckPromo(*live, units);
        // A copy, because removing and storing are awaited and the loaded entry may be replaced
        // meanwhile.
        const PosPromotion promotion = *live;
        if (decision == 1) {
            auto removing = removePromocodeHeld(promotion);
            co_await std::move(removing);
            guard.release();
            refreshTotals();
            notify();
        } else if (decision == 2) {
            PromoWork work = promoWork();
            // False means there is nothing to store: the work copy is dropped and the members stay
            // as they were.
            if (!refitPromo(promotion, units, work))
                continue;
            auto storing = storePromoWork(work);
            co_await std::move(storing);
            guard.release();
            promoWritten(true);
        }
    }
}

// The bonus is summed from the lines in memory but written to the row of orderId, so the call
// expects that order to be the open one.
QCoro::Task<> OrderProvider::onPromoBonusChanged(QString orderId)
{
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    const double bonus
        = roundDouble(bonusSum(_items, [this](const PosOrderItem &line) { return getItemOptions(line); }));
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    const QString updated = now();
    auto opening = DB::getDb();
    DbHandle db = co_await std::move(opening);
    auto writing = db.transaction([bonus, updated, orderId](DbConnection &c) {
        c.rawUpdate(u"UPDATE pos_order SET promo_bonus = ?, updated = ?, sync_date = 0 WHERE id = ?"_s,
            {bonus, updated, orderId});
    });
    co_await std::move(writing);
    // The row is written in any case; the members follow only if the order is still open after the
    // awaits.
    if (_order && _order->id == orderId) {
        _order->promoBonus = bonus;
        _order->updated = updated;
        _order->syncDate = 0;
    }
}

// --- storing -------------------------------------------------------------------------

OrderProvider::PromoWork OrderProvider::promoWork() const
{
    // Copies of the order, lines and options, so that a refit can be given up without a trace. An
    // order must be open.
    return PromoWork {*_order, _items, _options, _members, OrderBatch(_promoWrites)};
}

// Called with the mutex held, as checkAppliedPromo does. The order's fields join the line changes
// in one batch, and the members follow only after the commit. The batch and the containers are
// moved out, so the work cannot be stored twice.
QCoro::Task<> OrderProvider::storePromoWork(PromoWork &work)
{
    PosOrder &o = work.order;
    // Summed over the work's own lines and options, as the members still hold the state before the
    // change.
    o.promoBonus = roundDouble(
        bonusSum(work.lines, [&work](const PosOrderItem &line) { return itemOptions(line, work.options); }));
    work.batch.execute(
        u"UPDATE pos_order SET promo_id = ?, promo_bonus = ?, delivery_rate = ?, delivery_price = ?, "
        "courier_type = ?, courier_id = ?, delivery_base_price = ?, delivery_exclusive_tax = ? "
        "WHERE id = ?"_s,
        {idsText(o.promoId), o.promoBonus, o.deliveryRate, o.deliveryPrice, enumCode(o.courierType),
            o.courierId, o.deliveryBasePrice, o.deliveryExclusiveTax, o.id});
    auto writing = commit(std::move(work.batch), o.id);
    co_await std::move(writing);
    if (!_order || _order->id != o.id)
        co_return;
    // Lines brought down to zero stay in the work until the write is done and leave the cart here.
    work.lines.removeIf([](const PosOrderItem &line) { return line.quantity <= 0; });
    _items = std::move(work.lines);
    updateItemMembers();
    _options = std::move(work.options);
    // Field by field instead of the whole order, so that other fields changed during the commit
    // are not set back to the copy's values.
    _order->promoId = o.promoId;
    _order->promoBonus = o.promoBonus;
    _order->deliveryRate = o.deliveryRate;
    _order->deliveryPrice = o.deliveryPrice;
    _order->courierType = o.courierType;
    _order->courierId = o.courierId;
    _order->deliveryBasePrice = o.deliveryBasePrice;
    _order->deliveryExclusiveTax = o.deliveryExclusiveTax;
}

// To be called once the mutex is released, as checkAppliedPromo does. The check is not awaited: it
// may apply further promotions after this returns, and it sends its own notification.
void OrderProvider::promoWritten(bool renew)
{
    fireAndForget(checkPromo(), u"OrderProvider _checkPromo"_s);
    refreshTotals();
    notify();
    if (renew)
        renewLock();
}

} // namespace quelby
