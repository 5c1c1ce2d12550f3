#pragma once

#include "models/helpers/record.h"

namespace quelby {

// One tax that applies to a line, a menu entry or a delivery charge; in tax
// summaries also the amounts collected under it (read, never written).
struct PosTaxData : JsonRecord<PosTaxData>
{
    qint64 id = 0;
    QString name;
    TaxType taxType = TaxType::sales;
    double percent = 0;
    double amount = 0;
    double amountTotal = 0;

    static const Fields<PosTaxData> &fields();
    bool operator==(const PosTaxData &) const = default;
};

} // namespace quelby
