#pragma once

#include "models/helpers/record.h"

namespace quelby {

// One staff member's working period (table pos_user_shift, rows updated by
// `lid`). Dates are plain texts; only the row blanks a zero `endDate`, so a
// running shift's row always has an empty end date.
struct PosUserShift : PosRecord<PosUserShift>
{
    qint64 id = 0;
    QString lid;
    QString restaurantId;
    QString userId;
    QString startDate;
    QString endDate;
    qint64 syncDate = 0;

    Row toJsonDB() const override;

    static const Fields<PosUserShift> &fields();
    bool operator==(const PosUserShift &) const = default;
};

} // namespace quelby
