#pragma once

#include "models/cash_shift_report.h"
#include "models/couriers_report.h"
#include "models/printer_settings.h"
#include "printer/print_context.h"

#include <QByteArray>

namespace quelby {

// The cash-shift report ("Daily Resume"): fills the report's rows in the
// context's language (with the guest rows when the point-of-sale setting
// asks for them) and prints them under the restaurant's name.
QByteArray buildCashShiftReport(
    const PrintContext &context, const PrinterSettings &printer, CashShiftReport &report);

// The couriers report: fills the rows with the staff names and payment
// types of the context and prints them under the restaurant's name.
QByteArray buildCouriersReport(
    const PrintContext &context, const PrinterSettings &printer, CouriersReport &report);

// The printer test page: styles, alignments, columns, double size and a
// UPC-A barcode.
QByteArray buildTestPage(PrinterPaperSize paper);

} // namespace quelby
