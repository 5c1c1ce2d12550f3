// Applying a promotion to the open order: discounts, bonus products, cash
// back, buy-X-get-Y deals and free delivery.
#include "orders/order_provider_promo.h"

#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "models/helpers/uuid_gen.h"
#include "models/promotion_cat_stat.h"
#include "models/promotion_qty.h"
#include "providers/restaurant_provider.h"

using namespace Qt::StringLiterals;

namespace quelby {

using namespace promotions;
using namespace promo_rows;
using order_rows::kLineTable;

namespace {

// How many lines and option lines the promotion rewards.
qsizetype rewarded(const QList<PosOrderItem> &lines, const OptionMap &options, qint64 promoId)
{
    // Counts rows, not units, so a split of a line that already carries the promotion raises the
    // result too. bindPromo takes it before and after binding and compares the two.
    qsizetype count = 0;
    for (const PosOrderItem &line : lines)
        count += line.quantity > 0 && line.promoId == promoId;
    // Option lines count without a quantity test, unlike the lines above.
    for (const auto &[key, list] : options) {
        for (const PosOrderItem &option : list)
            count += option.promoId == promoId;
    }
    return count;
}

// The value of one unit of a plain line with its option lines.
double plainValue(const PosOrderItem &line, const OptionMap &options)
{
    // Option quantities are for the whole line, so they are spread over its units. A line of 2 at
    // 10.00 with 4 options at 1.50 is worth 10 + 1.50 * 4 / 2 = 13.00 a unit. The return on a
    // quantity of zero or less keeps the division from being reached.
    double value = line.price;
    if (line.quantity <= 0)
        return value;
    for (const PosOrderItem &option : OrderProvider::itemOptions(line, options))
        value += option.price * double(option.quantity) / double(line.quantity);
    return value;
}

} // namespace

// --- applying ------------------------------------------------------------------------

QCoro::Task<bool> OrderProvider::applyPromocode(PosPromotion promotion, QList<PosOrderItem> chosen)
{
    logd(u"OrderProvider applyPromocode: "_s + QString::number(promotion.id));
    if (!_order)
        co_return false;
    // The lock state is read from _locked after the await, and the order can change while this
    // coroutine is suspended; this is why _order is tested again once the mutex is held.
    auto lockCheck = checkIsLocked();
    co_await std::move(lockCheck);
    if (_locked)
        co_return false;
    // The guard is held from the admission check through the store, so the copies in the work
    // cannot be overtaken by another holder of the mutex.
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    // A paid bill of a split order keeps the prices it was paid at.
    if (_readOnly)
        throw HandledException(u"order_read_only"_s);
    // Admission is judged again under the mutex, on the lines as they are
    // now: an application queued behind another one of the same promotion
    // finds it applied and is refused.
    if (!_order || !evaluateLoadedPromo(promotion.id))
        co_return false;
    const bool freeDelivery = isKind(promotion, PromotionCustomerReceive::freeDelivery);
    // Delivery settings matter when this promotion gives free delivery, or when one that does is
    // already applied and may be unbound below. In other cases the load is skipped.
    const bool touchesDelivery
        = freeDelivery || std::any_of(_order->promoId.cbegin(), _order->promoId.cend(), [this](qint64 id) {
              const PosPromotion *o = findPromo(id);
              return o && isKind(*o, PromotionCustomerReceive::freeDelivery);
          });
    if (touchesDelivery) {
        auto loading = getDeliveryConfig();
        co_await std::move(loading);
        // The load suspends again, so the order may be gone by now.
        if (!_order)
            co_return false;
    }
    // The terms come from the loaded promotion, not from the caller's argument, and are copied so
    // that binding works on one fixed set of values. The work is copied after the last await
    // before binding, so it starts from the current order.
    const PosPromotion p = *loadedPromo(promotion.id);
    PromoWork work = promoWork();
    // Exclusions between free delivery and the other promotions are settled
    // in the same transaction: a refused application leaves them as they were.
    for (qint64 id : QList<qint64>(work.order.promoId)) {
        // The loop runs over its own copy of the id list, so an unbind that alters the list in the
        // work does not disturb it. Ids with no known promotion are passed over.
        const PosPromotion *other = findPromo(id);
        if (!other)
            continue;
        // The exclusion list consulted is the free delivery promotion's in both directions. If
        // free delivery 7 lists promotion 3, applying 7 unbinds 3, and applying 3 later unbinds 7.
        if (freeDelivery && p.excludeForPromo.contains(id))
            unbindPromo(*other, work);
        else if (!freeDelivery && isKind(*other, PromotionCustomerReceive::freeDelivery)
            && other->excludeForPromo.contains(p.id))
            unbindPromo(*other, work);
    }
    // Returning here drops the work with its queued statements, including the unbinds above; the
    // open order has not been touched yet.
    if (!bindPromo(p, chosen, work))
        co_return false;
    // The id joins the order before the store, so it belongs to the same work as the line changes.
    // It must not be added earlier, since binding can still fail.
    work.order.promoId.append(p.id);
    auto storing = storePromoWork(work);
    co_await std::move(storing);
    // The mutex is given up before the follow-up, so whatever that starts does not have to wait
    // for this application to let go.
    guard.release();
    promoWritten(true);
    co_return true;
}

bool OrderProvider::bindPromo(const PosPromotion &p, const QList<PosOrderItem> &chosen, PromoWork &work) const
{
    // The kind of reward is optional; a promotion without one binds nothing and is refused.
    if (!p.customerReceive)
        return false;
    // Taken before the switch because lines may already carry this promotion; success is a rise in
    // the count, not a count above zero.
    const qsizetype before = rewarded(work.lines, work.options, p.id);
    switch (*p.customerReceive) {
    case PromotionCustomerReceive::freeDelivery:
        // Free delivery changes the order's own fields and marks no line, so it returns at once:
        // the count comparison at the end would report that nothing happened.
        work.order.deliveryPrice = 0;
        work.order.deliveryBasePrice = 0;
        work.order.deliveryExclusiveTax = 0;
        return true;
    case PromotionCustomerReceive::buyXGetYFree:
        if (p.rewardQty == 0 || p.qtyToGive == 0)
            return false;
        // The conditions work on the same lines in turn. Units rewarded or linked by an earlier
        // condition are no longer eligible for a later one.
        for (const PosPromotionCondition &condition : p.conditions)
            applyPromocodeCond(p, condition, work);
        break;
    case PromotionCustomerReceive::rewardsForSpecificProducts:
        if (p.addCashBack) {
            // Cash back goes to lines already on the order and adds no product. The smaller of the
            // two quantities is the cap: 3 and 2 give at most 2 units.
            bindRewardUnits(p, std::min(p.rewardQty, p.qtyToGive), work);
            break;
        }
        {
            // The two ways in need different figures: without a chosen product the bonus quantity
            // is built from rewardQty and qtyToGive, while chosen lines bring their own quantity
            // and need numberOfProducts above zero.
            if (chosen.isEmpty() && (p.rewardQty == 0 || p.qtyToGive == 0))
                return false;
            if (!chosen.isEmpty() && p.numberOfProducts <= 0)
                return false;
            // The flag tells bindBonusProduct whether the line was built here (true) or picked by
            // the caller (false); the two differ in what happens to units not found on the order.
            QList<std::pair<PosOrderItem, bool>> wanted;
            for (const PosOrderItem &line : chosen)
                wanted.append({line, false});
            if (chosen.isEmpty()) {
                const PosPromotionOption &first = p.promotionOptions.first();
                const auto &menu = RestaurantProvider::menuMap();
                const auto product = menu.constFind(first.menuId);
                // A multicomponent product cannot be expressed as the single line made below, so
                // it is refused, as is a product or sub-item absent from the menu.
                if (product == menu.constEnd() || product->multicomponent)
                    return false;
                const PosMenu *sub = nullptr;
                if (!first.menuSubId.isEmpty()) {
                    const auto found = menu.constFind(first.menuSubId);
                    if (found == menu.constEnd())
                        return false;
                    sub = &*found;
                }
                const QString lang = RestaurantProvider::lang();
                // With a sub-item the name is joined from both entries and the price is the
                // sub-item's alone, not a sum. Parent and tax data still come from the main
                // product.
                PosOrderItem made(product->id,
                    product->getName(lang) + (sub ? u' ' + sub->getName(lang) : QString()),
                    sub ? sub->price : product->price, std::min(p.rewardQty, p.qtyToGive), 1);
                made.menuParentId = product->parentId;
                made.menuSubId = first.menuSubId;
                made.taxData = product->taxData;
                wanted.append({made, true});
            }
            for (const auto &[c, made] : std::as_const(wanted))
                bindBonusProduct(p, c, made, work);
        }
        break;
    default:
        bindDiscounts(p, work, false);
        break;
    }
    // Took effect only when a line now carries the promotion: splits queued
    // by a deal that never filled are dropped with the work, not stored as an
    // application that rewards nothing.
    return rewarded(work.lines, work.options, p.id) > before;
}

void OrderProvider::bindBonusProduct(
    const PosPromotion &p, const PosOrderItem &c, bool made, PromoWork &work) const
{
    // A bonus that takes nothing off the price binds nothing, and no line is added for it.
    const double u = p.calcDiscount(c.price);
    if (u <= 0)
        return;
    const auto same = [&c](const PosOrderItem &l) {
        return l.quantity > 0 && !isPaid(l) && l.menuId == c.menuId && l.menuSubId == c.menuSubId;
    };
    // Units still to be covered. Unbound lines of the same product are used first: for 3 units and
    // lines of 2 and 5, the first is taken whole, then the second is split into 1 and 4. A line
    // that is taken gets the promotion's id and stops matching, so the search moves on.
    qint64 a = c.quantity;
    while (a > 0) {
        const auto free = std::find_if(work.lines.cbegin(), work.lines.cend(),
            [&same](const PosOrderItem &l) { return l.promoId == 0 && same(l); });
        if (free == work.lines.cend())
            break;
        const qsizetype i = free - work.lines.cbegin();
        qint64 b = work.lines.at(i).quantity;
        if (a < b) {
            splitUpItem(i, a, work.lines, work.members, work.options, work.batch);
            b = a;
        }
        // The reference is taken after the split, which inserts into the list and can move its
        // elements. Index i still holds the part to be rewarded.
        PosOrderItem &l = work.lines[i];
        l.promoId = p.id;
        l.discountPromo = roundDouble(u * double(b));
        // The order of these steps matters: promotion discount, client discount, taxes, and the
        // queued statement last, so that it stores the final values.
        l.calculateDiscount(_discountPercent);
        l.calculateTax();
        discountUpdate(work.batch, l);
        a -= b;
    }
    // A product built here is not topped up once some of it was found: wanting 2 with 1 on the
    // order discounts that 1 and stops. For a chosen product the missing unit is added below. A
    // built product with no match at all is added in full.
    if (a == 0 || (made && a < c.quantity))
        return;
    const auto bound = std::find_if(work.lines.begin(), work.lines.end(),
        [&](const PosOrderItem &l) { return l.promoId == p.id && same(l); });
    // A line with options is not grown, because their quantities stand for the whole line and
    // raising the line's quantity alone would thin them out per unit. A separate line is added
    // instead.
    if (bound == work.lines.end() || !itemOptions(*bound, work.options).isEmpty()) {
        PosOrderItem n = c;
        completeNewLine(n);
        // The new line is copied from the chosen one, so its ties to a parent and a component
        // group are cut; otherwise it would be taken for a member of that group.
        n.localParentId.clear();
        n.componentId.clear();
        n.promoId = p.id;
        n.quantity = a;
        n.discountPromo = roundDouble(u * double(a));
        n.calculateDiscount(_discountPercent);
        n.prepareQtyParts();
        n.calculateTax();
        work.lines.append(n);
        work.batch.insertNew(kLineTable, n.toJsonDB(), n.getItemIdName());
        return;
    }
    PosOrderItem &l = *bound;
    l.quantity += a;
    // The discount for the added units goes on top of what the line has: at 1.50 a unit, a line of
    // 2 with 3.00 that grows by 1 ends at 4.50.
    l.discountPromo = roundDouble(l.discountPromo + u * double(a));
    l.calculateDiscount(_discountPercent);
    l.prepareQtyParts();
    l.calculateTax();
    // Quantity and parts change here as well, so the shorter discountUpdate would not store
    // enough.
    work.batch.set(kLineTable, order_rows::lineKey(l),
        {u"quantity"_s, u"discount_promo"_s, u"discount"_s, u"inclusive_tax"_s, u"exclusive_tax"_s,
            u"parts"_s},
        {l.quantity, l.discountPromo, l.discount, l.inclusiveTax, l.exclusiveTax, order_rows::partsValue(l)});
}

void OrderProvider::bindRewardUnits(const PosPromotion &p, qint64 units, PromoWork &work) const
{
    // Units still to reward. A split happens only when fewer units are left than the line holds,
    // which brings this to exactly zero and ends the walk before the cut-off remainder is visited.
    qint64 left = units;
    for (qsizetype i = 0; i < work.lines.size() && left > 0; ++i) {
        const PosOrderItem &line = work.lines.at(i);
        if (line.isMulti() || isPaid(line) || line.promoId != 0 || line.quantity <= 0
            || !withinLineBound(line) || p.calcDiscount(line.price) <= 0)
            continue;
        const bool matching = std::any_of(
            p.promotionOptions.cbegin(), p.promotionOptions.cend(), [&line](const PosPromotionOption &o) {
                // An option without a sub-item accepts every variant of its product; with one, the
                // variant must match too.
                return line.menuId == o.menuId && (o.menuSubId.isEmpty() || o.menuSubId == line.menuSubId);
            });
        if (!matching)
            continue;
        if (left < line.quantity)
            splitUpItem(i, left, work.lines, work.members, work.options, work.batch);
        // Fetched again by index, since the split may have moved the elements and the earlier
        // reference must not be used after it.
        PosOrderItem &l = work.lines[i];
        const qint64 d = l.quantity;
        const double reward = roundDouble(p.calcDiscount(l.price) * double(d));
        l.promoId = p.id;
        if (p.addCashBack) {
            // Cash back records a bonus and leaves price, discount and taxes alone, so nothing is
            // recalculated and two columns suffice.
            l.promoBonus = reward;
            work.batch.set(kLineTable, order_rows::lineKey(l), {u"promo_id"_s, u"promo_bonus"_s},
                {l.promoId, l.promoBonus});
        } else {
            l.discountPromo = reward;
            l.calculateDiscount(_discountPercent);
            l.calculateTax();
            discountUpdate(work.batch, l);
        }
        left -= d;
    }
}

void OrderProvider::rewardMembers(const PosPromotion &p, qsizetype index, const PromoStats *stats,
    PromoWork &work, QList<PosPromoRelated> *links) const
{
    // Options share the reward in buy-X-get-Y deals, and in rate discounts when rewardAddition is
    // set; otherwise they stay at their own price.
    const bool withOptions = isKind(p, PromotionCustomerReceive::buyXGetYFree)
        || (p.rewardAddition && isKind(p, PromotionCustomerReceive::discountRateForPromotionalProducts));
    for (const PosOrderItem &member : itemMembers(work.lines.at(index), work.members)) {
        // Members are looked up by key so that the change lands in the work's list of lines. The
        // line itself needs no search, and a member without a line there is skipped.
        const qsizetype mi = member.getItemId() == work.lines.at(index).getItemId()
            ? index
            : findByKey(work.lines, member.getItemId());
        if (mi < 0)
            continue;
        PosOrderItem &m = work.lines[mi];
        // Deals pass no statistics and so get an empty category; bindDiscounts passes the ones it
        // judged the conditions on.
        m.calculateDiscountPromo(&p, stats ? categoryOf(*stats, m.menuId) : QString());
        m.calculateDiscount(_discountPercent);
        m.calculateTax();
        promoUpdate(work.batch, m);
        if (withOptions) {
            for (const PosOrderItem &option : itemOptions(m, work.options)) {
                const auto [key, at] = itemOptionIndex(m, option.menuId, work.options);
                if (at < 0)
                    continue;
                PosOrderItem &o = work.options[key][at];
                o.calculateOptionDiscountPromo(&p);
                o.calculateDiscount(_discountPercent);
                o.calculateTax();
                promoUpdate(work.batch, o);
            }
        }
        // Collects a link to the rewarded line, which applyDeal then attaches to the bought lines
        // of the same deal.
        if (links)
            links->append(PosPromoRelated {{}, p.id, m.id, m.localId});
    }
}

void OrderProvider::bindDiscounts(const PosPromotion &p, PromoWork &work, bool refit) const
{
    const qint64 own = refit ? p.id : 0;
    // Both statistics are taken once, before any split, so conditions and limits are judged on the
    // lines as they stood at the start.
    const PromoStats stats = promoStat(work.lines, false, false, own);
    const PromoStats unpaid = promoStat(work.lines, false, true, own);
    // The deals an "and" promotion fits: as judged when it was applied, or,
    // for a re-fit, on the lines as they are now. The count kept from the
    // last judgement dates from when the units were free and is not
    // written once they are bound: a unit taken off would keep its discount,
    // and a promotion read again would bind nothing.
    const qint64 fit = refit ? conditionsFit(p, promoStat(work.lines, true)) : p.fitCount;
    // Units already rewarded, by condition key. Conditions with the same key share one allowance
    // instead of each granting its own.
    QHash<QString, qint64> taken;
    for (const PosPromotionCondition &c : p.conditions) {
        const QString &key = c.menuId;
        for (qsizetype i = 0; i < work.lines.size(); ++i) {
            const PosOrderItem &line = work.lines.at(i);
            if (line.isFragment || line.quantity <= 0 || !withinLineBound(line) || line.discountPromo > 0
                || line.promoBonus > 0 || isPaid(line))
                continue;
            // A first application leaves out lines linked to this promotion as bought units and
            // lines it would not make cheaper. A re-fit skips both tests.
            if (!refit && linksTo(line, p.id))
                continue;
            const QString category = categoryOf(stats, line.menuId);
            if (!refit && line.calculateDiscountPromoValue(p, category) <= 0)
                continue;
            if (line.menuId != key && category != key && key != kAll)
                continue;
            const PromotionCatStat *stat = statOf(stats, key);
            if (!conditionHolds(p, c, stat, 0))
                continue;
            qint64 limit = 0;
            if (c.type == 0) {
                // Integer division counts whole deals: 7 units at 3 a deal give 2, so the limit is
                // 6, or 3 with onePerOrder. An "and" promotion uses the fit of its conditions
                // together instead of this key's own count.
                const qint64 times
                    = p.conditionType == PromotionConditionType::and_ ? fit : stat->qty / c.howMuch;
                limit = p.onePerOrder ? c.howMuch : c.howMuch * times;
            } else {
                // Other condition types set no count per deal: once the condition holds, the
                // unpaid units under the key are the limit.
                const PromotionCatStat *free = statOf(unpaid, key);
                limit = free ? free->qty : 0;
            }
            // With a limit of 6 and 4 already taken, a line of 5 gives 2 units and is split into 2
            // and 3. The walk then ends because the limit is reached, so the remaining 3 get
            // nothing under this condition.
            qint64 d = std::min(line.quantity, c.type == 0 ? limit - taken.value(key) : limit);
            if (d < 1)
                break;
            taken[key] += d;
            if (d < line.quantity)
                splitUpItem(i, d, work.lines, work.members, work.options, work.batch);
            // Passes the index, not the line: after a split the reference above may no longer be
            // valid.
            rewardMembers(p, i, &stats, work, nullptr);
            if (taken.value(key) >= limit)
                break;
        }
    }
}

// --- buy X, get Y free ----------------------------------------------------------------

void OrderProvider::applyPromocodeCond(
    const PosPromotion &p, const PosPromotionCondition &c, PromoWork &work) const
{
    // Computed once for this condition. Later splits do not refresh it; it serves to match lines
    // to the condition's key.
    const PromoStats stats = promoStat(work.lines);
    QList<PosOrderItem> &lines = work.lines;
    const qint64 free = p.numberOfProducts;
    // Lines rewarded or linked by an earlier deal fail this test, so a unit cannot count towards
    // two deals of the promotion, and the main loop runs out of lines.
    const auto eligible = [&](const PosOrderItem &l) {
        return l.quantity > 0 && withinLineBound(l) && l.promoId == 0 && !linksTo(l, p.id) && !l.isFragment
            && matchesKey(l, c.menuId, stats);
    };
    const auto unitValue = [&](const PosOrderItem &l) {
        if (!l.isMulti())
            return plainValue(l, work.options);
        // A multi line is valued by the sum of its members with their options, or zero when its
        // group is missing.
        const auto group = work.members.find(l.componentId);
        if (group == work.members.end())
            return 0.0;
        double value = 0;
        for (const PosOrderItem &member : group->second)
            value += plainValue(member, work.options);
        return value;
    };
    // Leaves the kept units at the given index and puts the rest right behind it. It can
    // invalidate references into the list, so callers read lines again by index.
    const auto split = [&](qsizetype at, qint64 keep) {
        splitUpItem(at, keep, lines, work.members, work.options, work.batch, nullptr, true);
    };
    // How many whole deals the deal being gathered stands for.
    qint64 deals = 1;
    const auto take = [&](qsizetype at, PromotionQty &deal) {
        const PosOrderItem &l = lines.at(at);
        // Value and paid state are read before any split, while the reference is still good; add
        // fetches the ids afresh for the same reason.
        const double v = unitValue(l);
        const bool paid = isPaid(l);
        const auto add = [&](qint64 units, bool canApply) {
            deal.addItem(PromotionQtyItem {
                lines.at(at).id, lines.at(at).localId, lines.at(at).componentId, v, units, canApply});
        };
        if (c.howMuch >= 1) {
            // For "buy 2, get 1" a deal is full size at 3 units, the free one included.
            const qint64 target = c.howMuch + free;
            if (deal.qty < target) {
                qint64 n = l.quantity;
                if (deal.qty == 0 && c.type == 0 && free >= 1 && !paid && n >= 2 * target) {
                    // A line that alone holds several whole deals gives them
                    // all at once: one line of their free units and one of
                    // the units bought. A line a deal would make the lines,
                    // and the work of every later change, follow its units.
                    deals = n / target;
                    // With a target of 3, a line of 10 makes 3 deals: 9 units stay together, 1 is
                    // split off for later, and applyDeal rewards 3 of the 9.
                    n = deals * target;
                    if (n < l.quantity)
                        split(at, n);
                } else if (n > 1 && c.type == 0 && deal.qty + n > target && !paid) {
                    // Takes just what the deal lacks: holding 1 of 3, it cuts 2 from a line of 4
                    // and leaves 2 for the next deal.
                    n = target - deal.qty;
                    split(at, n);
                }
                deal.qty += n;
                add(n, !paid);
            } else if (!paid && (deal.qtyCanApply < free || c.type == 1)) {
                // The count is reached, but paid units in it cannot take the reward. Unpaid units
                // are still gathered until there are enough to give away, or without that limit
                // for type 1.
                qint64 n = l.quantity;
                if (n > 1 && deal.qtyCanApply + n > free && c.type == 0) {
                    n = free - deal.qtyCanApply;
                    split(at, n);
                }
                deal.qty += n;
                add(n, true);
            }
            return;
        }
        // The amount is reached or not in whole cents: a sum of doubles
        // misses a threshold met exactly (0.50 and six units of 1.90 are
        // 11.90, not a bit less).
        const qint64 threshold = centsOf(c.byHowMuch);
        if (threshold <= 0)
            return;
        // From here the deal is measured by amount: deal.cents grows with the bought units, while
        // deal.qty counts the free ones alone.
        const qint64 unit = centsOf(v);
        if (deal.cents < threshold) {
            qint64 d = l.quantity;
            if ((!deal.items || deal.items->isEmpty()) && c.type == 0 && free >= 1 && !paid && unit > 0) {
                // As above: a line that alone holds several whole deals
                // gives them all at once. A deal is the units that reach the
                // amount, as they would be cut one deal at a time, and its
                // free units after them.
                const qint64 bought = unitsToReach(0, unit, d, threshold);
                if (bought >= 1 && 2 * (bought + free) <= d) {
                    // With a threshold of 12.00, units of 4.00 and 1 free, 3 are bought and a deal
                    // takes 4. A line of 9 gives 2 deals: 8 units stay, 1 is split off, the cents
                    // grow by 24.00 and the free count by 2.
                    const qint64 each = bought + free;
                    deals = d / each;
                    const qint64 n = deals * each;
                    if (n < d)
                        split(at, n);
                    deal.cents = addCents(deal.cents, timesUnits(unit, bought * deals));
                    deal.qty += free * deals;
                    add(n, true);
                    return;
                }
            }
            if (d > 1 && c.type == 0 && addCents(deal.cents, timesUnits(unit, d)) > threshold && !paid
                && unit > 0) {
                // Cuts the line where the amount is met: with 5.00 gathered towards 12.00, a line
                // of 5 at 4.00 gives 2 units (13.00), and the other 3 remain available as free
                // units.
                const qint64 n = unitsToReach(deal.cents, unit, d, threshold);
                if (n >= 1 && n < d) {
                    d = n;
                    split(at, n);
                }
            }
            deal.cents = addCents(deal.cents, timesUnits(unit, d));
            add(d, !paid);
        } else if (deal.qty >= free && c.type != 1) {
            return;
        } else if (paid) {
            // A paid line past the threshold joins the deal as one that cannot be rewarded, and
            // does not use up the free count.
            add(l.quantity, false);
        } else {
            qint64 e = l.quantity;
            if (e > 1 && deal.qty + e > free && c.type == 0) {
                e = free - deal.qty;
                split(at, e);
            }
            deal.qty += e;
            add(e, true);
        }
    };
    // Deal items are found by identity, since splits shift positions: stored lines by id, those
    // without one by localId.
    const auto lineOf = [&](const PromotionQtyItem &item) -> qsizetype {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const PosOrderItem &l = lines.at(i);
            if ((l.id != 0 && l.id == item.id) || (l.id == 0 && item.id == 0 && l.localId == item.localId))
                return i;
        }
        return -1;
    };
    // Gives the deal's cheapest units the reward and links the others to
    // them; false when no line changed (the walk would never end).
    const auto applyDeal = [&](PromotionQty &deal) {
        QList<PromotionQtyItem> items = deal.items.value_or(QList<PromotionQtyItem> {});
        // One gathered deal may stand for several, so "1 free" over 3 deals rewards 3 units. Items
        // are taken in list order without sorting here, so that order decides which units are
        // free.
        qint64 remaining = free * deals;
        QList<PosPromoRelated> links;
        bool changed = false;
        for (qsizetype k = 0; k < items.size(); ++k) {
            const qsizetype at = lineOf(items.at(k));
            if (at < 0)
                break;
            if (remaining > 0 && items.at(k).canApply) {
                qint64 f = lines.at(at).quantity;
                if (remaining < f) {
                    split(at, remaining);
                    const PosOrderItem &rest = lines.at(at + 1);
                    // The remainder becomes the next item, so the coming pass links it as bought:
                    // with 3 free units in a line of 9, 3 are rewarded and the other 6 get the
                    // links.
                    items.insert(k + 1,
                        PromotionQtyItem {rest.id, rest.localId, rest.componentId, unitValue(rest),
                            f - remaining, !isPaid(rest)});
                    items[k].qty = remaining;
                    f = remaining;
                }
                rewardMembers(p, at, nullptr, work, &links);
                remaining -= f;
                changed = true;
                continue;
            }
            for (const PosOrderItem &member : itemMembers(lines.at(at), work.members)) {
                const qsizetype mi = findByKey(lines, member.getItemId());
                if (mi < 0)
                    continue;
                // The links also bar these lines from later deals of this promotion through
                // linksTo. An empty set of links does not count as a change.
                lines[mi].promoRelated.append(links);
                relatedUpdate(work.batch, lines.at(mi));
                changed = changed || !links.isEmpty();
            }
        }
        return changed;
    };

    qsizetype position = -1;
    PromotionQty deal;
    for (;;) {
        qsizetype next = -1;
        for (qsizetype i = position + 1; i < lines.size(); ++i) {
            if (eligible(lines.at(i))) {
                next = i;
                break;
            }
        }
        // With no line left and the deal not full, the gathered units stay unrewarded.
        if (next < 0 && !deal.isFull)
            return;
        if (next >= 0) {
            position = next;
            take(position, deal);
            deal.checkFull(c.type, c.howMuch, c.byHowMuch, free);
        }
        // Type 0 settles each deal as soon as it is full and goes on to the next. Other types
        // first gather the remaining eligible lines, then settle once and return.
        if (deal.isFull && (c.type == 0 || next < 0)) {
            if (!applyDeal(deal) || c.type != 0)
                return;
            deal = PromotionQty {};
            deals = 1;
            // The search resumes at index 1. Remainders of split lines sit behind the line they
            // were cut from, so going back lets the next deal pick them up.
            position = 0;
        }
    }
}

} // namespace quelby
