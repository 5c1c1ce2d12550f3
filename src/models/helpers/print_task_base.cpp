/*
 * Moves the caller's options into the shared fields of a print task and gives the virtual
 * operations neutral defaults. A kind that carries no order, such as a report, can therefore go
 * through the same queue: the setters ignore their arguments, the order code is empty and no
 * TicketBAI identifier is awaited.
 */
#include "models/helpers/print_task_base.h"

#include "models/helpers/uuid_gen.h"

using namespace Qt::StringLiterals;

namespace quelby {

// attempts and error are not options; they start at 0 and empty.
PrintTaskBase::PrintTaskBase(PrintTaskType taskType, PrintTaskOptions options)
    : id(newTimeUuid())
    , taskType(taskType)
    , enableTbai(options.enableTbai)
    , callback(std::move(options.callback))
    , printerNum(options.printerNum)
    , isOnline(options.isOnline)
    , customer(std::move(options.customer))
    , address(std::move(options.address))
    , fiscalData(std::move(options.fiscalData))
    , noPayment(options.noPayment)
{ }

QString PrintTaskBase::flagText(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

void PrintTaskBase::setTbai(const QString &, const QString &)
{ }

void PrintTaskBase::setOrder(const PosOrder &)
{ }

QString PrintTaskBase::getOrderCode() const
{
    return {};
}

bool PrintTaskBase::needTbaiRequest() const
{
    return false;
}

QString PrintTaskBase::toString() const
{
    return u"taskType: "_s + printTaskTypeText(taskType) + u", printerNum: "_s + QString::number(printerNum)
        + u", attempts: "_s + QString::number(attempts) + u", error: "_s + error;
}

} // namespace quelby
