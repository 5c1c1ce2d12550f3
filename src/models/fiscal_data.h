#pragma once

#include "models/helpers/record.h"

namespace quelby {

// A customer's fiscal identity as sent with a request for a fiscal receipt or
// invoice. Built from the customer record; never stored.
struct FiscalData : PosRecord<FiscalData>
{
    QString nif;
    QString name;
    QString docType;
    QString docNumber;
    QString address;
    QString zip;
    QString regime;

    static const Fields<FiscalData> &fields();
    bool operator==(const FiscalData &) const = default;
};

} // namespace quelby
