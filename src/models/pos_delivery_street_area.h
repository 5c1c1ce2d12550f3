#pragma once

#include "models/helpers/record.h"

namespace quelby {

// One street of a delivery area, so that an address finds its area without the server.
struct PosDeliveryStreetArea : PosRecord<PosDeliveryStreetArea>
{
    qint64 id = 0;
    QString restaurantId;
    QString areaId;
    QString areaName; // also the name of the area's rate
    QString street;

    static const Fields<PosDeliveryStreetArea> &fields();
    bool operator==(const PosDeliveryStreetArea &) const = default;
};

} // namespace quelby
