#pragma once

#include <QString>

namespace quelby {

// A running point of a PromotionCatStat: its `qty` and amount right after
// the last unit that the point records. A point stands for `units` units of
// one price added together (one for a single unit), so that a line of many
// units costs one point, not one per unit; the points it stands for follow
// from the point before it.
struct PromotionCatItemStat
{
    qint64 qty = 0;
    qint64 cents = 0; // the running amount, in whole cents
    qint64 units = 1;

    double amount() const { return double(cents) / 100.0; }

    bool operator==(const PromotionCatItemStat &) const = default;
    QString toString() const;
};

} // namespace quelby
