#pragma once

#include "models/helpers/record.h"

namespace quelby {

// A kitchen or bar station to which products are sent.
struct PosStation : PosRecord<PosStation>
{
    qint64 id = 0;
    QString restaurantId;
    QString name;
    bool print = false;
    bool barmod = false; // left out of the kitchen dispatch of a table in bar mode

    static const Fields<PosStation> &fields();
    bool operator==(const PosStation &) const = default;
};

} // namespace quelby
