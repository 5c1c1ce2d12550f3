#pragma once

#include "models/helpers/print_task.h"
#include "models/printer_settings.h"
#include "printer/print_context.h"

#include <QByteArray>

namespace quelby {

// The customer receipt of a local order, or its proforma invoice (pre-bill)
// when the task has `noPayment`: header, order data, lines, totals,
// suggested tips, the TicketBAI or payment-link QR code, Wi-Fi access, cut,
// and the drawer pulse after a paid cash invoice on a printer that opens the
// drawer. Throws PrintBuildError when a text cannot be printed.
QByteArray buildReceipt(const PrintContext &context, const PrinterSettings &printer, const PrintTask &task);

} // namespace quelby
