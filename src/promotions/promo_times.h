#pragma once

// The dates and hour windows of the loaded promotions, read once instead of
// at every evaluation: a promotion's dates when it is first seen, its
// windows once a day (a window's bounds are taken on the day of the moment
// asked about, so they are read again when the day changes). A promotion
// whose texts changed since is read again.
#include "models/pos_promotion.h"

#include <QDateTime>
#include <QHash>
#include <QList>

#include <optional>

namespace quelby::promotions {

class PromoTimes
{
public:
    // The start and end dates and the weekday allow the moment.
    bool isDateAllowed(const PosPromotion &promotion, const QDateTime &now);

    // One of the windows (normalised in place) covers the moment; none
    // without windows.
    bool isWithinHours(PosPromotion &promotion, const QDateTime &now);

private:
    // A bound of a window: none when the window is open on that side, an
    // invalid moment when its text does not read.
    using Bound = std::optional<QDateTime>;

    struct Dates
    {
        QString startText;
        QString endText;
        QDateTime start;
        QDateTime end;
    };

    struct Hours
    {
        QList<PosPromotionTime> windows; // as normalised
        QDate day;
        QList<std::pair<Bound, Bound>> bounds;
    };

    QHash<qint64, Dates> _dates;
    QHash<qint64, Hours> _hours;
};

} // namespace quelby::promotions
