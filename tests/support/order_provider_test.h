#pragma once

#include "helpers/async_mutex.h"
#include "orders/order_provider.h"

#include <QCoroTask>

namespace quelby {

// Reaches the engine's mutex, to stand in for the next change that takes it,
// and the engines its asking pass made.
class OrderProviderTest
{
public:
    static QCoro::Task<AsyncMutex::Guard> lock(OrderProvider &engine) { return engine._mutex.lock(); }
    // The engines the last asking pass made for orders not open here.
    static std::size_t askingEngines(const OrderProvider &engine) { return engine._startResolvers.size(); }
};

} // namespace quelby
