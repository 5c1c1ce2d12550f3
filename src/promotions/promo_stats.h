#pragma once

// The arithmetic of promotions over order lines that needs no engine state:
// counting units and money per product, category and option, and whether a
// condition holds on a count.
#include "models/pos_order_item.h"
#include "models/pos_promotion.h"
#include "models/promotion_cat_stat.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace quelby::promotions {

using PromoStats = QHash<QString, PromotionCatStat>;

inline const QString kAll = QStringLiteral("all");

// Units and money of the lines per key ("all", each line's product, its
// category and, for a line of no component group, its option). By default
// the lines bound to a promotion or linked to one are left out; with a
// `promoId` those of that promotion are counted too.
PromoStats promoStat(
    const QList<PosOrderItem> &lines, bool includePromo = false, bool skipPaid = false, qint64 promoId = 0);

// Whether a line takes part in promotions: counted, bound or split. A line
// above the quantity bound, or with more unit parts than such a line can
// hold, can only come from another till or the server
// (this till refuses to make one); it is kept and shown as it came, so that
// no order of another till is lost, but no promotion counts or splits it:
// that work would follow its units.
bool withinLineBound(const PosOrderItem &line);

// The entry of a key, or null when the lines gave it none.
const PromotionCatStat *statOf(const PromoStats &stats, const QString &key);

// The category the statistics record for a product; empty when none.
QString categoryOf(const PromoStats &stats, const QString &menuId);

// A line counts toward a condition of that key through its product, its
// category or the key "all".
bool matchesKey(const PosOrderItem &line, const QString &key, const PromoStats &stats);

// The free units a buy-X-get-Y deal gives beside the units bought; 0 for
// every other kind.
qint64 dealUnits(const PosPromotion &promotion);

// Whether a condition holds on its key's count. A quantity condition whose
// units sum to 0 never holds (it could never be divided into deals).
bool conditionHolds(const PosPromotion &promotion, const PosPromotionCondition &condition,
    const PromotionCatStat *count, qint64 extraUnits);

// The fit of one more holding condition added to the fit of those before
// it: a buy-X-get-Y promotion sums its deals; any other takes the count
// when it is the first, then the scarcer one under "and", the richer under
// "or".
qint64 combineFit(const PosPromotion &promotion, qint64 fit, qint64 count);

// How many times the promotion's conditions hold on these counts, each
// condition judged on its key's entry (the lines bound to the promotion
// counted when the statistics include them). A condition met by units or
// an amount over the whole order (type 1) counts as one deal.
qint64 conditionsFit(const PosPromotion &promotion, const PromoStats &stats);

// The sum of the line bonuses of lines bound to a promotion and of their
// option lines, rounded to cents.
template <class OptionsOf> double bonusSum(const QList<PosOrderItem> &lines, OptionsOf optionsOf)
{
    double sum = 0;
    for (const PosOrderItem &line : lines) {
        if (line.promoId <= 0 || line.promoBonus <= 0 || line.quantity <= 0)
            continue;
        sum += line.promoBonus;
        for (const PosOrderItem &option : optionsOf(line))
            sum += option.promoBonus;
    }
    return sum;
}

} // namespace quelby::promotions
