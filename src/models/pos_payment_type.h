#pragma once

#include "models/helpers/record.h"

namespace quelby {

// A payment type offered at the till.
struct PosPaymentType : PosRecord<PosPaymentType>
{
    qint64 id = 0;
    QString restaurantId;
    qint64 paymentMethod = 0; // a PosPaymentMethod code, kept as the plain integer
    QString name;
    double fee = 0;
    bool displayPos = false;
    bool noDelete = false;

    static const Fields<PosPaymentType> &fields();
    bool operator==(const PosPaymentType &) const = default;
};

} // namespace quelby
