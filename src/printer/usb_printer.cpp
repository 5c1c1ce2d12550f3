/*
 * Stands in for USB output by logging the device ids and the size of the document, then failing
 * the job.
 */
#include "printer/usb_printer.h"

#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "models/printer_usb_out.h"

namespace quelby {

QCoro::Task<> UsbPrinter::send(
    PrinterSettings printer, QByteArray document, std::chrono::milliseconds, PrintJobPtr)
{
    const PrinterUSBOut device = PrinterUSBOut::fromSettings(printer);
    loge(QStringLiteral("printReceiptUSB writeBytes failed"),
        QStringLiteral("no USB printer output on this platform (vendor %1, product %2, %3 bytes not sent)")
            .arg(device.vendorId ? QString::number(*device.vendorId) : QStringLiteral("-"),
                device.productId ? QString::number(*device.productId) : QStringLiteral("-"))
            .arg(document.size()));
    throw PrintException(QStringLiteral("print_failed"));
    // Never reached, but it makes this function a coroutine, so the exception reaches whoever
    // awaits the task instead of leaving the call itself.
    co_return;
}

} // namespace quelby
