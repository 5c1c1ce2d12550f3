#pragma once

#include "models/helpers/record.h"
#include "models/pos_invoice.h"

#include <QStringList>

#include <optional>

namespace quelby {

// The answer of the card-terminal calls. For a status query `status` is the
// terminal state in one letter: "A" running, "S" success, "F" failed, "M"
// manual confirmation needed, "V" signature verification needed.
struct ApiResponse : JsonRecord<ApiResponse>
{
    QString status;
    QString id; // the started card payment
    std::optional<QStringList> errors; // "wrong:credential": bad terminal credentials
    std::optional<QString> msg; // key of a card-terminal text
    std::optional<PosInvoice> invoice; // the payment's invoice, to be stored

    static const Fields<ApiResponse> &fields();
    bool operator==(const ApiResponse &) const = default;
};

} // namespace quelby
