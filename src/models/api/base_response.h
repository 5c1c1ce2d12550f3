#pragma once

#include "models/helpers/record.h"

#include <QStringList>

#include <optional>

namespace quelby {

// The plain answer of the log upload and the password restore.
struct BaseResponse : JsonRecord<BaseResponse>
{
    QString status;
    std::optional<QStringList> errors; // absent unless the server sent them

    static const Fields<BaseResponse> &fields();
    bool operator==(const BaseResponse &) const = default;
};

} // namespace quelby
