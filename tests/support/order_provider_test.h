#pragma once

#include "helpers/async_mutex.h"
#include "orders/order_provider.h"

#include <QCoroTask>

namespace quelby {

// Reaches the engine's mutex, to stand in for the next change that takes it,
// the engines its asking pass made, and how it writes its promotions.
class OrderProviderTest
{
public:
    static QCoro::Task<AsyncMutex::Guard> lock(OrderProvider &engine) { return engine._mutex.lock(); }
    // The engines the last asking pass made for orders not open here.
    static std::size_t askingEngines(const OrderProvider &engine) { return engine._startResolvers.size(); }
    // How the engine writes its promotions' statements.
    static void setPromoWrites(OrderProvider &engine, OrderBatch::Writes writes)
    {
        engine._promoWrites = writes;
    }
};

} // namespace quelby
