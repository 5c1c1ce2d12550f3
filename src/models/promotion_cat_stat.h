#pragma once

#include "models/promotion_cat_item_stat.h"

#include <QList>
#include <QString>

#include <optional>

namespace quelby {

// Units and amounts of the order's lines under one key ("all", a product, a
// category or an option), one running point per unit added.
struct PromotionCatStat
{
    explicit PromotionCatStat(QString parentId = {});

    QString parentID; // the product's category for a product key, else empty
    qint64 qty = 0;
    double amount = 0;
    std::optional<QList<PromotionCatItemStat>> items;

    // Counts one unit of the given price.
    void add(double price);
    // Whether the amount threshold is reached with at least `count` units
    // after the unit that reached it (with count 0: just the threshold).
    bool checkAmount(double threshold, qint64 count) const;
    // How many units lie beyond the first point that meets the threshold
    // (amount conditions) or the first counted unit (quantity conditions).
    qint64 getFit(qint64 count, double threshold) const;

    QString toString() const;
};

} // namespace quelby
