#pragma once

#include "models/promotion_cat_item_stat.h"

#include <QList>
#include <QString>

#include <optional>

namespace quelby {

// The money that decides a deal is counted in whole cents: a sum of doubles
// misses exact thresholds (0.1 + 0.2 is not 0.3, six units of 1.90 after
// 0.50 are not 11.90), and a unit price recovered from a sum by division
// may be off in its last bit. Sums and products stop at the bound instead of
// wrapping round; no order comes near it, and the difference of two bounded
// values still fits.
inline constexpr qint64 kMaxDealCents = 4'000'000'000'000'000'000;

// An amount in whole cents, rounded half away from zero as roundDouble
// rounds; beyond the bound it is the bound, and a value that is no number 0.
qint64 centsOf(double amount);
// `a` + `b`, and `cents` × `units` (units of 0 or more), kept within the bound.
qint64 addCents(qint64 a, qint64 b);
qint64 timesUnits(qint64 cents, qint64 units);

// Units and amounts of the order's lines under one key ("all", a product, a
// category or an option), one running point per line of units added.
struct PromotionCatStat
{
    explicit PromotionCatStat(QString parentId = {});

    QString parentID; // the product's category for a product key, else empty
    qint64 qty = 0;
    qint64 cents = 0; // the amount of the units added, in whole cents
    std::optional<QList<PromotionCatItemStat>> items;

    double amount() const { return double(cents) / 100.0; }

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
// `units`), or 0 when the sum never does; every amount in cents. Found by
// exact integer division, so that the work never follows the number of
// units.
qint64 unitsToReach(qint64 start, qint64 price, qint64 units, qint64 threshold);

} // namespace quelby
