/*
 * Collects order lines for a promotion and decides whether they cover both its condition and its
 * reward. addItem keeps the lines sorted, and checkFull relies on that order to spend dear units
 * on an amount condition and leave cheap ones as reward. The engine must bring `qty` and `cents`
 * up to date itself before checkFull, since addItem changes neither.
 */
#include "models/promotion_qty.h"

#include "models/promotion_cat_stat.h"

using namespace Qt::StringLiterals;

namespace quelby {

QString PromotionQtyItem::toString() const
{
    return u"id=%1, localId=%2, componentId=%3, price=%4, qty=%5, canApply=%6"_s.arg(id)
        .arg(localId, componentId)
        .arg(price)
        .arg(qty)
        .arg(canApply ? u"true"_s : u"false"_s);
}

void PromotionQty::addItem(const PromotionQtyItem &item)
{
    if (!items)
        items.emplace();
    if (item.canApply) {
        qsizetype at = 0;
        // Looks from the back for the last strictly cheaper reward-capable item and inserts after
        // it, or at the front if there is none. With 3.00 and 5.00 held, a new 5.00 lands at index
        // 1, before the older 5.00.
        for (qsizetype i = items->size() - 1; i >= 0; --i) {
            const PromotionQtyItem &held = items->at(i);
            if (held.canApply && centsOf(held.price) < centsOf(item.price)) {
                at = i + 1;
                break;
            }
        }
        items->insert(at, item);
        qtyCanApply += item.qty;
    } else {
        items->append(item);
    }
    if (minPrice == 0 || centsOf(minPrice) > centsOf(item.price))
        minPrice = item.price;
}

bool PromotionQty::checkFull(qint64 kind, qint64 qtyThreshold, double amountThreshold, qint64 rewardUnits)
{
    const bool amountRule = kind != 0 && qtyThreshold <= 0;
    if (!amountRule) {
        // Reward units come on top of the condition: a threshold of 2 with 1 reward unit needs 3
        // units, at least 1 of them reward-capable.
        isFull = qty >= qtyThreshold + rewardUnits && qtyCanApply >= rewardUnits;
        return isFull;
    }
    const qint64 target = centsOf(amountThreshold);
    if (target <= 0)
        return isFull;
    if (cents < target || !items || items->isEmpty()) {
        isFull = false;
        return isFull;
    }
    // The dearest units, and those that may not be rewarded, reach the
    // threshold; the cheapest reward-capable units are left as the reward.
    qint64 sum = 0;
    qint64 rewards = 0;
    for (qsizetype i = items->size() - 1; i >= 0; --i) {
        const PromotionQtyItem &item = items->at(i);
        if (item.qty < 1)
            continue;
        // Units are summed until the threshold is reached, the rest of a
        // reward-capable item is reward: counted, never walked unit by unit.
        const qint64 price = centsOf(item.price);
        // The whole item counts towards the sum unless it can be split. For a target of 10.00,
        // five reward-capable units of 4.00 split into 3 summed (12.00) and 2 left as reward. When
        // unitsToReach gives 0, the item falls short and is summed whole.
        qint64 summed = item.qty;
        if (item.canApply) {
            if (sum >= target)
                summed = 0;
            else if (const qint64 k = unitsToReach(sum, price, item.qty, target); k > 0)
                summed = k;
        }
        sum = addCents(sum, timesUnits(price, summed));
        // Adds 0 for an item that may not be rewarded, as all its units were summed.
        rewards += item.qty - summed;
    }
    isFull = sum >= target && rewards >= rewardUnits;
    return isFull;
}

QString PromotionQty::toString() const
{
    QStringList texts;
    if (items) {
        for (const PromotionQtyItem &item : *items)
            texts.append(item.toString());
    }
    return u"qty=%1, amount=%2, isFull=%3, minPrice=%4, qtyCanApply=%5, items=(%6)"_s.arg(qty)
        .arg(amount())
        .arg(isFull ? u"true"_s : u"false"_s)
        .arg(minPrice)
        .arg(qtyCanApply)
        .arg(texts.join(u", "_s));
}

} // namespace quelby
