#pragma once

#include "models/pos_user.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace quelby {

// The order engine's fulfilment steps that the orders list offers on a row:
// hand a delivery order to a courier, mark it delivered, close a paid order,
// and hand it to the outside courier service. Each refuses with the engine's
// errors ("order_locked", "session_expired").
class OrderSteps
{
public:
    virtual ~OrderSteps() = default;
    virtual QCoro::Task<> deliverOrder(std::optional<PosUser> courier, QString orderId) = 0;
    virtual QCoro::Task<> deliveredOrder(QString orderId) = 0;
    virtual QCoro::Task<> closeOrder(QString orderId) = 0;
    // False when nothing was handed over (no internet connection).
    virtual QCoro::Task<bool> sendToExternal(QString orderId) = 0;
};

} // namespace quelby
