/*
 * Decides whether a promotion applies at a given moment, by date and weekday in one check and by
 * hour window in the other. Each check keeps its parsed values per promotion id and parses again
 * when the promotion's texts differ from those kept.
 */
#include "promotions/promo_times.h"

#include "models/helpers/date_text.h"

using namespace Qt::StringLiterals;

namespace quelby::promotions {

bool PromoTimes::isDateAllowed(const PosPromotion &promotion, const QDateTime &now)
{
    auto dates = _dates.find(promotion.id);
    if (dates == _dates.end() || dates->startText != promotion.promotionStartDate
        || dates->endText != promotion.promotionEndDate) {
        dates = _dates.insert(promotion.id,
            Dates {promotion.promotionStartDate, promotion.promotionEndDate,
                parseDateText(promotion.promotionStartDate), parseDateText(promotion.promotionEndDate)});
    }
    // A date that does not read does not restrict the promotion.
    if (dates->start.isValid() && now < dates->start)
        return false;
    if (dates->end.isValid() && dates->end < now)
        return false;
    // Monday comes first to match dayOfWeek(), which runs from 1 to 7: a Wednesday gives 3 and
    // reads index 2.
    const bool days[] = {promotion.dayMon, promotion.dayTue, promotion.dayWed, promotion.dayThu,
        promotion.dayFri, promotion.daySat, promotion.daySun};
    return days[now.date().dayOfWeek() - 1];
}

bool PromoTimes::isWithinHours(PosPromotion &promotion, const QDateTime &now)
{
    auto hours = _hours.find(promotion.id);
    // The kept windows are the normalised ones, and the caller's are normalised in place, so the
    // next call with the same object can match.
    if (hours == _hours.end() || hours->windows != promotion.promotionTimes) {
        for (PosPromotionTime &window : promotion.promotionTimes)
            window.normalize();
        // The new entry has a null day, which makes the test below build its bounds at once.
        hours = _hours.insert(promotion.id, Hours {promotion.promotionTimes, {}, {}});
    }
    if (hours->day != now.date()) {
        // Each bound is read on the moment's own day, as the local time of
        // that day: a window never spans midnight.
        const QString today = now.toString(u"yyyy-MM-dd "_s);
        const auto boundOf = [&today](const QString &hour) -> Bound {
            if (hour.isEmpty())
                return std::nullopt;
            return parseDateText(today + hour);
        };
        hours->day = now.date();
        hours->bounds.clear();
        for (const PosPromotionTime &window : std::as_const(hours->windows))
            hours->bounds.append({boundOf(window.hoursStart), boundOf(window.hoursEnd)});
    }
    // Both ends are inclusive: a window from 10:00 to 12:00 holds at 12:00:00 but not a second
    // later. A window open on both sides always holds.
    for (const auto &[start, end] : std::as_const(hours->bounds)) {
        // An unreadable bound fails its window.
        const bool startHolds = !start || (start->isValid() && now >= *start);
        const bool endHolds = !end || (end->isValid() && *end >= now);
        if (startHolds && endHolds)
            return true;
    }
    return false;
}

} // namespace quelby::promotions
