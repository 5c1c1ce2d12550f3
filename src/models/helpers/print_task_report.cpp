/*
 * Makes a report task from either report kind. The constructor overload decides which alternative
 * the variant holds, and so which accessor returns a non-null pointer.
 */
#include "models/helpers/print_task_report.h"

namespace quelby {

PrintTaskReport::PrintTaskReport(CashShiftReport report, qint64 printerNum, PrintTaskCallback callback)
    : PrintTaskBase(PrintTaskType::report, {.callback = std::move(callback), .printerNum = printerNum})
    , m_report(std::move(report))
{ }

PrintTaskReport::PrintTaskReport(CouriersReport report, qint64 printerNum, PrintTaskCallback callback)
    : PrintTaskBase(PrintTaskType::report, {.callback = std::move(callback), .printerNum = printerNum})
    , m_report(std::move(report))
{ }

} // namespace quelby
