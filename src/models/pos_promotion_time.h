#pragma once

#include "models/helpers/record.h"

namespace quelby {

// A daily time window of a promotion, hours and minutes joined by ":".
// An empty start means from midnight, an empty end open-ended.
struct PosPromotionTime : JsonRecord<PosPromotionTime>
{
    QString hoursStart;
    QString hoursEnd;

    static const Fields<PosPromotionTime> &fields()
    {
        static const Fields<PosPromotionTime> f {
            text("hours_start", &PosPromotionTime::hoursStart),
            text("hours_end", &PosPromotionTime::hoursEnd),
        };
        return f;
    }
    bool operator==(const PosPromotionTime &) const = default;

    // Pads each part of both hours to two digits ("9:5" becomes "09:05").
    void normalize();
};

} // namespace quelby
