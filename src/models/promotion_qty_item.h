#pragma once

#include <QString>

namespace quelby {

// One order line taken while a promotion is bound to lines.
struct PromotionQtyItem
{
    qint64 id = 0; // the line's server id, 0 before upload
    QString localId;
    QString componentId;
    double price = 0; // unit value as the engine reckons it
    qint64 qty = 0;
    bool canApply = false; // the units may receive the reward

    bool operator==(const PromotionQtyItem &) const = default;
    QString toString() const;
};

} // namespace quelby
