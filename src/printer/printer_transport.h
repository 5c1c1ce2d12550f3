#pragma once

#include "models/printer_settings.h"
#include "printer/print_job.h"

#include <QByteArray>
#include <QCoroTask>

#include <chrono>

namespace quelby {

// One way of getting a document's bytes to a printer. `send` completes when
// the printer has every byte and fails with a PrintException whose code is
// "no_printer_chosen", "connection_failed", "print_failed" or, when the
// printer may have printed but did not confirm it, "print_unconfirmed"; nothing is
// retried. A cancel of the job's handle closes that job's connection;
// `disconnect` closes the connection of every running job. A job cancelled
// so fails, and its caller ignores it.
class PrinterTransport
{
public:
    virtual ~PrinterTransport() = default;

    // `delay` is the point-of-sale setting printer_disconnect_delay.
    virtual QCoro::Task<> send(
        PrinterSettings printer, QByteArray document, std::chrono::milliseconds delay, PrintJobPtr job)
        = 0;
    virtual QCoro::Task<> disconnect(std::chrono::milliseconds delay) = 0;
    // Whether a job holds a connection now.
    virtual bool isBusy() const = 0;
};

} // namespace quelby
