/*
 * Pads the hours of a promotion's time window in place, so that text order follows time order.
 */
#include "models/pos_promotion_time.h"

namespace quelby {

namespace {

QString padParts(const QString &hours)
{
    // Splitting an empty text yields one empty part, which would be padded to "00" and lose the
    // open limit.
    if (hours.isEmpty())
        return hours;
    QStringList parts = hours.split(u':');
    for (QString &part : parts)
        part = part.rightJustified(2, u'0');
    return parts.join(u':');
}

} // namespace

void PosPromotionTime::normalize()
{
    hoursStart = padParts(hoursStart);
    hoursEnd = padParts(hoursEnd);
}

} // namespace quelby
