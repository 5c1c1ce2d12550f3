#pragma once

#include "models/cash_shift_report.h"
#include "models/couriers_report.h"
#include "models/helpers/print_task_base.h"

#include <variant>

namespace quelby {

// A report print job: exactly one cash-shift report or one courier report.
// Its makers give the callback only to the task of the last printer they
// print on.
class PrintTaskReport : public PrintTaskBase
{
public:
    PrintTaskReport(CashShiftReport report, qint64 printerNum, PrintTaskCallback callback = {});
    PrintTaskReport(CouriersReport report, qint64 printerNum, PrintTaskCallback callback = {});

    // The report the task holds; null for the other kind. The layout fills
    // the report's rows in place.
    CashShiftReport *cashShiftReport() { return std::get_if<CashShiftReport>(&m_report); }
    const CashShiftReport *cashShiftReport() const { return std::get_if<CashShiftReport>(&m_report); }
    CouriersReport *couriersReport() { return std::get_if<CouriersReport>(&m_report); }
    const CouriersReport *couriersReport() const { return std::get_if<CouriersReport>(&m_report); }

private:
    std::variant<CashShiftReport, CouriersReport> m_report;
};

} // namespace quelby
