/*
 * Maps the status and, through list(), the nested FiscalRegime records in one static field table.
 */
#include "models/api/fiscal_regime_response.h"

namespace quelby {

const Fields<FiscalRegimeResponse> &FiscalRegimeResponse::fields()
{
    static const Fields<FiscalRegimeResponse> f {
        text("status", &FiscalRegimeResponse::status),
        list("items", &FiscalRegimeResponse::items),
    };
    return f;
}

} // namespace quelby
