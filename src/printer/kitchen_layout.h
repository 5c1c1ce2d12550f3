#pragma once

#include "models/helpers/print_task.h"
#include "models/helpers/print_task_online.h"
#include "models/printer_settings.h"
#include "printer/print_context.h"

#include <QByteArray>

namespace quelby {

// The kitchen ticket of a local order: business, order and place, delivery
// or pick-up details, comment, then the task's lines with their components,
// options and comments and, after a rule, the other stations' lines. No
// prices. Throws PrintBuildError when a text cannot be printed.
QByteArray buildKitchenTicket(
    const PrintContext &context, const PrinterSettings &printer, const PrintTask &task);

// The kitchen ticket of a server order in the online waiter mode, its header
// texts already formatted by the task's maker; equal lines are merged first.
// `address` is the delivery address on one line, empty for none.
QByteArray buildOnlineKitchenTicket(const PrintContext &context, const PrinterSettings &printer,
    const PrintTaskOnline &task, const QString &address);

} // namespace quelby
