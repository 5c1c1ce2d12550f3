#pragma once

#include "models/helpers/record.h"

#include <QDateTime>

namespace quelby {

// A time of day as the opening hours carry it. Values are taken as they are:
// an hour of 24 or more carries into the next day.
struct PosTime : JsonRecord<PosTime>
{
    qint64 hour = 0;
    qint64 min = 0;

    // The local date-time of `day` at this time, seconds 0.
    QDateTime placeOn(QDate day) const;

    static const Fields<PosTime> &fields();
    bool operator==(const PosTime &) const = default;
};

} // namespace quelby
