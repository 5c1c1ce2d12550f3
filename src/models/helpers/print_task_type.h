#pragma once

#include <QString>

namespace quelby {

// What a print task prints. Compared by identity only: never stored or sent,
// so it has no integer codes.
enum class PrintTaskType { receipt, kitchen, report, cashDrawer };

// How the customer receipt of a payment or a reprint is issued. Compared by
// identity only, like PrintTaskType.
enum class InvoicePrint { none, print, extended, email };

// "PrintTaskType.receipt", as log lines show it.
QString printTaskTypeText(PrintTaskType type);
// "InvoicePrint.email", as log lines show it.
QString invoicePrintText(InvoicePrint value);

} // namespace quelby
