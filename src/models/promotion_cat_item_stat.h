#pragma once

#include <QString>

namespace quelby {

// A running point of a PromotionCatStat: its `qty` and `amount` right after
// the unit that the point records.
struct PromotionCatItemStat
{
    qint64 qty = 0;
    double amount = 0;

    bool operator==(const PromotionCatItemStat &) const = default;
    QString toString() const;
};

} // namespace quelby
