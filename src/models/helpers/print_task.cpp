/*
 * Lets an order's print task work on its own copy of the order, and decides from that copy whether
 * a receipt still has to wait for a TicketBAI identifier. While the task holds no order, setTbai
 * does nothing and the order code is empty.
 */
#include "models/helpers/print_task.h"

using namespace Qt::StringLiterals;

namespace quelby {

PrintTask::PrintTask(QString orderId, PrintTaskType taskType, PrintTaskOptions options)
    : PrintTaskBase(taskType, std::move(options))
    , orderId(std::move(orderId))
{ }

void PrintTask::setTbai(const QString &tbaiId, const QString &tbaiQrUrl)
{
    if (!order)
        return;
    order->tbaiId = tbaiId;
    order->tbaiQrUrl = tbaiQrUrl;
}

void PrintTask::setOrder(const PosOrder &newOrder)
{
    order = newOrder;
}

QString PrintTask::getOrderCode() const
{
    return order ? order->code : QString();
}

bool PrintTask::needTbaiRequest() const
{
    if (!enableTbai || taskType != PrintTaskType::receipt)
        return false;
    // An online order skips the paid check. A local receipt without an order stops here, so the
    // missing-order case below is reached only when isOnline is set.
    if (!isOnline && !(order && order->status == OrderStatus::paid))
        return false;
    return !order || order->tbaiId.isEmpty();
}

QString PrintTask::toString() const
{
    return u"taskType: "_s + printTaskTypeText(taskType) + u", orderID: "_s + getOrderCode()
        + u", printerNum: "_s + QString::number(printerNum) + u", enableTbai: "_s + flagText(enableTbai)
        + u", isOnline: "_s + flagText(isOnline) + u", noPayment: "_s + flagText(noPayment)
        + u", attempts: "_s + QString::number(attempts) + u", error: "_s + error;
}

} // namespace quelby
