#pragma once

#include "models/helpers/record.h"

namespace quelby {

// One period of the cash register, from opening to closing (table
// pos_cash_shift, rows found by `lid`). Its dates are plain texts: the
// server's zero date stays as it is, except that the row blanks a zero
// `endDate`, so the open shift's row always has an empty end date.
struct PosCashShift : PosRecord<PosCashShift>
{
    qint64 id = 0;
    qint64 num = 0;
    QString restaurantId;
    QString userId;
    QString startDate;
    QString endDate;
    bool isOpen = false;
    QString lid;
    double startOfShift = 0;
    double endOfShift = 0;
    QString startComm;
    QString endComm;
    qint64 syncDate = 0;

    PosCashShift() = default;
    explicit PosCashShift(QString lid)
        : lid(std::move(lid))
    { }

    Row toJsonDB() const override;

    static const Fields<PosCashShift> &fields();
    bool operator==(const PosCashShift &) const = default;
};

} // namespace quelby
