#pragma once

#include "models/pos_restaurant.h"

#include <QCoroTask>
#include <QList>

namespace quelby {

// The restaurants the signed-in account may work for. A read: after a failure
// on the load-balanced host it may be sent once more on the direct host.
class RestaurantApi
{
public:
    // In the server's order; none when the answer lists none.
    static QCoro::Task<QList<PosRestaurant>> listRestaurants();
};

} // namespace quelby
