/*
 * Fills the order screen's table of calls with lambdas that hold only a pointer to the provider
 * tree and look up the order engine or the open-order store each time they run. What they find
 * goes by value, as a QPointer, into a small coroutine that checks it first and throws when it is
 * null, so the refusal surfaces at the caller's co_await and not at the call itself. The list
 * refresh differs: it is a plain function that starts its reads, waits for none of them, and does
 * nothing without a store.
 */
#include "screens/order/engine_order_calls.h"

#include "orders/order_provider.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"

#include <QPointer>

#include <stdexcept>

namespace quelby {

namespace {

// Coroutines take what they use by value: a lambda's captures would not
// outlive its call.
QPointer<OrderProvider> engineOf(ProviderTree *providers)
{
    return QPointer<OrderProvider>(providers->dependent<OrderProvider>());
}

// Inside each coroutine, so that the refusal reaches the awaiting caller.
void require(const QObject *provider)
{
    if (!provider)
        throw std::runtime_error("session_expired");
}

QCoro::Task<bool> dismiss(QPointer<OrderProvider> engine, PosOrderItem line)
{
    require(engine);
    auto running = engine->clcDismiss(std::move(line));
    co_await std::move(running);
    // True whenever the awaited call ends without throwing; a failure reaches the caller only as
    // an exception, so false never comes from here.
    co_return true;
}

QCoro::Task<QString> setClient(QPointer<OrderProvider> engine, QString clientId)
{
    require(engine);
    auto running = engine->updateOrderClientId(std::move(clientId));
    co_return co_await std::move(running);
}

QCoro::Task<> ready(QPointer<OrderProvider> engine)
{
    require(engine);
    auto running = engine->readyOrder();
    co_await std::move(running);
}

QCoro::Task<> deliver(QPointer<OrderProvider> engine, PosUser courier)
{
    require(engine);
    auto running = engine->deliverOrder(std::move(courier));
    co_await std::move(running);
}

QCoro::Task<> delivered(QPointer<OrderProvider> engine)
{
    require(engine);
    auto running = engine->deliveredOrder();
    co_await std::move(running);
}

QCoro::Task<bool> toExternal(QPointer<OrderProvider> engine)
{
    require(engine);
    auto running = engine->sendToExternal();
    co_return co_await std::move(running);
}

QCoro::Task<> close(QPointer<OrderProvider> engine)
{
    require(engine);
    auto running = engine->closeOrder();
    co_await std::move(running);
}

QCoro::Task<QString> create(QPointer<OrdersProvider> orders, qint64 orderType, QString tableId)
{
    require(orders);
    auto running = orders->createOrder(orderType, std::move(tableId));
    co_return co_await std::move(running);
}

} // namespace

OrderCalls engineOrderCalls(ProviderTree &providers)
{
    // The lambdas copy this pointer, so the tree must outlive the calls returned; only the
    // providers inside it may come and go.
    ProviderTree *tree = &providers;
    OrderCalls calls;
    calls.clcDismiss = [tree](PosOrderItem line) { return dismiss(engineOf(tree), std::move(line)); };
    calls.updateOrderClientId = [tree](QString id) { return setClient(engineOf(tree), std::move(id)); };
    calls.readyOrder = [tree] { return ready(engineOf(tree)); };
    calls.deliverOrder = [tree](PosUser courier) { return deliver(engineOf(tree), std::move(courier)); };
    calls.deliveredOrder = [tree] { return delivered(engineOf(tree)); };
    calls.sendToExternal = [tree] { return toExternal(engineOf(tree)); };
    calls.closeOrder = [tree] { return close(engineOf(tree)); };
    calls.createOrder = [tree](qint64 orderType, QString tableId) {
        return create(QPointer<OrdersProvider>(tree->dependent<OrdersProvider>()), orderType, std::move(tableId));
    };
    calls.refreshOrders = [tree](OrderListRefresh what) {
        auto *orders = tree->dependent<OrdersProvider>();
        if (!orders)
            return;
        // The refresh grows with the event: afterChange reads the list with false and the counts,
        // closing reads the list with true, the counts, the counts by type and the occupied
        // tables, and other values fall between, without the tables.
        orders->startGetOrders(what == OrderListRefresh::closing);
        orders->startGetOrdersCounts();
        if (what != OrderListRefresh::afterChange)
            orders->startGetOrdersCountsByType();
        if (what == OrderListRefresh::closing)
            orders->startGetTablesOccupied();
    };
    return calls;
}

} // namespace quelby
