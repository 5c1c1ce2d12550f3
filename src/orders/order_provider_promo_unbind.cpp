// Taking promotions off the open order and re-fitting an applied one to
// changed quantities.
#include "orders/order_provider_promo.h"

#include "helpers/async.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"

#include <QSet>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace quelby {

using namespace promotions;
using namespace promo_rows;

namespace {

bool pointsAt(const PosPromoRelated &link, const PosOrderItem &line)
{
    return (link.orderItemId > 0 && link.orderItemId == line.id)
        || (link.orderItemId == 0 && link.orderItemLocalId == line.localId);
}

void dropLinks(PosOrderItem &line, qint64 promoId, OrderBatch &batch)
{
    line.promoRelated.removeIf([promoId](const PosPromoRelated &link) { return link.promoId == promoId; });
    relatedUpdate(batch, line);
}

// The promotions a line takes part in: the one it carries, else those its
// links name, in order of first appearance.
QList<qint64> promotionsOf(const PosOrderItem &line)
{
    QList<qint64> ids;
    if (line.promoId >= 1) {
        ids.append(line.promoId);
        return ids;
    }
    for (const PosPromoRelated &link : line.promoRelated) {
        if (!ids.contains(link.promoId))
            ids.append(link.promoId);
    }
    return ids;
}

// The links of the line's deal of that promotion: a linked line's own, or
// for a rewarded line those of the first line linked to it.
QList<PosPromoRelated> dealLinks(const PosOrderItem &given, qint64 promoId, const QList<PosOrderItem> &lines)
{
    QList<PosPromoRelated> deal;
    const auto toThis = [promoId](const PosPromoRelated &link) { return link.promoId == promoId; };
    if (given.promoId < 1) {
        std::copy_if(
            given.promoRelated.cbegin(), given.promoRelated.cend(), std::back_inserter(deal), toThis);
        return deal;
    }
    for (const PosOrderItem &l : lines) {
        const bool linked = std::any_of(l.promoRelated.cbegin(), l.promoRelated.cend(),
            [&](const PosPromoRelated &link) { return link.promoId == promoId && pointsAt(link, given); });
        if (linked) {
            std::copy_if(l.promoRelated.cbegin(), l.promoRelated.cend(), std::back_inserter(deal), toThis);
            break;
        }
    }
    return deal;
}

} // namespace

// A line without its promotion: full price, client discount and taxes again.
static void clearLine(PosOrderItem &line, double percent, OrderBatch &batch)
{
    line.calculateDiscountPromo(nullptr, {});
    line.calculateDiscount(percent);
    line.calculateTax();
    batch.set(order_rows::kLineTable, order_rows::lineKey(line),
        {u"discount_promo"_s, u"discount"_s, u"promo_id"_s, u"promo_bonus"_s, u"inclusive_tax"_s,
            u"exclusive_tax"_s},
        {0.0, line.discount, qint64(0), 0.0, line.inclusiveTax, line.exclusiveTax});
}

// The option lines of a line that carry a promotion, cleared.
static void clearOptions(const PosOrderItem &line, OptionMap &options, double percent, OrderBatch &batch)
{
    for (const PosOrderItem &option : OrderProvider::itemOptions(line, options)) {
        if (option.promoId <= 0)
            continue;
        const auto [key, at] = OrderProvider::itemOptionIndex(line, option.menuId, options);
        if (at < 0)
            continue;
        PosOrderItem &o = options[key][at];
        o.calculateOptionDiscountPromo(nullptr);
        o.calculateDiscount(percent);
        o.calculateTax();
        promoUpdate(batch, o);
    }
}

// --- removing a promotion from the order --------------------------------------------

QCoro::Task<bool> OrderProvider::removePromocode(PosPromotion promotion, bool quiet)
{
    logd(u"OrderProvider removePromocode: "_s + QString::number(promotion.id));
    auto lockCheck = checkIsLocked();
    co_await std::move(lockCheck);
    if (_locked)
        co_return false;
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    // A paid bill of a split order keeps the prices it was paid at.
    if (_readOnly)
        throw HandledException(u"order_read_only"_s);
    auto removing = removePromocodeHeld(promotion);
    const bool removed = co_await std::move(removing);
    guard.release();
    if (!removed)
        co_return false;
    if (quiet) {
        // The caller re-evaluates and renews the lock; the totals and the
        // listeners must not wait for it.
        refreshTotals();
        notify();
    } else {
        promoWritten(true);
    }
    co_return true;
}

