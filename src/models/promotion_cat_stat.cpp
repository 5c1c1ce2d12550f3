#include "models/promotion_cat_stat.h"

using namespace Qt::StringLiterals;

namespace quelby {

QString PromotionCatItemStat::toString() const
{
    return u"qty: %1, amount: %2"_s.arg(qty).arg(amount);
}

PromotionCatStat::PromotionCatStat(QString parentId)
    : parentID(std::move(parentId))
{ }

void PromotionCatStat::add(double price)
{
    qty += 1;
    amount += price;
    if (!items)
        items.emplace();
    items->append(PromotionCatItemStat {qty, amount});
}

bool PromotionCatStat::checkAmount(double threshold, qint64 count) const
{
    if (count == 0)
        return amount >= threshold;
    if (threshold > amount || !items || items->isEmpty())
        return false;
    for (const PromotionCatItemStat &point : *items) {
        if (point.amount >= threshold)
            return items->last().qty - point.qty >= count;
    }
    return false;
}

qint64 PromotionCatStat::getFit(qint64 count, double threshold) const
{
    if (!items || items->isEmpty())
        return 0;
    for (const PromotionCatItemStat &point : *items) {
        if ((threshold > 0 && point.amount >= threshold) || (count > 0 && point.qty > 0))
            return items->last().qty - point.qty;
    }
    return 0;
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
