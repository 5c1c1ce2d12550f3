#include "models/promotion_cat_stat.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quelby {

qint64 centsOf(double amount)
{
    if (std::isnan(amount))
        return 0;
    const double cents = amount * 100.0;
    if (cents >= double(kMaxDealCents))
        return kMaxDealCents;
    if (cents <= -double(kMaxDealCents))
        return -kMaxDealCents;
    return qint64(std::llround(cents));
}

qint64 addCents(qint64 a, qint64 b)
{
    // Both within the bound: the sum cannot overflow before it is clamped.
    return std::clamp(a + b, -kMaxDealCents, kMaxDealCents);
}

qint64 timesUnits(qint64 cents, qint64 units)
{
    if (units <= 0)
        return 0;
    qint64 product = 0;
    if (__builtin_mul_overflow(cents, units, &product))
        return cents < 0 ? -kMaxDealCents : kMaxDealCents;
    return std::clamp(product, -kMaxDealCents, kMaxDealCents);
}

QString PromotionCatItemStat::toString() const
{
    const QString point = u"qty: %1, amount: %2"_s.arg(qty).arg(amount());
    return units == 1 ? point : point + u", units: %1"_s.arg(units);
}

PromotionCatStat::PromotionCatStat(QString parentId)
    : parentID(std::move(parentId))
{ }

void PromotionCatStat::add(double price)
{
    add(price, 1);
}

void PromotionCatStat::add(double price, qint64 units)
{
    if (units < 1)
        return;
    qty += units;
    cents = addCents(cents, timesUnits(centsOf(price), units));
    if (!items)
        items.emplace();
    items->append(PromotionCatItemStat {qty, cents, units});
}

qint64 unitsToReach(qint64 start, qint64 price, qint64 units, qint64 threshold)
{
    if (units < 1)
        return 0;
    // Without a positive price the sum is highest after the first unit.
    if (price <= 0 || start >= threshold)
        return addCents(start, price) >= threshold ? 1 : 0;
    // Both within the bound, so the gap fits; the smallest k with
    // start + k × price >= threshold.
    const qint64 gap = threshold - start;
    const qint64 k = gap / price + (gap % price != 0 ? 1 : 0);
    return k <= units ? k : 0;
}

qint64 PromotionCatStat::qtyReaching(double threshold) const
{
    if (!items)
        return 0;
    const qint64 target = centsOf(threshold);
    qint64 before = 0;
    qint64 reached = 0;
    for (const PromotionCatItemStat &point : *items) {
        if (point.units <= 1) {
            if (point.cents >= target)
                return point.qty;
        } else if (point.cents >= target || point.cents < reached) {
            // The units of one point share their price; their sum is exact
            // in cents, so the division is too (short of the bound).
            const qint64 price = (point.cents - reached) / point.units;
            if (const qint64 k = unitsToReach(reached, price, point.units, target); k > 0)
                return before + k;
        }
        before = point.qty;
        reached = point.cents;
    }
    return 0;
}

bool PromotionCatStat::checkAmount(double threshold, qint64 count) const
{
    const qint64 target = centsOf(threshold);
    if (count == 0)
        return cents >= target;
    if (target > cents || !items || items->isEmpty())
        return false;
    const qint64 reaching = qtyReaching(threshold);
    return reaching > 0 && items->last().qty - reaching >= count;
}

qint64 PromotionCatStat::getFit(qint64 count, double threshold) const
{
    if (!items || items->isEmpty())
        return 0;
    const PromotionCatItemStat &first = items->first();
    // Any counted unit meets a quantity condition: the first one does.
    if (count > 0)
        return items->last().qty - (first.qty - first.units + 1);
    if (centsOf(threshold) <= 0)
        return 0;
    const qint64 reaching = qtyReaching(threshold);
    return reaching > 0 ? items->last().qty - reaching : 0;
}

QString PromotionCatStat::toString() const
{
    QString points = u"null"_s;
    if (items && !items->isEmpty()) {
        QStringList texts;
        for (const PromotionCatItemStat &point : *items)
            texts.append(point.toString());
        points = u'[' + texts.join(u", "_s) + u']';
    }
    return u"parentID: %1, qty: %2, amount: %3, items: %4"_s.arg(parentID).arg(qty).arg(amount()).arg(points);
}

} // namespace quelby