QCoro::Task<bool> OrderProvider::removePromocodeHeld(PosPromotion promotion)
{
    if (!_order || !_order->promoId.contains(promotion.id))
        co_return false;
    if (isKind(promotion, PromotionCustomerReceive::freeDelivery)) {
        auto loading = getDeliveryConfig();
        co_await std::move(loading);
        if (!_order || !_order->promoId.contains(promotion.id))
            co_return false;
    }
    PromoWork work = promoWork();
    unbindPromo(promotion, work);
    auto storing = storePromoWork(work);
    co_await std::move(storing);
    co_return true;
}

void OrderProvider::restoreDelivery(PromoWork &work) const
{
    // Only a delivery order is charged for delivery: a table or pick-up
    // order (switched from delivery, or never one) keeps the cleared values
    // it has, and a free delivery that leaves it gives no rate back.
    if (work.order.orderType != 2)
        return;
    std::optional<PosDeliveryRate> rate;
    if (_deliveryConfig) {
        rate = _deliveryConfig->getRate(work.order.deliveryRate, work.order.courierType);
        if (!rate && _deliveryConfig->rates && !_deliveryConfig->rates->isEmpty()) {
            rate = *std::min_element(_deliveryConfig->rates->cbegin(), _deliveryConfig->rates->cend(),
                [](const PosDeliveryRate &a, const PosDeliveryRate &b) { return a.rate < b.rate; });
        }
    }
    const DeliveryRateValues v = getDeliveryRateParams(rate, false);
    PosOrder &o = work.order;
    o.deliveryRate = v.deliveryRate;
    o.deliveryPrice = v.deliveryPrice;
    o.courierType = v.courierType;
    o.courierId = v.courierId;
    o.deliveryBasePrice = v.deliveryBasePrice;
    o.deliveryExclusiveTax = v.deliveryExclusiveTax;
}

void OrderProvider::unbindPromo(const PosPromotion &p, PromoWork &work) const
{
    work.order.promoId.removeAll(p.id);
    if (isKind(p, PromotionCustomerReceive::freeDelivery)) {
        restoreDelivery(work);
        return;
    }
    const bool withOptions = isKind(p, PromotionCustomerReceive::buyXGetYFree)
        || (p.rewardAddition && isKind(p, PromotionCustomerReceive::discountRateForPromotionalProducts));
    QList<PosOrderItem> &lines = work.lines;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).isFragment || lines.at(i).quantity <= 0)
            continue;
        const bool carries = lines.at(i).promoId == p.id && !isPaid(lines.at(i));
        if (!carries && !linksTo(lines.at(i), p.id))
            continue;
        if (carries && mergeItem(i, lines, work.members, work.options, work.batch) >= 0)
            continue;
        for (const PosOrderItem &member : itemMembers(lines.at(i), work.members)) {
            const qsizetype mi = findByKey(lines, member.getItemId());
            if (mi < 0)
                continue;
            if (!carries) {
                dropLinks(lines[mi], p.id, work.batch);
                continue;
            }
            clearLine(lines[mi], _discountPercent, work.batch);
            if (withOptions)
                clearOptions(lines.at(mi), work.options, _discountPercent, work.batch);
        }
    }
}

// --- removing the promotions of one line ----------------------------------------------

QCoro::Task<bool> OrderProvider::removePromocodeItem(PosOrderItem line, bool silent)
{
    auto lockCheck = checkIsLocked();
    co_await std::move(lockCheck);
    if (_locked)
        co_return false;
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    auto removing = removePromocodeItemHeld(line);
    const bool removed = co_await std::move(removing);
    guard.release();
    if (!removed)
        co_return false;
    if (!silent)
        fireAndForget(checkPromo(), u"OrderProvider _checkPromo"_s);
    refreshTotals();
    notify();
    co_return true;
}

QCoro::Task<bool> OrderProvider::removePromocodeItemHeld(PosOrderItem line, bool oneDeal)
{
    if (!_order)
        co_return false;
    PromoWork work = promoWork();
    if (oneDeal) {
        cutOneDeal(line, work);
        // The line as the cut left it: fewer units, links to its own deal.
        const qsizetype at = findByKey(work.lines, line.getItemId());
        if (at >= 0)
            line = work.lines.at(at);
    }
    if (!unbindPromoItem(line, work))
        co_return false;
    auto storing = storePromoWork(work);
    co_await std::move(storing);
    co_return true;
}

