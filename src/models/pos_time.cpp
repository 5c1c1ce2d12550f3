#include "models/pos_time.h"

#include "models/helpers/scaled_integer.h"

#include <algorithm>

namespace quelby {

namespace {

// Read from outside, a part of a time is kept within a day and the night
// after it: an hour of two million would otherwise place a window 228 years
// away, and every hour of it would be walked on the reservation chart.
Field<PosTime> boundedPart(const char *key, qint64 PosTime::*m, qint64 bound)
{
    Field<PosTime> f = integer(key, m);
    f.read = [m, bound, k = f.key](PosTime &t, const JsonValue &v) {
        t.*m = std::clamp(json::toInteger(v, k), qint64(0), bound);
    };
    return f;
}

} // namespace

const Fields<PosTime> &PosTime::fields()
{
    static const Fields<PosTime> f {
        boundedPart("hour", &PosTime::hour, kMaxMinutes / 60),
        boundedPart("min", &PosTime::min, kMaxMinutes),
    };
    return f;
}

QDateTime PosTime::placeOn(QDate day) const
{
    // Carry whole days and hours by wall-clock arithmetic, so 25:00 is 01:00
    // of the next day whatever the daylight-saving state. However the parts
    // were set, the time lands within the day and the night after it.
    constexpr qint64 kMinutesPerDay = 24 * 60;
    const qint64 hours = std::clamp(hour, qint64(0), kMaxMinutes / 60);
    const qint64 minutes = std::min(hours * 60 + std::clamp(min, qint64(0), kMaxMinutes), kMaxMinutes);
    return QDateTime(day.addDays(minutes / kMinutesPerDay),
        QTime(int(minutes % kMinutesPerDay / 60), int(minutes % kMinutesPerDay % 60)));
}

} // namespace quelby
