#pragma once

// The working state and the line statements shared by the promotion
// operations of the order engine.
#include "models/helpers/round_double.h"
#include "orders/order_provider.h"
#include "orders/order_rows.h"
#include "promotions/promo_stats.h"

#include <QDateTime>

namespace quelby {

// Copies of the open order, its lines and maps, and the statements that turn
// the stored order into them; swapped in only after the statements commit.
struct OrderProvider::PromoWork
{
    PosOrder order;
    QList<PosOrderItem> lines;
    OptionMap options;
    MemberMap members;
    OrderBatch batch;
};

// What every promotion of one evaluation is measured against.
struct OrderProvider::PromoContext
{
    promotions::PromoStats free;
    promotions::PromoStats full;
    QDateTime now;
};

namespace promo_rows {

using order_rows::keyCondition;
using order_rows::keyValues;

// The line's promotion fields with its discount and taxes.
inline void promoUpdate(OrderBatch &batch, const PosOrderItem &line)
{
    batch.set(order_rows::kLineTable, order_rows::lineKey(line),
        {QStringLiteral("promo_id"), QStringLiteral("discount_promo"), QStringLiteral("discount"),
            QStringLiteral("promo_bonus"), QStringLiteral("inclusive_tax"), QStringLiteral("exclusive_tax")},
        {line.promoId, line.discountPromo, line.discount, line.promoBonus, line.inclusiveTax,
            line.exclusiveTax});
}

inline void relatedUpdate(OrderBatch &batch, const PosOrderItem &line)
{
    batch.set(order_rows::kLineTable, order_rows::lineKey(line), {QStringLiteral("promo_related")},
        {writeColumnOf(line, QStringLiteral("promo_related"))});
}

inline bool isKind(const PosPromotion &p, PromotionCustomerReceive kind)
{
    return p.customerReceive == kind;
}

inline bool isPaid(const PosOrderItem &line)
{
    return line.status == OrderItemStatus::paid;
}

// A line bound to a bonus product: its promotion discount, client discount and taxes.
inline void discountUpdate(OrderBatch &batch, const PosOrderItem &line)
{
    batch.set(order_rows::kLineTable, order_rows::lineKey(line),
        {QStringLiteral("promo_id"), QStringLiteral("discount_promo"), QStringLiteral("discount"),
            QStringLiteral("inclusive_tax"), QStringLiteral("exclusive_tax")},
        {line.promoId, line.discountPromo, line.discount, line.inclusiveTax, line.exclusiveTax});
}

inline bool linksTo(const PosOrderItem &line, qint64 promoId)
{
    return std::any_of(line.promoRelated.cbegin(), line.promoRelated.cend(),
        [promoId](const PosPromoRelated &link) { return link.promoId == promoId; });
}

// The position of the line with that key in the list; -1 when none.
inline qsizetype findByKey(const QList<PosOrderItem> &lines, const ItemId &key)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).getItemId() == key)
            return i;
    }
    return -1;
}

inline QString idsText(const QList<qint64> &ids)
{
    QStringList texts;
    for (qint64 id : ids)
        texts.append(QString::number(id));
    return texts.join(QLatin1Char(','));
}

} // namespace promo_rows

} // namespace quelby
