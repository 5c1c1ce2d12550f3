#pragma once

#include "models/helpers/record.h"

namespace quelby {

// A reservation length that the reservation form offers.
struct PosDuration : PosRecord<PosDuration>
{
    qint64 id = 0;
    QString restaurantId;
    qint64 value = 0; // minutes

    static const Fields<PosDuration> &fields();
    bool operator==(const PosDuration &) const = default;
};

} // namespace quelby
