#pragma once

#include "models/helpers/record.h"
#include "models/pos_time.h"

#include <QDateTime>
#include <QMap>

#include <optional>

namespace quelby {

struct PosOpeningHours;

// Weekday (0 Sunday, 1 Monday ... 6 Saturday) to its opening hours; a weekday
// without an entry is closed.
using PosWeekHours = QMap<int, PosOpeningHours>;

// The opening hours of one weekday: one window, or two when `second` is on.
// A window whose end is at or before its start ends on the next day.
struct PosOpeningHours : JsonRecord<PosOpeningHours>
{
    PosTime timeFrom;
    PosTime timeTo;
    bool disabled = false; // closed on this weekday
    bool second = false;
    std::optional<PosTime> timeFrom2; // none counts as 00:00
    std::optional<PosTime> timeTo2;

    // Whether `moment` (and `until`, when given) lies in one window of this
    // entry placed on `date`'s day. Bounds are inclusive.
    bool isWorkingTime(const QDateTime &date, const QDateTime &moment,
        const std::optional<QDateTime> &until = std::nullopt) const;

    // The entry of `hours` whose window holds `moment` (and `until`): today's
    // entry first, then yesterday's, whose window may run past midnight.
    static std::optional<PosOpeningHours> getWorkingDay(const QDateTime &moment, const PosWeekHours *hours,
        const std::optional<QDateTime> &until = std::nullopt);

    // The closing moment of `entry` placed on `date`'s day (the second
    // window's end when it has one), optionally rounded up to the full hour.
    static QDateTime getLastDateTime(
        const PosOpeningHours &entry, const QDateTime &date, bool roundUp = false);

    static const Fields<PosOpeningHours> &fields();
    bool operator==(const PosOpeningHours &) const = default;
};

} // namespace quelby
