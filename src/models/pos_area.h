#pragma once

#include "models/helpers/record.h"

namespace quelby {

// An area of the floor plan (a room, a terrace).
struct PosArea : PosRecord<PosArea>
{
    QString id;
    QString restaurantId;
    QString code;
    qint64 num = 0;
    QString name;

    static const Fields<PosArea> &fields();
    bool operator==(const PosArea &) const = default;
};

} // namespace quelby
