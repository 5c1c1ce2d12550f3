#pragma once

#include "models/api/fiscal_regime.h"

#include <QList>

namespace quelby {

// The fiscal regimes of one tax id, in the server's order.
struct FiscalRegimeResponse : JsonRecord<FiscalRegimeResponse>
{
    QString status;
    QList<FiscalRegime> items;

    static const Fields<FiscalRegimeResponse> &fields();
    bool operator==(const FiscalRegimeResponse &) const = default;
};

} // namespace quelby
