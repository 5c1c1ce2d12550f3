#pragma once

#include "models/helpers/record.h"

namespace quelby {

// One fiscal regime that a customer's tax id admits (keys capitalised as the
// server sends them).
struct FiscalRegime : JsonRecord<FiscalRegime>
{
    bool natural = false; // applies to natural persons
    bool moral = false; // applies to legal persons
    QString name; // label offered in the choice
    QString value; // code kept with the customer's fiscal data

    static const Fields<FiscalRegime> &fields();
    bool operator==(const FiscalRegime &) const = default;
};

} // namespace quelby
