/*
 * Binds the two flags and two texts of a regime to their JSON keys in one static table.
 */
#include "models/api/fiscal_regime.h"

namespace quelby {

const Fields<FiscalRegime> &FiscalRegime::fields()
{
    static const Fields<FiscalRegime> f {
        boolean("Natural", &FiscalRegime::natural),
        boolean("Moral", &FiscalRegime::moral),
        text("Name", &FiscalRegime::name),
        text("Value", &FiscalRegime::value),
    };
    return f;
}

} // namespace quelby
