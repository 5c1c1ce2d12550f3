#pragma once

#include "models/helpers/record.h"

namespace quelby {

// One tax that applies to a line, a menu item or a delivery charge. In tax
// summaries it also carries the tax collected (`amount`) and the line amounts
// it was taken from (`amountTotal`); those two are read but never written.
struct PosTaxData : JsonRecord<PosTaxData>
{
    qint64 id = 0;
    QString name;
    TaxType taxType = TaxType::sales;
    double percent = 0; // 10 means ten per cent
    double amount = 0;
    double amountTotal = 0;

    static const Fields<PosTaxData> &fields()
    {
        static const Fields<PosTaxData> f {
            integer("id", &PosTaxData::id).required(),
            text("name", &PosTaxData::name).required(),
            enumeration("tax_type", &PosTaxData::taxType).required(),
            real("percent", &PosTaxData::percent).required(),
            real("amount", &PosTaxData::amount).readOnly(),
            real("amountTotal", &PosTaxData::amountTotal).readOnly(),
        };
        return f;
    }
    bool operator==(const PosTaxData &) const = default;
};

} // namespace quelby
