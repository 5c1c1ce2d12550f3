#pragma once

#include "models/helpers/record.h"

#include <optional>

namespace quelby {

// One synchronisation mark: when the settings were last downloaded (type 0),
// when orders were last synchronised (1), when the log was last uploaded (2).
struct PosSync : PosRecord<PosSync>
{
    static constexpr qint64 kSettings = 0;
    static constexpr qint64 kOrders = 1;
    static constexpr qint64 kLogs = 2;

    std::optional<qint64> id; // none until the mark is first stored
    qint64 syncType = kSettings;
    QString restaurantId;
    QString userId;
    qint64 syncDate = 0;

    static const Fields<PosSync> &fields();
    bool operator==(const PosSync &) const = default;
};

} // namespace quelby
