/*
 * Counts order lines into units and money per key, then judges promotion conditions on those
 * counts. promoStat builds the table, and the memo keeps one table per combination of its two
 * flags so that repeated checks on unchanged lines reuse it. conditionsFit looks up each
 * condition's key, asks conditionHolds whether the count is enough, and folds the resulting number
 * of deals together through combineFit.
 */
#include "promotions/promo_stats.h"

#include "orders/line_limits.h"
#include "promotions/promo_stat_memo.h"

namespace quelby::promotions {

namespace {

bool carriesPromo(const PosOrderItem &line)
{
    return line.discountPromo > 0 || line.promoId >= 1;
}

// The category is recorded only when the entry is created; a later call with another category
// leaves it alone. The reference must not be held across another insertion, which may move the
// hash's entries.
PromotionCatStat &entryOf(PromoStats &stats, const QString &key, const QString &category)
{
    auto it = stats.find(key);
    if (it == stats.end())
        it = stats.insert(key, PromotionCatStat(category));
    return *it;
}

} // namespace

PromoStats promoStat(const QList<PosOrderItem> &lines, bool includePromo, bool skipPaid, qint64 promoId)
{
    PromoStats stats;
    // Present even when no line counts, so a lookup of "all" finds a zero count instead of null.
    stats.insert(kAll, PromotionCatStat());
    for (const PosOrderItem &line : lines) {
        if (line.quantity <= 0 || !withinLineBound(line))
            continue;
        if (!includePromo) {
            // With promoId 7, a line bound to 7 stays, one bound to 9 is skipped, and one with a
            // promotional discount but no promotion id stays. With promoId 0 all three are
            // skipped.
            if (carriesPromo(line) && (promoId == 0 || (line.promoId >= 1 && line.promoId != promoId)))
                continue;
            if (!line.promoRelated.isEmpty()) {
                const bool linked = promoId != 0
                    && std::any_of(line.promoRelated.cbegin(), line.promoRelated.cend(),
                        [promoId](const PosPromoRelated &link) { return link.promoId == promoId; });
                if (!linked)
                    continue;
            }
        }
        if (skipPaid && line.status == OrderItemStatus::paid)
            continue;
        // Made before the fragment test, so a fragment adds no units yet its product's category
        // can still be looked up.
        entryOf(stats, line.menuId, line.menuParentId);
        entryOf(stats, line.menuParentId, {});
        if (line.isFragment)
            continue;
        const bool ownOption = !line.menuSubId.isEmpty() && line.componentId.isEmpty();
        // All the units of a line at once: a line of a million units costs
        // what a line of one does.
        stats[kAll].add(line.price, line.quantity);
        stats[line.menuId].add(line.price, line.quantity);
        stats[line.menuParentId].add(line.price, line.quantity);
        if (ownOption)
            entryOf(stats, line.menuSubId, {}).add(line.price, line.quantity);
    }
    return stats;
}

const PromoStats &PromoStatMemo::of(const QList<PosOrderItem> &lines, bool includePromo, bool skipPaid)
{
    // The flags form an index from 0 to 3: bound lines included and paid ones kept gives 2. The
    // returned reference shows new figures once the same flags are asked about a changed list.
    Entry &entry = _entries[(includePromo ? 2 : 0) + (skipPaid ? 1 : 0)];
    // The same buffer held by both lists means the same lines: the copy kept
    // here forces a detach on any write to the caller's list.
    const bool same
        = entry.counted && entry.lines.size() == lines.size() && entry.lines.constData() == lines.constData();
    if (!same) {
        entry.stats = promoStat(lines, includePromo, skipPaid);
        entry.lines = lines;
        entry.counted = true;
    }
    return entry.stats;
}

bool withinLineBound(const PosOrderItem &line)
{
    return withinLineBounds(line);
}

const PromotionCatStat *statOf(const PromoStats &stats, const QString &key)
{
    auto it = stats.constFind(key);
    return it == stats.constEnd() ? nullptr : &*it;
}

QString categoryOf(const PromoStats &stats, const QString &menuId)
{
    const PromotionCatStat *stat = statOf(stats, menuId);
    return stat ? stat->parentID : QString();
}

bool matchesKey(const PosOrderItem &line, const QString &key, const PromoStats &stats)
{
    // An unknown product has an empty category, so without the emptiness test an empty key would
    // match it.
    return line.menuId == key || key == kAll || (!key.isEmpty() && categoryOf(stats, line.menuId) == key);
}

qint64 dealUnits(const PosPromotion &promotion)
{
    return promotion.customerReceive == PromotionCustomerReceive::buyXGetYFree ? promotion.numberOfProducts
                                                                               : 0;
}

bool conditionHolds(const PosPromotion &promotion, const PosPromotionCondition &condition,
    const PromotionCatStat *count, qint64 extraUnits)
{
    if (!count)
        return false;
    // Buying 2 to get 1 free needs 2 + 1 = 3 units on the order.
    const qint64 total = condition.howMuch + extraUnits;
    if (condition.type == 0) {
        if (total <= 0)
            return false;
        // Free delivery needs the exact number: with a total of 3, a fourth unit makes the
        // condition fail.
        if (promotion.customerReceive == PromotionCustomerReceive::freeDelivery)
            return count->qty == total;
        return count->qty >= total;
    }
    if (condition.type == 1) {
        // Units or amount: either threshold reached is enough.
        if (condition.howMuch >= 1 && count->qty >= total)
            return true;
        return centsOf(condition.byHowMuch) > 0 && count->checkAmount(condition.byHowMuch, extraUnits);
    }
    return false;
}

qint64 combineFit(const PosPromotion &promotion, qint64 fit, qint64 count)
{
    if (promotion.customerReceive == PromotionCustomerReceive::buyXGetYFree)
        return fit + count;
    // Zero means no condition has counted yet. Fits of 2 and then 5 give 2 under "and", 5 under
    // "or", and 7 for a buy-X-get-Y promotion.
    if (fit == 0)
        return count;
    return promotion.conditionType == PromotionConditionType::and_ ? std::min(fit, count)
                                                                   : std::max(fit, count);
}

qint64 conditionsFit(const PosPromotion &promotion, const PromoStats &stats)
{
    const bool buyX = promotion.customerReceive == PromotionCustomerReceive::buyXGetYFree;
    const qint64 extra = dealUnits(promotion);
    qint64 fit = 0;
    for (const PosPromotionCondition &condition : promotion.conditions) {
        const PromotionCatStat *stat = statOf(stats, condition.menuId);
        if (!conditionHolds(promotion, condition, stat, extra))
            continue;
        // Whole deals only: 7 units at 2 + 1 per deal give 2. The divisor is above zero because
        // conditionHolds has already refused a total of 0 or less.
        if (condition.type == 0)
            fit = combineFit(promotion, fit, stat->qty / (condition.howMuch + extra));
        else
            fit = buyX ? fit + 1 : 1;
    }
    return fit;
}

} // namespace quelby::promotions
