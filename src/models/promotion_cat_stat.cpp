#include "models/promotion_cat_stat.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quelby {

QString PromotionCatItemStat::toString() const
{
    const QString point = u"qty: %1, amount: %2"_s.arg(qty).arg(amount);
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
    amount += units == 1 ? price : price * double(units);
    if (!items)
        items.emplace();
    items->append(PromotionCatItemStat {qty, amount, units});
}

qint64 unitsToReach(double start, double price, qint64 units, double threshold)
{
    if (units < 1)
        return 0;
    const auto after = [&](qint64 k) { return start + price * double(k); };
    // Without a positive price the sum is highest after the first unit.
    if (price <= 0)
        return after(1) >= threshold ? 1 : 0;
    if (after(units) < threshold)
        return 0;
    auto k = qint64(std::clamp(std::ceil((threshold - start) / price), 1.0, double(units)));
    // The division may land one unit off the sums themselves.
    while (k > 1 && after(k - 1) >= threshold)
        --k;
    while (k < units && after(k) < threshold)
        ++k;
    return k;
}

qint64 PromotionCatStat::qtyReaching(double threshold) const
{
    if (!items)
        return 0;
    qint64 before = 0;
    double reached = 0;
    for (const PromotionCatItemStat &point : *items) {
        if (point.units <= 1) {
            if (point.amount >= threshold)
                return point.qty;
        } else if (point.amount >= threshold || point.amount < reached) {
            // The units of one point share their price.
            const double price = (point.amount - reached) / double(point.units);
            if (const qint64 k = unitsToReach(reached, price, point.units, threshold); k > 0)
                return before + k;
        }
        before = point.qty;
        reached = point.amount;
    }
    return 0;
}

bool PromotionCatStat::checkAmount(double threshold, qint64 count) const
{
    if (count == 0)
        return amount >= threshold;
    if (threshold > amount || !items || items->isEmpty())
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
    if (threshold <= 0)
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
    return u"parentID: %1, qty: %2, amount: %3, items: %4"_s.arg(parentID).arg(qty).arg(amount).arg(points);
}

} // namespace quelby
