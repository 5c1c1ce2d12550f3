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
    // Counts `units` units of one price as one point: the cost follows the
    // lines counted, never their quantities.
    void add(double price, qint64 units);
    // Whether the amount threshold is reached with at least `count` units
    // after the unit that reached it (with count 0: just the threshold).
    bool checkAmount(double threshold, qint64 count) const;
    // How many units lie beyond the first point that meets the threshold
    // (amount conditions) or the first counted unit (quantity conditions).
    qint64 getFit(qint64 count, double threshold) const;
    // The running quantity right after the first unit whose running amount
    // reaches the threshold; 0 when none does.
    qint64 qtyReaching(double threshold) const;

    QString toString() const;
};

// Of `units` units of one price added to a running sum that starts at
// `start`, how many it takes for the sum to reach `threshold` (1 to
// `units`), or 0 when the sum never does: found by division, not by adding
// unit after unit, so that the work never follows the number of units.
qint64 unitsToReach(double start, double price, qint64 units, double threshold);

} // namespace quelby
