#pragma once

#include "models/helpers/record.h"

namespace quelby {

// An order type offered for new orders (0 table, 1 pick-up, 2 delivery).
struct PosOrderType : PosRecord<PosOrderType>
{
    qint64 id = 0;
    QString restaurantId;
    qint64 orderType = 0;
    QString name;
    bool displayPos = false;
    bool noDelete = false;

    static const Fields<PosOrderType> &fields();
    bool operator==(const PosOrderType &) const = default;
};

} // namespace quelby
