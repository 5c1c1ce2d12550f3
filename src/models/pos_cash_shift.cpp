/*
 * Maps a cash shift to its named fields, of which only `lid` is marked required, and writes its
 * database row.
 */
#include "models/pos_cash_shift.h"

#include "models/helpers/date_text.h"

namespace quelby {

const Fields<PosCashShift> &PosCashShift::fields()
{
    using R = PosCashShift;
    static const Fields<R> f {
        integer("id", &R::id),
        integer("num", &R::num),
        text("restaurant_id", &R::restaurantId),
        text("user_id", &R::userId),
        text("start_date", &R::startDate),
        text("end_date", &R::endDate),
        flag("is_open", &R::isOpen),
        text("lid", &R::lid).required(),
        real("start_of_shift", &R::startOfShift),
        real("end_of_shift", &R::endOfShift),
        text("start_comm", &R::startComm),
        text("end_comm", &R::endComm),
        integer("sync_date", &R::syncDate),
    };
    return f;
}

Row PosCashShift::toJsonDB() const
{
    Row row = writeRow(*this);
    // Done on the finished row, not on the member, so `endDate` itself still holds the server's
    // zero date afterwards.
    blankZeroDate(row, QStringLiteral("end_date"));
    return row;
}

} // namespace quelby
