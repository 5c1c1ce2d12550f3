#pragma once

#include "models/api/api_response.h"
#include "models/api/dojo_terminal.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace quelby {

// Card-terminal payments through the server. A payment, refund, cancel or
// answer to the terminal's question acts on a real card and is never sent a
// second time by itself; only the status query and the terminal list (reads)
// may be repeated on the direct host after a failure of the first.
class DojoApi
{
public:
    // Starts a card payment of `amount` plus `tips` for bill `person` of the
    // order; the answer carries the payment's id and invoice.
    static QCoro::Task<ApiResponse> dojoPay(QString restaurantId, QString orderId, qint64 person,
        double amount, double tips, QString currency, QString terminalId);
    // The state of a started payment or refund.
    static QCoro::Task<ApiResponse> dojoCheck(QString restaurantId, QString id);
    static QCoro::Task<ApiResponse> dojoCancel(QString restaurantId, QString id);
    // The result given by hand when the terminal asks for it.
    static QCoro::Task<ApiResponse> dojoManual(QString restaurantId, QString id, bool success);
    // The answer to the terminal's signature check.
    static QCoro::Task<ApiResponse> dojoVerification(QString restaurantId, QString id, bool accepted);
    // Starts a refund of the payment `payId`.
    static QCoro::Task<ApiResponse> dojoRefund(QString restaurantId, QString payId, QString terminalId);
    // The restaurant's terminals; none when the answer lists none.
    static QCoro::Task<QList<DojoTerminal>> listDojoTerminals(QString restaurantId);
};

} // namespace quelby