bool OrderProvider::unbindPromoItem(const PosOrderItem &given, PromoWork &work) const
{
    const QList<qint64> ids = promotionsOf(given);
    if (ids.isEmpty())
        return false;
    QList<PosOrderItem> &lines = work.lines;
    const ItemId givenKey = given.getItemId();
    for (qint64 promoId : std::as_const(ids)) {
        const QList<PosPromoRelated> deal = dealLinks(given, promoId, lines);
        QSet<qint64> rewardedIds;
        QSet<QString> rewardedLocal;
        for (const PosPromoRelated &link : std::as_const(deal)) {
            if (link.orderItemId > 0)
                rewardedIds.insert(link.orderItemId);
            if (!link.orderItemLocalId.isEmpty())
                rewardedLocal.insert(link.orderItemLocalId);
        }
        for (PosOrderItem &l : lines) {
            const bool own = l.promoId == promoId
                && (l.getItemId() == givenKey || (given.isMulti() && l.componentId == given.componentId));
            const bool inDeal = std::any_of(
                deal.cbegin(), deal.cend(), [&l](const PosPromoRelated &link) { return pointsAt(link, l); });
            // A paid line keeps the price it was paid at, as when the whole
            // promotion goes; it still carries the promotion.
            if ((own || inDeal) && isPaid(l))
                continue;
            if (own || inDeal) {
                clearLine(l, _discountPercent, work.batch);
                clearOptions(l, work.options, _discountPercent, work.batch);
                continue;
            }
            const bool linkedToDeal = std::any_of(
                l.promoRelated.cbegin(), l.promoRelated.cend(), [&](const PosPromoRelated &link) {
                    return link.promoId == promoId
                        && ((link.orderItemId > 0 && rewardedIds.contains(link.orderItemId))
                            || rewardedLocal.contains(link.orderItemLocalId));
                });
            if (linkedToDeal)
                dropLinks(l, promoId, work.batch);
        }
        const bool stillCarried = std::any_of(lines.cbegin(), lines.cend(),
            [promoId](const PosOrderItem &l) { return l.quantity > 0 && l.promoId == promoId; });
        if (!stillCarried)
            work.order.promoId.removeAll(promoId);
    }
    return true;
}

