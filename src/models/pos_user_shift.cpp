/*
 * Maps a working period to its keys, and finishes the row form after the shared writer has filled
 * it.
 */
#include "models/pos_user_shift.h"

#include "models/helpers/date_text.h"

namespace quelby {

const Fields<PosUserShift> &PosUserShift::fields()
{
    using R = PosUserShift;
    static const Fields<R> f {
        integer("id", &R::id),
        text("lid", &R::lid),
        text("restaurant_id", &R::restaurantId),
        text("user_id", &R::userId),
        text("start_date", &R::startDate),
        text("end_date", &R::endDate),
        integer("sync_date", &R::syncDate),
    };
    return f;
}

Row PosUserShift::toJsonDB() const
{
    Row row = writeRow(*this);
    // Edits the finished row, so it has to follow writeRow; the struct itself keeps its text.
    blankZeroDate(row, QStringLiteral("end_date"));
    return row;
}

} // namespace quelby
