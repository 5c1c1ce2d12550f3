#pragma once

#include "printer/printer_transport.h"

namespace quelby {

// USB receipt printers are not supported on this platform: every job fails
// with "print_failed", so that nobody is told a receipt printed that never
// did.
class UsbPrinter final : public PrinterTransport
{
public:
    QCoro::Task<> send(PrinterSettings printer, QByteArray document, std::chrono::milliseconds delay,
        PrintJobPtr job) override;
    QCoro::Task<> disconnect(std::chrono::milliseconds) override { co_return; }
    bool isBusy() const override { return false; }
};

} // namespace quelby
