/*
 * Describes a tax and gathers tax amounts into a summary with one entry per tax id, in order of
 * first appearance.
 */
#include "models/pos_tax_data.h"

#include "models/helpers/round_double.h"

#include <algorithm>

namespace quelby {

const Fields<PosTaxData> &PosTaxData::fields()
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

void PosTaxData::addTo(QList<PosTaxData> &summary, const PosTaxData &tax, double amount, double base)
{
    auto entry
        = std::find_if(summary.begin(), summary.end(), [&](const PosTaxData &t) { return t.id == tax.id; });
    if (entry != summary.end()) {
        // Rounding after each addition keeps floating-point error from building up: 1.20 and then
        // 0.35 gives 1.55.
        entry->amount = roundDouble(entry->amount + amount);
        entry->amountTotal = roundDouble(entry->amountTotal + base);
        return;
    }
    // Only the tax's identity and rate are copied; its own amounts are ignored, and the first
    // amount and base are stored as passed.
    PosTaxData added;
    added.id = tax.id;
    added.name = tax.name;
    added.taxType = tax.taxType;
    added.percent = tax.percent;
    added.amount = amount;
    added.amountTotal = base;
    summary.append(added);
}

} // namespace quelby
