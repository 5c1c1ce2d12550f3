#pragma once

#include "models/helpers/record.h"

namespace quelby {

// One card terminal of the restaurant.
struct DojoTerminal : JsonRecord<DojoTerminal>
{
    QString tid; // kept as the device parameter that picks the terminal
    QString status;
    QString currency;
    QString location;

    static const Fields<DojoTerminal> &fields();
    bool operator==(const DojoTerminal &) const = default;
};

} // namespace quelby