void OrderProvider::cutOneDeal(const PosOrderItem &given, PromoWork &work) const
{
    if (given.isFragment)
        return;
    QList<PosOrderItem> &lines = work.lines;
    const ItemId givenKey = given.getItemId();
    for (qint64 promoId : promotionsOf(given)) {
        const PosPromotion *p = findPromo(promoId);
        const qsizetype at = findByKey(lines, givenKey);
        if (!p || !isKind(*p, PromotionCustomerReceive::buyXGetYFree) || p->numberOfProducts < 1 || at < 0)
            continue;
        const QList<PosPromoRelated> deal = dealLinks(lines.at(at), promoId, lines);
        if (deal.isEmpty())
            continue;
        const auto inDeal = [&deal](const PosPromoRelated &link) {
            return std::find(deal.cbegin(), deal.cend(), link) != deal.cend();
        };
        // The deal's products, each by its first line: the rewarded ones and
        // those linked to them, the given line's first and paid ones last.
        QList<ItemId> rewarded;
        QList<ItemId> linked;
        qsizetype paidRewarded = 0;
        qsizetype paidLinked = 0;
        qint64 free = 0;
        qint64 bought = 0;
        qint64 openFree = 0;
        qint64 openBought = 0;
        for (const PosOrderItem &l : std::as_const(lines)) {
            if (l.isFragment || l.quantity <= 0)
                continue;
            const bool isRewarded = l.promoId == promoId
                && std::any_of(deal.cbegin(), deal.cend(),
                    [&l](const PosPromoRelated &link) { return pointsAt(link, l); });
            const bool isLinked
                = !isRewarded && std::any_of(l.promoRelated.cbegin(), l.promoRelated.cend(), inDeal);
            if (!isRewarded && !isLinked)
                continue;
            QList<ItemId> &side = isRewarded ? rewarded : linked;
            qsizetype &paidCount = isRewarded ? paidRewarded : paidLinked;
            if (isPaid(l))
                ++paidCount;
            if (l.getItemId() == givenKey)
                side.prepend(l.getItemId());
            else
                side.insert(isPaid(l) ? side.size() : side.size() - paidCount, l.getItemId());
            (isRewarded ? free : bought) += l.quantity;
            if (!isPaid(l))
                (isRewarded ? openFree : openBought) += l.quantity;
        }
        // One deal, units that do not divide into whole deals, or too few
        // unpaid units for one deal (what a guest paid keeps its deal): the
        // deal is taken back as it is.
        const qint64 deals = free / p->numberOfProducts;
        if (deals < 2 || free % p->numberOfProducts != 0 || bought % deals != 0
            || openFree < p->numberOfProducts || openBought < bought / deals)
            continue;

        // One deal's units are cut off the front of each side; the rest,
        // split off where a line holds more, keeps the other deals.
        const auto cut
            = [&](const QList<ItemId> &keys, qint64 units, QList<ItemId> &one, QList<ItemId> &rest) {
                  for (const ItemId &key : keys) {
                      const qsizetype i = findByKey(lines, key);
                      if (i < 0)
                          continue;
                      // A paid line is never cut: it stays with the other deals.
                      if (units <= 0 || isPaid(lines.at(i))) {
                          rest.append(key);
                          continue;
                      }
                      one.append(key);
                      const qint64 q = lines.at(i).quantity;
                      if (q > units) {
                          splitUpItem(i, units, lines, work.members, work.options, work.batch,
                              findPromo(lines.at(i).promoId), true);
                          rest.append(lines.at(i + 1).getItemId());
                      }
                      units -= std::min(q, units);
                  }
              };
        QList<ItemId> oneRewarded;
        QList<ItemId> restRewarded;
        QList<ItemId> oneLinked;
        QList<ItemId> restLinked;
        cut(rewarded, p->numberOfProducts, oneRewarded, restRewarded);
        cut(linked, bought / deals, oneLinked, restLinked);

        // Each side's linked lines point at that side's rewarded lines, every
        // line of a rewarded product as applying the deal links them.
        const auto forMembers = [&](const QList<ItemId> &keys, const auto &act) {
            for (const ItemId &key : keys) {
                const qsizetype i = findByKey(lines, key);
                if (i < 0)
                    continue;
                for (const PosOrderItem &member : itemMembers(lines.at(i), work.members)) {
                    const qsizetype mi = findByKey(lines, member.getItemId());
                    if (mi >= 0)
                        act(lines[mi]);
                }
            }
        };
        const auto linksOf = [&](const QList<ItemId> &keys) {
            QList<PosPromoRelated> links;
            forMembers(keys, [&](const PosOrderItem &m) {
                links.append(PosPromoRelated {{}, promoId, m.id, m.localId});
            });
            return links;
        };
        const auto relink = [&](const QList<ItemId> &keys, const QList<PosPromoRelated> &links) {
            forMembers(keys, [&](PosOrderItem &m) {
                m.promoRelated.removeIf(inDeal);
                m.promoRelated.append(links);
                relatedUpdate(work.batch, m);
            });
        };
        relink(oneLinked, linksOf(oneRewarded));
        relink(restLinked, linksOf(restRewarded));
    }
}

// --- re-fitting -------------------------------------------------------------------------

QCoro::Task<bool> OrderProvider::changePromocodePart(PosPromotion promotion, qint64 units)
{
    auto lockCheck = checkIsLocked();
    co_await std::move(lockCheck);
    if (_locked)
        co_return false;
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    if (!_order)
        co_return false;
    PromoWork work = promoWork();
    if (!refitPromo(promotion, units, work))
        co_return false;
    auto storing = storePromoWork(work);
    co_await std::move(storing);
    guard.release();
    promoWritten(true);
    co_return true;
}

void OrderProvider::unbindSurplus(
    const PosPromotion &p, const PosPromotionCondition &c, qint64 surplus, PromoWork &work) const
{
    QList<PosOrderItem> &lines = work.lines;
    const PromoStats stats = promoStat(lines, true);
    // The last bound units go first: the deals made earlier stay as they are.
    for (qsizetype i = lines.size() - 1; i >= 0 && surplus > 0; --i) {
        const PosOrderItem &l = lines.at(i);
        if (l.promoId != p.id || isPaid(l) || l.isFragment || l.quantity <= 0
            || !matchesKey(l, c.menuId, stats))
            continue;
        surplus -= takeBackUnits(i, surplus, p, work, true);
    }
}

