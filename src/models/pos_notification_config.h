#pragma once

#include "models/helpers/record.h"

namespace quelby {

// Whether a staff member receives the notifications of one type: those that
// concern him (`enable`) or all of them (`enableAll`). Part of the staff record.
struct PosNotificationConfig : JsonRecord<PosNotificationConfig>
{
    qint64 type = 0; // a NotificationType code, kept as a plain integer
    bool enable = false;
    bool enableAll = false;

    static const Fields<PosNotificationConfig> &fields();
    bool operator==(const PosNotificationConfig &) const = default;
};

} // namespace quelby
