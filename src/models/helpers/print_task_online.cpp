/*
 * Sets up kitchen tickets for server orders and turns a local order into the server's header form,
 * dates included. needTbaiRequest is not overridden, so the base answer of false holds even if
 * enableTbai is changed later.
 */
#include "models/helpers/print_task_online.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Overwrites both flags whatever the caller passed, before the base constructor reads them.
PrintTaskOptions onlineKitchen(PrintTaskOptions options)
{
    options.isOnline = true;
    options.enableTbai = false;
    return options;
}

} // namespace

PrintTaskOnline::PrintTaskOnline(PrintTaskOptions options)
    : PrintTaskBase(PrintTaskType::kitchen, onlineKitchen(std::move(options)))
{ }

void PrintTaskOnline::setTbai(const QString &tbaiId, const QString &tbaiQrUrl)
{
    if (!order)
        return;
    order->tbaiId = tbaiId;
    order->tbaiQrUrl = tbaiQrUrl;
}

void PrintTaskOnline::setOrder(const PosOrder &local)
{
    // Starting from a fresh OrderOut means that fields not copied below return to their defaults
    // instead of keeping values of the previous order.
    OrderOut out;
    out.id = local.id;
    out.tableId = local.tableId;
    out.userId = local.userId;
    out.code = local.code;
    out.comment = local.comment;
    out.orderType = local.orderType;
    out.deliveryPrice = local.deliveryPrice;
    out.extendedTba = local.extendedTba;
    out.tbaiId = local.tbaiId;
    out.tbaiQrUrl = local.tbaiQrUrl;
    out.created = dayFirst(local.created);
    out.updated = dayFirst(local.updated);
    order = out;
}

QString PrintTaskOnline::getOrderCode() const
{
    return order ? order->code : QString();
}

QString PrintTaskOnline::toString() const
{
    return u"taskType: "_s + printTaskTypeText(taskType) + u", orderID: "_s + getOrderCode()
        + u", printerNum: "_s + QString::number(printerNum) + u", enableTbai: "_s + flagText(enableTbai)
        + u", isOnline: "_s + flagText(isOnline) + u", attempts: "_s + QString::number(attempts)
        + u", error: "_s + error;
}

QString PrintTaskOnline::dayFirst(const QString &localDate)
{
    if (localDate.isEmpty())
        return localDate;
    // For "yyyy-MM-dd HH:mm:ss" blank is 10: the date part becomes "dd-MM-yyyy" and mid(10)
    // appends the time with its leading blank. Text without a blank is only reversed. A second
    // call would turn the date back, so convert once.
    const qsizetype blank = localDate.indexOf(u' ');
    const QString datePart = blank < 0 ? localDate : localDate.left(blank);
    QStringList pieces = datePart.split(u'-');
    std::reverse(pieces.begin(), pieces.end());
    QString out = pieces.join(u'-');
    if (blank >= 0)
        out += localDate.mid(blank);
    return out;
}

} // namespace quelby