qint64 OrderProvider::takeBackUnits(
    qsizetype index, qint64 units, const PosPromotion &p, PromoWork &work, bool withOptions) const
{
    QList<PosOrderItem> &lines = work.lines;
    const qint64 taken = std::min(units, lines.at(index).quantity);
    // The line keeps the units taken back; the rest stays bound on a new line.
    if (taken < lines.at(index).quantity)
        splitUpItem(index, taken, lines, work.members, work.options, work.batch, &p);
    for (const PosOrderItem &member : itemMembers(lines.at(index), work.members)) {
        const qsizetype mi = findByKey(lines, member.getItemId());
        if (mi < 0)
            continue;
        clearLine(lines[mi], _discountPercent, work.batch);
        if (withOptions)
            clearOptions(lines.at(mi), work.options, _discountPercent, work.batch);
    }
    return taken;
}

bool OrderProvider::refitPromo(const PosPromotion &p, qint64 units, PromoWork &work) const
{
    if (!work.order.promoId.contains(p.id) || !p.customerReceive)
        return false;
    QList<PosOrderItem> &lines = work.lines;
    switch (*p.customerReceive) {
    case PromotionCustomerReceive::freeDelivery:
        return false;
    case PromotionCustomerReceive::rewardsForSpecificProducts:
        if (units < 0) {
            qint64 u = -units;
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const PosOrderItem &l = lines.at(i);
                if (l.promoId != p.id || isPaid(l) || l.isFragment || l.quantity <= 0)
                    continue;
                const qint64 b = takeBackUnits(i, u, p, work, false);
                if (u == b)
                    break;
                u -= b;
            }
        } else if (!p.outsideHours) {
            bindRewardUnits(p, units, work);
        }
        break;
    case PromotionCustomerReceive::buyXGetYFree:
        if (p.outsideHours)
            return false;
        // More units are free than the deals in the order give (a "+" on
        // the free line, say): the surplus goes back to its full price.
        for (const PosPromotionCondition &condition : p.conditions) {
            if (condition.type == 0 && condition.qtyToApply < 0)
                unbindSurplus(p, condition, -condition.qtyToApply, work);
        }
        for (const PosPromotionCondition &condition : p.conditions) {
            if (condition.qtyToApply > 0)
                applyPromocodeCond(p, condition, work);
        }
        break;
    default:
        if (p.outsideHours)
            return false;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const PosOrderItem &l = lines.at(i);
            if (l.promoId != p.id || isPaid(l) || l.isFragment || l.quantity <= 0)
                continue;
            if (mergeItem(i, lines, work.members, work.options, work.batch) >= 0)
                continue;
            for (const PosOrderItem &member : itemMembers(lines.at(i), work.members)) {
                const qsizetype mi = findByKey(lines, member.getItemId());
                if (mi < 0)
                    continue;
                clearLine(lines[mi], _discountPercent, work.batch);
                clearOptions(lines.at(mi), work.options, _discountPercent, work.batch);
            }
        }
        lines.removeIf([](const PosOrderItem &l) { return l.quantity <= 0; });
        bindDiscounts(p, work, true);
        break;
    }
    // A re-fit that comes back to the lines as they are stores nothing: the
    // re-check asks for one after every change while any condition's units
    // differ from the bound ones, which they may do for good.
    return !work.batch.isEmpty() && !refitChangesNothing(work);
}

// --- a re-fit that changes nothing --------------------------------------------------------

