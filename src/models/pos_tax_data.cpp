#include "models/pos_tax_data.h"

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

} // namespace quelby
