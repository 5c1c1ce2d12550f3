#pragma once

#include <QtGlobal>

namespace quelby {

// The argument of "/kitchen-orders": the station to show; 0 shows the first
// of the user's stations.
struct OrdersKitchenScreenArg
{
    qint64 stationId = 0;
};

} // namespace quelby