namespace {

// A line as what it holds, without the keys that tie it to its row, its
// parent or its component group.
QString contentOf(PosOrderItem line)
{
    line.id = 0;
    line.localId.clear();
    line.componentId.clear();
    line.itemParentId = 0;
    line.localParentId.clear();
    QString text;
    const Row row = line.toJsonDB();
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        text += it.key() + u'=' + it.value().toString() + u'\x1e';
    return text;
}

// The line with its option lines, the options in a fixed order.
QString withOptions(const PosOrderItem &line, const OptionMap &options)
{
    QStringList parts;
    for (const PosOrderItem &option : OrderProvider::itemOptions(line, options))
        parts.append(contentOf(option));
    parts.sort();
    return contentOf(line) + u'\x1d' + parts.join(u'\x1d');
}

// What the order holds, whatever rows hold it: each product (a component
// group as a whole) with its options, sorted.
QStringList holdings(const QList<PosOrderItem> &lines, const OptionMap &options)
{
    QStringList single;
    QHash<QString, QStringList> groups;
    for (const PosOrderItem &line : lines) {
        if (line.quantity <= 0)
            continue;
        if (line.isMulti())
            groups[line.componentId].append(withOptions(line, options));
        else
            single.append(withOptions(line, options));
    }
    for (QStringList &members : groups) {
        members.sort();
        single.append(members.join(u'\x1c'));
    }
    single.sort();
    return single;
}

// The lines of each side that a re-fit may have changed: those without an
// equal line of the same key (options included) on the other side, and every
// line of a component group one of them belongs to. The lines left out hold
// the same on both sides, so the holdings of the rest decide, and the check
// costs what the re-fit touched rather than the whole order. Nothing when a
// key repeats on a side and the lines cannot be paired.
std::optional<std::pair<QList<PosOrderItem>, QList<PosOrderItem>>> changedLines(
    const QList<PosOrderItem> &before, const OptionMap &beforeOptions, const QList<PosOrderItem> &after,
    const OptionMap &afterOptions)
{
    std::vector<bool> keptBefore(size_t(before.size()), false);
    std::vector<bool> keptAfter(size_t(after.size()), false);
    // With the same option lines on both sides, the equal lines at the head
    // and the tail pair up by place; only the lines between need their keys.
    const bool sameOptions = beforeOptions == afterOptions;
    qsizetype head = 0;
    qsizetype tail = 0;
    if (sameOptions) {
        const qsizetype shorter = std::min(before.size(), after.size());
        while (head < shorter && before.at(head) == after.at(head)) {
            keptBefore[size_t(head)] = keptAfter[size_t(head)] = true;
            ++head;
        }
        while (tail < shorter - head
            && before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail)) {
            keptBefore[size_t(before.size() - 1 - tail)] = keptAfter[size_t(after.size() - 1 - tail)] = true;
            ++tail;
        }
    }
    std::map<ItemId, qsizetype> byKey;
    for (qsizetype i = head; i < before.size() - tail; ++i) {
        if (!byKey.emplace(before.at(i).getItemId(), i).second)
            return std::nullopt;
    }
    std::set<ItemId> afterKeys;
    QSet<QString> groups;
    for (qsizetype i = head; i < after.size() - tail; ++i) {
        const PosOrderItem &line = after.at(i);
        const ItemId key = line.getItemId();
        if (!afterKeys.insert(key).second)
            return std::nullopt;
        const auto found = byKey.find(key);
        if (found != byKey.end()) {
            const PosOrderItem &old = before.at(found->second);
            if (old == line
                && (sameOptions
                    || OrderProvider::itemOptions(old, beforeOptions)
                        == OrderProvider::itemOptions(line, afterOptions))) {
                keptBefore[size_t(found->second)] = keptAfter[size_t(i)] = true;
                continue;
            }
        }
        if (line.isMulti())
            groups.insert(line.componentId);
    }
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (!keptBefore[size_t(i)] && before.at(i).isMulti())
            groups.insert(before.at(i).componentId);
    }
    const auto rest = [&groups](const QList<PosOrderItem> &lines, const std::vector<bool> &kept) {
        QList<PosOrderItem> left;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const PosOrderItem &line = lines.at(i);
            if (!kept[size_t(i)] || (line.isMulti() && groups.contains(line.componentId)))
                left.append(line);
        }
        return left;
    };
    return std::pair {rest(before, keptBefore), rest(after, keptAfter)};
}

} // namespace

bool OrderProvider::refitChangesNothing(const PromoWork &work) const
{
    QList<PosOrderItem> after = work.lines;
    after.removeIf([](const PosOrderItem &l) { return l.quantity <= 0; });
    if (after == _items && work.options == _options)
        return true;
    // Taking a promotion off merges a bound line back into its equal line
    // and binding it again splits the same units off under a new key: the
    // order then holds the same, only in other rows.
    if (const auto changed = changedLines(_items, _options, after, work.options))
        return holdings(changed->second, work.options) == holdings(changed->first, _options);
    return holdings(after, work.options) == holdings(_items, _options);
}

} // namespace quelby
