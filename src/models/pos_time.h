#pragma once

#include "models/helpers/record.h"

#include <QDateTime>

namespace quelby {

// A time of day as the opening hours carry it. An hour of 24 or more
// carries into the next day, up to the end of that next day: a time from
// outside is bounded to a day and the night after it (negative parts read
// as 0).
struct PosTime : JsonRecord<PosTime>
{
    static constexpr qint64 kMaxMinutes = 2 * 24 * 60;

    qint64 hour = 0;
    qint64 min = 0;

    // The local date-time of `day` at this time, seconds 0.
    QDateTime placeOn(QDate day) const;

    static const Fields<PosTime> &fields();
    bool operator==(const PosTime &) const = default;
};

} // namespace quelby
