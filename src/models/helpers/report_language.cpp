#include "models/helpers/report_language.h"

#include "models/helpers/round_double.h"

namespace quelby {

QString reportAmount(double value)
{
    // roundDouble gives +0.0 for a tiny negative, so no "-0.00" is printed.
    return QString::number(roundDouble(value), 'f', 2);
}

} // namespace quelby
