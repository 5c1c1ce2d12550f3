/*
 * Ties a customer's fiscal identity to its keys, each member as plain text and none marked as
 * required.
 */
#include "models/fiscal_data.h"

namespace quelby {

const Fields<FiscalData> &FiscalData::fields()
{
    using R = FiscalData;
    static const Fields<R> f {
        text("nif", &R::nif),
        text("name", &R::name),
        text("doc_type", &R::docType),
        text("doc_number", &R::docNumber),
        text("address", &R::address),
        text("zip", &R::zip),
        text("regime", &R::regime),
    };
    return f;
}

} // namespace quelby
