/*
 * Forwards each fulfilment step to the order engine of the provider tree and awaits the engine's
 * own task to its end. The engine is looked up anew for every step, so one that has come or gone
 * since the last call is noticed.
 */
#include "screens/orders/engine_order_steps.h"

#include "orders/order_provider.h"
#include "providers/provider_tree.h"

#include <stdexcept>

namespace quelby {

namespace {

// Throws instead of returning null, so the steps can call straight on the reference; thrown inside
// a coroutine, the exception comes out where the step's task is awaited.
OrderProvider &engineOf(ProviderTree &providers)
{
    OrderProvider *engine = providers.dependent<OrderProvider>();
    if (!engine)
        throw std::runtime_error("session_expired");
    return *engine;
}

} // namespace

EngineOrderSteps::EngineOrderSteps(ProviderTree &providers)
    : _providers(providers)
{
}

QCoro::Task<> EngineOrderSteps::deliverOrder(std::optional<PosUser> courier, QString orderId)
{
    // No courier is the outside delivery service: the courier columns stay empty.
    auto running = engineOf(_providers).deliverOrder(courier.value_or(PosUser {}), orderId);
    co_await std::move(running);
}

QCoro::Task<> EngineOrderSteps::deliveredOrder(QString orderId)
{
    auto running = engineOf(_providers).deliveredOrder(orderId);
    co_await std::move(running);
}

QCoro::Task<> EngineOrderSteps::closeOrder(QString orderId)
{
    auto running = engineOf(_providers).closeOrder(orderId);
    co_await std::move(running);
}

QCoro::Task<bool> EngineOrderSteps::sendToExternal(QString orderId)
{
    auto running = engineOf(_providers).sendToExternal(orderId);
    co_return co_await std::move(running);
}

} // namespace quelby
