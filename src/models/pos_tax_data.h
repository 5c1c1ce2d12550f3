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

    // Adds an amount collected under `tax` on `base` into a tax summary: one
    // entry per tax id, every running sum brought to cents.
    static void addTo(QList<PosTaxData> &summary, const PosTaxData &tax, double amount, double base);
};

} // namespace quelby
