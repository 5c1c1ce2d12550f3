/*
 * Decides whether a moment falls within opening hours and when a day closes. Weekly entries hold
 * only times of day, so each check first places them on a concrete date as a Window, and place
 * moves the end to the next day when needed. getWorkingDay chooses the weekday entry and leaves
 * the test to isWorkingTime, while getLastDateTime uses the same placing to find the closing
 * moment.
 */
#include "models/pos_opening_hours.h"

namespace quelby {

namespace {

// A day later is exactly 86 400 seconds, not a calendar day: across a
// daylight-saving change the wall-clock time moves with it.
constexpr qint64 kDaySecs = 86400;

struct Window
{
    QDateTime start;
    QDateTime end;

    // Both moments must fit the same window: with 12:00-16:00 and 19:00-23:00, a visit from 15:00
    // until 20:00 is refused although each end is within opening hours.
    bool holds(const QDateTime &moment, const std::optional<QDateTime> &until) const
    {
        const auto inside = [this](const QDateTime &t) { return start <= t && t <= end; };
        return inside(moment) && (!until || inside(*until));
    }
};

Window place(const PosTime &from, const PosTime &to, QDate day)
{
    // 18:00 to 02:00 ends at 02:00 the next day. Equal times also move on, so 00:00 to 00:00
    // covers a full day.
    Window w {from.placeOn(day), to.placeOn(day)};
    if (w.end <= w.start)
        w.end = w.end.addSecs(kDaySecs);
    return w;
}

Window secondWindow(const PosOpeningHours &entry, QDate day)
{
    return place(entry.timeFrom2.value_or(PosTime {}), entry.timeTo2.value_or(PosTime {}), day);
}

// Sunday 0, Monday 1 ... Saturday 6.
int weekdayOf(const QDateTime &moment)
{
    // Qt numbers Monday 1 to Sunday 7, so the remainder turns only Sunday into 0.
    return moment.date().dayOfWeek() % 7;
}

} // namespace

const Fields<PosOpeningHours> &PosOpeningHours::fields()
{
    using M = PosOpeningHours;
    static const Fields<PosOpeningHours> f {
        object("time_from", &M::timeFrom).required(),
        object("time_to", &M::timeTo).required(),
        boolean("disabled", &M::disabled).required(),
        boolean("second", &M::second),
        object("time_from2", &M::timeFrom2),
        object("time_to2", &M::timeTo2),
    };
    return f;
}

bool PosOpeningHours::isWorkingTime(
    const QDateTime &date, const QDateTime &moment, const std::optional<QDateTime> &until) const
{
    if (disabled)
        return false;
    const QDate day = date.date();
    if (place(timeFrom, timeTo, day).holds(moment, until))
        return true;
    return second && secondWindow(*this, day).holds(moment, until);
}

std::optional<PosOpeningHours> PosOpeningHours::getWorkingDay(
    const QDateTime &moment, const PosWeekHours *hours, const std::optional<QDateTime> &until)
{
    if (!hours)
        return std::nullopt;
    const int today = weekdayOf(moment);
    const auto current = hours->constFind(today);
    if (current != hours->constEnd() && !current->disabled && current->isWorkingTime(moment, moment, until))
        return *current;
    // At 01:00 on Saturday (6) this looks up Friday (5). Passing the moment less one day places
    // Friday's 18:00-02:00 on Friday, so its end on Saturday at 02:00 still covers the moment.
    const int yesterday = today == 0 ? 6 : today - 1;
    const auto previous = hours->constFind(yesterday);
    if (previous != hours->constEnd() && !previous->disabled
        && previous->isWorkingTime(moment.addSecs(-kDaySecs), moment, until))
        return *previous;
    return std::nullopt;
}

QDateTime PosOpeningHours::getLastDateTime(const PosOpeningHours &entry, const QDateTime &date, bool roundUp)
{
    const QDate day = date.date();
    QDateTime last = place(entry.timeFrom, entry.timeTo, day).end;
    if (entry.second && entry.timeTo2)
        last = secondWindow(entry, day).end;
    const int minute = last.time().minute();
    // A close at 22:30 gains 3600 - 30 * 60 = 1800 seconds and becomes 23:00; a full hour is left
    // alone.
    if (roundUp && minute != 0)
        last = last.addSecs(3600 - qint64(minute) * 60);
    return last;
}

} // namespace quelby
