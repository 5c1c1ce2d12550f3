#pragma once

#include "screens/orders/order_steps.h"

namespace quelby {

class ProviderTree;

// The orders list's fulfilment steps, run by the application's order engine.
// Without an engine in the tree a step refuses with "session_expired", as the
// engine itself does without a session.
class EngineOrderSteps : public OrderSteps
{
public:
    explicit EngineOrderSteps(ProviderTree &providers);

    QCoro::Task<> deliverOrder(std::optional<PosUser> courier, QString orderId) override;
    QCoro::Task<> deliveredOrder(QString orderId) override;
    QCoro::Task<> closeOrder(QString orderId) override;
    QCoro::Task<bool> sendToExternal(QString orderId) override;

private:
    ProviderTree &_providers;
};

} // namespace quelby
