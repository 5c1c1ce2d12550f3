#pragma once

#include "helpers/async_mutex.h"
#include "orders/order_provider.h"

#include <QCoroTask>

namespace quelby {

// Reaches the engine's mutex, to stand in for the next change that takes it.
class OrderProviderTest
{
public:
    static QCoro::Task<AsyncMutex::Guard> lock(OrderProvider &engine) { return engine._mutex.lock(); }
};

} // namespace quelby
