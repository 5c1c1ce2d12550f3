#pragma once

#include "models/helpers/record.h"

namespace quelby {

// A customer group and the discount it gives (table pos_client_group); comes
// only from the settings download.
struct PosClientGroup : PosRecord<PosClientGroup>
{
    qint64 id = 0;
    QString restaurantId;
    QString name;
    QString description;
    DiscountType discountType = DiscountType::none;
    double discount = 0; // a percentage

    static const Fields<PosClientGroup> &fields();
    bool operator==(const PosClientGroup &) const = default;
};

} // namespace quelby
