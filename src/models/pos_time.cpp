#include "models/pos_time.h"

#include "models/helpers/scaled_integer.h"

namespace quelby {

const Fields<PosTime> &PosTime::fields()
{
    static const Fields<PosTime> f {
        scaledInteger("hour", &PosTime::hour),
        scaledInteger("min", &PosTime::min),
    };
    return f;
}

QDateTime PosTime::placeOn(QDate day) const
{
    // Carry whole days and hours by wall-clock arithmetic, so 25:00 is 01:00
    // of the next day whatever the daylight-saving state.
    constexpr qint64 kMinutesPerDay = 24 * 60;
    const qint64 minutes = hour * 60 + min;
    qint64 days = minutes / kMinutesPerDay;
    qint64 rest = minutes % kMinutesPerDay;
    if (rest < 0) {
        rest += kMinutesPerDay;
        --days;
    }
    return QDateTime(day.addDays(days), QTime(int(rest / 60), int(rest % 60)));
}

} // namespace quelby
