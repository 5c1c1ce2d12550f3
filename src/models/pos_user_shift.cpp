#include "models/pos_user_shift.h"

#include "models/helpers/uuid_gen.h"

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
    if (endDate == QStringView(kZeroDate))
        row.insert(QStringLiteral("end_date"), QString());
    return row;
}

} // namespace quelby
